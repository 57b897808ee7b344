#pragma once
// Metafile pictures (WMF, with or without the placeable header, and EMF): vector
// drawings whose records are played onto a QPainter at any output size.
#include "Graphic.h"

#include <memory>
#include <vector>

namespace korbelt {

// A metafile is drawn no larger than this on its longer side. Its frame is a drawing's
// page size, chosen by whoever made it, not pixels it holds: a 60-byte file can name a
// frame of 16383 x 16383 pixels, which as a frame costs gigabytes and a minute. 4096
// pixels hold an A1 sheet at 96 dpi and more than any screen shows of a GIF frame,
// and the picture behind them costs 64 MB at 32 bits. Larger frames are drawn scaled
// down to it, proportions kept, and the picture says so (ScaledDown, LoadNote).
constexpr int kMaxMetafileSide = 4096;

class TMetafile : public TGraphic {
public:
    TMetafile();
    TMetafile(const TMetafile& other);
    TMetafile& operator=(const TMetafile& other);
    ~TMetafile() override;

    const char* ClassName() const override { return "TMetafile"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }

    // Plays the records into `rect`: the picture's frame fills it, whatever its size.
    // What the drawing leaves untouched keeps the canvas's pixels.
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return !data_; }
    // The header's frame at 96 pixels per inch, scaled down to kMaxMetafileSide on the longer side.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // The frame at 96 pixels per inch as the file gives it, before any scaling.
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    // True when the frame was larger than kMaxMetafileSide and the picture is drawn smaller.
    bool ScaledDown() const { return frameWidth_ != width_ || frameHeight_ != height_; }
    // "drawn at W x H pixels, scaled down from its frame of FW x FH pixels" when scaled down.
    std::string LoadNote() const override;
    // A metafile draws only where its records paint.
    bool Transparent() const override { return true; }
    // Enhanced (EMF) or the older Windows format.
    bool Enhanced() const { return enhanced_; }

    void Assign(const TGraphic* source) override;
    // Reads WMF or EMF by content; "Metafile image is not valid: ..." says what is wrong.
    // The records are followed once without painting, so a file asking for more work than
    // the budget of MetafilePlayer.h allows is refused here ("Metafile image is too complex: ...").
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    // Writes the bytes the picture was read from.
    void SaveToBytes(std::vector<uint8_t>& out) const override;

    // The picture drawn at `width` x `height` pixels onto transparent pixels: 32-bit with alpha.
    TBitmap Render(int width, int height) const;

private:
    struct Parsed;
    std::shared_ptr<const Parsed> data_;
    int width_ = 0, height_ = 0;
    int frameWidth_ = 0, frameHeight_ = 0;
    bool enhanced_ = false;
};

} // namespace korbelt

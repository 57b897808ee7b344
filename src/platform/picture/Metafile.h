#pragma once
// Metafile pictures (WMF, with or without the placeable header, and EMF): vector
// drawings whose records are played onto a QPainter at any output size.
#include "Graphic.h"

#include <memory>
#include <vector>

namespace korbelt {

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
    // The header's frame at 96 pixels per inch.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // A metafile draws only where its records paint.
    bool Transparent() const override { return true; }
    // Enhanced (EMF) or the older Windows format.
    bool Enhanced() const { return enhanced_; }

    void Assign(const TGraphic* source) override;
    // Reads WMF or EMF by content; "Metafile image is not valid: ..." says what is wrong.
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    // Writes the bytes the picture was read from.
    void SaveToBytes(std::vector<uint8_t>& out) const override;

    // The picture drawn at `width` x `height` pixels onto transparent pixels: 32-bit with alpha.
    TBitmap Render(int width, int height) const;

private:
    struct Parsed;
    std::shared_ptr<const Parsed> data_;
    int width_ = 0, height_ = 0;
    bool enhanced_ = false;
};

} // namespace korbelt

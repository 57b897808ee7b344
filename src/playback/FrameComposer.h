#pragma once
// The picture a player shows for one frame: the frames up to it drawn on the
// logical screen with their positions, transparency and disposal methods.
// Stepping forward one frame continues the last picture, so a step costs the
// new frame's rectangle (and the rectangle it restores), not the screen.
#include "document/GIFImage.h"
#include "platform/picture/Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korbelt {

// The largest logical screen composed, in pixels (2^25, e.g. 8192 x 4096).
// A screen is declared in four bytes of a header; composing keeps up to three
// 32-bit pictures of it (the player's, and the two that reversing compares),
// so this keeps that under 400 MB whatever a file declares. A screen larger
// than any real animation's is refused rather than allocated.
inline constexpr int64_t kMaxComposedPixels = int64_t(1) << 25;
// True when `doc`'s logical screen is within kMaxComposedPixels.
bool ScreenFitsComposition(const TGIFImage& doc);
// The refusal's words: "The logical screen, W x H, is larger than the ... pixels that are composed".
std::string ScreenTooLargeText(const TGIFImage& doc);

class TFrameComposer {
public:
    // Composes frame `index` of `doc` (an index past the last frame shows the
    // last one). The bitmap has the logical screen's size, 32 bits per pixel,
    // and stays valid until the next Compose or Reset. Where nothing is drawn
    // on a picture with a key colour, the pixels hold the key colour with
    // alpha 0; every drawn pixel has alpha 255, whatever its colour. With
    // `transparent`, a picture with a key colour gets it as its transparent
    // colour. Must not be
    // called for an empty document or a logical screen without pixels; a
    // screen over kMaxComposedPixels throws EOutOfResources.
    const TBitmap& Compose(const TGIFImage& doc, int index, bool transparent);
    // Forgets the last picture: the next Compose starts from scratch.
    void Reset();

    int CachedIndex() const { return cachedIndex_; }
    // The colour of the composed picture that stands for "nothing drawn here"
    // (the current frame's transparency colour), or none.
    TColor KeyColor() const { return key_; }
    // The colour the picture was cleared with when it was started.
    TColor Background() const { return background_; }
    // True when the last Compose continued the previous picture.
    bool Continued() const { return continued_; }
    // The part of the picture changed since the last call (the whole screen
    // after a fresh start); empty when nothing changed.
    TRect TakeChangedRect();

private:
    void FillBackground(const TRect& r);
    void DrawFrame(const TGIFFrame& frame);
    void AddChanged(const TRect& r);

    TBitmap bitmap_;
    int cachedIndex_ = -1;
    TColor key_ = clNone;
    TColor background_ = clNone;
    bool continued_ = false;
    TRect changed_;
    std::vector<uint32_t> row_; // one source row; kept between frames
    std::vector<uint8_t> indices_; // the same row's palette indices
};

// The background a new picture of `doc` starts from and its key colour:
// the current frame's transparency colour when it has one (and then it is the
// key), else the animation's background colour for a transparent animation,
// else the window colour.
struct ComposeStart {
    TColor background;
    TColor key;
};
ComposeStart ComposeStartOf(const TGIFImage& doc);

// The frame that composition of frame `a` may start from: the latest frame
// from `a` down to 1 that covers the whole screen and hides everything before
// it: `a` itself when opaque; a frame before `a` when it is cleared to the
// background, or opaque and left in place (one that restores the previous
// picture hides nothing); 0 if none.
int ComposeStartFrame(const TGIFImage& doc, int a);

// Frame `index` as the player shows it when it plays from the first frame, as
// 0xAARRGGBB pixels of the logical screen, rows top down: 0 where nothing is
// drawn (the key colour of the start shows there), every drawn pixel opaque.
// Call it for the frames in order with the same composer.
void ComposedPixels(TFrameComposer& composer, const TGIFImage& doc, int index, std::vector<uint32_t>& argb);

} // namespace korbelt

#pragma once
// Turning, mirroring, graying and centring frames; the edited picture goes in
// place of the frame through TGIFImage::PutFramePicture. Pictures stored as
// palette indices (every decoded frame) keep their indices and palette, so no
// colour mapping runs when the frame is encoded again: a turn or a mirror
// only moves pixels.
#include "document/GIFImage.h"
#include "platform/picture/Bitmap.h"

#include <cstdint>

namespace korbelt {

// Round(0.3 R + 0.59 G + 0.11 B), a half going to the even neighbour, in exact integers.
constexpr uint8_t GrayLevel(uint8_t r, uint8_t g, uint8_t b) {
    const int v = 30 * r + 59 * g + 11 * b; // 100 x the gray value
    const int q = v / 100, rest = v % 100;
    return uint8_t(rest > 50 || (rest == 50 && (q & 1)) ? q + 1 : q);
}

// (screen - size) / 2 rounded to nearest, a half to the even neighbour.
int CenteredOffset(int screen, int size);

// The picture turned by `angle` degrees counter-clockwise (any whole number;
// negative turns clockwise). Right angles move every pixel exactly; other
// angles show the corners white. Throws EInvalidGraphicOperation with
// "Source plane out of bitmap bounds." for a picture without pixels.
TBitmap TurnedPicture(const TBitmap& source, int angle);
// Each row reversed (leftRight) or the order of the rows reversed.
TBitmap MirroredPicture(const TBitmap& source, bool leftRight);
// Every colour as its gray level (GrayLevel), except `transparent` (a colour
// or clNone): its pixels keep it, so they stay transparent, and no other
// pixel takes it (a gray equal to it moves one level).
TBitmap MakeGrayBitmap(const TBitmap& source, TColor transparent);

enum class PictureEdit : uint8_t { Turn, MirrorLeftRight, MirrorTopBottom, Gray };
struct FrameEdit {
    PictureEdit kind = PictureEdit::Turn;
    int angle = 0; // degrees, for Turn
};
// The edited picture of frame k in place of it, encoded.
void ApplyFrameEdit(TGIFImage& doc, int k, const FrameEdit& edit);
// Frame k in the middle of the logical screen (as large as it is now).
void CenterFrame(TGIFImage& doc, int k);

} // namespace korbelt

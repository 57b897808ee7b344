#pragma once
// The image filters of the effect wizard. Every filter works on a 24-bit
// bitmap (blue, green, red bytes; row 0 is the top row) on raw rows and changes
// it; the caller converts the picture to 24 bits first.
#include "platform/picture/Bitmap.h"

#include <cstdint>

namespace korbelt::effects {

// The noise sequence. It starts at 0 and is never taken from the clock, so the
// same operations give the same noise in every run. The editor owns one and
// passes it to whatever adds noise.
class TNoiseRandom {
public:
    // seed = seed * 134775813 + 1 (mod 2^32); the high 32 bits of seed * n: 0 .. n - 1.
    uint32_t NoiseRandom(uint32_t n);
    uint32_t Seed() const { return seed_; }

private:
    uint32_t seed_ = 0;
};

int ClipToByte(int v);

// The 8-bit value the trace compares pixels by: the index of the halftone
// palette's entry nearest to the colour (squared distance, the lowest index on
// a tie, as NearestPaletteIndex finds it), without a search of every entry.
uint8_t HalftoneIndex(uint8_t red, uint8_t green, uint8_t blue);

// Shrinks `source` into `target` (both 24-bit; the target's size is the wanted size)
// with 15-bit fixed-point bilinear weights.
void SmoothShrink(const TBitmap& source, TBitmap& target);

void Effect_GaussianBlur(TBitmap& picture, int amount);
void Effect_SplitBlur(TBitmap& picture, int amount);
void Effect_AddMonoNoise(TBitmap& picture, int amount, TNoiseRandom& noise);
void Effect_AddColorNoise(TBitmap& picture, int amount, TNoiseRandom& noise);
void Effect_AntiAlias(TBitmap& picture);
void Effect_Contrast(TBitmap& picture, int amount);
void Effect_Lightness(TBitmap& picture, int amount);
void Effect_Darkness(TBitmap& picture, int amount);
void Effect_Saturation(TBitmap& picture, int amount);
void Effect_Mosaic(TBitmap& picture, int size);
void Effect_Twist(TBitmap& picture, int amount);
void Effect_Tile(TBitmap& picture, int count);
// Black along the borders where the colours, mapped to the halftone palette, change.
void Effect_Trace(TBitmap& picture, int passes);
void Effect_Solorize(TBitmap& picture, int threshold);
void Effect_Posterize(TBitmap& picture, int amount);

} // namespace korbelt::effects

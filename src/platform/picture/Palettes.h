#pragma once
// Stock palettes and nearest-colour searches.
#include "Color.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korbelt {

class TBitmap;

// The system's default palette: 20 colours, the first ten and the last ten of the screen palette.
const std::vector<RGBQuad>& DefaultPalette20();
// A 256-entry halftone palette: the 20 default colours at both ends, the 216-colour cube and 20 grays.
const std::vector<RGBQuad>& HalftonePalette256();
// The 16 colours of a 4-bit bitmap without a palette of its own.
const std::vector<RGBQuad>& Palette16();
// Black and white.
const std::vector<RGBQuad>& PaletteMono();

// Index of the entry nearest to `c` (squared distance in RGB, lowest index on a tie); -1 for none or an empty palette.
int NearestPaletteIndex(const std::vector<RGBQuad>& palette, TColor c);
// Index of the first entry exactly equal to `c`, or -1 (none never matches).
int FindPaletteIndex(const std::vector<RGBQuad>& palette, TColor c);
// The nearest colour the bitmap can show: itself on true-colour bitmaps, the nearest palette entry on indexed ones.
TColor NearestDeviceColor(const TBitmap& bitmap, TColor c);

// Exact nearest-entry lookups for many pixels: a direct-mapped cache keyed by the full colour,
// so repeated colours cost one table read and results never depend on the order of pixels.
class NearestIndexCache {
public:
    explicit NearestIndexCache(const std::vector<RGBQuad>& palette);
    uint8_t Lookup(uint32_t bgr) {
        bgr &= 0xFFFFFF;
        Slot& s = slots_[Hash(bgr)];
        if (s.key != bgr) {
            s.key = bgr;
            s.index = Search(bgr);
        }
        return s.index;
    }

private:
    struct Slot {
        uint32_t key = 0xFFFFFFFFu;
        uint8_t index = 0;
    };
    static uint32_t Hash(uint32_t v) { return ((v * 2654435761u) >> 20) & 4095u; }
    uint8_t Search(uint32_t bgr) const;
    std::vector<RGBQuad> palette_;
    std::array<Slot, 4096> slots_{};
};

} // namespace korbelt

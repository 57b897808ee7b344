/*
 * Builds the general palette lookup: the constructor copies up to 256 entries and seeds the
 * 32768-cell cache with each entry's own cell, so cells holding a palette colour need no search;
 * Match calls Search once for any other cell.
 */
#include "ColorLookups.h"

#include <algorithm>
#include <cstdlib>

namespace korbelt::reduction {

TColorLookup::~TColorLookup() = default;

TFastColorLookup::TFastColorLookup(const std::vector<RGBQuad>& palette, int count) {
    const int available = int(std::min<size_t>(palette.size(), 256));
    // count < 0 takes every available entry; a larger count is cut down to what the palette holds.
    ColorCount = count < 0 ? available : std::min(count, available);
    for (int i = 0; i < ColorCount; ++i) {
        const RGBQuad& q = palette[size_t(i)];
        colors_[size_t(i)] = {q.red, q.green, q.blue};
    }
    nearCache_.assign(32768, -1);
    // Two entries in one cell: the first keeps it.
    for (int i = 0; i < ColorCount; ++i) {
        const TRGBTriple& c = colors_[size_t(i)];
        int16_t& cell = nearCache_[size_t(CellOf(c.red, c.green, c.blue))];
        if (cell < 0) cell = int16_t(i);
    }
}

int16_t TFastColorLookup::Search(uint8_t red, uint8_t green, uint8_t blue) const {
    // The start value exceeds any real distance (at most 765), so the first entry always sets
    // best.
    int best = 196608, winner = 0;
    for (int i = 0; i < ColorCount; ++i) {
        const TRGBTriple& c = colors_[size_t(i)];
        const int d = std::abs(int(c.red) - red) + std::abs(int(c.green) - green) + std::abs(int(c.blue) - blue);
        if (d < best) {
            best = d;
            winner = i;
        }
    }
    return int16_t(winner);
}

} // namespace korbelt::reduction

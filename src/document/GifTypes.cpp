/*
 * Small helpers for the GIF building blocks: palette lookup, disposal names, the bits a colour
 * count needs, and the grey table used when a frame has no colour table.
 */
#include "GifTypes.h"

namespace korbelt {

int GifPalette::Find(TColor c) const {
    if (c == clNone || c == clDefault) return -1;
    c = ColorToRGB(c);
    for (int i = 0; i < count; ++i)
        if (ColorAt(i) == c) return i;
    return -1;
}

const char* DisposalName(Disposal mode) {
    static const char* const names[] = {"Undefined", "Leave", "Restore Background", "Restore Previous"};
    return mode <= kLastDisposal ? names[uint8_t(mode)] : "Reserved";
}

// Starts at 1 bit and stops at 8, so count 5 gives 3 and count 300 gives 8.
int BitsForColorCount(int count) {
    int b = 1;
    while (b < 8 && (1 << b) < count) ++b;
    return b;
}

GifPalette GreyRamp(int bits) {
    GifPalette p;
    p.count = 1 << bits;
    for (int i = 0; i < p.count; ++i) {
        // Spreads the greys evenly from 0 to 255; with 2 bits the entries are 0, 85, 170 and 255.
        const uint8_t v = uint8_t(i * 255 / (p.count - 1));
        p.Set(i, v, v, v);
    }
    return p;
}

} // namespace korbelt

/*
 * Builds the fixed target palettes as RGBQuad lists and shortens a palette by one entry to make
 * room for a transparent slot; grays carry 4 in their fourth byte, web entries 0.
 */
#include "ReductionPalettes.h"

#include "platform/picture/Palettes.h"

#include <cstddef>
#include <cstdint>

namespace korbelt::reduction {

namespace {
RGBQuad Gray(int level, uint8_t flag) {
    const auto v = uint8_t(level);
    return {v, v, v, flag};
}
} // namespace

TPaletteEntries MakeFourGrayPalette() { return {Gray(0, 4), Gray(128, 4), Gray(192, 4), Gray(255, 4)}; }

TPaletteEntries MakeBlackWhitePalette() { return {Gray(0, 4), Gray(255, 4)}; }

TPaletteEntries MakeGrayPalette() {
    TPaletteEntries p;
    p.reserve(256);
    for (int i = 0; i < 256; ++i) p.push_back(Gray(i, 4));
    return p;
}

TPaletteEntries MakeWebPalette() {
    TPaletteEntries p;
    p.reserve(216);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back({uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0});
    return p;
}

TPaletteEntries MakeHalftonePalette() { return HalftonePalette256(); }

TPaletteEntries MakeSystemPalette() { return DefaultPalette20(); }

TPaletteEntries DropOneEntry(TPaletteEntries palette) {
    if (palette.empty()) return palette;
    // Each entry is checked against every earlier one, so the first duplicate found goes; with
    // none, the last entry is dropped.
    for (size_t i = 1; i < palette.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (ColorOf(palette[i]) == ColorOf(palette[j])) {
                palette.erase(palette.begin() + long(i));
                return palette;
            }
    palette.pop_back();
    return palette;
}

} // namespace korbelt::reduction

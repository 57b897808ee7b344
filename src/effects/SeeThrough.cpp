// An effect changes every colour, the key colour of a see-through frame
// included; this puts the see-through pixels back.
#include "EffectImage.h"

#include "document/ColorMapping.h"
#include "platform/picture/Palettes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace korbelt::effects {

TBitmap WithSeeThroughKept(const TBitmap& effected, const TBitmap& source, TColor key, ColorMapping mapping) {
    if (key == clNone || key == clDefault || effected.Empty()) return effected;
    const int w = effected.Width(), h = effected.Height();
    if (source.Width() != w || source.Height() != h) return effected;
    const TColor k = ColorToRGB(key);
    const uint32_t keyBgr =
        uint32_t(GetBValue(k)) | uint32_t(GetGValue(k)) << 8 | uint32_t(GetRValue(k)) << 16;

    MappedPicture mapped = MapTo8Bit(effected, mapping);
    TBitmap& indexed = mapped.bitmap;
    std::vector<RGBQuad> palette = indexed.Palette();
    palette.resize(256);
    std::vector<uint32_t> row(static_cast<size_t>(w));
    std::vector<uint8_t> seeThrough(size_t(w) * size_t(h));
    std::array<size_t, 256> uses{};
    for (int y = 0; y < h; ++y) {
        source.ReadRowBGRA(y, 0, w, row.data());
        const uint8_t* index = indexed.ConstScanLine(y);
        for (int x = 0; x < w; ++x) {
            const bool clear = (row[size_t(x)] & 0xFFFFFFu) == keyBgr;
            seeThrough[size_t(y) * size_t(w) + size_t(x)] = clear;
            if (!clear) ++uses[index[x]];
        }
    }
    // The key takes the entry the fewest visible pixels use; those few move to their nearest other entry.
    const int slot = int(std::min_element(uses.begin(), uses.end()) - uses.begin());
    std::array<uint8_t, 256> moved{};
    for (int i = 0; i < 256; ++i)
        moved[size_t(i)] = uint8_t(i);
    if (uses[size_t(slot)] > 0) {
        std::vector<RGBQuad> others = palette;
        others.erase(others.begin() + slot);
        const int nearest = NearestPaletteIndex(others, ColorOf(palette[size_t(slot)]));
        moved[size_t(slot)] = uint8_t(nearest >= slot ? nearest + 1 : nearest);
    }
    // No visible colour may equal the key, or it would be see-through too.
    for (int i = 0; i < 256; ++i)
        if (i != slot && ColorOf(palette[size_t(i)]) == k) palette[size_t(i)].blue ^= 1;
    palette[size_t(slot)] = QuadOf(k);
    indexed.SetPalette(palette);
    for (int y = 0; y < h; ++y) {
        uint8_t* index = indexed.ScanLine(y);
        const uint8_t* clear = &seeThrough[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x)
            index[x] = clear[x] ? uint8_t(slot) : moved[index[x]];
    }
    return indexed;
}

} // namespace korbelt::effects

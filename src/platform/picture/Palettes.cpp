/*
 * Builds each stock palette once, on first call, as a function-local static, and searches palettes
 * by squared RGB distance or by exact match. The halftone and 16-colour palettes are assembled
 * from the 20-entry default palette, so they share its entries. NearestIndexCache keeps its own
 * bounded copy of a palette and falls back to the same linear search on a cache miss.
 */
#include "Palettes.h"

#include "Bitmap.h"

namespace korbelt {

const std::vector<RGBQuad>& DefaultPalette20() {
    static const std::vector<RGBQuad> p = [] {
        const uint8_t rgb[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                    {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                    {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        std::vector<RGBQuad> v;
        // Entries are stored as blue, green, red, reserved, so each triple in the table is
        // reordered as it is copied.
        for (auto& e : rgb) v.push_back({e[2], e[1], e[0], 0});
        return v;
    }();
    return p;
}

const std::vector<RGBQuad>& HalftonePalette256() {
    static const std::vector<RGBQuad> p = [] {
        const auto& sys = DefaultPalette20();
        // The layout is the first 10 default colours, 216 cube colours, 20 grays, then the last 10
        // default colours: 256 entries.
        std::vector<RGBQuad> v(sys.begin(), sys.begin() + 10);
        // Each channel steps by 51, so level 5 gives 5 * 51 = 255, and red varies slowest.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    v.push_back({uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0});
        // Grays between the cube's steps, so gradients keep some depth.
        for (int i = 1; i <= 20; ++i) {
            // Integer division spaces the levels strictly between 0 and 255: i = 1 gives 12 and i
            // = 20 gives 242.
            auto y = uint8_t(i * 255 / 21);
            v.push_back({y, y, y, 0});
        }
        v.insert(v.end(), sys.begin() + 10, sys.end());
        return v;
    }();
    return p;
}

const std::vector<RGBQuad>& Palette16() {
    static const std::vector<RGBQuad> p = [] {
        const auto& sys = DefaultPalette20();
        std::vector<RGBQuad> v(sys.begin(), sys.begin() + 8);
        // Entry 7 becomes mid gray and light gray moves to entry 8. The seven default entries from
        // 13 on then fill 9 to 15, making 16.
        v[7] = {128, 128, 128, 0};
        v.push_back({192, 192, 192, 0});
        v.insert(v.end(), sys.begin() + 13, sys.end());
        return v;
    }();
    return p;
}

const std::vector<RGBQuad>& PaletteMono() {
    static const std::vector<RGBQuad> p = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    return p;
}

static int NearestIndex(const std::vector<RGBQuad>& palette, int r, int g, int b) {
    int best = -1;
    // This is larger than any real distance, whose maximum is 3 * 255 * 255 = 195075.
    int bestDist = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        int dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
        int d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie, and an exact match ends the
        // search early. An empty palette leaves -1.
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return best;
}

int NearestPaletteIndex(const std::vector<RGBQuad>& palette, TColor c) {
    if (c == clNone || c == clDefault) return -1;
    c = ColorToRGB(c);
    return NearestIndex(palette, GetRValue(c), GetGValue(c), GetBValue(c));
}

int FindPaletteIndex(const std::vector<RGBQuad>& palette, TColor c) {
    if (c == clNone || c == clDefault) return -1;
    RGBQuad q = QuadOf(ColorToRGB(c));
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i].red == q.red && palette[i].green == q.green && palette[i].blue == q.blue)
            return static_cast<int>(i);
    return -1;
}

TColor NearestDeviceColor(const TBitmap& bitmap, TColor c) {
    if (c == clNone || c == clDefault) return c;
    c = ColorToRGB(c);
    if (!bitmap.HasPalette()) return c;
    const auto& pal = bitmap.Palette();
    int i = NearestPaletteIndex(pal, c);
    // A negative index only comes from an empty palette, and then the RGB colour itself is
    // returned.
    return i < 0 ? c : ColorOf(pal[i]);
}

NearestIndexCache::NearestIndexCache(const std::vector<RGBQuad>& palette) : palette_(palette) {
    // The placeholder entry keeps Search from returning -1, and the cap keeps every index within
    // uint8_t.
    if (palette_.empty()) palette_.push_back({0, 0, 0, 0});
    if (palette_.size() > 256) palette_.resize(256);
}

uint8_t NearestIndexCache::Search(uint32_t bgr) const {
    // Blue is the low byte and red is bits 16 to 23: 0x00FF8000 gives r = 255, g = 128, b = 0.
    int b = bgr & 0xFF, g = (bgr >> 8) & 0xFF, r = (bgr >> 16) & 0xFF;
    return static_cast<uint8_t>(NearestIndex(palette_, r, g, b));
}

} // namespace korbelt

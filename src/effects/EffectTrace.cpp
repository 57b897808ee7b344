// The trace paints black along the borders where the picture's colours, as
// the 256 colours of the halftone palette, change.
#include "EffectFilters.h"

#include "PixelRows.h"
#include "platform/picture/Palettes.h"

#include <array>
#include <vector>

namespace korbelt::effects {

namespace {

// The halftone palette is the default colours, a 6 x 6 x 6 cube of the levels
// 0, 51, .. 255 and twenty grays. The nearest cube entry is the nearest level
// on each axis and the nearest gray depends on the channel sum alone, so a
// pixel needs those two and the few default colours outside the cube, not a
// search of all 256 entries.
constexpr int kCubeFirst = 10, kGrayFirst = 226, kGrayEnd = 246;

struct HalftoneLookup {
    struct Entry {
        int r, g, b, index;
    };
    std::array<uint8_t, 256> level{};     // nearest cube level of a channel value
    std::array<uint8_t, 766> grayOfSum{}; // best gray entry for b + g + r
    std::vector<Entry> others;            // default colours not repeated at a lower index
    std::vector<Entry> entries;           // the whole palette
    // The default colours that can be nearest anywhere in a cell of 32 x 32 x 32 colours.
    std::array<std::vector<uint8_t>, 512> cells; // indices into `others`
    // No colour is further than 25 from a cube level on any axis.
    static constexpr int kFurthestCube = 3 * 25 * 25;

    HalftoneLookup() {
        const auto& palette = HalftonePalette256();
        for (int i = 0; i < int(palette.size()); ++i)
            entries.push_back({palette[size_t(i)].red, palette[size_t(i)].green, palette[size_t(i)].blue, i});
        for (int v = 0; v < 256; ++v)
            level[size_t(v)] = uint8_t((v + 25) / 51);
        for (int s = 0; s < 766; ++s) {
            // sum over channels of (c - y)^2 = const - 2 y s + 3 y^2: the first of the smallest wins.
            int best = kGrayFirst;
            long bestCost = 0;
            for (int i = kGrayFirst; i < kGrayEnd; ++i) {
                const long y = entries[size_t(i)].r;
                const long cost = 3 * y * y - 2 * y * s;
                if (i == kGrayFirst || cost < bestCost) best = i, bestCost = cost;
            }
            grayOfSum[size_t(s)] = uint8_t(best);
        }
        for (const Entry& e : entries) {
            if (e.index >= kCubeFirst && e.index < kGrayEnd) continue;
            bool repeated = false;
            for (const Entry& earlier : entries)
                if (earlier.index < e.index && earlier.r == e.r && earlier.g == e.g && earlier.b == e.b)
                    repeated = true;
            if (!repeated) others.push_back(e);
        }
        // A default colour further from every colour of a cell than the cube can ever be wins nowhere in it.
        const auto axisGap = [](int v, int low) { return v < low ? low - v : v > low + 31 ? v - low - 31 : 0; };
        for (int cell = 0; cell < 512; ++cell) {
            const int r0 = (cell >> 6) * 32, g0 = (cell >> 3 & 7) * 32, b0 = (cell & 7) * 32;
            for (size_t i = 0; i < others.size(); ++i) {
                const Entry& e = others[i];
                const int dr = axisGap(e.r, r0), dg = axisGap(e.g, g0), db = axisGap(e.b, b0);
                if (dr * dr + dg * dg + db * db <= kFurthestCube) cells[size_t(cell)].push_back(uint8_t(i));
            }
        }
    }

    static int Distance(const Entry& e, int r, int g, int b) {
        return (r - e.r) * (r - e.r) + (g - e.g) * (g - e.g) + (b - e.b) * (b - e.b);
    }

    uint8_t Index(int r, int g, int b) const {
        const int cube = kCubeFirst + 36 * level[size_t(r)] + 6 * level[size_t(g)] + level[size_t(b)];
        int best = cube, bestDistance = Distance(entries[size_t(cube)], r, g, b);
        const auto consider = [&](const Entry& e) {
            const int d = Distance(e, r, g, b);
            if (d < bestDistance || (d == bestDistance && e.index < best)) best = e.index, bestDistance = d;
        };
        consider(entries[grayOfSum[size_t(r + g + b)]]);
        for (uint8_t i : cells[size_t((r >> 5) << 6 | (g >> 5) << 3 | (b >> 5))])
            consider(others[i]);
        return uint8_t(best);
    }
};

const HalftoneLookup& Lookup() {
    static const HalftoneLookup lookup;
    return lookup;
}

} // namespace

uint8_t HalftoneIndex(uint8_t red, uint8_t green, uint8_t blue) {
    return Lookup().Index(red, green, blue);
}

void Effect_Trace(TBitmap& picture, int passes) {
    Require24Bit(picture);
    if (passes <= 0 || !HasPixels(picture)) return;
    const int width = picture.Width(), height = picture.Height();
    const auto rows = WritableRows(picture);
    // The comparison picture: never painted, so the borders are those of the original colours.
    std::vector<uint8_t> value(size_t(width) * size_t(height));
    const HalftoneLookup& lookup = Lookup();
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = rows[size_t(y)];
        uint8_t* v = &value[size_t(y) * size_t(width)];
        uint32_t lastColor = 0xFFFFFFFFu;
        uint8_t lastIndex = 0;
        for (int x = 0; x < width; ++x, p += 3) {
            const uint32_t color = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            if (color != lastColor) lastColor = color, lastIndex = lookup.Index(p[2], p[1], p[0]);
            v[x] = lastIndex;
        }
    }
    const auto at = [&](int x, int y) { return value[size_t(y) * size_t(width) + size_t(x)]; };
    const auto paint = [&](int x, int y) {
        uint8_t* p = rows[size_t(y)] + x * 3;
        p[0] = p[1] = p[2] = 0;
    };
    // The value remembered at the first border, for the whole call.
    bool remembered = false;
    uint8_t b = 0;
    const auto mark = [&](int px, int py, int qx, int qy) {
        const uint8_t vp = at(px, py), vq = at(qx, qy);
        if (vp == vq) return;
        if (!remembered) {
            b = vq;
            remembered = true;
            paint(px, py);
        } else if (vp != b) {
            paint(px, py);
        } else {
            paint(qx, qy);
        }
    };
    for (int pass = 1; pass <= passes; ++pass) {
        // Every pass after the second repeats the second: nothing more changes.
        if (pass > 2) break;
        for (int y = 0; y + 1 < height; ++y) {
            int x = 0;
            do {
                if (x + 1 < width) mark(x, y, x + 1, y); // a picture one pixel wide has no right neighbour
                mark(x, y, x, y + 1);
                ++x;
            } while (x < width - 2);
        }
        if (pass >= 2)
            for (int y = height - 1; y >= 1; --y)
                for (int x = width - 1; x >= 2; --x) {
                    mark(x, y, x - 1, y);
                    mark(x, y, x, y - 1);
                }
    }
}

} // namespace korbelt::effects

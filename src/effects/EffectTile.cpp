// Tiling: the picture shrunk N times in each direction and repeated N x N
// times. The shrink is bilinear in 15-bit fixed point, integers only.
#include "EffectFilters.h"

#include "PixelRows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace korbelt::effects {

void SmoothShrink(const TBitmap& source, TBitmap& target) {
    const int sw = source.Width(), sh = source.Height();
    const int tw = target.Width(), th = target.Height();
    if (sw < 1 || sh < 1 || tw < 1 || th < 1) return;
    Require24Bit(target);
    TBitmap converted;
    const TBitmap* src = &source;
    if (source.GetPixelFormat() != PixelFormat::pf24bit) {
        converted = source;
        converted.SetPixelFormat(PixelFormat::pf24bit);
        src = &converted;
    }
    const auto in = ReadableRows(*src);
    const uint32_t xs = uint32_t((int64_t(sw - 1) * 32768) / tw);
    const uint32_t ys = uint32_t((int64_t(sh - 1) * 32768) / th);
    // The columns and weights are the same for every row: worked out once.
    struct Column {
        int left, right; // byte offsets of t and t + 1
        uint32_t wx;
    };
    std::vector<Column> columns(static_cast<size_t>(tw));
    for (int x = 0; x < tw; ++x) {
        const uint32_t fx = uint32_t(x) * xs;
        const int t = int(fx >> 15);
        // t + 1 lies outside only for a source one pixel wide, where its weight is 0.
        columns[size_t(x)] = {t * 3, std::min(t + 1, sw - 1) * 3, fx & 32767u};
    }
    for (int y = 0; y < th; ++y) {
        const uint32_t fy = uint32_t(y) * ys;
        const int top = int(fy >> 15);
        const uint8_t* upper = in[size_t(top)];
        const uint8_t* lower = in[size_t(std::min(top + 1, sh - 1))];
        const uint32_t wy = fy & 32767u;
        uint8_t* out = target.ScanLine(y);
        for (int x = 0; x < tw; ++x, out += 3) {
            const Column& col = columns[size_t(x)];
            const uint32_t w2 = (col.wx * (32768u - wy)) >> 15; // top-right
            const uint32_t w1 = 32768u - wy - w2;               // top-left
            const uint32_t w4 = (col.wx * wy) >> 15;            // bottom-right
            const uint32_t w3 = wy - w4;                        // bottom-left
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t((upper[col.left + c] * w1 + upper[col.right + c] * w2 +
                                  lower[col.left + c] * w3 + lower[col.right + c] * w4) >>
                                 15);
        }
    }
}

void Effect_Tile(TBitmap& picture, int count) {
    Require24Bit(picture);
    const int width = picture.Width(), height = picture.Height();
    if (count <= 0 || width / count < 5 || height / count < 5) return;
    const int tw = width / count, th = height / count;
    TBitmap tile(tw, th, PixelFormat::pf24bit);
    SmoothShrink(picture, tile);
    const auto tileRows = ReadableRows(tile);
    const auto out = WritableRows(picture);
    for (int j = 0; j < count; ++j)
        for (int y = 0; y < th; ++y) {
            uint8_t* row = out[size_t(j * th + y)];
            for (int i = 0; i < count; ++i)
                std::memcpy(row + size_t(i) * tw * 3, tileRows[size_t(y)], size_t(tw) * 3);
        }
}

} // namespace korbelt::effects

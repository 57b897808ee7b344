#pragma once
// Small pictures and readers for the reduction tests.
#include "platform/picture/Bitmap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace korbelt::reduction::test {

// A 24-bit picture whose pixel (x, y) has colour f(x, y).
inline TBitmap Picture24(int width, int height, const std::function<TColor(int x, int y)>& f) {
    TBitmap b(width, height, PixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const TColor c = f(x, y);
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    return b;
}

inline TBitmap Filled24(int width, int height, TColor c) {
    return Picture24(width, height, [c](int, int) { return c; });
}

// The indices of an 8-bit picture, top row first.
inline std::vector<std::vector<int>> IndicesOf(const TBitmap& b) {
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < b.Height(); ++y) {
        const uint8_t* row = b.ConstScanLine(y);
        rows.emplace_back(row, row + b.Width());
    }
    return rows;
}

inline TColor Gray(int v) { return RGB(uint8_t(v), uint8_t(v), uint8_t(v)); }

} // namespace korbelt::reduction::test

#pragma once
// Row pointers of a 24-bit bitmap, taken once before a filter's loops so the
// hot loops index raw bytes and never call into the bitmap per pixel.
#include "platform/picture/Bitmap.h"

#include <cstdint>
#include <vector>

namespace korbelt::effects {

// Makes the picture 24-bit when it is not (the filters work on blue, green, red bytes).
inline void Require24Bit(TBitmap& picture) {
    if (picture.GetPixelFormat() != PixelFormat::pf24bit) picture.SetPixelFormat(PixelFormat::pf24bit);
}

inline bool HasPixels(const TBitmap& picture) {
    return picture.Width() > 0 && picture.Height() > 0;
}

// Writable rows of `picture`, row 0 the top row. Taking them unshares the pixels once.
inline std::vector<uint8_t*> WritableRows(TBitmap& picture) {
    std::vector<uint8_t*> rows(size_t(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y)
        rows[size_t(y)] = picture.ScanLine(y);
    return rows;
}

inline std::vector<const uint8_t*> ReadableRows(const TBitmap& picture) {
    std::vector<const uint8_t*> rows(size_t(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y)
        rows[size_t(y)] = picture.ConstScanLine(y);
    return rows;
}

} // namespace korbelt::effects

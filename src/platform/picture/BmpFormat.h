#pragma once
// BMP files (also the bitmap clipboard format).
#include "Bitmap.h"

#include <cstdint>
#include <vector>

namespace korbelt {

// Reads a BMP file; anything it cannot read is "Bitmap image is not valid".
TBitmap ReadBmp(const uint8_t* data, size_t size);
// Reads a device-independent bitmap without the 14-byte file header (icons carry these).
// `pixelOffset` (from the start of `data`) places the rows where a file header says they are.
TBitmap ReadDib(const uint8_t* data, size_t size, int forcedHeight = 0, size_t pixelOffset = 0);
std::vector<uint8_t> WriteBmp(const TBitmap& bitmap);

} // namespace korbelt

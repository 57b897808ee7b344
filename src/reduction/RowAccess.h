#pragma once
// Row access for the reduction: a reader that hands out 24-bit rows (blue,
// green, red) of any source picture and a writer that builds the 8-bit (or
// 24-bit) result with its 256-entry colour table.
#include "platform/picture/Bitmap.h"

#include <cstdint>
#include <vector>

namespace korbelt::reduction {

class TDIBReader {
public:
    // Shares the source's pixels when they are 24-bit already; any other
    // layout is converted once, into the reader's own copy.
    explicit TDIBReader(const TBitmap& source);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row 0 is the top row. EInvalidGraphicOperation "Scan line index out of range".
    const uint8_t* RowAt(int row) const;

private:
    TBitmap picture_;
    int width_ = 0, height_ = 0;
};

class TDIBWriter {
public:
    // Only 8 and 24 bits per pixel ("Unsupported PixelFormat"); both sides at
    // least 1 ("Invalid image dimensions"). An 8-bit picture's table has 256
    // entries: `palette` first, black after it.
    TDIBWriter(PixelFormat format, int width, int height, const std::vector<RGBQuad>& palette);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row 0 is the top row. EInvalidGraphicOperation "Scan line index out of range".
    uint8_t* RowAt(int row);
    // The finished picture; the writer is empty afterwards.
    TBitmap Release();

private:
    TBitmap picture_;
    int width_ = 0, height_ = 0;
};

} // namespace korbelt::reduction

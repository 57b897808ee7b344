/*
 * Wraps bitmaps for row-by-row reading and writing. The reader widens any source to 24 bits once,
 * at construction. The writer checks the format and size before allocating. Both bound-check row
 * indices against the height recorded at construction.
 */
#include "RowAccess.h"

#include "GIFException.h"
#include "platform/Errors.h"

#include <cstddef>
#include <utility>

namespace korbelt::reduction {

namespace {
const char* const kRowOutOfRange = "Scan line index out of range";
}

TDIBReader::TDIBReader(const TBitmap& source) : picture_(source) {
    if (picture_.GetPixelFormat() != PixelFormat::pf24bit) picture_.SetPixelFormat(PixelFormat::pf24bit);
    // An empty picture reports 0 by 0, so every RowAt call on it throws.
    width_ = picture_.Empty() ? 0 : picture_.Width();
    height_ = picture_.Empty() ? 0 : picture_.Height();
}

const uint8_t* TDIBReader::RowAt(int row) const {
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation(kRowOutOfRange);
    return picture_.ConstScanLine(row);
}

TDIBWriter::TDIBWriter(PixelFormat format, int width, int height, const std::vector<RGBQuad>& palette) {
    if (format != PixelFormat::pf8bit && format != PixelFormat::pf24bit)
        throw GIFException("Unsupported PixelFormat");
    if (width <= 0 || height <= 0) throw GIFException("Invalid image dimensions");
    picture_ = TBitmap(width, height, format);
    if (format == PixelFormat::pf8bit) {
        std::vector<RGBQuad> table(256);
        // Entries past 256 are ignored, unfilled slots stay zero (black), and the source's
        // reserved byte is cleared.
        for (size_t i = 0; i < palette.size() && i < 256; ++i) table[i] = {palette[i].blue, palette[i].green, palette[i].red, 0};
        picture_.SetPalette(std::move(table));
    }
    width_ = width;
    height_ = height;
}

uint8_t* TDIBWriter::RowAt(int row) {
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation(kRowOutOfRange);
    return picture_.ScanLine(row);
}

TBitmap TDIBWriter::Release() {
    // With the height zeroed, later RowAt calls throw rather than reach the empty picture left
    // behind.
    width_ = height_ = 0;
    return std::exchange(picture_, TBitmap());
}

} // namespace korbelt::reduction

/*
 * Reads and writes BMP data in little-endian byte order. ReadBmp checks the file signature, hands
 * run-length packed files to Qt's reader, and passes the rest to ReadDib without the 14-byte file
 * header. ReadDib validates the info header, the colour table and the row data before it allocates
 * a TBitmap and copies rows into it. WriteBmp emits a file header, a 40-byte info header, optional
 * 5-6-5 masks and a full colour table, then the bitmap's own row bytes. Every rejection goes
 * through Invalid, so callers see one exception type with one message.
 */
#include "BmpFormat.h"

#include "../Errors.h"
#include "QtImage.h"

#include <QImage>

#include <algorithm>
#include <climits>

#include <cstring>

namespace korbelt {

namespace {
// Every parse failure in this file ends here, with the same message whatever the cause.
[[noreturn]] void Invalid() { throw EInvalidGraphic("Bitmap image is not valid"); }

// Little-endian reads. The top byte is widened first so that shifting it by 24 does not pass
// through a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Little-endian writers matching U16 and U32: the low byte goes first.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, uint16_t(x));
    Put16(v, uint16_t(x >> 16));
}

// A 16-bit count is 15-bit unless the masks said 5-6-5. Any other count, such as 2 or 0, is
// rejected.
PixelFormat FormatForBits(int bits, bool is565) {
    switch (bits) {
    case 1: return PixelFormat::pf1bit;
    case 4: return PixelFormat::pf4bit;
    case 8: return PixelFormat::pf8bit;
    case 16: return is565 ? PixelFormat::pf16bit : PixelFormat::pf15bit;
    case 24: return PixelFormat::pf24bit;
    case 32: return PixelFormat::pf32bit;
    default: Invalid();
    }
}
// Only uncompressed rows and rows described by masks are read here.
constexpr uint32_t BI_RGB = 0, BI_BITFIELDS = 3;
} // namespace

// Takes `forcedHeight`, when non-zero, in place of the header's height, sign included. No pixel
// memory is allocated until the colour table and every row are known to lie within `size`.
TBitmap ReadDib(const uint8_t* data, size_t size, int forcedHeight, size_t pixelOffset) {
    if (size < 12) Invalid();
    uint32_t headerSize = U32(data);
    int width, height, bits;
    uint32_t compression = BI_RGB, colorsUsed = 0;
    size_t quadSize = 4;
    // The 12-byte core header has 16-bit width and height and 3-byte colour entries, and no
    // compression or colour-count fields.
    if (headerSize == 12) { // OS/2 core header
        width = U16(data + 4);
        // Height is signed, and a negative value means the rows are stored top row first. It is
        // widened through int16_t, so 0xFFF6 gives -10.
        height = static_cast<int16_t>(U16(data + 6));
        bits = U16(data + 10);
        quadSize = 3;
    } else {
        // Longer headers must hold at least the 40 bytes of fields read below and must lie within
        // the data.
        if (headerSize < 40 || headerSize > size) Invalid();
        width = static_cast<int32_t>(U32(data + 4));
        height = static_cast<int32_t>(U32(data + 8));
        bits = U16(data + 14);
        compression = U32(data + 16);
        colorsUsed = U32(data + 32);
    }
    if (forcedHeight) height = forcedHeight;
    bool topDown = height < 0;
    // Each side is capped at 65535. Zero height and non-positive width are rejected before
    // anything is derived from them.
    if (height < -65535 || height > 65535 || height == 0 || width <= 0 || width > 65535) Invalid();
    if (topDown) height = -height;
    bool is565 = false;
    size_t pos = headerSize;
    // With masks, 16-bit rows count as 5-6-5 when the first mask is 0xF800 and as 5-5-5 otherwise.
    // 32-bit rows are accepted only with the masks 0xFF0000, 0xFF00 and 0xFF.
    if (compression == BI_BITFIELDS && (bits == 16 || bits == 32)) {
        const uint8_t* masks = data + 40;
        // A 40-byte header is followed by the three masks as separate data, so everything after it
        // starts 12 bytes later. A larger header holds the masks at offset 40 inside itself.
        if (headerSize == 40) {
            if (size < 52) Invalid();
            pos += 12;
        }
        if (bits == 16) is565 = U32(masks) == 0xF800;
        else if (U32(masks) != 0xFF0000 || U32(masks + 4) != 0xFF00 || U32(masks + 8) != 0xFF) Invalid();
    } else if (compression != BI_RGB) {
        Invalid(); // run-length packed files are read through the general picture loader
    }
    const PixelFormat pf = FormatForBits(bits, is565);
    const size_t stride = size_t(RowStride(width, bits));
    // Up to 8 bits, the entry count is the header's, or 2^bits when that is zero: 8 bits with 0
    // gives 256. Deeper formats have no table.
    size_t count = bits <= 8 ? (colorsUsed ? colorsUsed : (size_t(1) << bits)) : 0;
    if (count > 256 || pos + count * quadSize > size) Invalid();
    {
        // The rows must be there before the picture is allocated: a few bytes may claim 65535 x 65535.
        size_t pixels = pixelOffset >= pos + count * quadSize && pixelOffset < size ? pixelOffset : pos + count * quadSize;
        // The row count is checked by division so a huge height cannot overflow the product. For
        // example, a stride of 100 with 1000 bytes left allows at most 10 rows.
        if (pixels > size || (size - pixels) / stride < size_t(height)) Invalid();
    }
    TBitmap bmp(width, height, pf);
    if (bits <= 8) {
        // Entries are blue, green, red (then reserved in the 4-byte form). The reserved byte is
        // stored as 0.
        std::vector<RGBQuad> pal(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* q = data + pos + i * quadSize;
            pal[i] = {q[0], q[1], q[2], 0};
        }
        pos += count * quadSize;
        bmp.SetPalette(std::move(pal));
    }
    // This is the same placement rule as the check above, applied now that pos has moved past the
    // table.
    if (pixelOffset >= pos && pixelOffset < size) pos = pixelOffset;
    for (int y = 0; y < height; ++y) {
        // Bottom-up files store the last picture row first: with height 3, y 0 reads file row 2.
        // Each row's stride bytes are copied without conversion.
        int fileRow = topDown ? y : height - 1 - y;
        std::memcpy(bmp.ScanLine(y), data + pos + size_t(fileRow) * stride, stride);
    }
    return bmp;
}

TBitmap ReadBmp(const uint8_t* data, size_t size) {
    // Needs 'BM' and room for the file header plus the smallest (12-byte) info header.
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') Invalid();
    // With an info header of at least 40 bytes, compression codes 1 and 2 go to Qt's decoder, with
    // the length clamped to the int range.
    if (size >= 14 + 40 && U32(data + 14) >= 40 && (U32(data + 14 + 16) == 1 || U32(data + 14 + 16) == 2)) {
        // Run-length packed rows: Qt's reader unpacks them.
        QImage image = QImage::fromData(data, int(std::min<size_t>(size, INT32_MAX)), "BMP");
        // A Qt decoding failure maps to the same error as every other case.
        if (image.isNull()) Invalid();
        return FromQImage(image);
    }
    // Some writers leave a gap between the colour table and the pixels: the stated offset wins.
    uint32_t offset = U32(data + 10);
    // The stated offset counts from the file start, so 14 is subtracted to make it relative to
    // what ReadDib sees. An offset of 14 or less becomes 0, which lies inside the header and is
    // therefore ignored.
    return ReadDib(data + 14, size - 14, 0, offset > 14 ? offset - 14 : 0);
}

// Always writes a 40-byte info header with a positive height, followed by the rows exactly as the
// bitmap stores them.
std::vector<uint8_t> WriteBmp(const TBitmap& bitmap) {
    if (bitmap.Empty()) Invalid();
    const int w = bitmap.Width(), h = bitmap.Height();
    const PixelFormat pf = bitmap.GetPixelFormat();
    const int bits = bitmap.BitsPerPixel();
    // Only pf16bit writes masks (5-6-5, below). Every other format, pf15bit included, is written
    // uncompressed.
    const bool bitfields = pf == PixelFormat::pf16bit;
    const auto& pal = bitmap.Palette();
    // The table is always written in full, 2^bits entries, with missing entries black. For
    // example, 4 bits with 3 palette colours gives 16 entries.
    const size_t colors = bits <= 8 ? (size_t(1) << bits) : 0;
    const size_t stride = size_t(RowStride(w, bits));
    // For example, 8 bits gives 14 + 40 + 256 * 4 = 1078 bytes before the rows.
    const size_t header = 14 + 40 + (bitfields ? 12 : 0) + colors * 4;
    std::vector<uint8_t> out;
    out.reserve(header + stride * size_t(h));
    out.push_back('B');
    out.push_back('M');
    // Total file size, then two reserved 16-bit fields written as one zero, then the offset of the
    // rows.
    Put32(out, uint32_t(header + stride * size_t(h)));
    Put32(out, 0);
    Put32(out, uint32_t(header));
    // Info header fields: size 40, width, height, one plane, bits, compression, image size, two
    // resolution fields left 0, colours used, and colours important 0.
    Put32(out, 40);
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h));
    Put16(out, 1);
    Put16(out, uint16_t(bits));
    Put32(out, bitfields ? BI_BITFIELDS : BI_RGB);
    Put32(out, uint32_t(stride * size_t(h)));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, uint32_t(colors));
    Put32(out, 0);
    if (bitfields) {
        // Red, green and blue masks for 5-6-5 pixels.
        Put32(out, 0xF800);
        Put32(out, 0x07E0);
        Put32(out, 0x001F);
    }
    for (size_t i = 0; i < colors; ++i) {
        RGBQuad q = i < pal.size() ? pal[i] : RGBQuad{};
        // File order is blue, green, red, zero.
        out.insert(out.end(), {q.blue, q.green, q.red, 0});
    }
    const uint8_t* bits0 = bitmap.ConstBits();
    // All stride * h row bytes are copied in one block.
    out.insert(out.end(), bits0, bits0 + stride * size_t(h));
    return out;
}

} // namespace korbelt

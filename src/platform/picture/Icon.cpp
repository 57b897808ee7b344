#include "Icon.h"

#include "BmpFormat.h"
#include "Canvas.h"
#include "../Errors.h"

#include <QImage>

#include <climits>
#include <cstring>

namespace korbelt {

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic("Icon image is not valid"); }

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

bool IsPng(const uint8_t* p, size_t n) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(p, kSignature, 8) == 0;
}

struct Entry {
    const uint8_t* data = nullptr;
    size_t size = 0;
    int width = 0, height = 0, bits = 0;
    bool png = false;
};

// Size and depth come from the image data itself: the directory's bytes are often
// zero (256 pixels, or a depth the writer did not fill in) or simply wrong.
bool Describe(const uint8_t* file, size_t fileSize, const uint8_t* dir, Entry& e) {
    const uint32_t length = Le32(dir + 8), offset = Le32(dir + 12);
    if (offset > fileSize || length > fileSize - offset || length < 12) return false;
    e.data = file + offset;
    e.size = length;
    const uint8_t* p = e.data;
    if (IsPng(p, length)) {
        if (length < 33 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
        e.png = true;
        e.width = int(std::min<uint32_t>(Be32(p + 16), INT_MAX));
        e.height = int(std::min<uint32_t>(Be32(p + 20), INT_MAX));
        static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4}; // by colour type; palette entries count as one
        e.bits = p[25] < 7 ? p[24] * kChannels[p[25]] : 0;
    } else {
        const uint32_t header = Le32(p);
        if (header == 12) { // OS/2 core header
            e.width = Le16(p + 4);
            e.height = Le16(p + 6) / 2;
            e.bits = Le16(p + 10);
        } else if (header >= 40 && header <= length) {
            e.width = int32_t(Le32(p + 4));
            e.height = int32_t(Le32(p + 8)) / 2; // the XOR image and the AND mask, one above the other
            e.bits = Le16(p + 14);
        } else {
            return false;
        }
    }
    return e.width > 0 && e.height > 0 && e.bits > 0;
}

TBitmap FromPng(const Entry& e) {
    if (e.size > size_t(INT_MAX)) Invalid();
    QImage png = QImage::fromData(e.data, int(e.size), "PNG");
    if (png.isNull()) Invalid();
    png = png.convertToFormat(QImage::Format_ARGB32);
    TBitmap out(png.width(), png.height(), PixelFormat::pf32bit);
    out.SetAlphaDefined(true);
    // ARGB32 pixels are 0xAARRGGBB words, the same words the bitmap's BGRA rows take.
    for (int y = 0; y < png.height(); ++y)
        out.WriteRowBGRA(y, 0, png.width(), reinterpret_cast<const uint32_t*>(png.constScanLine(y)));
    return out;
}

TBitmap FromDib(const Entry& e) {
    const uint8_t* p = e.data;
    const uint32_t header = Le32(p);
    const bool core = header == 12;
    const uint32_t compression = core ? 0 : Le32(p + 16);
    const uint32_t coloursUsed = core ? 0 : Le32(p + 32);
    const int w = e.width, h = e.height, bits = e.bits;
    if (w > 65535 || h > 65535 || bits > 32) Invalid();
    size_t pos = header;
    if (bits <= 8) {
        size_t colours = coloursUsed ? coloursUsed : (size_t(1) << bits);
        if (colours > 256) Invalid();
        pos += colours * (core ? 3 : 4);
    }
    if (compression == 3 && header == 40) pos += 12; // colour masks after the header
    const size_t xorStride = size_t(RowStride(w, bits)), maskStride = size_t(RowStride(w, 1));
    // Checked here, before the reader allocates rows for a size the data cannot fill.
    if (pos > e.size || (e.size - pos) / xorStride < size_t(h)) Invalid();
    const size_t maskPos = pos + xorStride * size_t(h);
    const bool hasMask = (e.size - maskPos) / maskStride >= size_t(h);

    TBitmap xorImage;
    try {
        xorImage = ReadDib(p, e.size, h);
    } catch (const EInvalidGraphic&) {
        Invalid();
    }
    if (xorImage.Width() != w || xorImage.Height() != h) Invalid();
    xorImage.SetAlphaDefined(xorImage.BitsPerPixel() == 32);

    TBitmap out(w, h, PixelFormat::pf32bit);
    out.SetAlphaDefined(true);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    bool alpha = false;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = pixels.data() + size_t(y) * size_t(w);
        xorImage.ReadRowBGRA(y, 0, w, row);
        if (bits == 32)
            for (int x = 0; x < w; ++x) alpha |= (row[x] >> 24) != 0;
    }
    // A 32-bit image with any alpha carries its own transparency; older icons have
    // only the AND mask, whose set bits leave the background visible.
    if (!alpha) {
        if (!hasMask && bits != 32) Invalid();
        for (int y = 0; y < h; ++y) {
            uint32_t* row = pixels.data() + size_t(y) * size_t(w);
            const uint8_t* mask = hasMask ? p + maskPos + size_t(h - 1 - y) * maskStride : nullptr;
            for (int x = 0; x < w; ++x) {
                bool clear = mask && (mask[x >> 3] & (0x80 >> (x & 7)));
                row[x] = clear ? (row[x] & 0x00FFFFFFu) : (row[x] | 0xFF000000u);
            }
        }
    }
    for (int y = 0; y < h; ++y) out.WriteRowBGRA(y, 0, w, pixels.data() + size_t(y) * size_t(w));
    return out;
}

} // namespace




void TIcon::LoadFromBytes(const uint8_t* data, size_t size) {
    if (size < 6 || Le16(data) != 0 || Le16(data + 2) != 1) Invalid();
    const size_t count = Le16(data + 4);
    if (count == 0 || (size - 6) / 16 < count) Invalid();
    // The largest image, and of those the deepest; the first one wins a tie.
    Entry best;
    for (size_t i = 0; i < count; ++i) {
        Entry e;
        if (!Describe(data, size, data + 6 + 16 * i, e)) continue;
        const int64_t area = int64_t(e.width) * e.height, bestArea = int64_t(best.width) * best.height;
        if (area > bestArea || (area == bestArea && e.bits > best.bits)) best = e;
    }
    if (!best.data) Invalid();
    image_ = best.png ? FromPng(best) : FromDib(best);
    fileBytes_ = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    Changed();
}

void TIcon::NothingToSave() const { Invalid(); }

} // namespace korbelt

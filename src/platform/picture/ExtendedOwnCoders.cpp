/*
 * Decodes four legacy raster formats (Autodesk cels, Dr. Halo CUT, Alias RLA and Sun raster) from
 * a byte buffer already in memory into a TBitmap. Each reader checks its fixed header and passes
 * the size to CheckSize before allocating anything. It then decodes one row at a time into a
 * reused buffer of 0xAARRGGBB words, which WriteRowBGRA copies into the bitmap. Every read is
 * checked against `size`, and running out of bytes raises EInvalidGraphic through CutShort.
 */
#include "ExtendedOwnCoders.h"

#include "ExtendedFormats.h"
#include "../Errors.h"

#include <algorithm>
#include <array>
#include <vector>

namespace korbelt {

namespace {

[[noreturn]] void Fail(const char* reason) { throw EInvalidGraphic(reason); }
[[noreturn]] void CutShort() { Fail("the pixel data are cut short"); }

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

inline uint32_t Bgra(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return b | (g << 8) | (r << 16) | (uint32_t(a) << 24);
}

// Checked before anything is allocated.
void CheckSize(long width, long height) {
    if (width <= 0 || height <= 0) Fail("the picture size is not valid");
    // A size past the shared limits raises EOutOfResources rather than EInvalidGraphic, so a huge
    // picture can be told apart from a broken one.
    if (!WithinExtendedLimits(width, height)) throw EOutOfResources(Format("%ld x %ld pixels", width, height));
}

} // namespace

TBitmap ReadAutodeskCel(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 32, kPalette = 768;
    // The header is 32 bytes, followed by a 768-byte palette of 256 RGB triples; both must be
    // present, and the little-endian magic word must be 0x9119.
    if (size < kHeader + kPalette || Le16(data) != 0x9119) Fail("the header is damaged");
    const int width = Le16(data + 2), height = Le16(data + 4);
    CheckSize(width, height);
    // Bytes 10 and 11 must read 8 and 0; anything else is refused rather than decoded.
    if (data[10] != 8 || data[11] != 0) Fail("only uncompressed 8-bit pictures are supported");
    const uint8_t* pal = data + kHeader;
    // The format stores VGA palette values of 0..63; a few writers stored full bytes instead.
    const bool sixBit = std::all_of(pal, pal + kPalette, [](uint8_t v) { return v <= 63; });
    // Shifting left by 2 and filling the low bits from the top stretches 0..63 onto 0..255: 63
    // becomes 252|3 = 255 and 32 becomes 128|2 = 130. A palette with any byte above 63 passes
    // through unchanged.
    auto level = [sixBit](uint8_t v) { return sixBit ? uint8_t((v << 2) | (v >> 4)) : v; };
    std::array<uint32_t, 256> colours;
    for (size_t i = 0; i < 256; ++i)
        colours[i] = Bgra(level(pal[3 * i]), level(pal[3 * i + 1]), level(pal[3 * i + 2]));
    const uint8_t* pixels = data + kHeader + kPalette;
    // Dividing instead of multiplying width by height avoids overflow. For 320 x 200, 64000 bytes
    // must follow the palette.
    if (size_t(size - kHeader - kPalette) / size_t(width) < size_t(height)) CutShort();

    TBitmap out(width, height, PixelFormat::pf24bit);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + size_t(y) * size_t(width);
        // An index byte can only be 0..255, so the lookup never leaves the 256-entry table.
        for (int x = 0; x < width; ++x) row[size_t(x)] = colours[src[x]];
        out.WriteRowBGRA(y, 0, width, row.data());
    }
    return out;
}

TBitmap ReadDrHaloCut(const uint8_t* data, size_t size) {
    // The header holds the width, the height and then a 16-bit field that must be zero.
    if (size < 6 || Le16(data + 4) != 0) Fail("the header is damaged");
    const int width = Le16(data), height = Le16(data + 2);
    CheckSize(width, height);
    TBitmap out(width, height, PixelFormat::pf24bit);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    size_t pos = 6;
    for (int y = 0; y < height; ++y) {
        // Each line starts with its encoded length; the zero control byte that ends
        // the line is what real files agree on, so decoding follows that.
        if (size - pos < 2) CutShort();
        // The stored line length is skipped unread; the end of the line is found from the zero
        // control byte.
        pos += 2;
        // The row is cleared to black first, so a line that encodes fewer pixels than the width
        // leaves black at its end.
        std::fill(row.begin(), row.end(), Bgra(0, 0, 0));
        size_t x = 0;
        for (;;) {
            if (pos >= size) CutShort();
            const uint8_t control = data[pos++];
            if (control == 0) break;
            // The low 7 bits give the count. With the high bit set, one gray byte repeats: 0x83
            // 0x40 gives three pixels of gray 0x40. Otherwise `count` literal gray bytes follow.
            const size_t count = control & 0x7F;
            if (control & 0x80) {
                if (pos >= size) CutShort();
                const uint8_t v = data[pos++];
                // Runs that go past the width are clipped; their value byte has already been
                // consumed.
                for (size_t i = 0; i < count && x < row.size(); ++i) row[x++] = Bgra(v, v, v);
            } else {
                if (size - pos < count) CutShort();
                // Literal bytes beyond the width are still stepped over, so `pos` stays on the
                // next control byte.
                for (size_t i = 0; i < count; ++i, ++pos)
                    if (x < row.size()) row[x++] = Bgra(data[pos], data[pos], data[pos]);
            }
        }
        out.WriteRowBGRA(y, 0, width, row.data());
    }
    return out;
}

TBitmap ReadAliasRla(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 740;
    if (size < kHeader) Fail("the header is damaged");
    auto s16 = [&](size_t at) { return long(int16_t(Be16(data + at))); };
    // The active window's bounds are inclusive, hence the +1: a window of 0..639 gives 640 pixels.
    const long width = s16(10) - s16(8) + 1, height = s16(14) - s16(12) + 1; // active window
    CheckSize(width, height);
    // A colour channel count of 0 is read as 3 (RGB).
    const long colour = s16(20) == 0 ? 3 : s16(20), matte = s16(22), bits = s16(658);
    if ((colour != 1 && colour != 3) || matte < 0 || matte > 1)
        Fail("only RGB or gray pictures with at most one matte channel are supported");
    if (bits != 0 && bits != 8) Fail("only 8-bit channels are supported");
    // An offset table with one 4-byte entry per scanline follows the header.
    if ((size - kHeader) / 4 < size_t(height)) CutShort();

    const size_t w = size_t(width), channels = size_t(colour + matte);
    std::vector<uint8_t> planes(channels * w);
    std::vector<uint32_t> row(w);
    TBitmap out(int(width), int(height), matte ? PixelFormat::pf32bit : PixelFormat::pf24bit);
    out.SetAlphaDefined(matte != 0);
    for (long line = 0; line < height; ++line) {
        // Each entry is an absolute offset from the start of the file to that scanline's channel
        // records.
        size_t pos = Be32(data + kHeader + 4 * size_t(line));
        // Planes are zeroed so that a channel which encodes too few bytes reads as 0 at its end.
        std::fill(planes.begin(), planes.end(), 0);
        for (size_t c = 0; c < channels; ++c) {
            // `pos > size` is tested first so that `size - pos` cannot wrap around.
            if (pos > size || size - pos < 2) CutShort();
            // Each channel record is a 2-byte length followed by that many encoded bytes.
            const size_t end = pos + 2 + Be16(data + pos);
            pos += 2;
            if (end > size) CutShort();
            uint8_t* plane = planes.data() + c * w;
            size_t x = 0;
            // A negative count byte introduces that many literal bytes; otherwise the next byte repeats count + 1 times.
            while (pos < end) {
                const int count = int8_t(data[pos++]);
                if (count < 0) {
                    if (end - pos < size_t(-count)) CutShort();
                    for (int i = 0; i < -count; ++i, ++pos)
                        if (x < w) plane[x++] = data[pos];
                } else {
                    if (pos >= end) CutShort();
                    const uint8_t v = data[pos++];
                    // A count of 0..127 writes count + 1 copies, clipped at the width: count 4
                    // gives five bytes.
                    for (int i = 0; i <= count && x < w; ++i) plane[x++] = v;
                }
            }
        }
        const uint8_t* r = planes.data();
        // In a gray picture, the green and blue pointers alias the single plane.
        const uint8_t* g = colour == 3 ? r + w : r;
        const uint8_t* b = colour == 3 ? r + 2 * w : r;
        // The matte plane comes after the colour planes: index 3 for RGB, index 1 for gray.
        const uint8_t* a = matte ? r + size_t(colour) * w : nullptr;
        for (size_t x = 0; x < w; ++x) row[x] = Bgra(r[x], g[x], b[x], a ? a[x] : 255);
        out.WriteRowBGRA(int(height - 1 - line), 0, int(width), row.data()); // scanlines are stored bottom-up
    }
    return out;
}

} // namespace korbelt

namespace korbelt {

// Sun raster: 1, 8, 24 or 32 bits a pixel, rows padded to 16 bits, optionally
// run-length packed as one stream (0x80 n v: n + 1 times v; 0x80 0: one 0x80).
TBitmap ReadSunRaster(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 32;
    // The big-endian magic number is checked before any other field is trusted.
    if (size < kHeader || Be32(data) != 0x59A66A95u) Fail("the header is damaged");
    const long width = long(Be32(data + 4)), height = long(Be32(data + 8));
    const uint32_t depth = Be32(data + 12), type = Be32(data + 20), mapType = Be32(data + 24),
                   mapLength = Be32(data + 28);
    CheckSize(width, height);
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) Fail("the pixel depth is not supported");
    if (type > 3) Fail("the raster type is not supported");
    if (mapType > 1 || (mapType == 1 && mapLength % 3 != 0)) Fail("the colour map is not supported");
    // The colour map must fit inside the file; `size - kHeader` cannot wrap because size is at
    // least kHeader here.
    if (mapLength > size - kHeader) CutShort();

    // The colour map: all red levels, then all green, then all blue.
    std::array<uint32_t, 256> colours{};
    // The map is planar, with thirds of mapLength / 3 bytes each; only its first 256 colours are
    // used.
    const size_t mapColours = mapType == 1 ? std::min<size_t>(mapLength / 3, 256) : 0;
    const uint8_t* map = data + kHeader;
    for (size_t i = 0; i < 256; ++i) {
        // Entries beyond the map get defaults: for 1-bit pictures, 0 is white and 1 is black;
        // other depths get a gray ramp.
        if (i < mapColours) colours[i] = Bgra(map[i], map[mapLength / 3 + i], map[2 * (mapLength / 3) + i]);
        else if (depth == 1) colours[i] = i == 0 ? Bgra(255, 255, 255) : Bgra(0, 0, 0); // 1 is ink
        else colours[i] = Bgra(uint8_t(i), uint8_t(i), uint8_t(i));
    }

    // Rows are rounded up to a whole 16-bit word. Width 13 at 1 bit gives 2 bytes; width 5 at 24
    // bits gives 16 bytes, 15 of data and 1 pad.
    const size_t rowBytes = ((size_t(width) * depth + 15) / 16) * 2;
    const size_t needed = rowBytes * size_t(height);
    const uint8_t* stream = data + kHeader + mapLength;
    const size_t available = size - kHeader - mapLength;
    std::vector<uint8_t> unpacked;
    const uint8_t* pixels = stream;
    // Type 2 is packed as one stream for the whole picture, so rows can be located only after it
    // has been unpacked.
    if (type == 2) {
        unpacked.reserve(needed);
        size_t pos = 0;
        while (unpacked.size() < needed) {
            if (pos >= available) CutShort();
            const uint8_t b = stream[pos++];
            if (b != 0x80) {
                unpacked.push_back(b);
                continue;
            }
            if (pos >= available) CutShort();
            const size_t count = stream[pos++];
            if (count == 0) {
                unpacked.push_back(0x80);
                continue;
            }
            if (pos >= available) CutShort();
            // A run of count + 1 copies is capped at `needed`, so `unpacked` ends at exactly
            // rowBytes x height. For example, 0x80 0x04 0x7F gives five 0x7F bytes.
            unpacked.insert(unpacked.end(), std::min(count + 1, needed - unpacked.size()), stream[pos++]);
        }
        pixels = unpacked.data();
    } else if (available < needed) {
        CutShort();
    }

    TBitmap out(int(width), int(height), PixelFormat::pf24bit);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    // Type 3 stores colour as RGB; the other accepted types store it as BGR.
    const bool rgbOrder = type == 3;
    for (long y = 0; y < height; ++y) {
        const uint8_t* src = pixels + size_t(y) * rowBytes;
        for (long x = 0; x < width; ++x) {
            uint32_t& p = row[size_t(x)];
            switch (depth) {
            // The most significant bit is the leftmost pixel.
            case 1: p = colours[(src[x / 8] >> (7 - x % 8)) & 1]; break;
            case 8: p = colours[src[x]]; break;
            case 24: {
                const uint8_t* q = src + 3 * x;
                p = rgbOrder ? Bgra(q[0], q[1], q[2]) : Bgra(q[2], q[1], q[0]);
                break;
            }
            default: { // 32: a pad byte, then the colour
                // The pad byte is skipped, and the three colour bytes are read in the same order
                // as at 24 bits.
                const uint8_t* q = src + 4 * x + 1;
                p = rgbOrder ? Bgra(q[0], q[1], q[2]) : Bgra(q[2], q[1], q[0]);
            }
            }
        }
        out.WriteRowBGRA(int(y), 0, int(width), row.data());
    }
    return out;
}

} // namespace korbelt

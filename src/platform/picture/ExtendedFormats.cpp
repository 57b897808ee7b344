/*
 * Recognises the raster formats of the extended library from the first kRecognitionBytes of a
 * file, names the kinds it refuses, and registers the library's extensions with the picture
 * registry. Each format's test is a plain function over the head bytes. MakeFormats lists these
 * tests once, in a fixed order, and RecogniseExtendedFormat returns the first entry whose test
 * passes. Entries marked byExtensionOnly compete only when the extension matches. The
 * declared-size readers let the loader refuse an oversized picture before any decoder runs, and
 * the static table outlives every pointer handed out from it.
 */
#include "ExtendedFormats.h"

#include "ExtendedImage.h"
#include "ExtendedOwnCoders.h"
#include "Picture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <string_view>

namespace korbelt {

namespace {

// Byte readers for header fields; each reads two or four bytes from p without a bounds check, so
// every caller first makes sure the head is long enough.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// False, without reading, when fewer than at + magic.size() bytes are present, so a short or empty
// head never matches.
bool Has(const uint8_t* d, size_t n, size_t at, std::initializer_list<uint8_t> magic) {
    return n >= at + magic.size() && std::equal(magic.begin(), magic.end(), d + at);
}
bool HasText(const uint8_t* d, size_t n, size_t at, std::string_view text) {
    return n >= at + text.size() && std::memcmp(d + at, text.data(), text.size()) == 0;
}
bool IsOneOf(unsigned v, std::initializer_list<unsigned> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}
// For plausibility: a side a real file of the format can have.
bool SideFits(long v) { return v > 0 && v <= 65535; }

// ---- formats with a magic number ----

bool IsPng(const uint8_t* d, size_t n) { return Has(d, n, 0, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}); }

// The two-letter prefix must agree with the byte order of the number after it: 'II' is followed by
// 42 or 43 stored low byte first, and 'MM' by the same numbers stored high byte first.
bool IsTiff(const uint8_t* d, size_t n) {
    return Has(d, n, 0, {'I', 'I', 42, 0}) || Has(d, n, 0, {'M', 'M', 0, 42}) || // classic
           Has(d, n, 0, {'I', 'I', 43, 0}) || Has(d, n, 0, {'M', 'M', 0, 43});   // 64-bit offsets
}

// PCX has only a one-byte signature; the fields after it have so few legal values
// that together they identify the format.
bool IsPcx(const uint8_t* d, size_t n) {
    // The 128-byte minimum covers every offset read here, up to the 16-bit field at 66.
    if (n < 128 || d[0] != 0x0A || !IsOneOf(d[1], {0, 2, 3, 4, 5}) || d[2] > 1 || !IsOneOf(d[3], {1, 2, 4, 8}))
        return false;
    // The corner fields must not be reversed: PcxSize computes the width as the field at 8 minus
    // the one at 4, plus one. For example, 0 and 639 give 640, while a reversed pair would give
    // zero or less.
    return Le16(d + 8) >= Le16(d + 4) && Le16(d + 10) >= Le16(d + 6) && d[65] >= 1 && d[65] <= 4 && Le16(d + 66) > 0;
}

// The 26-byte minimum reaches past the signature, so PhotoshopSize, which reads up to byte 22,
// always finds its fields.
bool IsPhotoshop(const uint8_t* d, size_t n) { return HasText(d, n, 0, "8BPS") && n >= 26 && Be16(d + 4) == 1; }

bool IsSgi(const uint8_t* d, size_t n) {
    if (n < 512 || Be16(d) != 474 || d[2] > 1 || (d[3] != 1 && d[3] != 2)) return false;
    unsigned dimension = Be16(d + 4), zsize = Be16(d + 10);
    // Later fields are required only as far as the dimension count reaches. With dimension 1 the
    // height and depth fields are ignored, with 2 only the depth is ignored, and only with 3 must
    // the depth lie in 1..4.
    return dimension >= 1 && dimension <= 3 && Be16(d + 6) > 0 && (dimension < 2 || Be16(d + 8) > 0) &&
           (dimension < 3 || (zsize >= 1 && zsize <= 4));
}

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Accepts 'P', then a digit from 1 to 7, then a whitespace byte; nothing after the third byte is
// examined.
bool IsPortableMap(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 'P' && d[1] >= '1' && d[1] <= '7' && IsSpace(d[2]); }
bool IsPortableFloatMap(const uint8_t* d, size_t n) {
    return n >= 3 && d[0] == 'P' && (d[1] == 'F' || d[1] == 'f') && IsSpace(d[2]);
}

// Image packs start with a 2 KB overview area; the signature follows it.
bool IsPhotoCd(const uint8_t* d, size_t n) { return HasText(d, n, 2048, "PCD_IPI"); }

bool IsSunRaster(const uint8_t* d, size_t n) { return Has(d, n, 0, {0x59, 0xA6, 0x6A, 0x95}); }

bool IsWebP(const uint8_t* d, size_t n) { return HasText(d, n, 0, "RIFF") && HasText(d, n, 8, "WEBP"); }

bool IsJpeg2000(const uint8_t* d, size_t n) {
    return Has(d, n, 0, {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A});
}
bool IsJpeg2000Codestream(const uint8_t* d, size_t n) { return Has(d, n, 0, {0xFF, 0x4F, 0xFF, 0x51}); }

// Only the run-length packed bitmaps: every other bitmap is the platform's own kind.
bool IsRunLengthBitmap(const uint8_t* d, size_t n) {
    // The info header length at 14 must be at least 40, so that the bit count at 28 and the
    // compression at 30 exist. Only compression 1 with 8 bits or compression 2 with 4 bits is
    // taken; every other bitmap, uncompressed ones included, is left to the platform.
    if (n < 54 || d[0] != 'B' || d[1] != 'M' || Le32(d + 14) < 40) return false;
    uint32_t compression = Le32(d + 30);
    unsigned bits = Le16(d + 28);
    return (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
}

// ---- formats recognised by extension: plausibility of the header ----

bool IsTarga(const uint8_t* d, size_t n) {
    if (n < 18) return false;
    unsigned mapType = d[1], imageType = d[2], mapLength = Le16(d + 5), mapBits = d[7];
    unsigned depth = d[16], descriptor = d[17];
    // Colour-mapped types 1 and 9 need a declared map and 8- or 16-bit indices. Any declared map
    // needs a non-zero length and a listed entry size, and every other type needs one of the
    // listed pixel depths.
    if (mapType > 1 || !IsOneOf(imageType, {1, 2, 3, 9, 10, 11})) return false;
    bool mapped = imageType == 1 || imageType == 9;
    if (mapped && (mapType != 1 || !IsOneOf(depth, {8, 16}))) return false;
    if (mapType == 1 && (mapLength == 0 || !IsOneOf(mapBits, {15, 16, 24, 32}))) return false;
    if (!mapped && !IsOneOf(depth, {8, 15, 16, 24, 32})) return false;
    // Both sides must lie in 1..65535, and the two top descriptor bits must be clear.
    return SideFits(Le16(d + 12)) && SideFits(Le16(d + 14)) && (descriptor & 0xC0) == 0;
}

bool IsDrHalo(const uint8_t* d, size_t n) {
    // With no signature to go on, the head is accepted only when both leading 16-bit fields are
    // plausible sides, the field at 4 is zero and the field at 6 is non-zero.
    return n >= 9 && SideFits(Le16(d)) && SideFits(Le16(d + 2)) && Le16(d + 4) == 0 && Le16(d + 6) > 0;
}

bool IsAliasRla(const uint8_t* d, size_t n) {
    if (n < 740) return false;
    auto s16 = [&](size_t at) { return long(int16_t(Be16(d + at))); };
    // The corners are signed big-endian 16-bit values, so an origin below zero still gives the
    // right extent: for example, -10 to 629 is 640 wide.
    long width = s16(10) - s16(8) + 1, height = s16(14) - s16(12) + 1;
    return SideFits(width) && SideFits(height) && s16(20) >= 0 && s16(20) <= 3 && s16(22) >= 0 && s16(22) <= 3;
}

bool IsAliasPix(const uint8_t* d, size_t n) {
    return n >= 12 && SideFits(Be16(d)) && SideFits(Be16(d + 2)) && IsOneOf(Be16(d + 8), {8, 24});
}

bool IsAutodesk(const uint8_t* d, size_t n) {
    return n >= 32 + 768 && Le16(d) == 0x9119 && SideFits(Le16(d + 2)) && SideFits(Le16(d + 4)) && d[10] == 8 &&
           d[11] == 0;
}

// ---- sizes declared in the header ----

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Each size reader fails only when the head is too short for its fields and does not judge the
// values. A 32-bit width such as 100000 is read as it stands and refused later by
// WithinExtendedLimits.
bool PngSize(const uint8_t* d, size_t n, long& w, long& h) {
    if (n < 24) return false;
    w = long(Be32(d + 16)), h = long(Be32(d + 20));
    return true;
}
bool PcxSize(const uint8_t* d, size_t n, long& w, long& h) {
    if (n < 12) return false;
    w = long(Le16(d + 8)) - Le16(d + 4) + 1, h = long(Le16(d + 10)) - Le16(d + 6) + 1;
    return true;
}
// This header stores the height before the width, hence the reversed assignment.
bool PhotoshopSize(const uint8_t* d, size_t n, long& w, long& h) {
    if (n < 22) return false;
    h = long(Be32(d + 14)), w = long(Be32(d + 18));
    return true;
}
bool SgiSize(const uint8_t* d, size_t n, long& w, long& h) {
    if (n < 10) return false;
    w = Be16(d + 6), h = Be16(d + 8);
    return true;
}
bool SunSize(const uint8_t* d, size_t n, long& w, long& h) {
    if (n < 12) return false;
    w = long(Be32(d + 4)), h = long(Be32(d + 8));
    return true;
}
bool TargaSize(const uint8_t* d, size_t n, long& w, long& h) {
    if (n < 16) return false;
    w = Le16(d + 12), h = Le16(d + 14);
    return true;
}
bool PixSize(const uint8_t* d, size_t n, long& w, long& h) {
    if (n < 4) return false;
    w = Be16(d), h = Be16(d + 2);
    return true;
}

// Order decides recognition: entries with a magic number come first and the byExtensionOnly ones
// last. Each entry names either an ImageMagick coder or its own decode function, never both, and
// that choice is what Decode in ExtendedImage.cpp dispatches on.
std::vector<ExtendedFormat> MakeFormats() {
    return {
        {"PNG", {"png"}, false, IsPng, "PNG", nullptr, PngSize},
        {"TIFF", {"tif", "tiff"}, false, IsTiff, "TIFF", nullptr, nullptr},
        {"PCX", {"pcx"}, false, IsPcx, "PCX", nullptr, PcxSize},
        {"Photoshop", {"psd", "pdd"}, false, IsPhotoshop, "PSD", nullptr, PhotoshopSize},
        {"SGI", {"sgi", "rgb", "rgba", "bw", "int", "inta"}, false, IsSgi, "SGI", nullptr, SgiSize},
        {"Portable map", {"pnm", "pbm", "pgm", "ppm", "pam"}, false, IsPortableMap, "PNM", nullptr, nullptr},
        {"Portable float map", {"pfm"}, false, IsPortableFloatMap, "PFM", nullptr, nullptr},
        {"Kodak Photo-CD", {"pcd"}, false, IsPhotoCd, "PCD", nullptr, nullptr},
        {"Sun raster", {"ras", "sun"}, false, IsSunRaster, nullptr, ReadSunRaster, SunSize},
        {"WebP", {"webp"}, false, IsWebP, "WEBP", nullptr, nullptr},
        {"JPEG 2000", {"jp2"}, false, IsJpeg2000, "JP2", nullptr, nullptr},
        {"JPEG 2000 codestream", {"j2k", "j2c", "jpc"}, false, IsJpeg2000Codestream, "J2K", nullptr, nullptr},
        {"Run-length bitmap", {"bmp", "rle"}, false, IsRunLengthBitmap, "BMP", nullptr, nullptr, false},
        {"Targa", {"tga", "vda", "icb", "vst"}, true, IsTarga, "TGA", nullptr, TargaSize},
        // The decoders of these three check the size themselves.
        {"Dr. Halo", {"cut"}, true, IsDrHalo, nullptr, ReadDrHaloCut, nullptr},
        {"Alias/Wavefront RLA", {"rla", "rpf"}, true, IsAliasRla, nullptr, ReadAliasRla, nullptr},
        {"Alias/Wavefront PIX", {"pix", "als", "alias"}, true, IsAliasPix, "PIX", nullptr, PixSize},
        {"Autodesk", {"cel", "pic"}, true, IsAutodesk, nullptr, ReadAutodeskCel, nullptr},
    };
}

// The cast to unsigned char keeps tolower defined for bytes above 127 in file names.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// The product is taken in 64 bits, so two sides near the limit cannot overflow a 32-bit long; for
// example, 16384 by 16384 gives 268435456 pixels before the comparison.
bool WithinExtendedLimits(long width, long height) {
    return width <= kMaxExtendedSide && height <= kMaxExtendedSide && int64_t(width) * height <= kMaxDecodedPixels;
}

const std::vector<ExtendedFormat>& ExtendedFormats() {
    // Built once on first use, thread-safely under the language's rule for local statics. The
    // pointers returned by recognition and captured by registration point into this vector and
    // stay valid for the program's life.
    static const std::vector<ExtendedFormat> formats = MakeFormats();
    return formats;
}

const ExtendedFormat* RecogniseExtendedFormat(const uint8_t* data, size_t size, const std::string& extension) {
    // Tests never see more than kRecognitionBytes, so the Photo-CD signature at 2048 lies within
    // that head. A shorter buffer just makes each test's length check fail.
    const size_t head = std::min(size, kRecognitionBytes);
    const std::string ext = Lower(extension);
    for (const auto& f : ExtendedFormats()) {
        // A format without a magic number is tried only when the extension is one of its own, so
        // an empty extension limits the search to formats with a magic number.
        if (f.byExtensionOnly && std::find(f.extensions.begin(), f.extensions.end(), ext) == f.extensions.end())
            continue;
        if (f.accepts(data, head)) return &f;
    }
    return nullptr;
}

const ExtendedFormat* RecogniseExtendedFormat(const std::string& path) {
    // An unopenable file gives nullptr. For a file shorter than the head, gcount passes on only
    // the bytes actually read.
    std::ifstream in(path, std::ios::binary | std::ios::in);
    if (!in) return nullptr;
    std::vector<uint8_t> head(kRecognitionBytes);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    return RecogniseExtendedFormat(head.data(), size_t(in.gcount()), LowerExtension(path));
}

const char* RefusedPictureKind(const uint8_t* data, size_t size) {
    const size_t n = std::min(size, kRecognitionBytes);
    // Checks run in order, and the first match names the kind; PostScript is recognised either by
    // its text start or by its binary marker.
    if (HasText(data, n, 0, "%!") || Has(data, n, 0, {0xC5, 0xD0, 0xD3, 0xC6})) return "PostScript";
    if (HasText(data, n, 0, "%PDF-")) return "PDF";
    if (Has(data, n, 0, {0x1F, 0x8B})) return "compressed data";
    // A leading UTF-8 byte order mark and any whitespace are skipped before the text tests, so an
    // indented XML file still counts.
    size_t i = HasText(data, n, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (i < n && IsSpace(data[i])) ++i;
    const std::string_view text(reinterpret_cast<const char*>(data) + i, n - i);
    if (text.starts_with('<')) {
        // The SVG markers are searched anywhere in the head, so a prologue or comment before the
        // root element still gives SVG.
        if (text.find("<svg") != std::string_view::npos || text.find("<!DOCTYPE svg") != std::string_view::npos)
            return "SVG";
        return "XML";
    }
    if (text.starts_with("push graphic-context") || text.starts_with("viewbox")) return "vector drawing commands";
    if (text.starts_with('@')) return "a list of file names";
    // The scheme is compared case-insensitively with the head's first bytes, so 'HTTPS:' matches
    // too.
    for (std::string_view scheme : {"http:", "https:", "ftp:", "file:"})
        if (text.size() >= scheme.size() && Lower(std::string(text.substr(0, scheme.size()))) == scheme) return "URL";
    // Reached only when nothing else matched. A non-empty head made only of printable bytes and
    // whitespace is called text; an empty head or any other byte gives nullptr.
    bool printable = n > 0 && std::all_of(data, data + n, [](uint8_t c) { return (c >= 0x20 && c < 0x7F) || IsSpace(c); });
    return printable ? "text" : nullptr;
}

void RegisterExtendedFormats() {
    static std::once_flag once;
    // call_once makes repeated or concurrent calls register each extension only once, and formats
    // with registersExtensions false are skipped. Each factory builds a TExtendedImage that
    // expects its format, so loading from bytes alone can still reach formats recognised by
    // extension.
    std::call_once(once, [] {
        auto& registry = PictureRegistry::Instance();
        for (const auto& f : ExtendedFormats()) {
            if (!f.registersExtensions) continue;
            for (const auto& ext : f.extensions)
                registry.RegisterFileFormat(ext, f.name, [format = &f] { return std::make_unique<TExtendedImage>(format); });
        }
    });
}

} // namespace korbelt

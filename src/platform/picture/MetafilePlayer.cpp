/*
 * Plays GDI metafile records onto a QPainter, or, with no painter, only charges a work budget so
 * that a load can refuse a costly file before anything is painted. GdiPlayer keeps a
 * device-context state in st_ (pen, brush, font, mapping, world transform, clip, path mode), a
 * bounded stack of saved states, an object table and the path being built. Each drawing call maps
 * its logical shape to output pixels, charges the budget, applies the clip when it has changed and
 * then paints. Costs are estimated from the outline statistics of each shape, clamped to the
 * output. Bitmap headers are checked by Layout without decoding, and pixels are decoded only when
 * a painter is present.
 */
#include "MetafilePlayer.h"

#include "../Errors.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <bit>
#include <cmath>

namespace korbelt::metafile {

namespace {

// SaveDC stops pushing at this count, so a file that saves in a loop cannot grow the stack without
// bound.
constexpr size_t kMaxSavedStates = 4096;
// A font larger than this many output pixels is not drawn: glyph caches of such sizes
// cost far more memory than any picture is worth.
constexpr double kMaxFontPixels = 4000;
// Painting work per point of an outline the painter walks, and per path element: the
// fixed cost of a cell or a segment, in the units of kMaxMetafileDrawingWork.
constexpr double kWorkPerOutlinePixel = 64;
// Edges crossing one row of pixels, on average, below which the antialiasing painter's
// cell pool never overflows; past it, every long edge is walked again for each band of
// rows, which is what makes a polygon of random points cost the square of its edges.
constexpr double kCheapEdgesPerRow = 2;

// Finite also requires a magnitude below 1e9, so huge coordinates are treated like infinities and
// their records are skipped.
bool Finite(double v) { return std::isfinite(v) && std::abs(v) < 1e9; }
bool Finite(QPointF p) { return Finite(p.x()) && Finite(p.y()); }

struct FaceMapping {
    const char* face;
    const char* family;
    QFont::StyleHint hint;
};
// Faces common in metafiles, with the free families that share their metrics.
const FaceMapping kFaces[] = {
    {"arial", "Liberation Sans", QFont::SansSerif},
    {"helvetica", "Nimbus Sans", QFont::SansSerif},
    {"ms sans serif", "DejaVu Sans", QFont::SansSerif},
    {"microsoft sans serif", "DejaVu Sans", QFont::SansSerif},
    {"tahoma", "DejaVu Sans", QFont::SansSerif},
    {"verdana", "DejaVu Sans", QFont::SansSerif},
    {"segoe ui", "DejaVu Sans", QFont::SansSerif},
    {"calibri", "Carlito", QFont::SansSerif},
    {"cambria", "Caladea", QFont::Serif},
    {"times new roman", "Liberation Serif", QFont::Serif},
    {"times", "Nimbus Roman", QFont::Serif},
    {"ms serif", "DejaVu Serif", QFont::Serif},
    {"georgia", "DejaVu Serif", QFont::Serif},
    {"courier new", "Liberation Mono", QFont::TypeWriter},
    {"courier", "Nimbus Mono PS", QFont::TypeWriter},
    {"lucida console", "DejaVu Sans Mono", QFont::TypeWriter},
    {"consolas", "DejaVu Sans Mono", QFont::TypeWriter},
};

// Builds the family list in order: the face the file names, the substitute from kFaces when the
// lowercase name matches, then a generic family chosen from the hint.
QFont MakeFont(const GdiFont& f) {
    QFont font;
    const QString lower = f.face.toLower();
    QFont::StyleHint hint = QFont::AnyStyle;
    // The upper nibble of pitchAndFamily picks the generic family; when it names none, low bits
    // equal to 1 select a typewriter hint.
    switch (f.pitchAndFamily & 0xF0) {
    case 0x10: hint = QFont::Serif; break;
    case 0x20: hint = QFont::SansSerif; break;
    case 0x30: hint = QFont::TypeWriter; break;
    case 0x40: hint = QFont::Cursive; break;
    case 0x50: hint = QFont::Decorative; break;
    default:
        if ((f.pitchAndFamily & 3) == 1) hint = QFont::TypeWriter;
        break;
    }
    QStringList families;
    if (!f.face.isEmpty()) families << f.face;
    // A kFaces match overrides the hint from pitchAndFamily, so "Courier New" still falls back to
    // monospace whatever family byte it carries.
    for (const auto& m : kFaces)
        if (lower == QLatin1String(m.face)) {
            families << QString::fromLatin1(m.family);
            hint = m.hint;
        }
    families << (hint == QFont::Serif ? QStringLiteral("serif")
                 : hint == QFont::TypeWriter ? QStringLiteral("monospace")
                                             : QStringLiteral("sans-serif"));
    font.setFamilies(families);
    font.setStyleHint(hint);
    // A weight of zero or less becomes 400; others are held to 1..1000, so 1200 becomes 1000.
    font.setWeight(QFont::Weight(f.weight <= 0 ? 400 : std::clamp(f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

// Builds an indexed image's colour table from count entries of entrySize bytes, padded with black
// to 256 so that every 8-bit index has a colour.
QImage ApplyPalette(QImage image, const uint8_t* table, size_t count, size_t entrySize, uint32_t usage) {
    QList<QRgb> colours;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* q = table + i * entrySize;
        if (usage == DIB_PAL_COLORS) {
            // Indices into a logical palette the file does not give us: shades stand in.
            int v = (q[0] | (q[1] << 8)) & 0xFF;
            colours << qRgb(v, v, v);
        } else {
            // RGB entries are stored as blue, green, red, so bytes 2, 1 and 0 give red, green and
            // blue.
            colours << qRgb(q[2], q[1], q[0]);
        }
    }
    while (colours.size() < 256) colours << qRgb(0, 0, 0);
    image.setColorTable(colours);
    return image;
}

// Run-length packed rows (4 or 8 bits) into an 8-bit image; stops at the end of the data.
void UnpackRle(QImage& image, const uint8_t* p, size_t n, bool four, bool bottomUp) {
    // Rows are counted from the first in the data, and bottomUp puts that row on the image's last
    // scan line; put drops pixels past the width or height instead of writing them.
    const int w = image.width(), h = image.height();
    int x = 0, y = 0;
    auto put = [&](int value) {
        if (x < w && y < h) image.scanLine(bottomUp ? h - 1 - y : y)[x] = uint8_t(value);
        ++x;
    };
    size_t i = 0;
    // Each step reads a pair. A nonzero count repeats the value; a zero count is an escape whose
    // value means 0 end of line, 1 end of bitmap, 2 a delta in the next two bytes, or otherwise a
    // run of that many literal pixels.
    while (i + 1 < n && y < h) {
        const uint8_t count = p[i], value = p[i + 1];
        i += 2;
        if (count > 0) {
            // In 4-bit mode the byte's nibbles alternate, high one first: a count of 3 with 0xAB
            // writes A, B, A.
            for (int k = 0; k < count && x < w; ++k) put(four ? ((k & 1) ? value & 0xF : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (i + 1 >= n) return;
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {
            // Literal runs take a byte per pixel, or a byte per two pixels in 4-bit mode, padded
            // to an even count: five 4-bit pixels use 3 bytes and advance i by 4.
            const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            // A run longer than the data left stops decoding, and the rest of the image keeps the
            // index 0 it was filled with.
            if (bytes > n - i) return;
            for (int k = 0; k < value; ++k) {
                uint8_t b = p[i + (four ? size_t(k) / 2 : size_t(k))];
                put(four ? ((k & 1) ? b & 0xF : b >> 4) : b);
            }
            i += (bytes + 1) & ~size_t(1);
        }
    }
}

// Position of the mask's lowest set bit, or 0 for an empty mask; 0x03E0 gives 5.
int MaskShift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}
// Length of the run of set bits starting at the lowest one: 0x03E0 shifted by 5 is 0x1F, five
// bits.
int MaskBits(uint32_t mask) {
    mask >>= MaskShift(mask);
    int b = 0;
    while (mask & 1) {
        mask >>= 1;
        ++b;
    }
    return b;
}
// Extracts a channel and widens it to 8 bits. Wider fields keep their top 8 bits and narrower ones
// are scaled, so a 5-bit 31 becomes 255 and a 5-bit 16 becomes 131.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    const int bits = MaskBits(mask);
    uint32_t v = (pixel & mask) >> MaskShift(mask);
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    return bits ? uint8_t(v * 255 / ((1u << bits) - 1)) : 0;
}

} // namespace

// ---------------------------------------------------------------- the work budget

void WorkBudget::Charge(uint64_t& used, uint64_t n, uint64_t limit, const char* what) {
    // used + n is never formed: when used has reached the limit there is no room left, otherwise n
    // is compared with limit - used, so a huge n cannot wrap. `what` is a format that receives the
    // limit.
    if (n > limit - std::min(used, limit))
        throw EInvalidGraphic("Metafile image is too complex: " + Format(what, static_cast<unsigned long long>(limit)));
    used += n;
}

void WorkBudget::DecodedPixels(int64_t n) {
    // A negative count is refused, and the limit is compared after subtracting pixels_ from the
    // maximum, so the running total cannot overflow.
    if (n < 0 || n > kMaxMetafileDecodedPixels - pixels_)
        throw EInvalidGraphic(Format("Metafile image is too complex: its bitmaps have more than %lld pixels in all",
                                     static_cast<long long>(kMaxMetafileDecodedPixels)));
    pixels_ += n;
}

void WorkBudget::ClipOperation(size_t a, size_t b) {
    // The product of the two element counts is limited before Qt combines the paths, and their sum
    // is then charged against the running clip total.
    if (a && b && (a > kMaxMetafileClipProduct / b))
        throw EInvalidGraphic(Format("Metafile image is too complex: it combines clip regions of %zu and %zu path "
                                     "elements",
                                     a, b));
    Charge(clipElements_, uint64_t(a) + b, kMaxMetafileClipElements,
           "its clip regions take more than %llu path elements in all");
}

// Charged after the operation, so a result far larger than its inputs also counts.
void WorkBudget::ClipResult(size_t elements) {
    Charge(clipElements_, elements, kMaxMetafileClipElements,
           "its clip regions take more than %llu path elements in all");
}

void WorkBudget::Drawing(double work) {
    // Not a number counts as everything: coordinates that far off cannot be painted anyway.
    if (!(work >= 0) || work > kMaxMetafileDrawingWork - drawing_)
        throw EInvalidGraphic("Metafile image is too complex: its shapes would take too long to draw");
    drawing_ += work;
}

namespace {

// Where an outline is, as far as painting goes: limited to the pixels that exist.
// Not-a-number lands on the lower side.
double Within(double v, double low, double high) { return v > low ? (v < high ? v : high) : low; }

// Sums over an outline's edges, with each point clamped to the output; fills and strokes both
// estimate their cost from these.
struct OutlineStats {
    double crossings = 0; // rows crossed by the edges, summed
    double squares = 0;   // the squares of the same
    double length = 0;    // the edges' lengths along both axes
    QRectF box;           // the outline's extent
};

// Points are clamped into bounds before measuring, so an outline far off the output costs no more
// than one lying along its edge; an empty path or empty bounds gives all zeros.
OutlineStats Outline(const QPainterPath& p, const QRectF& bounds, bool closed) {
    OutlineStats s;
    const int n = p.elementCount();
    if (n == 0 || bounds.isEmpty()) return s;
    // The extent starts inverted, minimum at the far side, so that the first point sets both ends.
    double minX = bounds.right(), maxX = bounds.left(), minY = bounds.bottom(), maxY = bounds.top();
    QPointF start, previous;
    auto edge = [&](QPointF a, QPointF b) {
        const double rows = std::abs(b.y() - a.y());
        s.crossings += rows;
        s.squares += rows * rows;
        s.length += rows + std::abs(b.x() - a.x());
    };
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        // Curves count by their control points, whose polygon holds the curve.
        const QPointF q(Within(e.x, bounds.left(), bounds.right()), Within(e.y, bounds.top(), bounds.bottom()));
        minX = std::min(minX, q.x()), maxX = std::max(maxX, q.x());
        minY = std::min(minY, q.y()), maxY = std::max(maxY, q.y());
        // A moveTo starts a new figure; in a closed outline the figure before it first gets its
        // closing edge.
        if (e.isMoveTo()) {
            if (closed && i > 0) edge(previous, start);
            start = q;
        } else {
            edge(previous, q);
        }
        previous = q;
    }
    // The last figure has no moveTo after it, so it is closed here.
    if (closed) edge(previous, start);
    if (maxX >= minX && maxY >= minY) s.box = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    return s;
}

// The edge walk beyond its linear cost, for `sides` outlines laid over each other
// (a wide pen's outline has two sides for each edge of the line).
double EdgeWalk(const OutlineStats& s, double sides) {
    // Average edges crossing a row: a 100-row box with 1000 crossings on one side has 10 per row,
    // 8 past the cheap 2, so 8 times the summed squares is added.
    const double rows = std::max(s.box.height(), 1.0);
    const double perRow = sides * s.crossings / rows;
    return std::max(0.0, perRow - kCheapEdgesPerRow) * sides * s.squares + kWorkPerOutlinePixel * sides * s.length;
}

} // namespace

// Fill cost is the box area for the spans, plus the edge walk of one outline, plus a fixed cost
// per element. A 100 x 100 square inside the output has 5 elements, 200 crossings over 100 rows (2
// per row, so no quadratic term) and a length of 400: 10000 + 64 x 400 + 64 x 5 = 35920.
double DrawingWork(const QPainterPath& p, const QRectF& bounds) {
    const OutlineStats s = Outline(p, bounds, true);
    return s.box.width() * s.box.height() + EdgeWalk(s, 1) + kWorkPerOutlinePixel * p.elementCount();
}

namespace {

// What a pen's line costs: a cosmetic line is walked pixel by pixel; a wide one becomes an
// outline of its own, filled.
double StrokeWork(const QPainterPath& p, const QRectF& bounds, double widthPx) {
    const OutlineStats s = Outline(p, bounds, false);
    const double fixed = kWorkPerOutlinePixel * p.elementCount();
    // A pen of at most one output pixel costs only its length and elements; a wider pen costs its
    // length times its width, plus the edge walk of both sides of its outline.
    if (widthPx <= 1) return kWorkPerOutlinePixel * s.length + fixed;
    return s.length * widthPx + EdgeWalk(s, 2) + fixed;
}

} // namespace

// Returns the offset past the header, masks and colour table at the start of a packed DIB, or 0
// when these do not fit in `size`.
size_t PackedDibInfoSize(const uint8_t* dib, size_t size, uint32_t usage) {
    RecordView v(dib, size);
    if (!v.Has(0, 12)) return 0;
    const uint32_t header = v.U32(0);
    size_t bits, used = 0, entry = usage == DIB_PAL_COLORS ? 2 : 4, masks = 0;
    // A 12-byte core header has 16-bit fields and 3-byte RGB entries; any other header must be at
    // least 40 bytes and fit within the data.
    if (header == 12) {
        bits = v.U16(10);
        entry = usage == DIB_PAL_COLORS ? 2 : 3;
    } else {
        if (header < 40 || header > size) return 0;
        bits = v.U16(14);
        used = v.U32(32);
        // Only a 40-byte header with compression 3 has its three 4-byte masks stored after it;
        // larger headers hold them inside.
        if (header == 40 && v.U32(16) == 3) masks = 12;
    }
    // Up to 8 bits, a used count of 0 means 2^bits entries; deeper pictures have a table only when
    // used is given, and a used count above 256 means none. An 8-bit header with used 0 needs 256
    // entries, 1024 bytes in RGB form.
    size_t colours = bits <= 8 ? (used ? used : (size_t(1) << bits)) : (used <= 256 ? used : 0);
    if (colours > 256) return 0;
    size_t total = header + masks + colours * entry;
    return total <= size ? total : 0;
}

namespace {

// The header's fields, checked against the data as far as that needs no decoding.
struct DibLayout {
    bool valid = false;
    int width = 0, height = 0;
    // Rows are stored from the bottom, as a positive height says.
    bool bottomUp = true;
    uint32_t header = 0, bitCount = 0, compression = 0;
    size_t colours = 0, entry = 4; // colour table entries and their size (indexed pictures)
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    QSize streamSize; // a JPEG or PNG stream's own size
};

// Wraps the bits without copying, so the array is usable only while the source bytes are.
QByteArray StreamBytes(const DibSource& d) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(d.bits), qsizetype(d.bitsSize));
}

// Checks the header and the data lengths without decoding pixels, so DibSize can charge the budget
// before anything is allocated. valid is set only when the bits hold every row, or when an
// embedded stream names a size within the limit.
DibLayout Layout(const DibSource& d) {
    DibLayout l;
    RecordView v(d.info, d.infoSize);
    if (!d.info || !v.Has(0, 12)) return l;
    l.header = v.U32(0);
    int64_t width, height;
    uint32_t used = 0;
    l.entry = d.usage == DIB_PAL_COLORS ? 2 : 4;
    if (l.header == 12) {
        width = v.U16(4);
        height = v.I16(6);
        l.bitCount = v.U16(10);
        if (d.usage != DIB_PAL_COLORS) l.entry = 3;
    } else {
        if (l.header < 40 || l.header > d.infoSize) return l;
        width = v.I32(4);
        height = v.I32(8);
        l.bitCount = v.U16(14);
        l.compression = v.U32(16);
        used = v.U32(32);
    }
    l.bottomUp = height > 0;
    height = std::abs(height);
    // Each side is limited to 65535 and the area to kMaxMetafileBitmapPixels, computed in 64 bits.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || width * height > kMaxMetafileBitmapPixels)
        return l;
    l.width = int(width), l.height = int(height);

    if (l.compression == 4 || l.compression == 5) { // JPEG or PNG stream as the rows
        // A stream longer than INT32_MAX bytes is refused before it is wrapped.
        if (d.bitsSize > size_t(INT32_MAX)) return l;
        QByteArray bytes = StreamBytes(d);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // The embedded stream states its own size, which must pass the same limit.
        l.streamSize = reader.size();
        l.valid = l.streamSize.isValid() && !l.streamSize.isEmpty() &&
                  int64_t(l.streamSize.width()) * l.streamSize.height() <= kMaxMetafileBitmapPixels;
        return l;
    }

    if (l.bitCount <= 8) {
        if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8) return l;
        // A used count of 0 means the full table: 2 entries for 1 bit, 16 for 4, 256 for 8. The
        // table must lie inside the info bytes after the header.
        l.colours = used ? used : (size_t(1) << l.bitCount);
        if (l.colours > 256 || !v.Has(l.header, l.colours * l.entry)) return l;
        if (l.compression == 1 || l.compression == 2) {
            // Run-length compression 1 is accepted only with 8 bits, and 2 only with 4 bits.
            l.valid = (l.compression == 1) == (l.bitCount == 8) && (l.compression == 2) == (l.bitCount == 4);
        } else {
            // Rows are padded to 4 bytes: 10 pixels at 4 bits are 40 bits, padded to 64, a stride
            // of 8 bytes.
            const size_t stride = (size_t(l.width) * l.bitCount + 31) / 32 * 4;
            // Dividing the data size by the stride, rather than multiplying stride by height,
            // keeps the check free of overflow.
            l.valid = l.compression == 0 && d.bitsSize / stride >= size_t(l.height);
        }
        return l;
    }

    if (l.bitCount != 16 && l.bitCount != 24 && l.bitCount != 32) return l;
    // Default masks: 5 bits each for 16-bit pixels; byte-wide red, green and blue for 24 and 32
    // bits, with an alpha mask in the top byte that DecodeDib uses only when asked to keep alpha.
    if (l.bitCount == 16) l.rMask = 0x7C00, l.gMask = 0x03E0, l.bMask = 0x001F;
    else l.rMask = 0xFF0000, l.gMask = 0xFF00, l.bMask = 0xFF, l.aMask = 0xFF000000;
    if (l.compression == 3 || l.compression == 6) {
        // Mask compression is refused for 24-bit pixels.
        if (l.bitCount == 24) return l;
        // The masks follow a 40-byte header, or lie inside a larger one.
        if (!v.Has(40, 12)) return l;
        l.rMask = v.U32(40), l.gMask = v.U32(44), l.bMask = v.U32(48);
        // An alpha mask is read with compression 6 or a header of at least 56 bytes, and only when
        // its four bytes are present.
        l.aMask = (l.compression == 6 || l.header >= 56) && v.Has(52, 4) ? v.U32(52) : 0;
    } else if (l.compression != 0) {
        return l;
    }
    const size_t stride = (size_t(l.width) * l.bitCount + 31) / 32 * 4;
    l.valid = d.bitsSize / stride >= size_t(l.height);
    return l;
}

} // namespace

// Reports the size without decoding: an embedded stream's own size, or the header's. An empty size
// means Layout refused the data, and StretchBitmap and PatternBrush then skip the bitmap.
QSize DibSize(const DibSource& d) {
    const DibLayout l = Layout(d);
    if (!l.valid) return {};
    return l.streamSize.isValid() ? l.streamSize : QSize(l.width, l.height);
}

// Decodes to a 32-bit image, indexed pictures going through an 8-bit image with their palette; an
// invalid layout or a failed allocation gives a null image.
QImage DecodeDib(const DibSource& d) {
    const DibLayout l = Layout(d);
    if (!l.valid) return {};
    const uint8_t* const info = d.info;
    const uint8_t* const bits = d.bits;
    const size_t bitsSize = d.bitsSize;
    const uint32_t header = l.header, bitCount = l.bitCount, compression = l.compression;
    const bool bottomUp = l.bottomUp;
    const int w = l.width, h = l.height;

    if (compression == 4 || compression == 5) {
        QByteArray bytes = StreamBytes(d);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        QImage image = reader.read();
        // A stream that Qt cannot read gives a null image.
        return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
    }

    if (bitCount <= 8) {
        QImage image(w, h, QImage::Format_Indexed8);
        if (image.isNull()) return {};
        image = ApplyPalette(std::move(image), info + header, l.colours, l.entry, d.usage);
        if (compression == 1 || compression == 2) {
            // Runs can skip pixels with deltas or end early; filling with index 0 gives those
            // pixels the first colour.
            image.fill(0);
            UnpackRle(image, bits, bitsSize, compression == 2, bottomUp);
        } else {
            const size_t stride = (size_t(w) * bitCount + 31) / 32 * 4;
            for (int y = 0; y < h; ++y) {
                // Bottom-up data store the last row first, so output row y reads source row h - 1
                // - y.
                const uint8_t* row = bits + size_t(bottomUp ? h - 1 - y : y) * stride;
                uchar* out = image.scanLine(y);
                for (int x = 0; x < w; ++x) {
                    // 1-bit pixels are read from the high bit down, 4-bit ones high nibble first.
                    if (bitCount == 8) out[x] = row[x];
                    else if (bitCount == 4) out[x] = (x & 1) ? row[x / 2] & 0xF : row[x / 2] >> 4;
                    else out[x] = (row[x / 8] >> (7 - (x & 7))) & 1;
                }
            }
        }
        // Indices past the table show its last colour rather than garbage.
        return image.convertToFormat(QImage::Format_RGB32);
    }

    const uint32_t rMask = l.rMask, gMask = l.gMask, bMask = l.bMask, aMask = l.aMask;
    const size_t stride = (size_t(w) * bitCount + 31) / 32 * 4;
    // Alpha is kept only when the caller asks for it, the pixels are 32-bit and there is an alpha
    // mask; otherwise every pixel comes out opaque.
    const bool alpha = d.keepAlpha && bitCount == 32 && aMask;
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return {};
    // The common byte layout (blue, green, red, then a fourth byte) is copied whole rows at a
    // time; any other mask goes through Channel for each pixel.
    const bool plain = bitCount == 32 && rMask == 0xFF0000 && gMask == 0xFF00 && bMask == 0xFF;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bits + size_t(bottomUp ? h - 1 - y : y) * stride;
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
        if (bitCount == 24) {
            // 24-bit pixels are blue, green and red bytes, made opaque.
            for (int x = 0; x < w; ++x, row += 3) out[x] = 0xFF000000u | (uint32_t(row[2]) << 16) | (row[1] << 8) | row[0];
        } else if (plain) {
            std::memcpy(out, row, size_t(w) * 4);
            // Without alpha the top byte is forced to 0xFF, so whatever the file stores in its
            // fourth byte is ignored.
            if (!alpha)
                for (int x = 0; x < w; ++x) out[x] |= 0xFF000000u;
        } else {
            for (int x = 0; x < w; ++x) {
                // Pixels are little-endian: 16 bits from two bytes, 32 from four.
                uint32_t px = bitCount == 16 ? uint32_t(row[2 * x] | (row[2 * x + 1] << 8))
                                             : uint32_t(row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) |
                                                        (uint32_t(row[4 * x + 3]) << 24));
                uint8_t a = alpha ? Channel(px, aMask) : 255;
                out[x] = (uint32_t(a) << 24) | (uint32_t(Channel(px, rMask)) << 16) |
                         (uint32_t(Channel(px, gMask)) << 8) | Channel(px, bMask);
            }
        }
    }
    return image;
}

// The stock pen starts at width 0, which MakePen draws as a one-pixel cosmetic line. Antialiasing
// is set only when there is a painter to set it on.
GdiPlayer::GdiPlayer(QPainter* painter, const QRectF& output, const QTransform& deviceToOutput, double pxPerMmX,
                     double pxPerMmY)
    : painter_(painter), output_(output), base_(deviceToOutput), pxPerMmX_(pxPerMmX), pxPerMmY_(pxPerMmY) {
    st_.pen.width = 0; // the stock black pen
    if (!painter_) return;
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
}

// Fixes the mapping to this window over a viewport of the given size. From then on SetMapMode and
// the viewport setters are ignored, and Page uses fixedViewport_ with a viewport origin of zero;
// the window can still change.
void GdiPlayer::UseWindowOnly(QRectF window, QSizeF viewportSize) {
    windowOnly_ = true;
    fixedViewport_ = viewportSize;
    st_.mapMode = MM_ANISOTROPIC;
    st_.winOrg = window.topLeft();
    st_.winExt = window.size();
}

// ---------------------------------------------------------------- objects

ObjectTable::ObjectTable() {
    // Every bit is set, so every slot and every word starts free.
    free_.fill(~uint64_t(0));
    freeWords_.fill(~uint64_t(0));
}

// Grows only, capped at kMaxSlots, so objects already stored are kept.
void ObjectTable::Reserve(size_t n) { slots_.resize(std::max(slots_.size(), std::min(n, kMaxSlots))); }

// Two-level free map: free_ has a bit per slot, and freeWords_ a bit per word of free_. Slot 130
// is bit 2 of word 2, and word 2 is bit 2 of summary word 0.
void ObjectTable::Mark(size_t index, bool used) {
    uint64_t& word = free_[index / 64];
    const uint64_t bit = uint64_t(1) << (index % 64);
    word = used ? word & ~bit : word | bit;
    uint64_t& summary = freeWords_[index / 64 / 64];
    const uint64_t wordBit = uint64_t(1) << (index / 64 % 64);
    // The summary bit is set when the word has any free slot left, so AddAtLowestFree skips full
    // words with one test.
    summary = word ? summary | wordBit : summary & ~wordBit;
}

// Finds the lowest free index with two countr_zero steps instead of walking the slots;
// wordsExamined_ counts each word looked at.
size_t ObjectTable::AddAtLowestFree(GdiObject object) {
    for (size_t s = 0; s < freeWords_.size(); ++s) {
        ++wordsExamined_;
        if (!freeWords_[s]) continue;
        const size_t word = s * 64 + size_t(std::countr_zero(freeWords_[s]));
        ++wordsExamined_;
        const size_t index = word * 64 + size_t(std::countr_zero(free_[word]));
        if (index >= slots_.size()) slots_.resize(index + 1);
        slots_[index] = std::move(object);
        Mark(index, true);
        return index;
    }
    // kMaxSlots tells the caller that no slot is free.
    return kMaxSlots;
}

void ObjectTable::Set(uint32_t index, GdiObject object) {
    // Indices at or past kMaxSlots are ignored; others grow the table as needed.
    if (index >= kMaxSlots) return;
    if (index >= slots_.size()) slots_.resize(index + 1);
    slots_[index] = std::move(object);
    Mark(index, true);
}

// An index past the table is ignored; an empty slot is simply marked free again.
void ObjectTable::Delete(uint32_t index) {
    if (index >= slots_.size()) return;
    slots_[index].reset();
    Mark(index, false);
}

const GdiObject* ObjectTable::Find(uint32_t index) const {
    // Null for an index past the table or for an empty slot.
    return index < slots_.size() && slots_[index] ? &*slots_[index] : nullptr;
}

void GdiPlayer::SetObjectTableSize(size_t n) { objects_.Reserve(n); }
size_t GdiPlayer::AddObjectAtFreeSlot(GdiObject object) { return objects_.AddAtLowestFree(std::move(object)); }
void GdiPlayer::SetObject(uint32_t index, GdiObject object) { objects_.Set(index, std::move(object)); }

void GdiPlayer::SelectObject(uint32_t index) {
    // The high bit marks a stock object, chosen by the number in the low 31 bits.
    if (index & 0x80000000u) return SelectStockObject(index & 0x7FFFFFFFu);
    const GdiObject* found = objects_.Find(index);
    // An unknown or deleted index leaves the selection unchanged.
    if (!found) return;
    const GdiObject& o = *found;
    switch (o.kind) {
    case GdiObject::Pen: st_.pen = o.pen; break;
    case GdiObject::Brush: st_.brush = o.brush; break;
    case GdiObject::Font: st_.font = o.font; break;
    case GdiObject::Other: break;
    }
}

void GdiPlayer::SelectStockObject(uint32_t stock) {
    // Stock numbers 0 to 4 give solid brushes in kGrey's shades from white to black, and 5 a brush
    // of style 1. 6 is a white pen, 7 a black one, 8 a black pen of style 5. 10 to 17, except 15,
    // reset the font, with pitchAndFamily 0x31 for 10, 11 and 16 and 0x20 for the rest. Other
    // numbers change nothing.
    static const int kGrey[5] = {255, 192, 128, 64, 0};
    if (stock <= 4) {
        st_.brush = GdiBrush{};
        st_.brush.color = QColor(kGrey[stock], kGrey[stock], kGrey[stock]);
    } else if (stock == 5) {
        st_.brush = GdiBrush{};
        st_.brush.style = 1;
    } else if (stock >= 6 && stock <= 8) {
        st_.pen = GdiPen{};
        st_.pen.color = stock == 6 ? Qt::white : Qt::black;
        if (stock == 8) st_.pen.style = 5;
    } else if (stock >= 10 && stock <= 17 && stock != 15) {
        st_.font = GdiFont{};
        st_.font.pitchAndFamily = (stock == 10 || stock == 11 || stock == 16) ? 0x31 : 0x20;
    }
}

void GdiPlayer::DeleteObject(uint32_t index) { objects_.Delete(index); }

const GdiBrush* GdiPlayer::ObjectBrush(uint32_t index) const {
    if (const GdiObject* o = objects_.Find(index); o && o->kind == GdiObject::Brush) return &o->brush;
    return nullptr;
}

// ---------------------------------------------------------------- state and mapping

void GdiPlayer::SaveDC() {
    // States past kMaxSavedStates are not stored, so a later RestoreDC can find fewer states than
    // the file saved.
    if (saved_.size() < kMaxSavedStates) saved_.push_back(st_);
}

void GdiPlayer::RestoreDC(int relative) {
    // Negative: that many states back; positive: the state with that number (1 = the first saved).
    int64_t target = relative < 0 ? int64_t(saved_.size()) + relative : int64_t(relative) - 1;
    // A target outside the stack is ignored: with three states, this covers 0, 4 and -4.
    if (target < 0 || target >= int64_t(saved_.size())) return;
    st_ = saved_[size_t(target)];
    saved_.resize(size_t(target));
    // The restored clip can differ, so it is applied again before the next paint.
    clipApplied_ = false;
}

void GdiPlayer::SetMapMode(int mode) {
    // Modes outside MM_TEXT..MM_ANISOTROPIC are ignored, as is any change once UseWindowOnly has
    // fixed the mapping.
    if (mode >= MM_TEXT && mode <= MM_ANISOTROPIC && !windowOnly_) st_.mapMode = mode;
}
void GdiPlayer::SetWindowOrg(QPointF p) {
    if (Finite(p)) st_.winOrg = p;
}
void GdiPlayer::SetWindowExt(QSizeF s) {
    // Page divides by the window extent, so a zero extent is refused, along with any that is not
    // finite.
    if (s.width() != 0 && s.height() != 0 && Finite(QPointF(s.width(), s.height()))) st_.winExt = s;
}
void GdiPlayer::SetViewportOrg(QPointF p) {
    if (Finite(p) && !windowOnly_) st_.vpOrg = p;
}
void GdiPlayer::SetViewportExt(QSizeF s) {
    if (s.width() != 0 && s.height() != 0 && Finite(QPointF(s.width(), s.height())) && !windowOnly_) st_.vpExt = s;
}
void GdiPlayer::OffsetWindowOrg(QPointF d) { SetWindowOrg(st_.winOrg + d); }
void GdiPlayer::OffsetViewportOrg(QPointF d) { SetViewportOrg(st_.vpOrg + d); }
void GdiPlayer::ScaleWindowExt(double xn, double xd, double yn, double yd) {
    // A zero denominator leaves the extent unchanged; a zero numerator gives a zero extent, which
    // SetWindowExt refuses.
    if (xd != 0 && yd != 0) SetWindowExt({st_.winExt.width() * xn / xd, st_.winExt.height() * yn / yd});
}
void GdiPlayer::ScaleViewportExt(double xn, double xd, double yn, double yd) {
    if (xd != 0 && yd != 0) SetViewportExt({st_.vpExt.width() * xn / xd, st_.vpExt.height() * yn / yd});
}

// A transform is accepted only when every entry is finite (under 1e9) and its determinant is away
// from zero, so it can be inverted when strokes and text need that.
bool GdiPlayer::UsableTransform(const QTransform& t) const {
    const double v[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (double x : v)
        if (!Finite(x)) return false;
    return std::abs(t.determinant()) > 1e-12;
}

void GdiPlayer::SetWorldTransform(const QTransform& t) {
    if (UsableTransform(t)) st_.world = t;
}

void GdiPlayer::ModifyWorldTransform(const QTransform& t, uint32_t mode) {
    // Mode 1 resets to identity, 2 multiplies with t first, 3 with the world first, and 4
    // replaces; the result must pass UsableTransform, and other modes are ignored.
    switch (mode) {
    case 1: st_.world = QTransform(); break;
    case 2: SetWorldTransform(t * st_.world); break; // the new one applies first
    case 3: SetWorldTransform(st_.world * t); break;
    case 4: SetWorldTransform(t); break;
    default: break;
    }
}

// Maps logical units to device pixels by map mode. The fixed modes scale by pxPerMm with y
// pointing up, so MM_LOMETRIC at 4 px/mm gives 0.4 px per unit and -0.4 vertically; the window
// modes divide the viewport extent by the window extent.
QTransform GdiPlayer::Page() const {
    double sx = 1, sy = 1;
    QPointF vpOrg = st_.vpOrg;
    switch (st_.mapMode) {
    case MM_LOMETRIC: sx = pxPerMmX_ * 0.1, sy = -pxPerMmY_ * 0.1; break;
    case MM_HIMETRIC: sx = pxPerMmX_ * 0.01, sy = -pxPerMmY_ * 0.01; break;
    case MM_LOENGLISH: sx = pxPerMmX_ * 0.254, sy = -pxPerMmY_ * 0.254; break;
    case MM_HIENGLISH: sx = pxPerMmX_ * 0.0254, sy = -pxPerMmY_ * 0.0254; break;
    case MM_TWIPS: sx = pxPerMmX_ * 25.4 / 1440, sy = -pxPerMmY_ * 25.4 / 1440; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: {
        const QSizeF vp = windowOnly_ ? fixedViewport_ : st_.vpExt;
        if (windowOnly_) vpOrg = {0, 0};
        sx = vp.width() / st_.winExt.width();
        sy = vp.height() / st_.winExt.height();
        // Isotropic mapping uses the smaller absolute scale on both axes, keeping each axis's
        // sign: a 200 x 100 viewport over a 100 x 100 window gives 1 on both.
        if (st_.mapMode == MM_ISOTROPIC && !windowOnly_) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    }
    default: break;
    }
    // The window origin lands on the viewport origin: device = vpOrg + (logical - winOrg) x scale.
    return QTransform(sx, 0, 0, sy, vpOrg.x() - st_.winOrg.x() * sx, vpOrg.y() - st_.winOrg.y() * sy);
}

// ---------------------------------------------------------------- clipping

void GdiPlayer::ApplyClip() {
    // Applied at most once per change: every clip change and RestoreDC clears clipApplied_, and
    // this sets it.
    if (clipApplied_) return;
    clipApplied_ = true;
    // The painter turns a clip path into spans as it would fill it.
    if (st_.clip) budget_.Drawing(DrawingWork(*st_.clip, output_));
    if (!painter_) return;
    // The clip path is already in output pixels, so it is set under the identity transform.
    painter_->setTransform(QTransform());
    if (st_.clip) painter_->setClipPath(*st_.clip);
    else painter_->setClipping(false);
}

// Charged before the operation from the input sizes and after it from the result; modes other than
// AND and OR subtract.
QPainterPath GdiPlayer::ClipOp(const QPainterPath& a, const QPainterPath& b, uint32_t mode) {
    budget_.ClipOperation(size_t(a.elementCount()), size_t(b.elementCount()));
    QPainterPath result;
    switch (mode) {
    case RGN_AND: result = a.intersected(b); break;
    case RGN_OR: result = a.united(b); break;
    default: result = a.subtracted(b); break;
    }
    budget_.ClipResult(size_t(result.elementCount()));
    return result;
}

void GdiPlayer::CombineClip(const QPainterPath& p, uint32_t mode) {
    // RGN_COPY replaces the clip; with no clip yet, every mode except DIFF and AND takes p as it
    // is.
    if (mode == RGN_COPY || (!st_.clip && mode != RGN_DIFF && mode != RGN_AND)) {
        st_.clip = p;
    } else if (!st_.clip) {
        if (mode == RGN_AND) st_.clip = p;
        else {
            // Everything but the region: the whole output stands for "everything".
            QPainterPath all;
            all.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
            st_.clip = ClipOp(all, p, RGN_DIFF);
        }
    } else {
        const QPainterPath clip = *st_.clip;
        switch (mode) {
        case RGN_AND:
        case RGN_OR:
        case RGN_DIFF: st_.clip = ClipOp(clip, p, mode); break;
        // XOR is built as the union minus the intersection, three operations, each charged to the
        // budget.
        case RGN_XOR: st_.clip = ClipOp(ClipOp(clip, p, RGN_OR), ClipOp(clip, p, RGN_AND), RGN_DIFF); break;
        // An unknown mode keeps the clip and leaves clipApplied_ as it was.
        default: return;
        }
    }
    clipApplied_ = false;
}

void GdiPlayer::IntersectClipRect(QRectF r) {
    QPainterPath p;
    p.addRect(r.normalized());
    // The rectangle is in logical units and goes through the full transform, unlike
    // SelectClipRects.
    CombineClip(Transform().map(p), RGN_AND);
}

void GdiPlayer::ExcludeClipRect(QRectF r) {
    QPainterPath p;
    p.addRect(r.normalized());
    CombineClip(Transform().map(p), RGN_DIFF);
}

void GdiPlayer::SelectClipRects(const std::vector<QRectF>& rects, uint32_t mode) {
    // An empty list with RGN_COPY removes the clip.
    if (rects.empty() && mode == RGN_COPY) return ResetClip();
    QPainterPath p;
    for (const auto& r : rects) p.addRect(r.normalized());
    // Region rectangles are in device units, so only the device-to-output transform applies.
    CombineClip(base_.map(p), mode);
}

void GdiPlayer::SelectClipPath(uint32_t mode) {
    // The current path, already in output pixels, becomes the region with the current fill rule,
    // and the path is used up.
    QPainterPath p = path_;
    p.setFillRule(st_.fillRule);
    path_ = QPainterPath();
    CombineClip(p, mode);
}

void GdiPlayer::OffsetClip(QPointF d) {
    if (!st_.clip || !Finite(d)) return;
    const QTransform t = Transform();
    // The offset is mapped as a vector: subtracting the mapped origin removes the translation, so
    // only scale and rotation apply.
    const QPointF o = t.map(d) - t.map(QPointF(0, 0));
    st_.clip = QTransform::fromTranslate(o.x(), o.y()).map(*st_.clip);
    clipApplied_ = false;
}

void GdiPlayer::ResetClip() {
    st_.clip.reset();
    clipApplied_ = false;
}

// ---------------------------------------------------------------- paths

void GdiPlayer::BeginPath() {
    path_ = QPainterPath();
    // While inPath is set, shapes are added to path_ instead of being painted.
    st_.inPath = true;
}

void GdiPlayer::AbortPath() {
    path_ = QPainterPath();
    st_.inPath = false;
}

void GdiPlayer::CloseFigure() {
    if (st_.inPath) path_.closeSubpath();
}

void GdiPlayer::PaintPath(bool fill, bool stroke) {
    // Ends path mode even for an empty path; the path is used up whether or not it is painted.
    st_.inPath = false;
    if (path_.isEmpty()) return;
    QPainterPath p = path_;
    path_ = QPainterPath();
    p.setFillRule(st_.fillRule);
    if (fill && !st_.brush.Null()) FillOutput(p, st_.brush);
    if (stroke && !st_.pen.Null()) {
        // The path is in output pixels; the pen is in logical units: draw it back in logical space.
        bool invertible = false;
        const QTransform t = Transform();
        const QTransform inv = t.inverted(&invertible);
        // A transform that cannot be inverted skips the stroke; any fill has already been done.
        if (!invertible) return;
        // Charged before the painter check, so a pass without a painter counts the same work as
        // one that paints.
        ChargeStroke(p, t);
        ApplyClip();
        if (!painter_) return;
        painter_->setTransform(t);
        painter_->strokePath(inv.map(p), MakePen(t));
    }
}

// ---------------------------------------------------------------- drawing

QPen GdiPlayer::MakePen(const QTransform& t) const {
    // Turns the GDI pen into a QPen. Width 0, or a width of 1 without the geometric bit, draws a
    // cosmetic line one device pixel wide; wider pens are in logical units and scale with the
    // painter's transform.
    const GdiPen& g = st_.pen;
    QPen pen(g.color);
    const bool geometric = (g.style & 0x10000) != 0;
    if (g.width <= 0 || (!geometric && g.width <= 1)) {
        pen.setWidthF(0);
        pen.setCosmetic(true);
    } else {
        pen.setWidthF(g.width);
    }
    // Bits 8-11 choose the end cap and bits 12-15 the join, round by default; bits 0-3 choose the
    // dash style.
    switch (g.style & 0xF00) {
    case 0x100: pen.setCapStyle(Qt::SquareCap); break;
    case 0x200: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (g.style & 0xF000) {
    case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
    case 0x2000: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    pen.setMiterLimit(st_.miterLimit);
    switch (g.style & 0xF) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 7: {
        // Lengths in pen widths; tiny dashes would cut a long line into millions of pieces.
        const double unit = pen.isCosmetic() ? 1.0 : g.width;
        const double scale = pen.isCosmetic() ? 1.0 : std::hypot(t.m11(), t.m12());
        QList<qreal> dashes;
        double total = 0;
        for (double d : g.dashes) {
            // Qt's dash lengths are in pen widths, so each is divided by the width and kept at
            // 0.01 or more; an odd count gets its last length repeated.
            dashes << std::max(d / unit, 0.01);
            total += std::max(d, 0.0);
        }
        if (dashes.size() % 2) dashes << dashes.back();
        // A pattern shorter than one output pixel in all is dropped and the line drawn solid:
        // dashes of 0.1 and 0.1 units at a scale of 2 total 0.4 pixels.
        if (!dashes.isEmpty() && total * scale >= 1.0) pen.setDashPattern(dashes);
        break;
    }
    default: break;
    }
    return pen;
}

void GdiPlayer::FillOutput(const QPainterPath& p, const GdiBrush& b) {
    // A hatch over an opaque background is two fills.
    const double work = DrawingWork(p, output_);
    budget_.Drawing(b.style == 2 && st_.bkMode == OPAQUE_MODE ? 2 * work : work);
    ApplyClip();
    if (!painter_) return;
    painter_->setTransform(QTransform());
    // Style 0 fills solid, 2 hatched, and 3, 5 and 6 with the pattern image; any other style
    // paints nothing, though it has been charged.
    switch (b.style) {
    case 0: painter_->fillPath(p, b.color); break;
    case 2: {
        static const Qt::BrushStyle kHatch[6] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        if (st_.bkMode == OPAQUE_MODE) painter_->fillPath(p, st_.bkColor);
        // Hatch numbers past the six known ones fill solid.
        painter_->fillPath(p, QBrush(b.color, b.hatch < 6 ? kHatch[b.hatch] : Qt::SolidPattern));
        break;
    }
    case 3:
    case 5:
    case 6:
        // A pattern that could not be decoded draws nothing.
        if (!b.pattern.isNull()) painter_->fillPath(p, QBrush(b.pattern));
        break;
    default: break;
    }
}

void GdiPlayer::ChargeStroke(const QPainterPath& outputPath, const QTransform& t) {
    const QPen pen = MakePen(t);
    // A wide pen's width scales by the square root of the determinant: a 3-unit pen under a
    // uniform 2x scale costs as 6 pixels.
    const double scale = pen.isCosmetic() ? 1.0 : std::sqrt(std::abs(t.determinant()));
    budget_.Drawing(StrokeWork(outputPath, output_, pen.widthF() * scale));
}

// Every shape ends up here. In a path it only adds the mapped outline; otherwise it fills in
// output pixels and strokes in logical space with the painter set to the transform, so geometric
// widths scale with it.
void GdiPlayer::Shape(const QPainterPath& logical, bool fill, bool stroke) {
    const QTransform t = Transform();
    if (st_.inPath) {
        path_.addPath(t.map(logical));
        return;
    }
    QPainterPath p = logical;
    p.setFillRule(st_.fillRule);
    if (fill && !st_.brush.Null()) FillOutput(t.map(p), st_.brush);
    if (stroke && !st_.pen.Null()) {
        // The stroke is charged in output pixels, where the budget's bounds lie.
        ChargeStroke(t.map(p), t);
        ApplyClip();
        if (!painter_) return;
        painter_->setTransform(t);
        painter_->strokePath(p, MakePen(t));
    }
}

void GdiPlayer::MoveTo(QPointF p) {
    // A point that is not finite leaves the current position as it was.
    if (!Finite(p)) return;
    st_.curPos = p;
    if (st_.inPath) path_.moveTo(Transform().map(p));
}

void GdiPlayer::LineTo(QPointF p) { PolylineTo({p}); }

void GdiPlayer::PolylineTo(const std::vector<QPointF>& pts) {
    // Points are charged even when the list is empty or too short to draw.
    budget_.Points(pts.size());
    if (pts.empty()) return;
    QPainterPath line(st_.curPos);
    for (const auto& q : pts) line.lineTo(q);
    if (st_.inPath) {
        const QTransform t = Transform();
        // An empty path starts at the current position, so the first line has a start.
        if (path_.elementCount() == 0) path_.moveTo(t.map(st_.curPos));
        for (const auto& q : pts) path_.lineTo(t.map(q));
    } else {
        Shape(line, false, true);
    }
    // The current position moves to the last point, in logical units.
    st_.curPos = pts.back();
}

void GdiPlayer::Polyline(const std::vector<QPointF>& pts) {
    budget_.Points(pts.size());
    if (pts.size() < 2) return;
    QPainterPath p(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) p.lineTo(pts[i]);
    Shape(p, false, true);
}

void GdiPlayer::Polygon(const std::vector<QPointF>& pts) {
    budget_.Points(pts.size());
    // A single point draws nothing.
    if (pts.size() < 2) return;
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(pts.begin(), pts.end())));
    p.closeSubpath();
    Shape(p, true, true);
}

namespace {
// Runs of `counts` points, each its own figure; a count past the points ends the list.
QPainterPath PolyFigures(const std::vector<QPointF>& pts, const std::vector<uint32_t>& counts, bool closed) {
    QPainterPath p;
    size_t at = 0;
    for (uint32_t n : counts) {
        // Written as n > size - at so a huge count cannot overflow, and at never passes the size:
        // 5 points with counts 3 and 4 give one figure, then stop.
        if (n > pts.size() - at) break;
        // Figures of fewer than two points are skipped but still use up their points.
        if (n >= 2) {
            p.moveTo(pts[at]);
            for (size_t i = 1; i < n; ++i) p.lineTo(pts[at + i]);
            if (closed) p.closeSubpath();
        }
        at += n;
    }
    return p;
}
} // namespace

void GdiPlayer::PolyPolygon(const std::vector<QPointF>& pts, const std::vector<uint32_t>& counts) {
    budget_.Points(pts.size());
    Shape(PolyFigures(pts, counts, true), true, true);
}

void GdiPlayer::PolyPolyline(const std::vector<QPointF>& pts, const std::vector<uint32_t>& counts) {
    budget_.Points(pts.size());
    Shape(PolyFigures(pts, counts, false), false, true);
}

void GdiPlayer::PolyBezier(const std::vector<QPointF>& pts) {
    budget_.Points(pts.size());
    if (pts.size() < 4) return;
    QPainterPath p(pts[0]);
    // Each curve takes three points after the first: 7 points give two curves, and points left
    // over at the end are ignored.
    for (size_t i = 1; i + 2 < pts.size(); i += 3) p.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    Shape(p, false, true);
}

void GdiPlayer::PolyBezierTo(const std::vector<QPointF>& pts) {
    budget_.Points(pts.size());
    if (pts.size() < 3) return;
    if (st_.inPath) {
        const QTransform t = Transform();
        if (path_.elementCount() == 0) path_.moveTo(t.map(st_.curPos));
        for (size_t i = 0; i + 2 < pts.size(); i += 3) path_.cubicTo(t.map(pts[i]), t.map(pts[i + 1]), t.map(pts[i + 2]));
    } else {
        QPainterPath p(st_.curPos);
        for (size_t i = 0; i + 2 < pts.size(); i += 3) p.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        Shape(p, false, true);
    }
    // The last endpoint used: 7 points give index 5, the end of the second curve.
    st_.curPos = pts[(pts.size() / 3) * 3 - 1];
}

void GdiPlayer::PolyDraw(const std::vector<QPointF>& pts, const std::vector<uint8_t>& types) {
    budget_.Points(pts.size());
    QPainterPath p(st_.curPos);
    QPointF start = st_.curPos;
    for (size_t i = 0; i < pts.size() && i < types.size(); ++i) {
        // Both type bits 1 and 2 set mean a move, bit 1 alone a line, bit 2 alone the first of
        // three Bézier points; bit 0 closes the figure back to its start.
        const uint8_t kind = types[i] & 6;
        if (kind == 6) {
            p.moveTo(pts[i]);
            start = pts[i];
        } else if (kind == 2) {
            p.lineTo(pts[i]);
        } else if (kind == 4 && i + 2 < pts.size()) {
            p.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            // The curve used two more points, so their types are skipped.
            i += 2;
        }
        // After a curve, the close flag comes from its last point's type, or from the last type
        // when the list of types is shorter.
        if (types[i < types.size() ? i : types.size() - 1] & 1) {
            p.lineTo(start);
            p.closeSubpath();
        }
        st_.curPos = pts[std::min(i, pts.size() - 1)];
    }
    // The whole figure is stroked once at the end and is never filled.
    Shape(p, false, true);
}

void GdiPlayer::Rectangle(QRectF r) {
    QPainterPath p;
    p.addRect(r.normalized());
    Shape(p, true, true);
}

void GdiPlayer::RoundRect(QRectF r, QSizeF corner) {
    QPainterPath p;
    r = r.normalized();
    // GDI corner sizes are whole ellipse sizes, halved for Qt's radii and held to half the
    // rectangle: a 30 x 20 corner on a 20 x 40 rectangle gives radii 10 and 10.
    const double rx = std::min(std::abs(corner.width()) / 2, r.width() / 2);
    const double ry = std::min(std::abs(corner.height()) / 2, r.height() / 2);
    p.addRoundedRect(r, rx, ry);
    Shape(p, true, true);
}

void GdiPlayer::Ellipse(QRectF r) {
    QPainterPath p;
    p.addEllipse(r.normalized());
    Shape(p, true, true);
}

// Adds the elliptical arc from the radial through start to the radial through end, in the current
// direction. With connect, it joins the path's current point by a line; otherwise it starts a new
// figure at the arc's beginning.
void GdiPlayer::AddArc(QPainterPath& path, QRectF box, QPointF start, QPointF end, bool connect) const {
    box = box.normalized();
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    if (rx <= 0 || ry <= 0) return;
    // Angles of the radials through the two points, on the ellipse's own circle.
    auto angle = [&](QPointF p) { return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / M_PI; };
    const double a0 = angle(start), a1 = angle(end);
    // The sweep is taken in the drawing direction and folded into (0, 360], so equal points give a
    // full 360. Counterclockwise from 350 to 10 degrees: 10 - 350 + 720 = 380, giving 20.
    double sweep = st_.clockwise ? a0 - a1 : a1 - a0;
    sweep = std::fmod(sweep + 720, 360);
    if (sweep <= 1e-9) sweep = 360;
    if (st_.clockwise) sweep = -sweep;
    if (connect) path.arcTo(box, a0, sweep);
    else {
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
    }
}

void GdiPlayer::Arc(ArcKind kind, QRectF box, QPointF start, QPointF end) {
    if (!Finite(box.topLeft()) || !Finite(box.bottomRight())) return;
    QPainterPath p;
    switch (kind) {
    case ArcKind::Arc: AddArc(p, box, start, end, false); break;
    case ArcKind::ArcTo:
        // ArcTo draws a line from the current position to the arc's start, then the arc.
        p.moveTo(st_.curPos);
        AddArc(p, box, start, end, true);
        break;
    case ArcKind::Chord:
        AddArc(p, box, start, end, false);
        p.closeSubpath();
        break;
    case ArcKind::Pie:
        // A pie runs from the centre out to the arc and back.
        p.moveTo(box.center());
        AddArc(p, box, start, end, true);
        p.closeSubpath();
        break;
    }
    if (p.isEmpty()) return;
    if (kind == ArcKind::ArcTo) {
        // The current position becomes the arc's end.
        st_.curPos = p.currentPosition();
        if (st_.inPath) {
            const QTransform t = Transform();
            // Inside a path the figure goes on: the segment's first point joins the path with a
            // line, or starts it when the path is empty.
            if (path_.elementCount() == 0) path_.moveTo(t.map(p.elementAt(0)));
            else path_.lineTo(t.map(p.elementAt(0)));
            path_.connectPath(t.map(p));
            return;
        }
    }
    const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
    Shape(p, closed, true);
}

void GdiPlayer::AngleArc(QPointF c, double radius, double startDeg, double sweepDeg) {
    if (!Finite(c) || !Finite(radius) || !Finite(startDeg) || !Finite(sweepDeg)) return;
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    QPainterPath p(st_.curPos);
    // The sweep is clamped to four turns either way, so a huge angle adds at most four turns of
    // curve.
    p.arcTo(box, startDeg, std::clamp(sweepDeg, -360.0 * 4, 360.0 * 4));
    st_.curPos = p.currentPosition();
    if (st_.inPath) {
        const QTransform t = Transform();
        if (path_.elementCount() == 0) path_.moveTo(t.map(p.elementAt(0)));
        path_.connectPath(t.map(p));
        return;
    }
    Shape(p, false, true);
}

void GdiPlayer::SetPixel(QPointF p, uint32_t color) {
    if (!Finite(p)) return;
    // A pixel counts as one fixed cost.
    budget_.Drawing(kWorkPerOutlinePixel);
    ApplyClip();
    if (!painter_) return;
    const QPointF o = Transform().map(p);
    painter_->setTransform(QTransform());
    // The point is mapped to output pixels and fills the whole pixel it falls in, drawn under the
    // identity transform.
    painter_->fillRect(QRectF(std::floor(o.x()), std::floor(o.y()), 1, 1), ColorRef(color));
}

void GdiPlayer::PatBlt(QRectF r, uint32_t rop) {
    QPainterPath p;
    p.addRect(r.normalized());
    p = Transform().map(p);
    // PATCOPY fills with the brush through FillOutput, which charges the budget itself.
    if (rop == 0x00F00021) { // PATCOPY
        if (!st_.brush.Null()) FillOutput(p, st_.brush);
        return;
    }
    // Only BLACKNESS, WHITENESS and DSTINVERT change pixels here.
    const bool paints = rop == 0x00000042 || rop == 0x00FF0062 || rop == 0x00550009;
    if (!paints) return; // the destination stays as it is
    budget_.Drawing(DrawingWork(p, output_));
    ApplyClip();
    if (!painter_) return;
    painter_->setTransform(QTransform());
    switch (rop) {
    case 0x00000042: painter_->fillPath(p, Qt::black); break; // BLACKNESS
    case 0x00FF0062: painter_->fillPath(p, Qt::white); break; // WHITENESS
    default:                                                  // DSTINVERT
        // DSTINVERT inverts what is there by drawing white in a not-destination mode, then
        // restores normal blending for later drawing.
        painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_->fillPath(p, Qt::white);
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

// A null brush means the selected one; the rectangles are in device units and map through base_
// only.
void GdiPlayer::FillRegionRects(const std::vector<QRectF>& rects, const GdiBrush* brush) {
    const GdiBrush& b = brush ? *brush : st_.brush;
    if (b.Null() || rects.empty()) return;
    QPainterPath p;
    for (const auto& r : rects) p.addRect(r.normalized());
    FillOutput(base_.map(p), b);
}

void GdiPlayer::Text(QPointF ref, const QString& text, const std::vector<double>& dx, uint32_t options,
                     const std::optional<QRectF>& rect) {
    // Fonts need the application's font database; a program without one gets no text.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // Text inside a path is dropped.
    if (st_.inPath) return;
    // With TA_UPDATECP the current position replaces the given reference point.
    if (st_.textAlign & TA_UPDATECP) ref = st_.curPos;
    if (!Finite(ref)) return;
    const QTransform t = Transform();
    // The opaque rectangle is filled with the background colour before any text, even when the
    // text is empty.
    if (rect && (options & ETO_OPAQUE)) {
        QPainterPath p;
        p.addRect(rect->normalized());
        const QPainterPath box = t.map(p);
        budget_.Drawing(DrawingWork(box, output_));
        ApplyClip();
        if (painter_) {
            painter_->setTransform(QTransform());
            painter_->fillPath(box, st_.bkColor);
        }
    }
    if (text.isEmpty()) return;

    // The text's own axes in output pixels: along the baseline, and down the glyphs.
    const QPointF origin = t.map(ref);
    // kx is output pixels per logical unit along x and ky along y; under a uniform 2x scale both
    // are 2.
    QPointF ax = t.map(ref + QPointF(1, 0)) - origin;
    const double kx = std::hypot(ax.x(), ax.y());
    const double ky = std::hypot(t.m21(), t.m22());
    if (kx <= 0 || ky <= 0) return;
    ax /= kx;
    if (std::abs(ax.y()) < 1e-9 && ax.x() < 0) ax = {1, 0}; // a mirrored page still reads left to right
    // Escapement is in tenths of a degree: 900 turns the baseline by 90 degrees.
    const double esc = st_.font.escapement / 10.0 * M_PI / 180;
    ax = QPointF(ax.x() * std::cos(esc) + ax.y() * std::sin(esc), -ax.x() * std::sin(esc) + ax.y() * std::cos(esc));
    // Down the glyphs is the baseline turned a quarter turn, keeping the glyphs upright along it.
    const QPointF down(-ax.y(), ax.x());

    QFont font = MakeFont(st_.font);
    // A zero height means 12 points at 96 pixels per inch, 16 pixels at unit scale; otherwise the
    // height's magnitude is scaled by ky.
    double px = st_.font.height == 0 ? 12.0 * ky * 96 / 72 : std::abs(double(st_.font.height)) * ky;
    // Fonts under half a pixel or over kMaxFontPixels are not drawn.
    if (!std::isfinite(px) || px < 0.5 || px > kMaxFontPixels) return;
    // Each glyph is rasterised (large ones as outlines) over its square; so is its background.
    budget_.Drawing(double(text.size()) * (px * px * (st_.bkMode == OPAQUE_MODE ? 2 : 1) + kWorkPerOutlinePixel * px));
    if (!painter_) {
        // As painting would, so measuring charges the clip as often.
        ApplyClip();
        clipApplied_ = false;
        return;
    }
    font.setPixelSize(std::max(1, int(std::lround(px))));
    if (st_.font.height > 0) {
        // A positive height is the cell (ascent plus descent), not the em.
        QFontMetricsF m(font);
        // The em shrinks so that the cell fits the height: asking for 20 pixels where the cell
        // comes out at 24 sets 20 x 20 / 24, about 17.
        if (m.height() > 0) font.setPixelSize(std::max(1, int(std::lround(px * px / m.height()))));
    }
    if (st_.font.width > 0) {
        QFontMetricsF m(font);
        const double wanted = st_.font.width * kx;
        // The average character width is matched through stretch, in percent, held to 1..4000.
        if (m.averageCharWidth() > 0) font.setStretch(std::clamp(int(std::lround(100 * wanted / m.averageCharWidth())), 1, 4000));
    }
    const QFontMetricsF metrics(font);
    // Local units are output pixels along the text's axes; logical x units along the baseline are kx of them.
    std::vector<double> advance;
    double total = 0;
    if (!dx.empty()) {
        advance.reserve(dx.size());
        for (double d : dx) {
            // Given advances are in logical units and are scaled to output pixels along the
            // baseline.
            advance.push_back(d * kx);
            total += d * kx;
        }
    } else {
        total = metrics.horizontalAdvance(text);
    }
    double x0 = 0, y0 = 0;
    // Centre is tested with all of its bits before TA_RIGHT, as baseline is before TA_BOTTOM, so a
    // value that has all of centre's bits takes that branch.
    if ((st_.textAlign & TA_CENTER) == TA_CENTER) x0 = -total / 2;
    else if (st_.textAlign & TA_RIGHT) x0 = -total;
    if ((st_.textAlign & TA_BASELINE) == TA_BASELINE) y0 = 0;
    else if (st_.textAlign & TA_BOTTOM) y0 = -metrics.descent();
    else y0 = metrics.ascent();

    ApplyClip();
    // The painter is present here, since a pass without one returned above.
    QPainter& painter = *painter_;
    // Saved so that restore undoes the temporary clip and transforms; clipApplied_ is then cleared
    // so the next drawing sets the clip again.
    painter.save();
    painter.setTransform(QTransform());
    if (rect && (options & ETO_CLIPPED)) {
        QPainterPath clip;
        clip.addRect(rect->normalized());
        // The clipping rectangle is intersected with an existing clip, or replaces the painter's
        // clip when there is none.
        painter.setClipPath(t.map(clip), st_.clip ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    // Local x runs along the baseline and y down the glyphs, both in output pixels, with the
    // origin at the reference point.
    painter.setTransform(QTransform(ax.x(), ax.y(), down.x(), down.y(), origin.x(), origin.y()));
    if (st_.bkMode == OPAQUE_MODE && !(options & ETO_OPAQUE))
        painter.fillRect(QRectF(x0, y0 - metrics.ascent(), total, metrics.ascent() + metrics.descent()), st_.bkColor);
    painter.setFont(font);
    painter.setPen(st_.textColor);
    if (advance.empty()) {
        painter.drawText(QPointF(x0, y0), text);
    } else {
        double x = x0;
        size_t k = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A surrogate pair is drawn as one character and uses one advance.
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
            painter.drawText(QPointF(x, y0), text.mid(i, pair ? 2 : 1));
            if (pair) ++i;
            // Past the given advances, the font's own advance is used.
            if (k < advance.size()) x += advance[k++];
            else x += metrics.horizontalAdvance(text[i]);
        }
    }
    painter.restore();
    clipApplied_ = false;
    if (st_.textAlign & TA_UPDATECP) {
        bool invertible = false;
        const QTransform inv = t.inverted(&invertible);
        // The current position moves along the baseline to the text's end, mapped back to logical
        // units.
        if (invertible) st_.curPos = inv.map(origin + ax * total);
    }
}

void GdiPlayer::StretchBitmap(QRectF dest, const DibSource& dib, QRectF source, uint32_t rop) {
    // Wraps a fixed source rectangle for the overload that works it out from the bitmap's size.
    StretchBitmap(dest, dib, [&](QSize) { return source; }, rop);
}

void GdiPlayer::StretchBitmap(QRectF dest, const DibSource& dib, const std::function<QRectF(QSize)>& source,
                              uint32_t rop) {
    // The size comes from the header alone; a bitmap that Layout refuses is skipped before any
    // budget is spent.
    const QSize size = DibSize(dib);
    if (size.isEmpty()) return;
    if (!Finite(dest.topLeft()) || !Finite(dest.bottomRight()) || dest.width() == 0 || dest.height() == 0) return;
    // The source is cut to the bitmap: (-10, 0, 50, 50) on a 40 x 40 bitmap becomes (0, 0, 40,
    // 40).
    const QRectF from = source(size).intersected(QRectF(QPointF(0, 0), QSizeF(size)));
    if (from.isEmpty()) return;
    // Decoded whatever the size it is drawn at, so counted whole.
    budget_.DecodedPixels(int64_t(size.width()) * size.height());
    QPainterPath area;
    area.addRect(dest.normalized());
    // Every destination pixel is sampled, smoothly from four source pixels.
    budget_.Drawing(DrawingWork(Transform().map(area), output_) * (st_.smoothStretch ? 4 : 1));
    // Without a painter the pass stops here, after charging, so no bitmap is decoded while
    // measuring.
    if (!painter_) return;
    QImage image = DecodeDib(dib);
    if (image.isNull()) return;
    if (dib.keepAlpha && image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32);
    StretchImage(dest, image, from, rop);
}

GdiBrush GdiPlayer::PatternBrush(const DibSource& dib) {
    GdiBrush b;
    b.style = 6;
    const QSize size = DibSize(dib);
    // The brush is style 6 whatever the data; a bitmap that Layout refuses leaves it without a
    // pattern and charges nothing.
    if (size.isEmpty()) return b;
    budget_.DecodedPixels(int64_t(size.width()) * size.height());
    b.hasPattern = true;
    if (!painter_) return b;
    b.pattern = DecodeDib(dib);
    b.hasPattern = !b.pattern.isNull();
    return b;
}

void GdiPlayer::StretchImage(QRectF dest, const QImage& image, QRectF source, uint32_t rop) {
    if (image.isNull()) return;
    ApplyClip();
    // Mirroring extents become a flip of the transform, so the rectangle stays proper.
    QTransform t = Transform();
    QTransform flip;
    flip.translate(dest.left(), dest.top());
    // A negative width or height flips the drawing about dest's corner, so the image goes into a
    // rectangle of the absolute size.
    flip.scale(dest.width() < 0 ? -1 : 1, dest.height() < 0 ? -1 : 1);
    QPainter& painter = *painter_;
    painter.setTransform(flip * t);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, st_.smoothStretch);
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Four raster operations map to Qt modes; every other one draws the image with normal
    // blending.
    switch (rop) {
    case 0x008800C6: mode = QPainter::RasterOp_SourceAndDestination; break; // SRCAND
    case 0x00EE0086: mode = QPainter::RasterOp_SourceOrDestination; break;  // SRCPAINT
    case 0x00660046: mode = QPainter::RasterOp_SourceXorDestination; break; // SRCINVERT
    case 0x00330008: mode = QPainter::RasterOp_NotSource; break;            // NOTSRCCOPY
    default: break;
    }
    painter.setCompositionMode(mode);
    painter.drawImage(QRectF(0, 0, std::abs(dest.width()), std::abs(dest.height())), image, source);
    // Normal blending is restored for later drawing.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace korbelt::metafile

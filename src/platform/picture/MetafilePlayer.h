#pragma once
// The drawing state both metafile readers play their records into: a device
// context of the old Windows drawing interface emulated on a QPainter (objects,
// saved states, mapping modes, paths, clipping, text and bitmaps), and the work
// budget that keeps a small file from asking for minutes of it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korbelt::metafile {

// A bounds-checked view of one record: every read outside it gives 0, and the
// readers ask Has() first wherever a short record must be skipped.
class RecordView {
public:
    RecordView(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    size_t Size() const { return n_; }
    const uint8_t* Data() const { return p_; }
    bool Has(size_t offset, size_t length) const { return offset <= n_ && length <= n_ - offset; }
    uint8_t U8(size_t o) const { return o < n_ ? p_[o] : 0; }
    uint16_t U16(size_t o) const { return Has(o, 2) ? uint16_t(p_[o] | (p_[o + 1] << 8)) : 0; }
    int16_t I16(size_t o) const { return int16_t(U16(o)); }
    uint32_t U32(size_t o) const {
        return Has(o, 4) ? uint32_t(p_[o] | (p_[o + 1] << 8) | (p_[o + 2] << 16) | (uint32_t(p_[o + 3]) << 24)) : 0;
    }
    int32_t I32(size_t o) const { return int32_t(U32(o)); }
    float F32(size_t o) const {
        uint32_t u = U32(o);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }

private:
    const uint8_t* p_;
    size_t n_;
};

// Values of the drawing interface the records carry.
enum MapMode { MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS, MM_ISOTROPIC, MM_ANISOTROPIC };
enum : uint32_t { TRANSPARENT_MODE = 1, OPAQUE_MODE = 2 };
enum : uint32_t { ALTERNATE = 1, WINDING = 2 };
enum : uint32_t { TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24 };
enum : uint32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_PDY = 0x2000 };
enum : uint32_t { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : uint32_t { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };

// COLORREF: red, green, blue bytes in the low three bytes.
inline QColor ColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

struct GdiPen {
    uint32_t style = 0; // PS_* with cap, join and type bits
    double width = 0;   // logical units; 0 draws one device pixel wide
    QColor color = Qt::black;
    std::vector<double> dashes; // PS_USERSTYLE lengths, logical units
    bool Null() const { return (style & 0xF) == 5; }
};

struct GdiBrush {
    uint32_t style = 0; // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, BS_PATTERN 3, BS_DIBPATTERN 5, BS_DIBPATTERNPT 6
    QColor color = Qt::white;
    uint32_t hatch = 0;
    QImage pattern;
    // The pattern exists (while measuring it is not decoded, so the image stays null).
    bool hasPattern = false;
    bool Null() const { return style == 1 || ((style == 3 || style == 5 || style == 6) && !hasPattern); }
};

struct GdiFont {
    int height = 0, width = 0, escapement = 0, weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    uint8_t charset = 0, pitchAndFamily = 0;
    QString face;
};

// An entry of the object table: what the record created.
struct GdiObject {
    enum Kind : uint8_t { Pen, Brush, Font, Other } kind = Other;
    GdiPen pen;
    GdiBrush brush;
    GdiFont font;
};

// A device-independent bitmap as the records carry it: the header with its colour
// table, and the rows (which may lie elsewhere in the record).
struct DibSource {
    const uint8_t* info = nullptr;
    size_t infoSize = 0;
    const uint8_t* bits = nullptr;
    size_t bitsSize = 0;
    uint32_t usage = DIB_RGB_COLORS;
    bool keepAlpha = false;
};
// The size the header declares once every check that needs no decoding has passed
// (for a JPEG or PNG stream: the size the stream states); an empty size when
// anything does not fit the data or passes the size limit. Only such a bitmap is decoded.
QSize DibSize(const DibSource& dib);
// The pixels; a null image where DibSize is empty or the rows turn out unreadable.
QImage DecodeDib(const DibSource& dib);
// Bytes the header and colour table take at the start of a packed bitmap (0 when invalid).
size_t PackedDibInfoSize(const uint8_t* dib, size_t size, uint32_t usage);

// The objects the records create (pens, brushes, fonts), by slot. The older format gives
// a new object the lowest free slot: free slots are bits in two levels of masks (a bit of
// the upper level says its word of the lower one has a free slot), so finding it looks at
// no more than 17 words however full the table is and however the records free slots.
// Scanning the slots one by one made 280 000 creations in a file cost two minutes.
class ObjectTable {
public:
    static constexpr size_t kMaxSlots = 65536;
    ObjectTable();
    // The table the header asks for; slots past its end are free as well.
    void Reserve(size_t slots);
    // Puts the object in the lowest free slot and returns it (kMaxSlots, dropping the object, when full).
    size_t AddAtLowestFree(GdiObject object);
    void Set(uint32_t index, GdiObject object); // past kMaxSlots: dropped
    void Delete(uint32_t index);
    const GdiObject* Find(uint32_t index) const;
    // Mask words AddAtLowestFree has looked at so far: the cost of finding slots.
    uint64_t WordsExamined() const { return wordsExamined_; }

private:
    void Mark(size_t index, bool used);
    std::vector<std::optional<GdiObject>> slots_;
    std::array<uint64_t, kMaxSlots / 64> free_;
    std::array<uint64_t, kMaxSlots / 64 / 64> freeWords_;
    uint64_t wordsExamined_ = 0;
};

// ---- the work one file may ask for ----
//
// A metafile is a list of drawing commands, and a few bytes of it can ask for any
// amount of drawing. Every limit below holds for one whole play of one file; past
// any of them the play stops with EInvalidGraphic "Metafile image is too
// complex: ...". TMetafile plays each file once without painting when it is read
// (GdiPlayer without a painter), so a file over budget is refused on opening, not
// halfway through making a frame.

// Records played. A record costs at least a state change of the painter (around a
// microsecond); a million keeps that overhead near a second and is several times
// what detailed drawings hold.
constexpr uint64_t kMaxMetafileRecords = uint64_t(1) << 20;
// Points handed to drawing records (each is mapped and added to a path). 8 million
// points are 32 to 64 MB of records: a file that large is data, not a declaration.
constexpr uint64_t kMaxMetafilePoints = uint64_t(1) << 23;
// One bitmap in a record may have this many pixels: a few bytes of run-length data
// can claim any size.
constexpr int64_t kMaxMetafileBitmapPixels = int64_t(1) << 24;
// Bitmap pixels decoded in all: a bitmap is decoded whole however small the place it
// is drawn into. Eight of the largest are about a second of decoding.
constexpr int64_t kMaxMetafileDecodedPixels = kMaxMetafileBitmapPixels * 8;
// Path elements going into clip-region operations (operands and results), in all.
// The boolean operations of Qt's paths cost far more than linear time in these:
// 100 crossing stripes against 100 others take a fifth of a second and give 50 000
// elements. The budget allows around twenty such operations.
constexpr uint64_t kMaxMetafileClipElements = uint64_t(1) << 20;
// One clip operation may take operands whose element counts multiply to this much:
// the product bounds the crossings the operation may have to find (100 stripes
// against 100 stripes, 500 elements each, is 250 000).
constexpr uint64_t kMaxMetafileClipProduct = uint64_t(1) << 18;
// Painting, in units of about a nanosecond of the raster painter (see DrawingWork):
// filling a 4096 x 4096 frame is 16.8 million. The budget is 256 such fills, a few
// seconds; a wild polygon, whose edges all cross one another, costs the square of
// its edges and is refused long before it can stall the painter.
constexpr double kMaxMetafileDrawingWork = double(uint64_t(1) << 32);

class WorkBudget {
public:
    void Record() { Charge(records_, 1, kMaxMetafileRecords, "it has more than %llu records"); }
    void Points(size_t n) { Charge(points_, n, kMaxMetafilePoints, "its shapes have more than %llu points"); }
    void DecodedPixels(int64_t n);
    // Checked before the operation runs; the result is charged after it.
    void ClipOperation(size_t elementsA, size_t elementsB);
    void ClipResult(size_t elements);
    void Drawing(double work);

private:
    static void Charge(uint64_t& used, uint64_t n, uint64_t limit, const char* what);
    uint64_t records_ = 0, points_ = 0, clipElements_ = 0;
    int64_t pixels_ = 0;
    double drawing_ = 0;
};

// Painting work of a figure in output pixels, limited to `bounds` (the pixels that exist):
// its bounding area, plus for the raster painter's edge walk the squared rows of every
// edge times the edges that cross a row on average. Measured against Qt's antialiasing
// painter on rectangles, ellipses, long random walks and polygons of random points, it
// stays within a few times the time each of them takes. A fill closes every figure.
double DrawingWork(const QPainterPath& outputPath, const QRectF& bounds);

class GdiPlayer {
public:
    // `deviceToOutput` takes the reference device's pixels to the painter's pixels.
    // In the old format (`windowed`) there is no reference device: the window maps
    // straight onto `viewportSize` output pixels. Without a painter the player only
    // measures: every record is followed and charged to the budget, nothing is painted
    // and no bitmap is decoded. `output` is the area of output pixels that can be
    // painted (the painter's image).
    GdiPlayer(QPainter* painter, const QRectF& output, const QTransform& deviceToOutput, double devicePxPerMmX,
              double devicePxPerMmY);

    WorkBudget& Budget() { return budget_; }

    // Old-format mapping: the window takes the picture's frame, and the viewport is fixed.
    void UseWindowOnly(QRectF window, QSizeF viewportSize);

    // --- object table ---
    void SetObjectTableSize(size_t n);
    // The old format's rule: the lowest free slot (ObjectTable::kMaxSlots when full).
    size_t AddObjectAtFreeSlot(GdiObject object);
    void SetObject(uint32_t index, GdiObject object);
    void SelectObject(uint32_t index);
    void SelectStockObject(uint32_t stock);
    void DeleteObject(uint32_t index);

    // --- state ---
    void SaveDC();
    void RestoreDC(int relative);
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF p);
    void SetWindowExt(QSizeF s);
    void SetViewportOrg(QPointF p);
    void SetViewportExt(QSizeF s);
    void OffsetWindowOrg(QPointF d);
    void OffsetViewportOrg(QPointF d);
    void ScaleWindowExt(double xNum, double xDen, double yNum, double yDen);
    void ScaleViewportExt(double xNum, double xDen, double yNum, double yDen);
    void SetWorldTransform(const QTransform& t);
    void ModifyWorldTransform(const QTransform& t, uint32_t mode);
    void SetTextColor(uint32_t c) { st_.textColor = ColorRef(c); }
    void SetBkColor(uint32_t c) { st_.bkColor = ColorRef(c); }
    void SetBkMode(uint32_t m) { st_.bkMode = m; }
    void SetPolyFillMode(uint32_t m) { st_.fillRule = m == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }
    void SetTextAlign(uint32_t a) { st_.textAlign = a; }
    void SetArcDirection(uint32_t d) { st_.clockwise = d == 2; }
    void SetMiterLimit(double m) { if (m >= 1 && m < 1000) st_.miterLimit = m; }
    void SetStretchMode(uint32_t m) { st_.smoothStretch = m == 4; }
    QPointF CurrentPosition() const { return st_.curPos; }

    // --- clipping ---
    void IntersectClipRect(QRectF logical);
    void ExcludeClipRect(QRectF logical);
    // Rectangles in device units (the new format's regions), combined by RGN_* mode.
    void SelectClipRects(const std::vector<QRectF>& deviceRects, uint32_t mode);
    void SelectClipPath(uint32_t mode);
    void OffsetClip(QPointF logical);
    void ResetClip();

    // --- paths ---
    void BeginPath();
    void EndPath() { st_.inPath = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath() { PaintPath(true, false); }
    void StrokePath() { PaintPath(false, true); }
    void StrokeAndFillPath() { PaintPath(true, true); }

    // --- drawing, in logical units ---
    void MoveTo(QPointF p);
    void LineTo(QPointF p);
    void Polyline(const std::vector<QPointF>& pts);
    void PolylineTo(const std::vector<QPointF>& pts);
    void Polygon(const std::vector<QPointF>& pts);
    void PolyPolygon(const std::vector<QPointF>& pts, const std::vector<uint32_t>& counts);
    void PolyPolyline(const std::vector<QPointF>& pts, const std::vector<uint32_t>& counts);
    void PolyBezier(const std::vector<QPointF>& pts);
    void PolyBezierTo(const std::vector<QPointF>& pts);
    void PolyDraw(const std::vector<QPointF>& pts, const std::vector<uint8_t>& types);
    void Rectangle(QRectF r);
    void RoundRect(QRectF r, QSizeF corner);
    void Ellipse(QRectF r);
    enum class ArcKind { Arc, ArcTo, Chord, Pie };
    void Arc(ArcKind kind, QRectF box, QPointF start, QPointF end);
    void AngleArc(QPointF center, double radius, double startDeg, double sweepDeg);
    void SetPixel(QPointF p, uint32_t color);
    // A rectangle filled by a raster operation that uses no source picture.
    void PatBlt(QRectF r, uint32_t rop);
    void FillRegionRects(const std::vector<QRectF>& deviceRects, const GdiBrush* brush);
    const GdiBrush* ObjectBrush(uint32_t index) const;
    // Text at a reference point; `dx` (logical units, may be empty) places each character.
    void Text(QPointF ref, const QString& text, const std::vector<double>& dx, uint32_t options,
              const std::optional<QRectF>& rect);
    // A bitmap stretched into a logical rectangle (negative extents mirror it); `source` is in
    // the bitmap's pixels, rows from the top. The bitmap is charged and decoded here.
    void StretchBitmap(QRectF dest, const DibSource& dib, QRectF source, uint32_t rop);
    // The same with the source rectangle given from the bitmap's size, for records that count
    // rows from the bottom.
    void StretchBitmap(QRectF dest, const DibSource& dib, const std::function<QRectF(QSize)>& source,
                       uint32_t rop);
    // A pattern brush's picture: charged, and decoded unless measuring.
    GdiBrush PatternBrush(const DibSource& dib);

private:
    struct State {
        int mapMode = MM_TEXT;
        QPointF winOrg{0, 0}, vpOrg{0, 0};
        QSizeF winExt{1, 1}, vpExt{1, 1};
        QTransform world;
        GdiPen pen;
        GdiBrush brush;
        GdiFont font;
        QColor textColor = Qt::black, bkColor = Qt::white;
        uint32_t bkMode = OPAQUE_MODE, textAlign = 0;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        bool clockwise = false, smoothStretch = false;
        double miterLimit = 10;
        std::optional<QPainterPath> clip; // output pixels
        QPointF curPos;
        bool inPath = false;
    };

    QTransform Page() const;
    QTransform Transform() const { return st_.world * Page() * base_; }
    void ApplyClip();
    void CombineClip(const QPainterPath& outputPath, uint32_t mode);
    QPen MakePen(const QTransform& t) const;
    void FillOutput(const QPainterPath& outputPath, const GdiBrush& brush);
    // Fills and outlines a figure, or adds it to the path being recorded.
    void Shape(const QPainterPath& logical, bool fill, bool stroke);
    void PaintPath(bool fill, bool stroke);
    void AddArc(QPainterPath& path, QRectF box, QPointF start, QPointF end, bool connect) const;
    bool UsableTransform(const QTransform& t) const;

    // Charges the current pen along a figure given in output pixels.
    void ChargeStroke(const QPainterPath& outputPath, const QTransform& t);
    void StretchImage(QRectF dest, const QImage& image, QRectF source, uint32_t rop);
    // A clip-region operation, charged and checked before it runs.
    QPainterPath ClipOp(const QPainterPath& a, const QPainterPath& b, uint32_t mode);

    QPainter* painter_;
    QRectF output_;
    WorkBudget budget_;
    QTransform base_;
    double pxPerMmX_, pxPerMmY_;
    bool windowOnly_ = false;
    QSizeF fixedViewport_;
    State st_;
    std::vector<State> saved_;
    ObjectTable objects_;
    QPainterPath path_; // output pixels
    bool clipApplied_ = false;
};

} // namespace korbelt::metafile

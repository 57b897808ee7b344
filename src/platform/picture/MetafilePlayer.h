#pragma once
// The drawing state both metafile readers play their records into: a device
// context of the old Windows drawing interface emulated on a QPainter (objects,
// saved states, mapping modes, paths, clipping, text and bitmaps).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cstdint>
#include <cstring>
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
    bool Null() const { return style == 1 || ((style == 3 || style == 5 || style == 6) && pattern.isNull()); }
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
// table, and the rows (which may lie elsewhere in the record). A null image when
// anything does not fit the data or passes the size limit.
QImage DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize, uint32_t usage,
                 bool keepAlpha);
// Bytes the header and colour table take at the start of a packed bitmap (0 when invalid).
size_t PackedDibInfoSize(const uint8_t* dib, size_t size, uint32_t usage);

class GdiPlayer {
public:
    // `deviceToOutput` takes the reference device's pixels to the painter's pixels.
    // In the old format (`windowed`) there is no reference device: the window maps
    // straight onto `viewportSize` output pixels.
    GdiPlayer(QPainter& painter, const QTransform& deviceToOutput, double devicePxPerMmX, double devicePxPerMmY);

    // Old-format mapping: the window takes the picture's frame, and the viewport is fixed.
    void UseWindowOnly(QRectF window, QSizeF viewportSize);

    // --- object table ---
    void SetObjectTableSize(size_t n);
    size_t AddObjectAtFreeSlot(GdiObject object); // the old format's rule: the lowest free slot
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
    // A picture stretched into a logical rectangle (negative extents mirror it).
    void StretchImage(QRectF dest, const QImage& image, QRectF source, uint32_t rop);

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

    QPainter& painter_;
    QTransform base_;
    double pxPerMmX_, pxPerMmY_;
    bool windowOnly_ = false;
    QSizeF fixedViewport_;
    State st_;
    std::vector<State> saved_;
    std::vector<std::optional<GdiObject>> objects_;
    QPainterPath path_; // output pixels
    bool clipApplied_ = false;
};

} // namespace korbelt::metafile

/*
 * Reads Windows metafiles in two passes over the same bytes. ReadWmfHeader checks the optional
 * placeable header and the standard header, then walks the records up to the end-of-file record.
 * It throws on any impossible record size and, without a placeable header, takes the frame from
 * the first window extent and origin records. PlayWmf walks the records again from recordsStart
 * and hands each one, cut to its own length, to Player, which decodes the parameters and calls the
 * matching GdiPlayer operation. Objects created by records fill slots that later select and delete
 * records address by index.
 */
#include "WmfReader.h"

#include "MetafilePlayer.h"
#include "../Errors.h"

namespace korbelt::metafile {

namespace {

[[noreturn]] void Invalid(const std::string& why) { throw EInvalidGraphic("Metafile image is not valid: " + why); }

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// The placeable header is 22 bytes and the standard header 18 bytes; those 9 words are what the
// standard header's size field must state.
constexpr size_t kPlaceableSize = 22, kHeaderSize = 18;

enum : uint16_t {
    META_EOF = 0x0000, META_SAVEDC = 0x001E, META_REALIZEPALETTE = 0x0035, META_SETPALENTRIES = 0x0037,
    META_CREATEPALETTE = 0x00F7, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103, META_SETROP2 = 0x0104,
    META_SETRELABS = 0x0105, META_SETPOLYFILLMODE = 0x0106, META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108, META_RESTOREDC = 0x0127, META_INVERTREGION = 0x012A,
    META_PAINTREGION = 0x012B, META_SELECTCLIPREGION = 0x012C, META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E, META_DIBCREATEPATTERNBRUSH = 0x0142, META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9, META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209,
    META_SETTEXTJUSTIFICATION = 0x020A, META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D, META_SETVIEWPORTEXT = 0x020E, META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211, META_LINETO = 0x0213, META_MOVETO = 0x0214, META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228, META_SETMAPPERFLAGS = 0x0231, META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB, META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324, META_POLYLINE = 0x0325, META_SCALEWINDOWEXT = 0x0410, META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415, META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418,
    META_FLOODFILL = 0x0419, META_RECTANGLE = 0x041B, META_SETPIXEL = 0x041F, META_FRAMEREGION = 0x0429,
    META_TEXTOUT = 0x0521, META_POLYPOLYGON = 0x0538, META_EXTFLOODFILL = 0x0548, META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D, META_ESCAPE = 0x0626, META_CREATEREGION = 0x06FF, META_ARC = 0x0817, META_PIE = 0x081A,
    META_CHORD = 0x0830, META_BITBLT = 0x0922, META_DIBBITBLT = 0x0940, META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23, META_DIBSTRETCHBLT = 0x0B41, META_SETDIBTODEV = 0x0D33, META_STRETCHDIB = 0x0F43,
};

constexpr uint32_t kSrcCopy = 0x00CC0020;

// Parameters start after the 6-byte record header; most come in reverse order (y before x).
QPointF PointYX(const RecordView& r, size_t o) { return QPointF(r.I16(o + 2), r.I16(o)); }
// bottom, right, top, left
QRectF RectReversed(const RecordView& r, size_t o) {
    // Offset o + 6 holds left and o + 4 holds top, so the rect spans from (left, top) to (right,
    // bottom).
    return QRectF(QPointF(r.I16(o + 6), r.I16(o + 4)), QPointF(r.I16(o + 2), r.I16(o)));
}

std::vector<QPointF> Points(const RecordView& r, size_t at, uint32_t count) {
    // Each point takes 4 bytes, x before y, and a count too large for the bytes left yields no
    // points at all. For example, a 20-byte record with at = 8 fits at most 3 points. The min
    // keeps an offset past the end from underflowing.
    if (count > (r.Size() - std::min(at, r.Size())) / 4) return {};
    std::vector<QPointF> pts;
    pts.reserve(count);
    for (uint32_t i = 0; i < count; ++i) pts.emplace_back(r.I16(at + 4 * i), r.I16(at + 4 * i + 2));
    return pts;
}

// A packed bitmap (header, colour table, rows) from `at` to the end of the record; an
// empty source when there is none.
DibSource PackedDib(const RecordView& r, size_t at, uint32_t usage) {
    // 12 bytes is the smallest bitmap header, so anything shorter cannot hold one.
    if (!r.Has(at, 12)) return {};
    const size_t size = r.Size() - at;
    // The returned size covers the header and colour table, and zero means the header could not be
    // used. The pixel rows are everything after it.
    const size_t info = PackedDibInfoSize(r.Data() + at, size, usage);
    if (!info) return {};
    return {r.Data() + at, info, r.Data() + at + info, size - info, usage, false};
}

// Text in the file's single-byte code page; the Windows Latin page covers what writers use.
QString AnsiText(const RecordView& r, size_t at, size_t length) {
    static const char16_t k80[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                     0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString s;
    s.reserve(qsizetype(length));
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = r.U8(at + i);
        // Bytes 0x80 to 0x9F go through the table, and every other byte becomes the code point of
        // the same value: 0x41 gives 'A' and 0xE9 gives U+00E9.
        s += (c >= 0x80 && c < 0xA0) ? QChar(k80[c - 0x80]) : QChar(c);
    }
    return s;
}

struct Player {
    GdiPlayer& dc;

    void Play(const RecordView& r, uint16_t fn) {
        // n counts the whole record in bytes, header included, so n >= 14 means 8 parameter bytes
        // follow the 6-byte header.
        const size_t n = r.Size();
        switch (fn) {
        case META_SAVEDC: dc.SaveDC(); return;
        case META_RESTOREDC: dc.RestoreDC(r.I16(6)); return;
        case META_SETBKMODE: dc.SetBkMode(r.U16(6)); return;
        case META_SETMAPMODE: dc.SetMapMode(r.U16(6)); return;
        case META_SETPOLYFILLMODE: dc.SetPolyFillMode(r.U16(6)); return;
        case META_SETSTRETCHBLTMODE: dc.SetStretchMode(r.U16(6)); return;
        case META_SETTEXTALIGN: dc.SetTextAlign(r.U16(6)); return;
        case META_SETBKCOLOR: dc.SetBkColor(r.U32(6)); return;
        case META_SETTEXTCOLOR: dc.SetTextColor(r.U32(6)); return;
        case META_SETWINDOWORG: dc.SetWindowOrg(PointYX(r, 6)); return;
        case META_SETWINDOWEXT: dc.SetWindowExt(QSizeF(r.I16(8), r.I16(6))); return;
        case META_SETVIEWPORTORG: dc.SetViewportOrg(PointYX(r, 6)); return;
        case META_SETVIEWPORTEXT: dc.SetViewportExt(QSizeF(r.I16(8), r.I16(6))); return;
        case META_OFFSETWINDOWORG: dc.OffsetWindowOrg(PointYX(r, 6)); return;
        case META_OFFSETVIEWPORTORG: dc.OffsetViewportOrg(PointYX(r, 6)); return;
        case META_SCALEWINDOWEXT: dc.ScaleWindowExt(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); return;
        case META_SCALEVIEWPORTEXT: dc.ScaleViewportExt(r.I16(12), r.I16(10), r.I16(8), r.I16(6)); return;
        case META_MOVETO: dc.MoveTo(PointYX(r, 6)); return;
        case META_LINETO: dc.LineTo(PointYX(r, 6)); return;
        case META_EXCLUDECLIPRECT: dc.ExcludeClipRect(RectReversed(r, 6)); return;
        case META_INTERSECTCLIPRECT: dc.IntersectClipRect(RectReversed(r, 6)); return;
        case META_OFFSETCLIPRGN: dc.OffsetClip(PointYX(r, 6)); return;
        case META_SELECTCLIPREGION: dc.ResetClip(); return; // regions are not kept; "none" is what writers select
        case META_ELLIPSE:
            if (n >= 14) dc.Ellipse(RectReversed(r, 6));
            return;
        case META_RECTANGLE:
            if (n >= 14) dc.Rectangle(RectReversed(r, 6));
            return;
        case META_ROUNDRECT:
            // The corner size comes first, at offsets 6 and 8, and the rectangle follows at 10.
            if (n >= 18) dc.RoundRect(RectReversed(r, 10), QSizeF(r.I16(8), r.I16(6)));
            return;
        case META_ARC:
        case META_PIE:
        case META_CHORD: {
            if (n < 22) return;
            const auto kind = fn == META_ARC ? GdiPlayer::ArcKind::Arc
                              : fn == META_PIE ? GdiPlayer::ArcKind::Pie
                                               : GdiPlayer::ArcKind::Chord;
            // The point at offset 10 is passed before the one at offset 6.
            dc.Arc(kind, RectReversed(r, 14), PointYX(r, 10), PointYX(r, 6));
            return;
        }
        case META_SETPIXEL:
            if (n >= 14) dc.SetPixel(PointYX(r, 10), r.U32(6));
            return;
        case META_POLYGON:
        case META_POLYLINE: {
            // Too few bytes for the stated count gives an empty point list, which is still passed
            // on.
            const auto pts = Points(r, 8, r.U16(6));
            if (fn == META_POLYGON) dc.Polygon(pts);
            else dc.Polyline(pts);
            return;
        }
        case META_POLYPOLYGON: {
            const uint16_t polys = r.U16(6);
            // The counts array must fit before any count is read; the points start right after it.
            if (!r.Has(8, size_t(polys) * 2)) return;
            std::vector<uint32_t> counts(polys);
            uint32_t total = 0;
            for (uint16_t i = 0; i < polys; ++i) total += counts[i] = r.U16(8 + 2 * size_t(i));
            const auto pts = Points(r, 8 + 2 * size_t(polys), total);
            // Each count is 16-bit, so even 65535 counts of 65535 stay within uint32_t. Drawing
            // happens only when every point is present.
            if (pts.size() == total) dc.PolyPolygon(pts, counts);
            return;
        }
        case META_CREATEPENINDIRECT: {
            GdiObject o;
            o.kind = GdiObject::Pen;
            o.pen.style = r.U16(6);
            // The width is the first word of a point. The word at 10 is not read, and the colour
            // follows at 12.
            o.pen.width = r.I16(8);
            o.pen.color = ColorRef(r.U32(12));
            dc.AddObjectAtFreeSlot(std::move(o));
            return;
        }
        case META_CREATEBRUSHINDIRECT: {
            GdiObject o;
            o.kind = GdiObject::Brush;
            o.brush.style = r.U16(6);
            o.brush.color = ColorRef(r.U32(8));
            o.brush.hatch = r.U16(12);
            // Any style above 2 is played as style 0.
            if (o.brush.style > 2) o.brush.style = 0;
            dc.AddObjectAtFreeSlot(std::move(o));
            return;
        }
        case META_DIBCREATEPATTERNBRUSH: {
            GdiObject o;
            o.kind = GdiObject::Brush;
            // The usage word is at offset 8, and the bitmap runs from 10 to the record's end.
            o.brush = dc.PatternBrush(PackedDib(r, 10, r.U16(8)));
            dc.AddObjectAtFreeSlot(std::move(o));
            return;
        }
        case META_CREATEFONTINDIRECT: {
            GdiObject o;
            o.kind = GdiObject::Font;
            GdiFont& f = o.font;
            f.height = r.I16(6);
            f.width = r.I16(8);
            f.escapement = r.I16(10);
            f.weight = r.I16(14);
            f.italic = r.U8(16);
            f.underline = r.U8(17);
            f.strikeOut = r.U8(18);
            f.charset = r.U8(19);
            // Bytes 20 to 22 are not read.
            f.pitchAndFamily = r.U8(23);
            // The face name ends at a zero byte, after 32 bytes or at the record's end, whichever
            // comes first.
            size_t len = 0;
            while (len < 32 && r.Has(24 + len, 1) && r.U8(24 + len)) ++len;
            f.face = AnsiText(r, 24, len);
            dc.AddObjectAtFreeSlot(std::move(o));
            return;
        }
        case META_CREATEPALETTE:
        case META_CREATEPATTERNBRUSH:
        // Kinds that are not played still take a slot, so the indexes used by later select and
        // delete records stay aligned with the writer's table.
        case META_CREATEREGION: dc.AddObjectAtFreeSlot(GdiObject{}); return;
        case META_SELECTOBJECT: dc.SelectObject(r.U16(6)); return;
        case META_DELETEOBJECT: dc.DeleteObject(r.U16(6)); return;
        case META_PATBLT:
            // Parameters run raster operation, height, width, y, x, so the rect is built from the
            // last one backwards.
            if (n >= 18) dc.PatBlt(QRectF(r.I16(16), r.I16(14), r.I16(12), r.I16(10)), r.U32(6));
            return;
        case META_TEXTOUT: {
            const uint16_t length = r.U16(6);
            // The string is padded to an even length: length 5 puts the y, x pair at 8 + 6 = 14.
            const size_t after = 8 + ((size_t(length) + 1) & ~size_t(1));
            if (!r.Has(after, 4)) return;
            dc.Text(PointYX(r, after), AnsiText(r, 8, length), {}, 0, std::nullopt);
            return;
        }
        case META_EXTTEXTOUT: {
            if (n < 14) return;
            const QPointF ref = PointYX(r, 6);
            const uint16_t length = r.U16(10), options = r.U16(12);
            size_t at = 14;
            std::optional<QRectF> rect;
            // With either option a four-word rect follows, read as left, top, right, bottom,
            // unlike the reversed rects elsewhere.
            if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
                if (!r.Has(at, 8)) return;
                rect = QRectF(QPointF(r.I16(at), r.I16(at + 2)), QPointF(r.I16(at + 4), r.I16(at + 6)));
                at += 8;
            }
            if (!r.Has(at, length)) return;
            const QString text = AnsiText(r, at, length);
            at += (size_t(length) + 1) & ~size_t(1);
            std::vector<double> dx;
            // Character spacing is used only when all of it is present; otherwise an empty vector
            // is passed.
            if (length && r.Has(at, size_t(length) * 2)) {
                dx.reserve(length);
                for (uint16_t i = 0; i < length; ++i) dx.push_back(r.I16(at + 2 * size_t(i)));
            }
            dc.Text(ref, text, dx, options, rect);
            return;
        }
        case META_STRETCHDIB: {
            if (n < 28) return;
            // Parameters run backwards from offset 26: destination x, y, width and height, then
            // source x, y, width and height from 18 down to 12.
            const QRectF dest(r.I16(26), r.I16(24), r.I16(22), r.I16(20));
            const double sx = r.I16(18), sy = r.I16(16), sw = r.I16(14), sh = r.I16(12);
            // The source y is counted from the bitmap's bottom, so it is flipped once the bitmap
            // height is known: height 100, sy 10 and sh 20 give a top of 70.
            dc.StretchBitmap(dest, PackedDib(r, 28, r.U16(10)),
                             [&](QSize size) { return QRectF(sx, size.height() - sy - sh, sw, sh); }, r.U32(6));
            return;
        }
        case META_DIBSTRETCHBLT: {
            if (n < 26) return;
            const DibSource dib = PackedDib(r, 26, DIB_RGB_COLORS);
            if (DibSize(dib).isEmpty()) {
                // Without a bitmap the record is a brush fill (one reserved word moves the rest).
                if (n >= 28) dc.PatBlt(QRectF(r.I16(26), r.I16(24), r.I16(22), r.I16(20)), r.U32(6));
                return;
            }
            const QRectF dest(r.I16(24), r.I16(22), r.I16(20), r.I16(18));
            // Here the source rect is passed as read, with no flip.
            dc.StretchBitmap(dest, dib, QRectF(r.I16(16), r.I16(14), r.I16(12), r.I16(10)), r.U32(6));
            return;
        }
        case META_DIBBITBLT: {
            if (n < 22) return;
            const DibSource dib = PackedDib(r, 22, DIB_RGB_COLORS);
            if (DibSize(dib).isEmpty()) {
                if (n >= 24) dc.PatBlt(QRectF(r.I16(22), r.I16(20), r.I16(18), r.I16(16)), r.U32(6));
                return;
            }
            const double w = r.I16(16), h = r.I16(14);
            // There is no scaling, because source and destination share one width and height.
            dc.StretchBitmap(QRectF(r.I16(20), r.I16(18), w, h), dib, QRectF(r.I16(12), r.I16(10), w, h), r.U32(6));
            return;
        }
        case META_SETDIBTODEV: {
            if (n < 24) return;
            const double w = r.I16(18), h = r.I16(16), sx = r.I16(14), sy = r.I16(12);
            // The record carries no raster operation, so a plain copy is used. The words at 8 and
            // 10 are not read.
            dc.StretchBitmap(QRectF(r.I16(22), r.I16(20), w, h), PackedDib(r, 24, r.U16(6)),
                             [&](QSize size) { return QRectF(sx, size.height() - sy - h, w, h); }, kSrcCopy);
            return;
        }
        default: return; // escapes, palettes, regions and device bitmaps draw nothing here
        }
    }
};

} // namespace

bool LooksLikeWmf(const uint8_t* data, size_t size) {
    RecordView r(data, size);
    // This is only a signature check: either the placeable key, or a standard header of type 1 or
    // 2 with a 9-word header size.
    if (r.Has(0, 4) && r.U32(0) == kPlaceableKey) return true;
    return r.Has(0, kHeaderSize) && (r.U16(0) == 1 || r.U16(0) == 2) && r.U16(2) == 9;
}

WmfHeader ReadWmfHeader(const uint8_t* data, size_t size) {
    RecordView f(data, size);
    WmfHeader out;
    size_t at = 0;
    bool placeable = false;
    if (f.Has(0, 4) && f.U32(0) == kPlaceableKey) {
        if (!f.Has(0, kPlaceableSize)) Invalid("the header is truncated");
        const int16_t l = f.I16(6), t = f.I16(8), r = f.I16(10), b = f.I16(12);
        out.unitsPerInch = f.U16(14);
        if (out.unitsPerInch == 0) Invalid("the header gives no units per inch");
        // Min and abs accept corners in either order: l = 100 and r = 20 give left 20 and width
        // 80.
        out.left = std::min(l, r);
        out.top = std::min(t, b);
        out.width = std::abs(int(r) - l);
        out.height = std::abs(int(b) - t);
        if (out.width == 0 || out.height == 0) Invalid("the picture frame is empty");
        placeable = true;
        at = kPlaceableSize;
    }
    if (!f.Has(at, kHeaderSize)) Invalid("the header is truncated");
    const uint16_t type = f.U16(at), words = f.U16(at + 2);
    if ((type != 1 && type != 2) || words != 9) Invalid("this is not a Windows metafile");
    // This object count sizes the object table during playback.
    out.objects = f.U16(at + 10);
    at += kHeaderSize;
    out.recordsStart = at;

    // A placeable header already fixes the frame, so window records are then only stepped over.
    bool haveWindow = placeable, haveOrigin = placeable;
    uint32_t index = 1;
    while (at < size) {
        if (size - at < 6) Invalid(Format("record %u at byte %zu is truncated", index, at));
        RecordView r(data + at, size - at);
        const uint32_t words32 = r.U32(0);
        const uint16_t fn = r.U16(4);
        // Three words is the bare record header; a smaller size would stall or rewind the walk.
        if (words32 < 3) Invalid(Format("record %u at byte %zu has a size of %u words", index, at, words32));
        // Comparing in words avoids overflowing words32 * 2.
        if (words32 > (size - at) / 2) Invalid(Format("record %u at byte %zu runs past the end of the data", index, at));
        // The first extent with both sides non-zero wins, and a zero extent leaves later ones
        // eligible. Both extent and origin are stored y first.
        if (!haveWindow && fn == META_SETWINDOWEXT && words32 >= 5) {
            out.width = std::abs(r.I16(8));
            out.height = std::abs(r.I16(6));
            haveWindow = out.width > 0 && out.height > 0;
        } else if (!haveOrigin && fn == META_SETWINDOWORG && words32 >= 5) {
            out.left = r.I16(8);
            out.top = r.I16(6);
            haveOrigin = true;
        }
        at += size_t(words32) * 2;
        ++index;
        // The end-of-file record is counted and stepped over, and bytes after it are not checked.
        if (fn == META_EOF) break;
    }
    if (!haveWindow) Invalid("the picture has no placeable header and sets no window, so its size is unknown");
    return out;
}

void PlayWmf(const uint8_t* data, size_t size, const WmfHeader& h, QPainter* painter, const QRectF& output,
             const QRectF& target) {
    // 96 / 25.4 is 96 pixels per inch expressed per millimetre, given for both axes.
    GdiPlayer dc(painter, output, QTransform::fromTranslate(target.left(), target.top()), 96 / 25.4, 96 / 25.4);
    // The header frame is mapped onto the target size, and the target's top-left comes from the
    // translation above.
    dc.UseWindowOnly(QRectF(h.left, h.top, h.width, h.height), target.size());
    // The table must be sized before any record creates an object.
    dc.SetObjectTableSize(h.objects);
    Player player{dc};
    size_t at = h.recordsStart;
    while (at < size && size - at >= 6) {
        RecordView probe(data + at, size - at);
        const uint32_t words = probe.U32(0);
        const uint16_t fn = probe.U16(4);
        // Here a bad size ends playback silently instead of throwing; ReadWmfHeader throws on the
        // same sizes.
        if (words < 3 || words > (size - at) / 2 || fn == META_EOF) break;
        dc.Budget().Record();
        // Each record is viewed only up to its own length, so the Has checks inside Play stop at
        // the record's end rather than the file's.
        player.Play(RecordView(data + at, size_t(words) * 2), fn);
        at += size_t(words) * 2;
    }
}

} // namespace korbelt::metafile

/*
 * Reads enhanced metafile data. LooksLikeEmf is a quick signature test, and ReadEmfHeader
 * validates the header and walks the record chain so that every record is known to lie inside the
 * data. PlayEmf takes that header for its frame, scale and object table size, and replays each
 * record through a GdiPlayer onto a QPainter. Play reads each record's fields at fixed offsets
 * through RecordView and calls the matching GdiPlayer method; records too short for their fields,
 * or whose counts do not fit, are skipped rather than rejected. The helpers turn rectangles, point
 * arrays, region lists, embedded bitmaps, transforms and fonts into Qt types.
 */
#include "EmfReader.h"

#include "MetafilePlayer.h"
#include "../Errors.h"

#include <cmath>

namespace korbelt::metafile {

namespace {

// Every failure message has the same prefix followed by the reason.
[[noreturn]] void Invalid(const std::string& why) { throw EInvalidGraphic("Metafile image is not valid: " + why); }

// Checked at byte 40 of the header, alongside the record type at byte 0.
constexpr uint32_t kSignature = 0x464D4520; // " EMF"
// The header fields read below reach up to byte 88.
constexpr size_t kMinHeader = 88;

// Values run consecutively from 1, so each name is the previous one plus one. The explicit values
// restart the count at 70 and set 114.
enum : uint32_t {
    EMR_HEADER = 1, EMR_POLYBEZIER, EMR_POLYGON, EMR_POLYLINE, EMR_POLYBEZIERTO, EMR_POLYLINETO, EMR_POLYPOLYLINE,
    EMR_POLYPOLYGON, EMR_SETWINDOWEXTEX, EMR_SETWINDOWORGEX, EMR_SETVIEWPORTEXTEX, EMR_SETVIEWPORTORGEX,
    EMR_SETBRUSHORGEX, EMR_EOF, EMR_SETPIXELV, EMR_SETMAPPERFLAGS, EMR_SETMAPMODE, EMR_SETBKMODE,
    EMR_SETPOLYFILLMODE, EMR_SETROP2, EMR_SETSTRETCHBLTMODE, EMR_SETTEXTALIGN, EMR_SETCOLORADJUSTMENT,
    EMR_SETTEXTCOLOR, EMR_SETBKCOLOR, EMR_OFFSETCLIPRGN, EMR_MOVETOEX, EMR_SETMETARGN, EMR_EXCLUDECLIPRECT,
    EMR_INTERSECTCLIPRECT, EMR_SCALEVIEWPORTEXTEX, EMR_SCALEWINDOWEXTEX, EMR_SAVEDC, EMR_RESTOREDC,
    EMR_SETWORLDTRANSFORM, EMR_MODIFYWORLDTRANSFORM, EMR_SELECTOBJECT, EMR_CREATEPEN, EMR_CREATEBRUSHINDIRECT,
    EMR_DELETEOBJECT, EMR_ANGLEARC, EMR_ELLIPSE, EMR_RECTANGLE, EMR_ROUNDRECT, EMR_ARC, EMR_CHORD, EMR_PIE,
    EMR_SELECTPALETTE, EMR_CREATEPALETTE, EMR_SETPALETTEENTRIES, EMR_RESIZEPALETTE, EMR_REALIZEPALETTE,
    EMR_EXTFLOODFILL, EMR_LINETO, EMR_ARCTO, EMR_POLYDRAW, EMR_SETARCDIRECTION, EMR_SETMITERLIMIT, EMR_BEGINPATH,
    EMR_ENDPATH, EMR_CLOSEFIGURE, EMR_FILLPATH, EMR_STROKEANDFILLPATH, EMR_STROKEPATH, EMR_FLATTENPATH,
    EMR_WIDENPATH, EMR_SELECTCLIPPATH, EMR_ABORTPATH,
    EMR_COMMENT = 70, EMR_FILLRGN, EMR_FRAMERGN, EMR_INVERTRGN, EMR_PAINTRGN, EMR_EXTSELECTCLIPRGN, EMR_BITBLT,
    EMR_STRETCHBLT, EMR_MASKBLT, EMR_PLGBLT, EMR_SETDIBITSTODEVICE, EMR_STRETCHDIBITS, EMR_EXTCREATEFONTINDIRECTW,
    EMR_EXTTEXTOUTA, EMR_EXTTEXTOUTW, EMR_POLYBEZIER16, EMR_POLYGON16, EMR_POLYLINE16, EMR_POLYBEZIERTO16,
    EMR_POLYLINETO16, EMR_POLYPOLYLINE16, EMR_POLYPOLYGON16, EMR_POLYDRAW16, EMR_CREATEMONOBRUSH,
    EMR_CREATEDIBPATTERNBRUSHPT, EMR_EXTCREATEPEN,
    EMR_ALPHABLEND = 114,
};

// Built from two corners, so the third and fourth values are the right and bottom edges, not a
// width and height.
QRectF RectL(const RecordView& r, size_t o) {
    const double l = r.I32(o), t = r.I32(o + 4), rr = r.I32(o + 8), b = r.I32(o + 12);
    return QRectF(QPointF(l, t), QPointF(rr, b));
}
QPointF PointL(const RecordView& r, size_t o) { return QPointF(r.I32(o), r.I32(o + 4)); }

// Points after a count: 32-bit pairs or 16-bit pairs. Empty when the count passes the record.
std::vector<QPointF> Points(const RecordView& r, size_t at, uint32_t count, bool small) {
    // Each point is 4 bytes (16-bit pair) or 8 bytes. The count is checked by division so huge
    // counts cannot overflow: a 100-byte record with points from 28 fits at most 9 large points.
    const size_t each = small ? 4 : 8;
    if (count > (r.Size() - std::min(at, r.Size())) / each) return {};
    std::vector<QPointF> pts;
    pts.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t o = at + i * each;
        pts.emplace_back(small ? r.I16(o) : r.I32(o), small ? r.I16(o + 2) : r.I32(o + 4));
    }
    return pts;
}

// RGNDATA: a 32-byte header, then rectangles in device units.
std::vector<QRectF> RegionRects(const RecordView& r, size_t at, uint32_t dataSize) {
    std::vector<QRectF> rects;
    if (dataSize < 32 || !r.Has(at, dataSize)) return rects;
    // The rectangle count sits at offset 8 of the region header. Each rectangle takes 16 bytes, so
    // dataSize 64 allows at most 2.
    const uint32_t count = r.U32(at + 8);
    if (count > (dataSize - 32) / 16) return rects;
    for (uint32_t i = 0; i < count; ++i) rects.push_back(RectL(r, at + 32 + size_t(i) * 16));
    return rects;
}

// The bitmap a record points at: offsets from the record's start (an empty source when
// they pass the record).
DibSource RecordDib(const RecordView& r, size_t offBmiAt, uint32_t usage, bool keepAlpha) {
    // Bitmap-info offset and size, then bits offset and size, all relative to the record start. A
    // zero info size means there is no picture.
    const uint32_t offBmi = r.U32(offBmiAt), cbBmi = r.U32(offBmiAt + 4);
    const uint32_t offBits = r.U32(offBmiAt + 8), cbBits = r.U32(offBmiAt + 12);
    if (!cbBmi || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return {};
    return {r.Data() + offBmi, cbBmi, r.Data() + offBits, cbBits, usage, keepAlpha};
}

// The six floats are taken in order as QTransform's m11, m12, m21, m22, dx and dy.
QTransform XForm(const RecordView& r, size_t o) {
    return QTransform(r.F32(o), r.F32(o + 4), r.F32(o + 8), r.F32(o + 12), r.F32(o + 16), r.F32(o + 20));
}

// The font fields sit at fixed offsets from o. The face name is at most 32 UTF-16 units and stops
// at the first zero.
GdiFont LogFont(const RecordView& r, size_t o) {
    GdiFont f;
    f.height = r.I32(o);
    f.width = r.I32(o + 4);
    f.escapement = r.I32(o + 8);
    f.weight = r.I32(o + 16);
    f.italic = r.U8(o + 20);
    f.underline = r.U8(o + 21);
    f.strikeOut = r.U8(o + 22);
    f.charset = r.U8(o + 23);
    f.pitchAndFamily = r.U8(o + 27);
    for (size_t i = 0; i < 32; ++i) {
        const uint16_t c = r.U16(o + 28 + 2 * i);
        if (!c) break;
        f.face += QChar(c);
    }
    return f;
}

// n is this record's length. Most drawing cases check that n covers the fields they read before
// reading them.
void Play(GdiPlayer& dc, const RecordView& r, uint32_t type) {
    const size_t n = r.Size();
    switch (type) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
        if (n < 28) return;
        // The 16-bit variants are numbered in the same order as the 32-bit ones, so EMR_POLYGON16
        // maps back to EMR_POLYGON.
        const bool small = type >= EMR_POLYBEZIER16;
        const uint32_t kind = small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
        // The count is at 24 and the points start at 28. A count that does not fit yields an empty
        // list, which is still passed on.
        const auto pts = Points(r, 28, r.U32(24), small);
        switch (kind) {
        case EMR_POLYBEZIER: dc.PolyBezier(pts); break;
        case EMR_POLYGON: dc.Polygon(pts); break;
        case EMR_POLYLINE: dc.Polyline(pts); break;
        case EMR_POLYBEZIERTO: dc.PolyBezierTo(pts); break;
        case EMR_POLYLINETO: dc.PolylineTo(pts); break;
        default: break;
        }
        return;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        if (n < 32) return;
        const bool small = type >= EMR_POLYPOLYLINE16;
        const uint32_t polys = r.U32(24), total = r.U32(28);
        // The per-polygon count table must fit, the counts must sum to the total, and every point
        // must fit; otherwise the record is skipped. For example, counts 3 and 4 need a total of
        // 7. The sum is 64-bit so it cannot wrap.
        if (polys > (n - 32) / 4) return;
        std::vector<uint32_t> counts(polys);
        uint64_t sum = 0;
        for (uint32_t i = 0; i < polys; ++i) sum += counts[i] = r.U32(32 + size_t(i) * 4);
        if (sum != total) return;
        const auto pts = Points(r, 32 + size_t(polys) * 4, total, small);
        if (pts.size() != total) return;
        if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16) dc.PolyPolygon(pts, counts);
        else dc.PolyPolyline(pts, counts);
        return;
    }
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: {
        if (n < 28) return;
        const bool small = type == EMR_POLYDRAW16;
        const uint32_t count = r.U32(24);
        const auto pts = Points(r, 28, count, small);
        // One type byte per point follows the points.
        const size_t typesAt = 28 + size_t(count) * (small ? 4 : 8);
        if (pts.size() != count || !r.Has(typesAt, count)) return;
        dc.PolyDraw(pts, std::vector<uint8_t>(r.Data() + typesAt, r.Data() + typesAt + count));
        return;
    }
    // These simple records hold their fields from offset 8.
    case EMR_SETWINDOWEXTEX: dc.SetWindowExt(QSizeF(r.I32(8), r.I32(12))); return;
    case EMR_SETWINDOWORGEX: dc.SetWindowOrg(PointL(r, 8)); return;
    case EMR_SETVIEWPORTEXTEX: dc.SetViewportExt(QSizeF(r.I32(8), r.I32(12))); return;
    case EMR_SETVIEWPORTORGEX: dc.SetViewportOrg(PointL(r, 8)); return;
    // The four signed values are passed through in record order.
    case EMR_SCALEVIEWPORTEXTEX: dc.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); return;
    case EMR_SCALEWINDOWEXTEX: dc.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); return;
    case EMR_SETPIXELV: dc.SetPixel(PointL(r, 8), r.U32(16)); return;
    case EMR_SETMAPMODE: dc.SetMapMode(int(r.U32(8))); return;
    case EMR_SETBKMODE: dc.SetBkMode(r.U32(8)); return;
    case EMR_SETPOLYFILLMODE: dc.SetPolyFillMode(r.U32(8)); return;
    case EMR_SETSTRETCHBLTMODE: dc.SetStretchMode(r.U32(8)); return;
    case EMR_SETTEXTALIGN: dc.SetTextAlign(r.U32(8)); return;
    case EMR_SETTEXTCOLOR: dc.SetTextColor(r.U32(8)); return;
    case EMR_SETBKCOLOR: dc.SetBkColor(r.U32(8)); return;
    case EMR_SETARCDIRECTION: dc.SetArcDirection(r.U32(8)); return;
    case EMR_SETMITERLIMIT: dc.SetMiterLimit(r.U32(8)); return;
    case EMR_MOVETOEX: dc.MoveTo(PointL(r, 8)); return;
    case EMR_LINETO: dc.LineTo(PointL(r, 8)); return;
    case EMR_OFFSETCLIPRGN: dc.OffsetClip(PointL(r, 8)); return;
    case EMR_EXCLUDECLIPRECT: dc.ExcludeClipRect(RectL(r, 8)); return;
    case EMR_INTERSECTCLIPRECT: dc.IntersectClipRect(RectL(r, 8)); return;
    case EMR_SAVEDC: dc.SaveDC(); return;
    case EMR_RESTOREDC: dc.RestoreDC(r.I32(8)); return;
    case EMR_SETWORLDTRANSFORM:
        if (r.Has(8, 24)) dc.SetWorldTransform(XForm(r, 8));
        return;
    case EMR_MODIFYWORLDTRANSFORM:
        if (r.Has(8, 28)) dc.ModifyWorldTransform(XForm(r, 8), r.U32(32));
        return;
    case EMR_SELECTOBJECT: dc.SelectObject(r.U32(8)); return;
    case EMR_DELETEOBJECT: dc.DeleteObject(r.U32(8)); return;
    case EMR_CREATEPEN: {
        if (n < 28) return;
        GdiObject o;
        o.kind = GdiObject::Pen;
        o.pen.style = r.U32(12);
        o.pen.width = r.I32(16);
        o.pen.color = ColorRef(r.U32(24));
        dc.SetObject(r.U32(8), std::move(o));
        return;
    }
    case EMR_EXTCREATEPEN: {
        if (n < 52) return;
        GdiObject o;
        o.kind = GdiObject::Pen;
        o.pen.style = r.U32(28);
        o.pen.width = r.U32(32);
        o.pen.color = ColorRef(r.U32(40));
        if (r.U32(36) == 1) o.pen.style = (o.pen.style & ~0xFu) | 5; // a hollow brush draws nothing
        const uint32_t entries = r.U32(48);
        // Dash lengths are read only for style 7 in the low four bits, and only when all of them
        // fit in the record and there are at most 64.
        if ((o.pen.style & 0xF) == 7 && entries <= (n - 52) / 4 && entries <= 64)
            for (uint32_t i = 0; i < entries; ++i) o.pen.dashes.push_back(r.U32(52 + size_t(i) * 4));
        dc.SetObject(r.U32(8), std::move(o));
        return;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        if (n < 24) return;
        GdiObject o;
        o.kind = GdiObject::Brush;
        o.brush.style = r.U32(12);
        o.brush.color = ColorRef(r.U32(16));
        o.brush.hatch = r.U32(20);
        // Brush styles other than 0, 1 and 2 are replaced by 0.
        if (o.brush.style != 0 && o.brush.style != 1 && o.brush.style != 2) o.brush.style = 0;
        dc.SetObject(r.U32(8), std::move(o));
        return;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        if (n < 32) return;
        GdiObject o;
        o.kind = GdiObject::Brush;
        // The usage value is at 12 and the four bitmap offset fields start at 16. The player
        // builds the brush from that bitmap.
        o.brush = dc.PatternBrush(RecordDib(r, 16, r.U32(12), false));
        dc.SetObject(r.U32(8), std::move(o));
        return;
    }
    // A palette takes its handle slot as an empty object; nothing is drawn with it.
    case EMR_CREATEPALETTE: dc.SetObject(r.U32(8), GdiObject{}); return;
    case EMR_EXTCREATEFONTINDIRECTW: {
        // Needs the handle plus the 92 bytes of font description that LogFont reads.
        if (n < 12 + 92) return;
        GdiObject o;
        o.kind = GdiObject::Font;
        o.font = LogFont(r, 12);
        dc.SetObject(r.U32(8), std::move(o));
        return;
    }
    case EMR_ANGLEARC:
        if (n >= 28) dc.AngleArc(PointL(r, 8), r.U32(16), r.F32(20), r.F32(24));
        return;
    case EMR_ELLIPSE:
        if (n >= 24) dc.Ellipse(RectL(r, 8));
        return;
    case EMR_RECTANGLE:
        if (n >= 24) dc.Rectangle(RectL(r, 8));
        return;
    case EMR_ROUNDRECT:
        if (n >= 32) dc.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28)));
        return;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
        if (n < 40) return;
        // Any other type in this case is ArcTo.
        const auto kind = type == EMR_ARC     ? GdiPlayer::ArcKind::Arc
                          : type == EMR_CHORD ? GdiPlayer::ArcKind::Chord
                          : type == EMR_PIE   ? GdiPlayer::ArcKind::Pie
                                              : GdiPlayer::ArcKind::ArcTo;
        // The bounding rectangle is followed by the start and end points.
        dc.Arc(kind, RectL(r, 8), PointL(r, 24), PointL(r, 32));
        return;
    }
    case EMR_BEGINPATH: dc.BeginPath(); return;
    case EMR_ENDPATH: dc.EndPath(); return;
    case EMR_CLOSEFIGURE: dc.CloseFigure(); return;
    case EMR_FILLPATH: dc.FillPath(); return;
    case EMR_STROKEANDFILLPATH: dc.StrokeAndFillPath(); return;
    case EMR_STROKEPATH: dc.StrokePath(); return;
    case EMR_ABORTPATH: dc.AbortPath(); return;
    case EMR_SELECTCLIPPATH: dc.SelectClipPath(r.U32(8)); return;
    case EMR_EXTSELECTCLIPRGN: {
        if (n < 16) return;
        const uint32_t size = r.U32(8), mode = r.U32(12);
        // A zero-size region in copy mode resets clipping; in any other mode it does nothing.
        if (size == 0) {
            if (mode == RGN_COPY) dc.ResetClip();
            return;
        }
        dc.SelectClipRects(RegionRects(r, 16, size), mode);
        return;
    }
    case EMR_FILLRGN:
        // The brush handle is at 24 and the region size at 28. The paint form passes no brush
        // object.
        if (n >= 32) dc.FillRegionRects(RegionRects(r, 32, r.U32(28)), dc.ObjectBrush(r.U32(24)));
        return;
    case EMR_PAINTRGN:
        if (n >= 28) dc.FillRegionRects(RegionRects(r, 28, r.U32(24)), nullptr);
        return;
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND: {
        // The fields read, up to the bitmap offsets ending at byte 100, need 100 bytes.
        if (n < 100) return;
        const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
        const uint32_t rop = r.U32(40);
        if (r.U32(88) == 0) { // no source picture: a fill with the brush
            if (type != EMR_ALPHABLEND) dc.PatBlt(dest, rop);
            return;
        }
        // Only a blend record whose top byte of that field is 1 keeps the source alpha. Blend
        // records are replayed with the fixed raster operation 0x00CC0020 in place of that field.
        const bool alpha = type == EMR_ALPHABLEND && (rop >> 24) == 1; // AC_SRC_ALPHA
        double sw = dest.width(), sh = dest.height();
        // BitBlt has no source size, so the source is the destination's size. The stretch and
        // blend records read it at 100 and 104 when it is present.
        if (type != EMR_BITBLT && n >= 108) sw = r.I32(100), sh = r.I32(104);
        const QRectF source(r.I32(44), r.I32(48), sw, sh);
        // Source coordinates count rows from the top of the picture.
        dc.StretchBitmap(dest, RecordDib(r, 84, r.U32(80), alpha), source, type == EMR_ALPHABLEND ? 0x00CC0020 : rop);
        return;
    }
    case EMR_STRETCHDIBITS: {
        if (n < 80) return;
        // The destination width and height come at 72 and 76, after the source fields.
        const QRectF dest(r.I32(24), r.I32(28), r.I32(72), r.I32(76));
        // The source's y counts from the bottom row of the bitmap.
        const double sx = r.I32(32), sy = r.I32(36), sw = r.I32(40), sh = r.I32(44);
        // The source rectangle is computed from the decoded bitmap's size because y is flipped.
        // For example, height 100, sy 10 and sh 20 give a top of 70.
        dc.StretchBitmap(dest, RecordDib(r, 48, r.U32(64), false),
                         [&](QSize size) { return QRectF(sx, size.height() - sy - sh, sw, sh); }, r.U32(68));
        return;
    }
    case EMR_SETDIBITSTODEVICE: {
        if (n < 76) return;
        const double sx = r.I32(32), sy = r.I32(36), sw = r.I32(40), sh = r.I32(44);
        // The destination size equals the source size, so there is no stretching, and the raster
        // operation is fixed.
        dc.StretchBitmap(QRectF(r.I32(24), r.I32(28), sw, sh), RecordDib(r, 48, r.U32(64), false),
                         [&](QSize size) { return QRectF(sx, size.height() - sy - sh, sw, sh); }, 0x00CC0020);
        return;
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
        if (n < 76) return;
        const uint32_t chars = r.U32(44), offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
        const bool wide = type == EMR_EXTTEXTOUTW;
        // At most 65536 characters, and the string must fit in the record at 1 byte each for A or
        // 2 for W. The A form maps each byte to the code point of the same value.
        if (chars > 65536 || !r.Has(offString, size_t(chars) * (wide ? 2 : 1))) return;
        QString text;
        text.reserve(qsizetype(chars));
        for (uint32_t i = 0; i < chars; ++i)
            text += wide ? QChar(r.U16(offString + 2 * size_t(i))) : QChar(r.U8(offString + i));
        std::vector<double> dx;
        // Spacing entries are 4 bytes, or 8 with ETO_PDY; only the first 4 bytes of each are read.
        const size_t step = (options & ETO_PDY) ? 8 : 4;
        // Spacing is used only when present and wholly inside the record; otherwise dx stays
        // empty.
        if (offDx && r.Has(offDx, size_t(chars) * step)) {
            dx.reserve(chars);
            for (uint32_t i = 0; i < chars; ++i) dx.push_back(r.I32(offDx + i * step));
        }
        std::optional<QRectF> rect;
        // The rectangle is read only when one of these options uses it.
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) rect = RectL(r, 56);
        dc.Text(PointL(r, 36), text, dx, options, rect);
        return;
    }
    default: return; // palettes, colour management, comments and the rest draw nothing
    }
}

} // namespace

// A quick test only: length, record type and signature. Sizes are not checked.
bool LooksLikeEmf(const uint8_t* data, size_t size) {
    RecordView r(data, size);
    return r.Has(0, kMinHeader) && r.U32(0) == EMR_HEADER && r.U32(40) == kSignature;
}

EmfHeader ReadEmfHeader(const uint8_t* data, size_t size) {
    RecordView h(data, size);
    // 44 bytes suffice for the type and signature; the full header size is checked next.
    if (!h.Has(0, 44)) Invalid("the header is truncated");
    if (h.U32(0) != EMR_HEADER || h.U32(40) != kSignature) Invalid("this is not an enhanced metafile");
    const uint32_t headerSize = h.U32(4);
    // The header size at byte 4 must be at least kMinHeader, a multiple of 4, and within the data.
    if (headerSize < kMinHeader || headerSize % 4) Invalid(Format("the header's size of %u bytes is wrong", headerSize));
    if (headerSize > size) Invalid("the header is truncated");
    EmfHeader out;
    // The frame is in hundredths of a millimetre, as PlayEmf's division by 100 shows.
    out.frameLeft = h.I32(24);
    out.frameTop = h.I32(28);
    out.frameRight = h.I32(32);
    out.frameBottom = h.I32(36);
    out.handles = h.U16(56);
    // Reference device size in pixels (72, 76) and millimetres (80, 84). For example, 1920 px over
    // 508 mm gives about 3.78 px per mm.
    const double devX = h.I32(72), devY = h.I32(76), mmX = h.I32(80), mmY = h.I32(84);
    // A reference device that makes no sense is taken as a 96 dpi screen.
    out.pxPerMmX = devX > 0 && mmX > 0 ? devX / mmX : 96 / 25.4;
    out.pxPerMmY = devY > 0 && mmY > 0 ? devY / mmY : 96 / 25.4;
    // Subtracting in 64 bits keeps extreme edges from overflowing.
    if (int64_t(out.frameRight) - out.frameLeft <= 0 || int64_t(out.frameBottom) - out.frameTop <= 0)
        Invalid("the picture frame is empty");

    // Every record must lie inside the data; the chain ends with the end record or the data.
    size_t at = headerSize;
    uint32_t index = 1;
    // Each record's length must be at least 8, a multiple of 4, and within the data. The walk
    // stops after the end record, so any bytes beyond it are not checked. Records after the header
    // are numbered from 1 in the messages.
    while (at < size) {
        if (size - at < 8) Invalid(Format("record %u at byte %zu is truncated", index, at));
        RecordView r(data + at, size - at);
        const uint32_t type = r.U32(0), length = r.U32(4);
        if (length < 8 || length % 4) Invalid(Format("record %u at byte %zu has a size of %u bytes", index, at, length));
        if (length > size - at) Invalid(Format("record %u at byte %zu runs past the end of the data", index, at));
        at += length;
        ++index;
        if (type == EMR_EOF) break;
    }
    return out;
}

void PlayEmf(const uint8_t* data, size_t size, const EmfHeader& h, QPainter* painter, const QRectF& output,
             const QRectF& target) {
    // The frame in reference-device pixels fills the target.
    const double fl = h.frameLeft * h.pxPerMmX / 100, ft = h.frameTop * h.pxPerMmY / 100;
    const double fw = (double(h.frameRight) - h.frameLeft) * h.pxPerMmX / 100;
    const double fh = (double(h.frameBottom) - h.frameTop) * h.pxPerMmY / 100;
    QTransform base;
    // Qt applies later steps first: a point is shifted by minus the frame origin, scaled, then
    // moved to the target. The frame's top-left lands on the target's top-left, and the frame
    // fills the target.
    base.translate(target.left(), target.top());
    base.scale(target.width() / fw, target.height() / fh);
    base.translate(-fl, -ft);
    GdiPlayer dc(painter, output, base, h.pxPerMmX, h.pxPerMmY);
    // The object table is sized from the header's handle count before any record creates objects.
    dc.SetObjectTableSize(h.handles);
    // Playback starts right after the header, at the header's own size.
    size_t at = RecordView(data, size).U32(4);
    // Same length rules as ReadEmfHeader, but a bad record ends playback quietly instead of
    // throwing.
    while (at < size && size - at >= 8) {
        RecordView probe(data + at, size - at);
        const uint32_t type = probe.U32(0), length = probe.U32(4);
        if (length < 8 || length > size - at) break;
        if (type == EMR_EOF) break;
        // Each record is counted against the player's budget before it is played.
        dc.Budget().Record();
        // The view covers only this record, so Play's offsets and Has checks are bounded by its
        // length.
        Play(dc, RecordView(data + at, length), type);
        at += length;
    }
}

} // namespace korbelt::metafile

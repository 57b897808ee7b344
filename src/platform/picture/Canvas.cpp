/*
 * Implements the drawing operations of the abstract canvas and of the canvas over a bitmap. The
 * base class turns picture drawing into the picture's own Draw, and blending into an unblended
 * stretch. The bitmap canvas clips every rectangle to its target and works row by row on 32-bit
 * BGRA rows read from and written to the target. FrameRect reuses FillRect by swapping the brush
 * colour for a while, and BlendBitmap falls back to StretchDrawBitmap when the source has no
 * usable alpha.
 */
#include "Canvas.h"

#include "Bitmap.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace korbelt {

namespace {
// Resolves system colours, then packs red into bits 16-23 and blue into bits 0-7 with alpha 255.
// For example, clRed 0x0000FF becomes 0xFFFF0000.
uint32_t ToBgra(TColor c) {
    c = ColorToRGB(c);
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
} // namespace

TCanvas::~TCanvas() = default;

// Draws at natural size with no key colour through the derived StretchDrawBitmap. On a bitmap
// canvas that keeps source pixels whose alpha is 128 or more.
void TCanvas::BlendBitmap(int x, int y, const TBitmap& source) {
    StretchDrawBitmap(Bounds(x, y, source.Width(), source.Height()), source);
}

// The limits are halved so that adding a width to an edge cannot overflow int.
TRect TCanvas::DrawableArea() const { return {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}; }

// Both forms forward to the picture's own Draw, which decides how it paints onto this canvas.
void TCanvas::Draw(int x, int y, const TGraphic& g) { g.Draw(*this, Bounds(x, y, g.Width(), g.Height())); }
void TCanvas::StretchDraw(const TRect& dest, const TGraphic& g) { g.Draw(*this, dest); }

void TBitmapCanvas::FillRect(const TRect& r) {
    // A clNone brush paints nothing. Right and bottom edges are exclusive, and the rectangle is
    // clipped to the bitmap.
    if (target_.Empty() || BrushColor == clNone) return;
    int l = std::max(r.left, 0), t = std::max(r.top, 0);
    int rr = std::min(r.right, target_.Width()), b = std::min(r.bottom, target_.Height());
    if (l >= rr || t >= b) return;
    // One row of the fill colour is reused for every line.
    std::vector<uint32_t> row(size_t(rr - l), ToBgra(BrushColor));
    for (int y = t; y < b; ++y) target_.WriteRowBGRA(y, l, rr - l, row.data());
}

// The pen width is capped by the rectangle's sides. The top and bottom strips span the full width
// and the sides fill between them, so no pixel is painted twice. For example, rect 0,0,10,6 with
// pen 2 paints rows 0-1 and 4-5, then columns 0-1 and 8-9 of rows 2-3.
void TBitmapCanvas::FrameRect(const TRect& r) {
    if (PenColor == clNone || PenWidth <= 0 || r.IsEmpty()) return;
    TColor saved = BrushColor;
    // The brush is swapped because FillRect paints with BrushColor, and it is restored afterwards.
    BrushColor = PenColor;
    int w = std::min({PenWidth, r.Width(), r.Height()});
    FillRect({r.left, r.top, r.right, r.top + w});
    FillRect({r.left, r.bottom - w, r.right, r.bottom});
    FillRect({r.left, r.top + w, r.left + w, r.bottom - w});
    FillRect({r.right - w, r.top + w, r.right, r.bottom - w});
    BrushColor = saved;
}

void TBitmapCanvas::StretchDrawBitmap(const TRect& dest, const TBitmap& source, TColor keyColor) {
    if (target_.Empty() || source.Empty()) return;
    // A reversed rectangle mirrors the picture along that axis.
    const bool flipX = dest.right < dest.left, flipY = dest.bottom < dest.top;
    // These are the normalised left, top and size; the flip flags keep the direction.
    const int dl = std::min(dest.left, dest.right), dt = std::min(dest.top, dest.bottom);
    const int dw = std::abs(dest.Width()), dh = std::abs(dest.Height());
    if (dw == 0 || dh == 0) return;
    const int sw = source.Width(), sh = source.Height();
    // The visible part of the destination inside the target; if nothing is visible, it returns.
    const int x0 = std::max(dl, 0), x1 = std::min(dl + dw, target_.Width());
    const int y0 = std::max(dt, 0), y1 = std::min(dt + dh, target_.Height());
    if (x0 >= x1 || y0 >= y1) return;

    // Column map: destination column -> source column, by integer scaling (drop or repeat, never blend).
    std::vector<int> colMap(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        // Each column maps by offset * sw / dw, in 64 bits so large sizes do not overflow. For
        // example, sw 4 and dw 8 map offsets 0..7 to 0,0,1,1,2,2,3,3, and flipped to
        // 3,3,2,2,1,1,0,0.
        int sx = int(int64_t(x - dl) * sw / dw);
        colMap[size_t(x - x0)] = flipX ? sw - 1 - sx : sx;
    }
    // clDefault is treated like clNone here: no key.
    const bool keyed = keyColor != clNone && keyColor != clDefault;
    // The key is compared without its alpha byte.
    const uint32_t key = keyed ? (ToBgra(keyColor) & 0xFFFFFFu) : 0;
    // When masked, the target row is read first so that skipped pixels keep what is already there.
    // In a masked draw, pixels whose alpha byte is below 128 are also skipped.
    const bool masked = keyed || (source.AlphaDefined() && source.BitsPerPixel() == 32);

    std::vector<uint32_t> srcRow(static_cast<size_t>(sw)), out(static_cast<size_t>(x1 - x0));
    // The source row is read only when sy changes, so a row that vertical stretching repeats is
    // read once.
    int lastSy = -1;
    for (int y = y0; y < y1; ++y) {
        int sy = int(int64_t(y - dt) * sh / dh);
        if (flipY) sy = sh - 1 - sy;
        if (sy != lastSy) {
            source.ReadRowBGRA(sy, 0, sw, srcRow.data());
            lastSy = sy;
        }
        if (masked) target_.ReadRowBGRA(y, x0, x1 - x0, out.data());
        for (size_t i = 0; i < out.size(); ++i) {
            uint32_t p = srcRow[size_t(colMap[i])];
            if (keyed && (p & 0xFFFFFFu) == key) continue;
            if (masked && (p >> 24) < 128) continue;
            // Kept pixels are written fully opaque.
            out[i] = p | 0xFF000000u;
        }
        // When unmasked, out is wholly overwritten on every row, so the target never needs
        // reading.
        target_.WriteRowBGRA(y, x0, x1 - x0, out.data());
    }
}

void TBitmapCanvas::BlendBitmap(int x, int y, const TBitmap& source) {
    if (target_.Empty() || source.Empty()) return;
    // Only 32-bit sources with defined alpha blend. Others take the unblended path at natural
    // size.
    if (!source.AlphaDefined() || source.BitsPerPixel() != 32)
        return StretchDrawBitmap(Bounds(x, y, source.Width(), source.Height()), source);
    const int x0 = std::max(x, 0), x1 = std::min(x + source.Width(), target_.Width());
    const int y0 = std::max(y, 0), y1 = std::min(y + source.Height(), target_.Height());
    if (x0 >= x1 || y0 >= y1) return;
    const size_t n = size_t(x1 - x0);
    // A target with alpha of its own is covered as far as the source covers
    // it: over a see-through pixel a partly covered one keeps its own colour
    // and its alpha, never mixed with the colour beneath.
    const bool seeThroughTarget = target_.AlphaDefined() && target_.BitsPerPixel() == 32;
    std::vector<uint32_t> src(n), dst(n);
    for (int row = y0; row < y1; ++row) {
        // Source column x0 - x skips the part clipped on the left.
        source.ReadRowBGRA(row - y, x0 - x, int(n), src.data());
        target_.ReadRowBGRA(row, x0, int(n), dst.data());
        for (size_t i = 0; i < n; ++i) {
            const uint32_t s = src[i], a = s >> 24;
            if (a == 0) continue;
            // A target without alpha counts as fully opaque (da 255).
            const uint32_t d = dst[i], da = seeThroughTarget ? d >> 24 : 255;
            // An opaque source, or a fully transparent target, gets the source copied as it is,
            // alpha included.
            if (a == 255 || da == 0) {
                dst[i] = s;
                continue;
            }
            // Weights in 255ths of 255ths: the source a * 255, what shows of the target da * (255 - a).
            const uint32_t ws = a * 255, wd = da * (255 - a), total = ws + wd;
            uint32_t out = ((total + 127) / 255) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t c = (((s >> shift) & 0xFF) * ws + ((d >> shift) & 0xFF) * wd + total / 2) / total;
                out |= c << shift;
            }
            dst[i] = out;
        }
        target_.WriteRowBGRA(row, x0, int(n), dst.data());
    }
}

// The drawable area is exactly the bitmap's extent.
TRect TBitmapCanvas::DrawableArea() const { return {0, 0, target_.Width(), target_.Height()}; }

// Pixel access is delegated to the bitmap.
TColor TBitmapCanvas::Pixel(int x, int y) const { return target_.Pixel(x, y); }
void TBitmapCanvas::SetPixel(int x, int y, TColor c) { target_.SetPixel(x, y, c); }

} // namespace korbelt

/*
 * Copies a rectangle of one picture onto a parallelogram of another, nearest pixel only, using
 * integer edge walks. BuildStepTable walks one target edge with Bresenham steps and pairs each
 * step with a source column or row, spread evenly over the span. RenderPlanes repeats the walk of
 * the first edge from every point of the second edge's walk, copying the paired source pixel each
 * time. TStretchBitmap::Stretch checks the bitmaps and planes, sizes and fills the target, then
 * runs that mapping on 24-bit rows. Rotate and the two free functions first set the planes for a
 * turn through RotationPlanes and FitPlane.
 */
#include "StretchBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace korbelt {

std::vector<StepEntry> BuildStepTable(TPoint a, TPoint b, int span) {
    const int dx = b.x - a.x, dy = b.y - a.y;
    // Counts of pixels, not distances: an edge from x = 0 to x = 4 covers 5 columns.
    const int dxn = std::abs(dx) + 1, dyn = std::abs(dy) + 1;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    // On a tie the walk counts along x.
    const bool majorX = !(dxn < dyn);
    const int n = majorX ? dxn : dyn, m = majorX ? dyn : dxn;
    std::vector<StepEntry> table(static_cast<size_t>(n));

    // Example: a = (0,0), b = (4,2) gives n = 5 and m = 3. e starts at 1 and the steps come out
    // (1,0), (1,1), (1,1), (1,0), ending on b.
    int e = m / 2;
    for (int i = 1; i < n; ++i) {
        int minor = 0;
        e += m;
        if (e >= n) {
            minor = 1;
            e -= n;
        }
        StepEntry& s = table[size_t(i)];
        if (majorX) {
            s.dx = sx;
            s.dy = minor ? sy : 0;
        } else {
            s.dy = sy;
            s.dx = minor ? sx : 0;
        }
    }

    // The source walk: n entries from index 0 to `span`.
    if (n == 1) return table; // one target pixel shows the first source pixel
    int divisor, whole, part;
    // A target edge at least as long as the span repeats source pixels: n = 5, span = 2 gives e =
    // 1, part = 3, divisor = 5 and indices 0, 0, 1, 2, 2. Otherwise each step advances span / (n -
    // 1) and spreads the remainder: n = 3, span = 5 gives whole = 2, part = 1, e = 1 and indices
    // 0, 3, 5. Both walks end on span.
    if (n - 1 >= span) {
        divisor = n;
        whole = 0;
        part = span + 1;
        e = (span + 1) / 2;
    } else {
        divisor = n - 1;
        whole = span / (n - 1);
        part = span % (n - 1);
        e = (n - 1) / 2;
    }
    // The index is stored before the advance, so entry 0 always shows source index 0.
    int s = 0;
    for (int i = 0; i < n; ++i) {
        table[size_t(i)].index = s;
        e += part;
        s += whole;
        if (e >= divisor) {
            ++s;
            e -= divisor;
        }
    }
    return table;
}

namespace {

// Halves go up below zero as well: -2.5 becomes -2.
int RoundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// The planes of a turn of a w x h picture by `angle` degrees.
void RotationPlanes(int w, int h, float angle, StretchPlane& source, StretchPlane& target) {
    // The target corners are the source edges turned by theta and rounded; the origin stays at
    // (0,0) until FitPlane moves it. Example: angle 90, w = 4, h = 3 gives firstEnd (0,-3) and
    // secondEnd (2,0).
    const double theta = -std::numbers::pi * double(angle) / 180.0;
    const double s = std::sin(theta), c = std::cos(theta);
    source.origin = {0, 0};
    source.firstEnd = {w - 1, 0};
    source.secondEnd = {0, h - 1};
    target.origin = {0, 0};
    target.firstEnd = {RoundHalfUp((w - 1) * c), RoundHalfUp((w - 1) * s)};
    target.secondEnd = {-RoundHalfUp((h - 1) * s), RoundHalfUp((h - 1) * c)};
}

// Moves the target plane so that every corner has non-negative coordinates;
// the size of its bounding box.
void FitPlane(StretchPlane& plane, int& width, int& height) {
    TPoint& q0 = plane.origin;
    TPoint& q1 = plane.firstEnd;
    TPoint& q2 = plane.secondEnd;
    // q3 is the fourth corner and is used only for the box. In the 90-degree example the corners
    // are (0,0), (0,-3), (2,0) and (2,-3), so every corner moves down 3 and the box is 3 x 4. On a
    // plane already fitted the minimums are 0 and nothing moves.
    const TPoint q3{q1.x + q2.x - q0.x, q1.y + q2.y - q0.y};
    const int minX = std::min({q0.x, q1.x, q2.x, q3.x}), maxX = std::max({q0.x, q1.x, q2.x, q3.x});
    const int minY = std::min({q0.y, q1.y, q2.y, q3.y}), maxY = std::max({q0.y, q1.y, q2.y, q3.y});
    for (TPoint* q : {&q0, &q1, &q2}) {
        q->x -= minX;
        q->y -= minY;
    }
    width = maxX - minX + 1;
    height = maxY - minY + 1;
}

// The mapping itself, on pixels of N bytes. Every target write is checked
// against the target's size (an unsigned compare also refuses negatives); the
// source indexes stay inside the rectangle by the construction of the tables.
template <int N>
void RenderPlanes(const uint8_t* const* src, int x0, int y0, uint8_t* const* dst, int tw, int th, TPoint q0,
                  const std::vector<StepEntry>& t1, const std::vector<StepEntry>& t2) {
    const auto put = [&](int x, int y, const uint8_t* from) {
        if (unsigned(x) < unsigned(tw) && unsigned(y) < unsigned(th)) std::memcpy(dst[y] + size_t(x) * N, from, N);
    };
    // ox, oy is the offset of the current row's start from q0 along the second edge; prevRow is
    // the source row of the previous row walk.
    int ox = 0, oy = 0, prevRow = 0;
    for (const StepEntry& row : t2) {
        ox += row.dx;
        oy += row.dy;
        if (row.dx != 0 && row.dy != 0) {
            // Two diagonal steps in a row leave a pixel between them: fill it
            // from halfway between the neighbouring source pixels (half-pixel units).
            int hx = 2 * (q0.x + ox) - row.dx, hy = 2 * (q0.y + oy) - row.dy;
            // The filler row takes the source row midway between this row's and the previous
            // one's; prevCol does the same for columns.
            const uint8_t* line = src[y0 + (row.index + prevRow) / 2];
            int prevCol = 0;
            for (const StepEntry& col : t1) {
                hx += 2 * col.dx;
                hy += 2 * col.dy;
                // A gap appears only where both the row step and the column step are diagonal, so
                // only then is a filler pixel written.
                if (col.dx != 0 && col.dy != 0)
                    put((hx - col.dx) / 2, (hy - col.dy) / 2, line + size_t(x0 + (col.index + prevCol) / 2) * N);
                prevCol = col.index;
            }
        }
        // The row's own pixels are written after its filler pixels, so where the two meet, the
        // row's own source pixel stays. Entry 0 of t1 has no step, so the first write lands on the
        // row's start.
        int px = q0.x + ox, py = q0.y + oy;
        const uint8_t* line = src[y0 + row.index] + size_t(x0) * N;
        for (const StepEntry& col : t1) {
            px += col.dx;
            py += col.dy;
            put(px, py, line + size_t(col.index) * N);
        }
        prevRow = row.index;
    }
}

} // namespace

// Stretch calls this only before it touches the target, so a failed run leaves the target's pixels
// and size as they were.
bool TStretchBitmap::Fail(const char* text) {
    message_ = text;
    if (OnMessage) OnMessage(message_);
    return false;
}

bool TStretchBitmap::Rotate(float angle, int blackFill) {
    // Without a source, or with one that has no pixels, the planes get corners at -1. Stretch then
    // reports the missing source or the out-of-bounds plane.
    const int w = SourceBitmap ? SourceBitmap->Width() : 0, h = SourceBitmap ? SourceBitmap->Height() : 0;
    RotationPlanes(w, h, angle, SourcePlane, TargetPlane);
    return Stretch(blackFill);
}

bool TStretchBitmap::Stretch(int blackFill) {
    message_.clear();
    if (!SourceBitmap) return Fail(stretch_text::kNoSource);
    if (!TargetBitmap) return Fail(stretch_text::kNoTarget);
    if (SourceBitmap == TargetBitmap) return Fail(stretch_text::kSameBitmaps);
    if (SourceBitmap->GetPixelFormat() != PixelFormat::pf24bit || TargetBitmap->GetPixelFormat() != PixelFormat::pf24bit)
        return Fail(stretch_text::kNot24Bit);
    SourcePlane.kind = PlaneKind::pkOrthogonal;
    TargetPlane.kind = PlaneKind::pkFree;
    const StretchPlane& sp = SourcePlane;
    // The source plane must be axis-aligned, with firstEnd on the origin's row and secondEnd on
    // its column. Checking the three given corners covers the bounds, as the fourth, (firstEnd.x,
    // secondEnd.y), reuses their coordinates.
    if (sp.firstEnd.y != sp.origin.y || sp.secondEnd.x != sp.origin.x) return Fail(stretch_text::kBadOrthogonal);
    const int w = SourceBitmap->Width(), h = SourceBitmap->Height();
    for (const TPoint& p : {sp.origin, sp.firstEnd, sp.secondEnd})
        if (p.x < 0 || p.x > w - 1 || p.y < 0 || p.y > h - 1) return Fail(stretch_text::kOutOfBounds);

    // Sizing.
    if (AutoSize) *TargetBitmap = TBitmap(0, 0, PixelFormat::pf24bit);
    int boxWidth = 0, boxHeight = 0;
    // FitPlane runs with AutoSize off as well, so TargetPlane is always moved to non-negative
    // coordinates; a smaller fixed target then clips at its right and bottom.
    FitPlane(TargetPlane, boxWidth, boxHeight);
    if (AutoSize) *TargetBitmap = TBitmap(boxWidth, boxHeight, PixelFormat::pf24bit);
    const int tw = TargetBitmap->Width(), th = TargetBitmap->Height();

    // Row addresses once per run; the background row is built once and copied.
    std::vector<uint8_t*> dst(size_t(std::max(th, 0)));
    for (int y = 0; y < th; ++y) dst[size_t(y)] = TargetBitmap->ScanLine(y);
    std::vector<const uint8_t*> src(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) src[size_t(y)] = SourceBitmap->ConstScanLine(y);
    // blackFill == 1 paints black; any other value paints the fill colour, so RotateFrameBitmap's
    // 0 gives the white default.
    const TColor ground = blackFill == 1 ? clBlack : ColorToRGB(FillColor);
    if (tw > 0) {
        // Bytes go blue, green, red per pixel, the order the 24-bit rows hold them in.
        std::vector<uint8_t> fill(size_t(tw) * 3);
        for (int x = 0; x < tw; ++x) {
            fill[size_t(x) * 3] = GetBValue(ground);
            fill[size_t(x) * 3 + 1] = GetGValue(ground);
            fill[size_t(x) * 3 + 2] = GetRValue(ground);
        }
        for (uint8_t* row : dst) std::memcpy(row, fill.data(), fill.size());
    }

    const int x0 = sp.origin.x, y0 = sp.origin.y;
    // Spans are the source rectangle's last column and row counted from its origin; x0 and y0 are
    // added back inside RenderPlanes.
    const auto t1 = BuildStepTable(TargetPlane.origin, TargetPlane.firstEnd, sp.firstEnd.x - x0);
    const auto t2 = BuildStepTable(TargetPlane.origin, TargetPlane.secondEnd, sp.secondEnd.y - y0);
    RenderPlanes<3>(src.data(), x0, y0, dst.data(), tw, th, TargetPlane.origin, t1, t2);
    FailColumn = FailRow = 0;
    return true;
}

std::string RotateFrameBitmap(TBitmap& source, TBitmap& destination, int angle) {
    // The target starts empty, and AutoSize resizes it to the turned picture's bounding box.
    TBitmap target(0, 0, PixelFormat::pf24bit);
    TStretchBitmap stretch;
    // An empty source is not converted; Rotate then fails the bounds check, and the empty target
    // is still copied out.
    if (!source.Empty()) source.SetPixelFormat(PixelFormat::pf24bit);
    stretch.SourceBitmap = &source;
    stretch.TargetBitmap = &target;
    stretch.Rotate(float(angle), 0);
    destination = target;
    // The message is empty on success, since Stretch clears it before its checks.
    return stretch.LastMessage();
}

std::vector<uint8_t> RotateIndexPlane(const uint8_t* indices, int width, int height, int angle, uint8_t fill,
                                      int& turnedWidth, int& turnedHeight) {
    StretchPlane source, target{PlaneKind::pkFree, {}, {}, {}};
    RotationPlanes(width, height, float(angle), source, target);
    // The result size comes from the fitted box, for example 3 x 4 for a 4 x 3 picture turned 90
    // degrees.
    FitPlane(target, turnedWidth, turnedHeight);
    TBitmap::CheckPictureSize(turnedWidth, turnedHeight, 8);
    // Every pixel that no source pixel reaches keeps the index `fill`.
    std::vector<uint8_t> out(size_t(turnedWidth) * size_t(turnedHeight), fill);
    std::vector<uint8_t*> dst(static_cast<size_t>(turnedHeight));
    for (int y = 0; y < turnedHeight; ++y) dst[size_t(y)] = out.data() + size_t(y) * size_t(turnedWidth);
    std::vector<const uint8_t*> src(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) src[size_t(y)] = indices + size_t(y) * size_t(width);
    // None of Stretch's checks run here: the rectangle is the whole picture, with spans width - 1
    // and height - 1.
    const auto t1 = BuildStepTable(target.origin, target.firstEnd, width - 1);
    const auto t2 = BuildStepTable(target.origin, target.secondEnd, height - 1);
    RenderPlanes<1>(src.data(), 0, 0, dst.data(), turnedWidth, turnedHeight, target.origin, t1, t2);
    return out;
}

} // namespace korbelt

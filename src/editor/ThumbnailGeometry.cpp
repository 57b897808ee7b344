/*
 * Fits a frame's rectangle into a paint box using integer arithmetic only. `MulDivRound` scales
 * with 64-bit intermediates, and `ThumbnailTarget` applies one scale factor to the frame's offset
 * and size.
 */
#include "ThumbnailGeometry.h"

#include <cstdint>
#include <cstdlib>

namespace korbelt {

int MulDivRound(int a, int b, int c) {
    // A zero divisor gives 0.
    if (c == 0) return 0;
    int64_t num = int64_t(a) * b;
    int64_t den = c;
    // The sign is moved onto the numerator, so the floor correction below needs only a positive
    // divisor.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    int64_t q = num / den, r = num % den;
    if (r < 0) {
        q -= 1;
        r += den;
    }
    // q is the floor now; r in [0, den).
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return int(q);
}

QRect ThumbnailTarget(QSize client, QSize reference, QPoint offset, QSize frame) {
    constexpr int kInset = 3;
    const QRect inner(kInset, kInset, client.width() - 2 * kInset, client.height() - 2 * kInset);
    QRect target;
    if (reference.width() <= inner.width() && reference.height() <= inner.height()) {
        target = QRect(offset, frame);
    } else if (reference.width() > 0 && reference.height() > 0) {
        // One factor for both axes: the one that keeps the picture inside the area.
        int num = inner.width(), den = reference.width();
        const int scaledHeight = MulDivRound(reference.height(), inner.width(), reference.width());
        if (inner.top() + scaledHeight > inner.top() + inner.height()) {
            num = inner.height();
            den = reference.height();
        }
        // Example: client 100x70, inner 94x64, reference 200x100, so the factor is 94/200. Offset
        // (20,10) and frame 100x50 become (9,5,47,24), then (12,8,47,24) after the inset.
        target = QRect(MulDivRound(offset.x(), num, den), MulDivRound(offset.y(), num, den),
                       MulDivRound(frame.width(), num, den), MulDivRound(frame.height(), num, den));
    }
    return target.translated(kInset, kInset);
}

} // namespace korbelt

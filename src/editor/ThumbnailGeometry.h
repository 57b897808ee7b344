#pragma once
// Where a frame's thumbnail goes inside its paint box. Pure arithmetic, so the
// layout rules can be checked without a window.
#include <QRect>
#include <QSize>

namespace korbelt {

// a * b / c rounded to nearest, a half going to the even neighbour.
int MulDivRound(int a, int b, int c);

// The rectangle the frame is drawn into, in paint-box coordinates.
// `client`: the paint box's client size. `reference`: the size the frame is
// fitted by (the frame itself, or the animation's screen when thumbnails show
// the frame's position). `offset`: the frame's position inside the reference
// ((0, 0) when the frame is fitted alone). `frame`: the frame's own size.
// The thumbnail sits at the top-left of the inner area (3 pixels in from each
// side), scaled by one factor only when the reference does not fit there.
QRect ThumbnailTarget(QSize client, QSize reference, QPoint offset, QSize frame);

} // namespace korbelt

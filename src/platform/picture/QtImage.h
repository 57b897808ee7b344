#pragma once
// Bridges between our bitmaps and Qt's images, for the screen and for Qt's own codecs.
#include "Bitmap.h"

#include <QImage>

namespace korbelt {

// A copy of the bitmap as a Qt image (indexed bitmaps become Indexed8 with their colour table).
QImage ToQImage(const TBitmap& bitmap);
// A 24-bit bitmap, or a 32-bit one with alpha when the image has an alpha channel.
TBitmap FromQImage(const QImage& image);

} // namespace korbelt

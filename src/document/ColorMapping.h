#pragma once
// Mapping of true-colour pictures to 256 colours when a frame is encoded.
// Six fixed methods; no dithering (that is the colour reduction dialog's business).
#include "platform/picture/Bitmap.h"

#include <cstdint>

namespace korbelt {

// The stored value is the item index of the Options dialog's colour combo box,
// so the order of the first five must not change.
enum ColorMapping : uint8_t {
    cmFrequency = 0, // the 256 most frequent colours, low bits dropped when there are too many
    cmMedianCut = 1, // median cut over a 16 x 16 x 16 grid
    cmCut784 = 2,    // fixed 7 x 8 x 4 levels of red, green, blue
    cmCut666 = 3,    // fixed 6 x 6 x 6 levels
    cmTripel = 4,    // one channel per pixel in a diagonal pattern
    cmGray = 5,      // grayscale; chosen by a frame's gray flag, never offered in Options
};

struct MappedPicture {
    TBitmap bitmap;     // pf8bit, palette of exactly 256 entries
    int colorsUsed = 0; // 224 for cmCut784, 216 for cmCut666, the number of boxes for cmMedianCut, 0 (= all 256) otherwise
};

// Maps any non-empty bitmap (any pixel format) to 8 bits per pixel; an empty bitmap is "Bitmap image is not valid".
// A value outside the enumeration is mapped as cmFrequency, the value a bad setting falls back to.
MappedPicture MapTo8Bit(const TBitmap& source, ColorMapping method);

} // namespace korbelt

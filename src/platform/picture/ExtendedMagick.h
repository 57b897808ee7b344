#pragma once
// The one place that hands bytes to ImageMagick. Callers have already decided,
// from the content, which coder may read them; ImageMagick never guesses.
#include "Bitmap.h"

#include <cstddef>
#include <cstdint>

namespace korbelt {

// Decodes `data` with exactly the coder named (an ImageMagick format name such as "TGA").
// Only the first picture of a multi-picture file is read. The result is 24-bit, or 32-bit
// with AlphaDefined when the picture has alpha. A picture beyond the resource limits
// raises EOutOfResources; any other failure EInvalidGraphic; both carry the reason.
TBitmap ReadWithMagick(const uint8_t* data, size_t size, const char* coder);

} // namespace korbelt

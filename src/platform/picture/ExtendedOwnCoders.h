#pragma once
// Decoders of the small legacy formats that ImageMagick reads wrongly or not at all.
// Each returns a 24-bit bitmap (32-bit with alpha when the file has a matte channel)
// and raises EInvalidGraphic with the reason when the data do not hold a picture, or
// EOutOfResources when the picture is beyond the library's limits.
#include "Bitmap.h"

#include <cstddef>
#include <cstdint>

namespace korbelt {

// Autodesk Animator cels and pictures: 8-bit indices with a 6-bit VGA palette.
TBitmap ReadAutodeskCel(const uint8_t* data, size_t size);
// Dr. Halo CUT. Its palette lives in a separate .PAL file, so the indices are shown as gray levels.
TBitmap ReadDrHaloCut(const uint8_t* data, size_t size);
// Sun raster, plain and run-length packed (ImageMagick loses the end of packed pictures).
TBitmap ReadSunRaster(const uint8_t* data, size_t size);
// Alias/Wavefront RLA with 8-bit channels: run-length scanlines, stored bottom-up.
TBitmap ReadAliasRla(const uint8_t* data, size_t size);

} // namespace korbelt

#pragma once
// The extended image-format library: raster formats beyond the platform's own
// kinds, recognised by their content. Only the formats listed here are ever
// decoded; vector, page-description and script formats are refused, because
// the general-purpose decoders behind them would run external programs.
#include "Bitmap.h"
#include "DecodedPicture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korbelt {

// Pictures larger than this on a side, or than kMaxDecodedPixels in all, are refused
// before their pixels are allocated.
constexpr int kMaxExtendedSide = 16384;

struct ExtendedFormat {
    const char* name;                    // as the user sees it: "Targa"
    std::vector<std::string> extensions; // lower case, without the dot; the usual one first
    // True for formats without a reliable magic number: the file must carry one of
    // `extensions` and its header must pass `accepts`.
    bool byExtensionOnly;
    // The magic number, or for formats recognised by extension a plausibility check of the header.
    bool (*accepts)(const uint8_t* head, size_t size);
    // The ImageMagick coder that reads it, forced explicitly; nullptr when `decode` does.
    const char* coder;
    TBitmap (*decode)(const uint8_t* data, size_t size);
    // The size the header declares, when it is simple to read: checked against the limits
    // before any decoder runs. nullptr: the decoder's own limits apply.
    bool (*declaredSize)(const uint8_t* head, size_t size, long& width, long& height);
    // False when another picture kind owns the extensions (run-length bitmaps share ".bmp"
    // with the platform's bitmap, which keeps it); such a format is found only by content.
    bool registersExtensions = true;
};

// Every format of the library, in registration order: formats with a magic number first,
// so that a file which names its kind in its first bytes is never taken for one
// recognised only by its extension.
const std::vector<ExtendedFormat>& ExtendedFormats();

// Bytes of the file head the content tests look at.
constexpr size_t kRecognitionBytes = 4096;

// The first format, in registration order, that accepts the content; nullptr for none.
// `extension` (lower case, no dot) enables the formats recognised only by extension.
const ExtendedFormat* RecogniseExtendedFormat(const uint8_t* data, size_t size, const std::string& extension = {});
// The same for a file, opened for reading only; nullptr also when it cannot be read.
const ExtendedFormat* RecogniseExtendedFormat(const std::string& path);

// What a refused file is, for the message ("PostScript", "SVG" ...); nullptr when
// it looks like nothing in particular.
const char* RefusedPictureKind(const uint8_t* data, size_t size);

// True when a picture of this size may be loaded (kMaxExtendedSide, kMaxDecodedPixels).
bool WithinExtendedLimits(long width, long height);

// Registers every extension of the library with the picture holder's registry.
void RegisterExtendedFormats();

} // namespace korbelt

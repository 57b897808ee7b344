#pragma once
// Parsing GIF data into the values a document is made of. The parser knows
// nothing of the document: it fills a ParsedGif, and the document adopts it.
#include "GifTypes.h"
#include "gif/Format.h"
#include "platform/picture/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace korbelt {

// One image of the file with the extensions before it.
struct ParsedFrame {
    std::shared_ptr<TGIFItem> item = std::make_shared<TGIFItem>();
    std::optional<std::vector<TExtension>> extensions;
    TPoint leftTop;
    bool interlaced = false;
    bool damaged = false; // the image data were cut short
    bool ownPalette = false;
    TColor transparency = clNone;
    uint16_t delayMs = 0;
    uint8_t disposal = 0;
};

struct ParsedGif {
    TGIFData header;
    GifVersion version = verNone;
    uint16_t logicalWidth = 0, logicalHeight = 0;
    TColor backColor = clNone;
    bool loopOn = false;
    uint16_t loopCount = 1;
    std::vector<ParsedFrame> frames;
    // The data end inside an image's descriptor, colour table or code size
    // byte: the frames before it are whole, the one cut off is not kept.
    bool cut = false;
};

// Parses the blocks of GIF data into `out`; data that end inside an image
// block are no error (`cut`). On an error, `out` holds what was read before it
// (whole frames only) and the error propagates. Frames whose
// pictures together need more than `maxPixelBytes` (one byte per pixel) are
// refused with EOutOfMemory.
void ParseGif(gif::Bytes data, ParsedGif& out, size_t maxPixelBytes);

} // namespace korbelt

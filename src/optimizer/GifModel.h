#pragma once
// The file optimiser's own model of a GIF file. It is closer to the file than
// the animation document: every image block keeps its position, size, colour
// table and pixel indices, and every extension block its place, so blocks can
// be cropped, merged, renumbered and removed and the file written back with
// nothing else changed. It shares with the document only the format's
// constants, the block scanner and the LZW codec.
#include "document/gif/Format.h"
#include "platform/picture/Graphic.h"

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace korbelt::gifmodel {

// Reading or writing failed; the message says why (English, as the file format speaks).
class GIFException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What reading found odd but read past. Some of them mean the model does not
// hold the whole file (see `LosesData`).
enum class Warning : uint8_t {
    UnknownBlock,     // "Unknown GIF block type": the image list ends there
    ImageExceedsScreen, // "Image exceeds Logical Screen size": a zero width or height became the screen's
    PrematureEnd,     // "Premature end of data": an image's pixels ended early, the rest keep the fill value
    InvalidTrailer,   // "Invalid Image trailer": the last byte is not the trailer
};
const char* TextOf(Warning w);
// The model does not show what the file shows: writing it back would change the animation.
constexpr bool LosesData(Warning w) { return w != Warning::InvalidTrailer; }

struct TGIFColor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const TGIFColor&) const = default;
};

class TGIFColorMap {
public:
    std::vector<TGIFColor> entries; // at most 256
    // Set by the optimiser once it ordered the table by use; written as the GIF sort flag.
    bool SortedFlag = false;

    int Count() const { return static_cast<int>(entries.size()); }
    bool Empty() const { return entries.empty(); }
    // Bits of a table of this many entries: 0 for none, else the smallest b >= 1 with 2^b >= count.
    int Bits() const { return BitsFor(Count()); }
    static int BitsFor(int count);
    void Clear() {
        entries.clear();
        SortedFlag = false;
    }
    bool operator==(const TGIFColorMap&) const = default;
};

struct TGIFGraphicControlExtension {
    uint8_t blockSize = gif::kGraphicControlBlockSize;
    uint8_t packed = 0;
    uint16_t delay = 0; // hundredths of a second
    uint8_t transparentIndex = 0;
    uint8_t terminator = gif::kBlockTerminator;

    int Disposal() const { return (packed >> gif::kDisposalShift) & gif::kDisposalMask; }
    void SetDisposal(int d) {
        packed = static_cast<uint8_t>((packed & ~(gif::kDisposalMask << gif::kDisposalShift)) |
                                      ((d & gif::kDisposalMask) << gif::kDisposalShift));
    }
    bool Transparent() const { return (packed & gif::kTransparentFlag) != 0; }
    void SetTransparent(bool on) {
        packed = static_cast<uint8_t>(on ? (packed | gif::kTransparentFlag) : (packed & ~gif::kTransparentFlag));
    }
    bool UserInput() const { return (packed & kUserInputFlag) != 0; }
    static constexpr uint8_t kUserInputFlag = 0x02;
    bool operator==(const TGIFGraphicControlExtension&) const = default;
};

struct TGIFCommentExtension {
    std::vector<std::string> lines; // one per data sub-block read
    bool operator==(const TGIFCommentExtension&) const = default;
};

struct TGIFTextExtension {
    std::array<uint8_t, gif::kPlainTextFixedSize> fixed{}; // block size 12 and the text grid
    std::vector<std::string> lines;
    bool operator==(const TGIFTextExtension&) const = default;
};

// The looping block ("NETSCAPE2.0" or "ANIMEXTS1.0").
struct TGIFAppExtNSLoop {
    std::array<uint8_t, 11> identifier{};
    uint16_t loops = 0;      // 0: for ever
    uint32_t bufferSize = 0; // written only when not 0
    bool operator==(const TGIFAppExtNSLoop&) const = default;
};

// Any other application block, kept as it was.
struct TGIFUnknownAppExtension {
    std::vector<uint8_t> identifier; // the first sub-block (11 bytes in every sane file)
    std::vector<std::vector<uint8_t>> blocks;
    bool operator==(const TGIFUnknownAppExtension&) const = default;
};

using TGIFExtension = std::variant<TGIFGraphicControlExtension, TGIFCommentExtension, TGIFTextExtension,
                                   TGIFAppExtNSLoop, TGIFUnknownAppExtension>;

class TGIFSubImage {
public:
    // The extensions that precede the image block in the file, in file order.
    std::vector<TGIFExtension> extensions;
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t packed = 0; // as read: local table flag, interlace, sort, table size
    TGIFColorMap colorMap; // the local table; may be empty
    // width * height indices, top row first in display order (also for
    // interlaced images). No pixels: an entry that carries only extensions.
    std::vector<uint8_t> pixels;
    // When not empty: the image data block (minimum code size, sub-blocks,
    // terminator) written instead of encoding `pixels`, which it must decode
    // to; an encoder that tried several ways of writing them chose it.
    std::vector<uint8_t> encoded;

    bool Empty() const { return pixels.empty() || width == 0 || height == 0; }
    bool Interlaced() const { return (packed & gif::kInterlaceFlag) != 0; }

    // The active graphic control block, or null.
    TGIFGraphicControlExtension* GraphicControl();
    const TGIFGraphicControlExtension* GraphicControl() const;
    // Adds a graphic control block when there is none (before the other extensions).
    TGIFGraphicControlExtension& EnsureGraphicControl();
    bool Transparent() const;
    int TransparentIndex() const; // -1 when not transparent
    int Disposal() const;         // 0 without a control block
    int Delay() const;            // 0 without a control block
    bool operator==(const TGIFSubImage&) const = default;
};

class TGIFImage {
public:
    uint16_t screenWidth = 0, screenHeight = 0;
    uint8_t packed = 0, background = 0, aspect = 0;
    TGIFColorMap globalColorMap;
    std::vector<TGIFSubImage> images;

    // Reading and writing report "Loading..." and "Saving..." here (EAbort stops them).
    ProgressHandler OnProgress;
    // Whatever reading read past (see Warning); nothing when unset.
    std::function<void(Warning)> OnWarning;

    // The most pixel bytes a file may make the model hold: a few bytes of a
    // file may declare a 65535 x 65535 image.
    static constexpr size_t kMaxPixelBytes = size_t(512) << 20;

    // Replaces the image set with the data's. The signature may also start four
    // bytes in. On an error (GIFException, or EAbort from the progress handler)
    // the images read so far stay.
    void Read(gif::Bytes data);
    // The GIF file of the image set: version 87a unless an image needs 89a,
    // packed bytes recomputed, tables padded to a power of two with black,
    // interlaced images with a local table written in row order. Raises
    // GIFException for an empty set or a pixel index past its table's code size.
    std::vector<uint8_t> Write() const;
    void Clear();
    // The copy constructor and assignment make independent deep copies
    // (extensions included); the handlers are not copied.
    TGIFImage() = default;
    TGIFImage(const TGIFImage& other) { CopyContent(other); }
    TGIFImage& operator=(const TGIFImage& other) {
        if (this != &other) CopyContent(other);
        return *this;
    }
    // The table an image's pixels refer to: its local one when it has entries, else the global one.
    const TGIFColorMap& TableOf(const TGIFSubImage& image) const {
        return image.colorMap.Empty() ? globalColorMap : image.colorMap;
    }
    TGIFColorMap& TableOf(TGIFSubImage& image) { return image.colorMap.Empty() ? globalColorMap : image.colorMap; }
    // Bits of the largest table in the set.
    int LargestTableBits() const;
    // A colour that no image shows and that is not the screen's background:
    // the colour of a new see-through entry. Readers that know see-through
    // pixels by their colour, not their index, then find no other pixel of it.
    TGIFColor UnusedColour() const;

private:
    void CopyContent(const TGIFImage& other);
};

} // namespace korbelt::gifmodel

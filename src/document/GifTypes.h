#pragma once
// The building blocks of the animation document, as they appear in GIF files.
#include "gif/Format.h"
#include "platform/picture/Color.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korbelt {

enum GifVersion : uint8_t { verNone = 0, ver87a = 1, ver89a = 2 };

// A colour table as stored in GIF files: red, green, blue per entry.
struct GifPalette {
    int count = 0; // 0..256; 0 means no table
    std::array<uint8_t, 256 * 3> rgb{};

    TColor ColorAt(int i) const { return RGB(rgb[size_t(i) * 3], rgb[size_t(i) * 3 + 1], rgb[size_t(i) * 3 + 2]); }
    void Set(int i, uint8_t r, uint8_t g, uint8_t b) {
        rgb[size_t(i) * 3] = r;
        rgb[size_t(i) * 3 + 1] = g;
        rgb[size_t(i) * 3 + 2] = b;
    }
    // First entry equal to the colour, or -1 (none never matches).
    int Find(TColor c) const;
    void Clear() { *this = GifPalette{}; }
    friend bool operator==(const GifPalette&, const GifPalette&) = default;
};

// What becomes of a frame's rectangle before the next frame is drawn: the
// three bits of the graphic control block. Values 4..7 have no meaning yet;
// files carry them, and a frame keeps them as read.
enum class Disposal : uint8_t {
    Undefined = 0,         // left to the viewer; drawn over, as Leave
    Leave = 1,             // the next frame is drawn over this one
    RestoreBackground = 2, // the rectangle is filled with the background
    RestorePrevious = 3,   // the screen goes back to what it was before this frame
};
inline constexpr Disposal kLastDisposal = Disposal::RestorePrevious;
// The name a disposal is shown by: "Undefined", "Leave", "Restore Background",
// "Restore Previous", and "Reserved" for the values without a meaning.
const char* DisposalName(Disposal mode);

// Text lines of comments: raw bytes, one line per data sub-block.
using TextLines = std::vector<std::string>;

// ekOther: a block whose label none of the others has, kept as read.
enum ExtKind : uint8_t { ekControl = 0, ekTextOverlay = 1, ekApp = 2, ekRemark = 3, ekOther = 4 };

// Each kind of extension and its label in the file; the one table both directions use.
struct ExtensionLabel {
    ExtKind kind;
    uint8_t label;
};
inline constexpr ExtensionLabel kExtensionLabels[] = {{ekControl, gif::kGraphicControlLabel},
                                                      {ekTextOverlay, gif::kPlainTextLabel},
                                                      {ekApp, gif::kApplicationLabel},
                                                      {ekRemark, gif::kCommentLabel}};
constexpr uint8_t LabelOf(ExtKind kind) {
    for (const ExtensionLabel& e : kExtensionLabels)
        if (e.kind == kind) return e.label;
    return 0;
}
// False for a label none of the kinds has.
constexpr bool KindOfLabel(uint8_t label, ExtKind& kind) {
    for (const ExtensionLabel& e : kExtensionLabels)
        if (e.label == label) {
            kind = e.kind;
            return true;
        }
    return false;
}

// One extension block kept with a frame: graphic control or comment, or a
// block the document does not interpret and writes back as it was read.
struct TExtension {
    ExtKind kind = ekRemark;
    std::vector<uint8_t> FixedPart; // raw bytes after the label
    TextLines DataLines;            // one string per data sub-block
    bool hasLines = false;          // the line list exists (comments read from a file, or written)
    uint8_t otherLabel = 0;         // the label of an ekOther block

    uint8_t Label() const { return kind == ekOther ? otherLabel : LabelOf(kind); }
};

// Blocks the document does not interpret (application blocks other than
// looping, such as XMP or ICC profiles, and unknown labels): they travel with
// their frame and are written back unchanged.
constexpr bool IsKeptAsRead(ExtKind kind) { return kind == ekApp || kind == ekOther; }

// A frame's encoded image: the image data block exactly as in the file. Shared between copies.
struct TGIFItem {
    std::vector<uint8_t> data; // min code size byte, sub-blocks, terminator
    int width = 0, height = 0;
    uint8_t bitsPerPixel = 0;
    GifPalette palette; // the local table, or a copy of the global one
    bool HasData() const { return !data.empty(); }
};

// The document's header. Shared between copies, copied on the first write.
struct TGIFData {
    TextLines closingComment;
    // Application and unknown blocks after the last image, kept as read.
    std::vector<TExtension> trailingBlocks;
    uint8_t aspect = 0;
    uint8_t bitsPerPixel = 0;
    GifPalette globalPalette;
    // The logical screen the header declared, as read (the document's own
    // size follows its frames; a file may have none).
    uint16_t declaredWidth = 0, declaredHeight = 0;
};

// Smallest b >= 1 with 2^b >= count.
int BitsForColorCount(int count);

// 2^bits greys from black to white: the table of an image that has neither a
// local nor a global colour table.
GifPalette GreyRamp(int bits);

} // namespace korbelt

#pragma once
// The bytes that give GIF data their structure: block introducers, extension
// labels, sizes of the fixed blocks and the bits of the packed fields. Every
// reader and writer of GIF data in the program takes them from here.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korbelt::gif {

using Bytes = std::span<const uint8_t>;

// Blocks
inline constexpr uint8_t kExtensionIntroducer = 0x21; // '!'
inline constexpr uint8_t kImageSeparator = 0x2C;      // ','
inline constexpr uint8_t kTrailer = 0x3B;             // ';'
inline constexpr uint8_t kBlockTerminator = 0x00;     // a data sub-block of length 0
inline constexpr size_t kMaxSubBlock = 255;

// Extension labels
inline constexpr uint8_t kGraphicControlLabel = 0xF9;
inline constexpr uint8_t kPlainTextLabel = 0x01;
inline constexpr uint8_t kApplicationLabel = 0xFF;
inline constexpr uint8_t kCommentLabel = 0xFE;

// Header: signature and version, compared without regard to letter case.
inline constexpr std::string_view kSignature = "GIF";
inline constexpr std::string_view kVersion87a = "87a";
inline constexpr std::string_view kVersion89a = "89a";
inline constexpr size_t kHeaderSize = 6;
inline constexpr size_t kScreenDescriptorSize = 7; // width, height, packed, background index, aspect
inline constexpr size_t kImageDescriptorSize = 9;  // after the separator: left, top, width, height, packed

// Fixed parts that follow an extension's label, as this program reads them.
// The graphic control block is taken whole, terminator included; the others
// are followed by data sub-blocks.
inline constexpr size_t kGraphicControlSize = 6;    // block size 4, packed, delay (2), transparent index, terminator
inline constexpr size_t kPlainTextFixedSize = 13;   // block size 12, then 12 bytes of text grid
inline constexpr size_t kApplicationFixedSize = 12; // block size 11, identifier (8), authentication code (3)
inline constexpr uint8_t kGraphicControlBlockSize = 4;
inline constexpr uint8_t kApplicationBlockSize = 11;

// Application identifiers (identifier and authentication code) of the looping block.
inline constexpr std::string_view kNetscapeLoopId = "NETSCAPE2.0";
inline constexpr std::string_view kAnimExtsLoopId = "ANIMEXTS1.0";
inline constexpr uint8_t kLoopSubBlockId = 1; // the sub-block that holds the repeat count
inline constexpr uint8_t kLoopSubBlockSize = 3;

// Packed fields of the screen and image descriptors
inline constexpr uint8_t kColorTableFlag = 0x80;
inline constexpr uint8_t kInterlaceFlag = 0x40;
inline constexpr uint8_t kColorTableBitsMask = 0x07;
inline constexpr int kColorResolutionShift = 4;

// Packed field of the graphic control block
inline constexpr uint8_t kTransparentFlag = 0x01;
inline constexpr int kDisposalShift = 2;
inline constexpr uint8_t kDisposalMask = 0x07;

// Bits per entry of the colour table a packed field announces (1..8), and its size in bytes.
constexpr int TableBits(uint8_t packed) { return (packed & kColorTableBitsMask) + 1; }
constexpr size_t TableBytes(uint8_t packed) { return size_t(3) << TableBits(packed); }

constexpr uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// How an extension of a label is laid out after the label.
struct ExtensionLayout {
    size_t fixedSize; // raw bytes taken before any data sub-blocks
    bool subBlocks;   // data sub-blocks (up to a terminator) follow the fixed part
};

// Labels this program does not know are taken as data sub-blocks only, the
// way every extension is built.
constexpr ExtensionLayout LayoutOf(uint8_t label) {
    switch (label) {
    case kGraphicControlLabel: return {kGraphicControlSize, false};
    case kPlainTextLabel: return {kPlainTextFixedSize, true};
    case kApplicationLabel: return {kApplicationFixedSize, true};
    default: return {0, true};
    }
}

enum class Version : uint8_t { unknown, gif87a, gif89a };

// The version the 6 header bytes announce; unknown when the signature is not
// "GIF" (HasGifSignature in Signature.h) or the data are shorter than a header.
Version VersionOf(Bytes header);

} // namespace korbelt::gif

// The block scanner every GIF reader of the program walks with: where each
// block lies, and where the walk stops.
#include "GifBuilder.h"
#include "document/gif/BlockScanner.h"

#include <gtest/gtest.h>

using namespace korbelt;
using korbelt::test::GifBuilder;

namespace {
using Kind = gif::BlockKind;

// Records each block's kind and offset up to the first End, then adds End with offset 0, so
// expected lists never depend on where the scanner stopped and End's own offset is never compared.
std::vector<std::pair<Kind, size_t>> Walk(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<Kind, size_t>> blocks;
    gif::BlockScanner scanner(bytes);
    for (gif::Block b = scanner.Next(); b.kind != Kind::End; b = scanner.Next()) blocks.emplace_back(b.kind, b.offset);
    blocks.emplace_back(Kind::End, 0);
    // Calling Next again after End must give End once more.
    EXPECT_EQ(scanner.Next().kind, Kind::End) << "End stays End";
    return blocks;
}
} // namespace

TEST(BlockScanner, WalksTheBlocksAndStopsWhereTheDataSay) {
    // 25 bytes: the 6-byte signature, the 7-byte screen descriptor and four colour entries of 3
    // bytes each.
    const size_t first = 6 + 7 + 12; // after header, screen and a 4-entry global table
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::pair<Kind, size_t>> blocks;
    };
    // In the first case the comment extension 21 FE 01 'x' 00 is 5 bytes, and the image takes 10
    // descriptor bytes, the code size and the 0 terminator, 12 in all, so the trailer sits at
    // first + 17. Packed byte 0x81 asks for a local table of 2^(1+1) = 4 entries, 12 bytes, of
    // which only 3 follow. Two bytes of input still yield Header and Screen, with the screen
    // reported at offset 2.
    const Case cases[] = {
        {"extension, image, trailer; nothing after the trailer",
         GifBuilder().Header().Raw({0x21, 0xFE, 1, 'x', 0}).Raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0}).Trailer().Raw({0x2C}).bytes,
         {{Kind::Header, 0}, {Kind::Screen, 6}, {Kind::Extension, first}, {Kind::Image, first + 5},
          {Kind::Trailer, first + 17}, {Kind::End, 0}}},
        {"a stray byte is reported and stepped over",
         GifBuilder().Header().Raw({0, 0x55, 0x3B}).bytes,
         {{Kind::Header, 0}, {Kind::Screen, 6}, {Kind::Other, first}, {Kind::Other, first + 1},
          {Kind::Trailer, first + 2}, {Kind::End, 0}}},
        {"a lone last byte is no block", GifBuilder().Header().Raw({0x21}).bytes,
         {{Kind::Header, 0}, {Kind::Screen, 6}, {Kind::End, 0}}},
        {"descriptor cut off", GifBuilder().Header().Raw({0x2C, 0, 0, 4}).bytes,
         {{Kind::Header, 0}, {Kind::Screen, 6}, {Kind::Truncated, first}, {Kind::End, 0}}},
        {"local table cut off", GifBuilder().Header().Raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81, 1, 2, 3}).bytes,
         {{Kind::Header, 0}, {Kind::Screen, 6}, {Kind::Truncated, first}, {Kind::End, 0}}},
        {"no minimum code size", GifBuilder().Header().Raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0}).bytes,
         {{Kind::Header, 0}, {Kind::Screen, 6}, {Kind::Truncated, first}, {Kind::End, 0}}},
        {"shorter than a header", {'G', 'I'}, {{Kind::Header, 0}, {Kind::Screen, 2}, {Kind::End, 0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Walk(c.bytes), c.blocks) << c.name;
}

TEST(BlockScanner, SpansOfExtensionsAndImages) {
    const auto bytes = GifBuilder()
                           .Header("GIF89a", 7, 5)
                           .Control(0x05, 300, 2)
                           .Raw({0x21, 0x77, 2, 'a', 'b', 1, 'c', 0})                     // a label nobody knows
                           .Raw({0x2C, 1, 0, 2, 0, 3, 0, 4, 0, 0x40, 2, 3, 10, 11, 12, 0}) // interlaced image
                           .Raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 1, 2, 9, 1})      // cut in its second sub-block
                           .bytes;
    gif::BlockScanner scanner(bytes);
    EXPECT_EQ(gif::VersionOf(scanner.Next().header), gif::Version::gif89a);
    const gif::ScreenDescriptor screen = scanner.Next().screen;
    EXPECT_EQ(screen.width, 7);
    EXPECT_EQ(screen.height, 5);
    // 12 bytes, four RGB triples.
    EXPECT_EQ(screen.globalTable.size(), 12u);

    const gif::Block control = scanner.Next();
    ASSERT_EQ(control.kind, Kind::Extension);
    EXPECT_EQ(control.extension.label, gif::kGraphicControlLabel);
    // The fixed part runs from the block size byte 4 to the terminator 0. It holds packed 0x05,
    // the delay 300 stored as 44 + 1 × 256, and transparent index 2, which leaves no sub-blocks.
    EXPECT_EQ(std::vector<uint8_t>(control.extension.fixed.begin(), control.extension.fixed.end()),
              (std::vector<uint8_t>{4, 0x05, 44, 1, 2, 0}));
    EXPECT_TRUE(control.extension.subBlocks.empty());

    const gif::Block unknown = scanner.Next();
    ASSERT_EQ(unknown.kind, Kind::Extension);
    EXPECT_EQ(unknown.extension.label, 0x77);
    // The whole block covers the introducer and label, both sub-blocks with their length bytes and
    // the terminator: 2 + 3 + 2 + 1 = 8 bytes.
    EXPECT_EQ(unknown.extension.whole.size(), 8u);
    std::string lines;
    gif::SubBlocks run(unknown.extension.subBlocks);
    // Each payload comes without its length byte, giving "ab" and then "c".
    for (gif::Bytes p; run.Next(p);) lines += std::string(p.begin(), p.end()) + "|";
    EXPECT_EQ(lines, "ab|c|");

    const gif::Block image = scanner.Next();
    ASSERT_EQ(image.kind, Kind::Image);
    const gif::ImageBlock& img = image.image;
    EXPECT_EQ(std::vector<int>({img.left, img.top, img.width, img.height}), std::vector<int>({1, 2, 3, 4}));
    EXPECT_TRUE(img.Interlaced());
    EXPECT_FALSE(img.HasLocalTable());
    // The data run from the minimum code size 2 through the 0 terminator. Packed byte 0x40 sets
    // interlacing without a local table.
    EXPECT_EQ(std::vector<uint8_t>(img.data.begin(), img.data.end()), (std::vector<uint8_t>{2, 3, 10, 11, 12, 0}));
    EXPECT_FALSE(img.cut);

    const gif::Block cut = scanner.Next();
    ASSERT_EQ(cut.kind, Kind::Image);
    EXPECT_TRUE(cut.image.cut);
    EXPECT_EQ(std::vector<uint8_t>(cut.image.data.begin(), cut.image.data.end()), (std::vector<uint8_t>{2, 2, 1, 2}));
    // The second sub-block announces 9 bytes but only 1 follows. The data keep the complete part,
    // the tail holds the announced length and the one byte that arrived, and cut is set.
    EXPECT_EQ(std::vector<uint8_t>(cut.image.tail.begin(), cut.image.tail.end()), (std::vector<uint8_t>{9, 1}));
    // A cut image is reported as Image and the walk then ends with End, not Truncated.
    EXPECT_EQ(scanner.Next().kind, Kind::End);
}

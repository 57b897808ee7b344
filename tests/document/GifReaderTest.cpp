/*
 * Tests that read GIF bytes into a TGIFImage and check what the reader keeps: header fields, frame
 * settings, pixels, comments, unknown and metadata blocks, loop counts and damage flags. The
 * inputs are either built block by block with GifBuilder, or they are real and fuzz-found files.
 * ReadError turns a failing read into its message text so that structural errors can be compared
 * as strings. Truncated inputs must keep the frames read before the cut and mark the document
 * damaged. Several tests write the result back with WriteGif and expect the input bytes unchanged,
 * so reading also has to preserve unknown blocks.
 */
#include "GifBuilder.h"
#include "LzwTestSupport.h"
#include "document/GIFImage.h"
#include "document/gif/BlockScanner.h"
#include "platform/Errors.h"
#include "support/Errors.h"
#include "support/GifFiles.h"
#include "support/GiflibReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace korbelt;
using korbelt::test::GifBuilder;
using korbelt::test::ReadError;

namespace {
// Every index of a 2-bit table appears twice, ascending in the top row and descending in the
// bottom one, so a flipped or mirrored image fails the pixel checks.
const std::vector<uint8_t> kPixels8 = {0, 1, 2, 3, 3, 2, 1, 0}; // 4 x 2

// Nothing is caught here, so a throw from ReadGif fails the calling test.
TGIFImage Read(const std::vector<uint8_t>& bytes) {
    TGIFImage doc;
    doc.ReadGif(bytes.data(), bytes.size());
    return doc;
}
// Colour that GifBuilder::Palette writes for index i; for example, Entry(3) is RGB(30, 31, 32).
// The uint8_t casts wrap the same way as the builder's & 0xFF.
TColor Entry(int i) { return RGB(uint8_t(i * 10), uint8_t(i * 10 + 1), uint8_t(i * 10 + 2)); }
} // namespace

TEST(GifReader, ErrorsOfTheStructure) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"not a GIF", GifBuilder().Text("PNG89a....").bytes, "Неизвестная версия изображения GIF"},
        {"unknown version", GifBuilder().Header("GIF90a").Trailer().bytes, "Неизвестная версия изображения GIF"},
        {"stray byte before any image", GifBuilder().Header().Raw({0x55, 0x3B}).bytes, "Stream read error"},
        // Data cut inside an image block are a file cut short, not a wrong one.
        {"descriptor cut off", GifBuilder().Header().Raw({0x2C, 0, 0, 4}).bytes, "(no error)"},
        {"local table cut off", GifBuilder().Header().Raw({0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0x81, 1, 2}).bytes,
         "(no error)"},
        {"min code size missing", GifBuilder().Header().Raw({0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0}).bytes,
         "(no error)"},
        {"empty file", {}, "(no error)"},
        {"lower-case signature, upper-case version", GifBuilder().Header("gif89A").Trailer().bytes, "(no error)"},
    };
    // ReadError yields the message text, or "(no error)" when reading succeeds, as the cut-off and
    // empty cases here expect.
    for (const auto& c : cases) EXPECT_EQ(ReadError(c.bytes), c.error) << c.name;
}

TEST(GifReader, FramesReadBeforeAnErrorStay) {
    auto bytes = GifBuilder().Header().Image(4, 2, kPixels8).Comment({"x"}).Raw({0x55, 0x3B}).bytes;
    TGIFImage doc;
    // A stray 0x55 where a block label belongs makes the read throw, but only after a frame and a
    // comment have been taken in.
    EXPECT_THROW(doc.ReadGif(bytes.data(), bytes.size()), EReadError);
    EXPECT_EQ(doc.FrameCount(), 1);
    // The frame that was already read stays in the document, but no frame is selected; compare the
    // successful read below, where CurrentIndex is 0.
    EXPECT_EQ(doc.CurrentIndex(), -1);
}

TEST(GifReader, HeaderPropertiesAndPixels) {
    // Arguments: version 87a, a 4 x 2 screen, a 4-entry global table and background index 3, which
    // is why the background is Entry(3).
    auto doc = Read(GifBuilder().Header("GIF87a", 4, 2, 2, 3).Image(4, 2, kPixels8).Trailer().bytes);
    EXPECT_EQ(doc.Version(), ver87a);
    EXPECT_EQ(doc.LogicalWidth(), 4);
    EXPECT_EQ(doc.BackgroundColor(), Entry(3));
    ASSERT_EQ(doc.FrameCount(), 1);
    EXPECT_EQ(doc.CurrentIndex(), 0);
    TGIFFrame& f = doc.FrameAt(0);
    EXPECT_FALSE(f.OwnPalette());
    // A frame without a local table shares the global palette, so the two compare equal.
    EXPECT_EQ(f.Item().palette, doc.Header().globalPalette);
    TBitmap& b = f.DecodedBitmap();
    // i % 4 and i / 4 turn the top-down index into x and y. GifBuilder::Image flips the rows into
    // a bottom-up buffer before encoding, so this also checks that the reader flips them back.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.Pixel(i % 4, i / 4), Entry(kPixels8[size_t(i)])) << i;
    EXPECT_FALSE(doc.HasDamage());
}

TEST(GifReader, ImagesWithoutAnyColourTableShowGreys) {
    // A code size of 2: four greys from black to white. Pixels 0, 3, 2; index 3 is transparent.
    const std::vector<uint8_t> data = lzwtest::CodeStream(2).Add({4, 0, 3, 2, 5}).Block();
    // globalBits 0 writes no global table. Control 0x01 sets the transparency bit for index 3. The
    // raw descriptor (position 0,0, size 3 x 1, packed 0) carries no local table either, and the
    // code stream is appended after it.
    auto file = GifBuilder().Header("GIF89a", 3, 1, 0).Control(0x01, 0, 3).Raw({0x2C, 0, 0, 0, 0, 3, 0, 1, 0, 0}).bytes;
    file.insert(file.end(), data.begin(), data.end());
    file.push_back(0x3B);
    TGIFImage doc;
    doc.ReadGif(file.data(), file.size());
    // Four evenly spaced greys: index 0 is 0, 2 is 170 and 3 is 255.
    const TColor black = RGB(0, 0, 0), white = RGB(255, 255, 255), grey = RGB(170, 170, 170);
    const TBitmap& b = doc.FrameAt(0).DecodedBitmap();
    EXPECT_EQ(std::vector<TColor>({b.Pixel(0, 0), b.Pixel(1, 0), b.Pixel(2, 0)}), std::vector<TColor>({black, white, grey}));
    EXPECT_EQ(doc.FrameAt(0).TransparencyColor(), white);
    EXPECT_FALSE(doc.HasDamage());
    // Reading a table-less file and writing it back must reproduce every byte.
    EXPECT_EQ(doc.WriteGif(), file) << "saving invents no table";

    // A frame added later gives the document a global table; the grey frame
    // then carries its greys in a table of its own.
    TBitmap red(2, 2, PixelFormat::pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) red.SetPixel(x, y, RGB(255, 0, 0));
    doc.AppendFrame(&red);
    // After this save the grey frame has to carry its own table, and the round trip below checks
    // that its colours survive it.
    const auto saved = doc.WriteGif();
    TGIFImage back;
    back.ReadGif(saved.data(), saved.size());
    const TBitmap& again = back.FrameAt(0).DecodedBitmap();
    EXPECT_EQ(std::vector<TColor>({again.Pixel(0, 0), again.Pixel(1, 0), again.Pixel(2, 0)}),
              std::vector<TColor>({black, white, grey}));
    EXPECT_EQ(back.FrameAt(1).DecodedBitmap().Pixel(1, 1), RGB(255, 0, 0));
}

TEST(GifReader, BackgroundOutsideTheTableIsNone) {
    // Background index 5 lies outside the 4-entry global table, so no colour is reported.
    auto doc = Read(GifBuilder().Header("GIF89a", 4, 2, 2, 5).Trailer().bytes);
    EXPECT_EQ(doc.BackgroundColor(), clNone);
}

TEST(GifReader, LoopingExtension) {
    struct Case {
        int count; // -1: no looping block
        bool on;
        int stored;
    };
    // Each case lists a loop count written (-1 for no looping block), the expected LoopOn, and the
    // stored count. 40000 is stored as 30000, and without a block the count reads back as 1.
    for (Case c : {Case{0, true, 0}, Case{40000, true, 30000}, Case{7, true, 7}, Case{-1, false, 1}}) {
        GifBuilder g;
        g.Header();
        if (c.count >= 0) g.Loop(c.count);
        auto doc = Read(g.Image(4, 2, kPixels8).Trailer().bytes);
        EXPECT_EQ(doc.LoopOn(), c.on) << c.count;
        EXPECT_EQ(doc.LoopCount(), c.stored) << c.count;
    }
}

TEST(GifReader, GraphicControlBlocks) {
    // Two blocks before one image: the larger delay wins, the last sets transparency and disposal.
    auto doc = Read(GifBuilder().Header().Control(0x05, 10, 2).Control(0x08, 5, 1).Image(4, 2, kPixels8).Trailer().bytes);
    TGIFFrame& f = doc.FrameAt(0);
    // The larger delay of 10 hundredths becomes 100 ms.
    EXPECT_EQ(f.DelayMs(), 100);
    EXPECT_EQ(f.TransparencyColor(), clNone) << "the second block has no transparency bit";
    EXPECT_EQ(f.DisposalMode(), 2);

    auto t = Read(GifBuilder().Header().Control(0x01, 0, 2).Image(4, 2, kPixels8).Trailer().bytes);
    EXPECT_EQ(t.FrameAt(0).TransparencyColor(), Entry(2));
    auto beyond = Read(GifBuilder().Header().Control(0x01, 0, 9).Image(4, 2, kPixels8).Trailer().bytes);
    // Index 9 is past the 4-entry table, so the transparency is dropped rather than pointing
    // outside the palette.
    EXPECT_EQ(beyond.FrameAt(0).TransparencyColor(), clNone);
    // 7000 hundredths do not fit in 16-bit milliseconds: the longest delay that fits is kept.
    auto longDelay = Read(GifBuilder().Header().Control(0, 7000, 0).Image(4, 2, kPixels8).Trailer().bytes);
    // 7000 hundredths would be 70000 ms, so the value is held at 65535.
    EXPECT_EQ(longDelay.FrameAt(0).DelayMs(), 65535);
}

TEST(GifReader, CommentsBelongToTheirImageOrCloseTheFile) {
    auto doc = Read(GifBuilder()
                        .Header()
                        .Comment({"before"})
                        .Image(4, 2, kPixels8)
                        .Comment({"one", "two"})
                        .Comment({"three"})
                        .Trailer()
                        .bytes);
    EXPECT_EQ(doc.FrameAt(0).CommentLines(), (TextLines{"before"}));
    // A comment after the last image is not tied to any frame. Separate comment blocks there are
    // joined by an extra "\r\n\r\n" line between them.
    EXPECT_EQ(doc.ClosingComment(), (TextLines{"one", "two", "\r\n\r\n", "three"}));
}

TEST(GifReader, PlainTextDiscardsTheBlocksBeforeIt) {
    auto doc = Read(GifBuilder().Header().Control(0x01, 50, 1).Comment({"x"}).PlainText().Image(4, 2, kPixels8).Trailer().bytes);
    TGIFFrame& f = doc.FrameAt(0);
    // The control block and comment read before the plain-text block are dropped, not carried on
    // to the next image.
    EXPECT_EQ(f.DelayMs(), 0);
    EXPECT_EQ(f.TransparencyColor(), clNone);
    EXPECT_EQ(f.Extensions(), nullptr);
}

TEST(GifReader, ExtensionsOfUnknownLabelsAreSkippedAndWrittenBackInPlace) {
    // Neither label is one the reader gives a meaning to; the block has two data sub-blocks, of 3
    // and 2 bytes.
    for (int label : {0x2A, 0x77}) {
        SCOPED_TRACE(label);
        const auto file = GifBuilder()
                              .Header()
                              .Control(0x01, 5, 2)
                              .Raw({0x21, label, 3, 'a', 'b', 'c', 2, 'd', 'e', 0})
                              .Image(4, 2, kPixels8)
                              .Trailer()
                              .bytes;
        TGIFImage doc;
        doc.ReadGif(file.data(), file.size());
        ASSERT_EQ(doc.FrameCount(), 1);
        const TGIFFrame& f = doc.FrameAt(0);
        EXPECT_EQ(f.DelayMs(), 50) << "the blocks around it are still read";
        EXPECT_EQ(f.TransparencyColor(), Entry(2));
        EXPECT_EQ(f.DecodedBitmap().Pixel(3, 1), Entry(kPixels8[7]));
        // The unknown block must come back at its place between the control block and the image.
        EXPECT_EQ(doc.WriteGif(), file);

        // A copy of the document (an undo snapshot) keeps the block too.
        TGIFImage copy;
        copy.CopyFrom(&doc);
        // The unknown block starts after the header (6), the screen (7), the 4-entry table (12)
        // and the control block (8), and it runs 10 bytes: the introducer, the label, two
        // sub-blocks and a terminator.
        const std::vector<uint8_t> block(file.begin() + 6 + 7 + 12 + 8, file.begin() + 6 + 7 + 12 + 18);
        ASSERT_EQ(block.front(), 0x21);
        const auto written = copy.WriteGif();
        EXPECT_NE(std::search(written.begin(), written.end(), block.begin(), block.end()), written.end());
    }
}

TEST(GifReader, ExtraBytesAfterTheLastImageAreIgnored) {
    // No trailer follows the image; the bytes after it are neither a frame nor damage.
    auto doc = Read(GifBuilder().Header().Image(4, 2, kPixels8).Raw({0, 0, 0x77, 0x12, 0x34}).bytes);
    EXPECT_EQ(doc.FrameCount(), 1);
    EXPECT_FALSE(doc.HasDamage());
}

TEST(GifReader, DataCutInsideASubBlockOpenDamaged) {
    const std::vector<uint8_t> pixels = korbelt::test::NoisyPixels();
    // The cut removes the trailer and the end of the last data sub-block.
    const std::vector<uint8_t> cut = korbelt::test::CutNoisyFile();
    TGIFImage doc;
    doc.ReadGif(cut.data(), cut.size());
    ASSERT_EQ(doc.FrameCount(), 1);
    EXPECT_TRUE(doc.FrameAt(0).IsDamaged());
    EXPECT_TRUE(doc.HasDamage());
    // The rows decoded before the cut are right; the rest keep index 0.
    TBitmap& b = doc.FrameAt(0).DecodedBitmap();
    // Row 0 is decoded first, so it lies before the cut and must match the source indices exactly.
    for (int x = 0; x < 100; ++x) EXPECT_EQ(b.Pixel(x, 0), Entry(pixels[size_t(x)])) << x;
    // The bottom-right pixel lies past the cut and keeps index 0.
    EXPECT_EQ(b.Pixel(99, 99), Entry(0));
}

// A real file cut inside the description of frame k (its position and size,
// its local table, the code size byte): frames 0 .. k-1
// open whole, with the pixels the whole file gives them; the document is
// damaged. Cut before frame 0 (after the screen), nothing but the header is
// read, and that is damaged too.
TEST(GifReader, AFileCutInsideAnImageDescriptionOpensItsWholeFrames) {
    const std::vector<uint8_t> file = korbelt::test::ReadFile(korbelt::test::TestDataDir() / "giflib/pic/welcome2.gif");
    TGIFImage whole;
    whole.ReadGif(file.data(), file.size());
    whole.DecodeFrames();
    ASSERT_FALSE(whole.HasDamage());
    std::vector<size_t> images; // where each image block starts
    std::vector<size_t> ends;   // where its description ends (after the code size byte)
    // The scanner gives each image block's start offset and a view of its data, which is used to
    // locate where its description ends.
    gif::BlockScanner scanner(file);
    for (gif::Block b = scanner.Next(); b.kind != gif::BlockKind::End; b = scanner.Next())
        if (b.kind == gif::BlockKind::Image) {
            images.push_back(b.offset);
            ends.push_back(size_t(b.image.data.data() - file.data()) + 1);
        }
    // At least three images are needed so that frame 0, frame 1 and the last frame are distinct
    // cut points.
    ASSERT_GE(images.size(), 3u);
    ASSERT_GT(ends[1] - images[1], 10u) << "frame 1 has a local table to cut into";
    for (size_t k : {size_t(0), size_t(1), images.size() - 1}) {
        // (A separator alone at the very end is a lone last byte, which the scanner counts as no block.)
        for (size_t cut : {images[k] + 2, images[k] + 5, images[k] + 9, images[k] + 10, ends[k] - 4, ends[k] - 1}) {
            SCOPED_TRACE(testing::Message() << "frame " << k << ", " << cut - images[k] << " bytes of its description");
            TGIFImage doc;
            // Because ReadGif gets the shortened length, the file really ends at the cut, and that
            // must not throw.
            ASSERT_NO_THROW(doc.ReadGif(file.data(), cut));
            doc.DecodeFrames();
            // Frame k, whose description is incomplete, is dropped entirely; only the k frames
            // before it remain.
            ASSERT_EQ(doc.FrameCount(), int(k));
            EXPECT_TRUE(doc.HasDamage());
            EXPECT_EQ(doc.CurrentIndex(), k == 0 ? -1 : 0);
            for (int i = 0; i < doc.FrameCount(); ++i) {
                EXPECT_FALSE(doc.FrameAt(i).IsDamaged()) << i;
                const TBitmap& got = doc.FrameAt(i).DecodedBitmap();
                const TBitmap& want = whole.FrameAt(i).DecodedBitmap();
                ASSERT_EQ(got.Width(), want.Width());
                ASSERT_EQ(got.Height(), want.Height());
                for (int y = 0; y < want.Height(); ++y)
                    for (int x = 0; x < want.Width(); ++x) ASSERT_EQ(got.Pixel(x, y), want.Pixel(x, y)) << i;
            }
        }
    }
    // Up to the end of the screen description and its table: no frame, damaged.
    TGIFImage header;
    // Keeping bytes only up to the first separator leaves the header and global table.
    header.ReadGif(file.data(), images[0]);
    EXPECT_EQ(header.FrameCount(), 0);
    EXPECT_TRUE(header.HasDamage());
}

TEST(GifReader, InterlacedSingleRow) {
    // Packed 0x40 sets the interlace flag; with a single row, every interlace pass maps to row 0.
    auto doc = Read(GifBuilder().Header().Image(4, 1, {3, 2, 1, 0}, 0x40).Trailer().bytes);
    TGIFFrame& f = doc.FrameAt(0);
    EXPECT_TRUE(f.IsInterlaced());
    EXPECT_EQ(f.DecodedBitmap().Pixel(0, 0), Entry(3));
    EXPECT_EQ(f.DecodedBitmap().Pixel(3, 0), Entry(0));
}

TEST(GifReader, LocalTablesAndZeroSizedDescriptors) {
    // A descriptor size of 0 takes the logical screen's.
    auto bytes = GifBuilder().Header("GIF89a", 4, 2).Image(4, 2, kPixels8).Trailer().bytes;
    // The descriptor starts after the header (6), the screen (7) and the 4-entry global table (12
    // bytes).
    const size_t descriptor = 6 + 7 + 12;
    ASSERT_EQ(bytes[descriptor], 0x2C);
    // Offsets 5 to 8 past the separator are the width and height words, so all four bytes are
    // zeroed.
    for (size_t i = 5; i < 9; ++i) bytes[descriptor + i] = 0;
    auto zero = Read(bytes);
    EXPECT_EQ(zero.FrameAt(0).PixelWidth(), 4);
    EXPECT_EQ(zero.FrameAt(0).DecodedBitmap().Pixel(3, 1), Entry(0));
    // Packed 0x81 adds a local table of 2^(1+1) = 4 entries; the frame is placed at 1,1.
    auto d2 = Read(GifBuilder().Header("GIF89a", 4, 2).Image(4, 2, kPixels8, 0x81, 1, 1).Trailer().bytes);
    TGIFFrame& f = d2.FrameAt(0);
    EXPECT_TRUE(f.OwnPalette());
    EXPECT_EQ(f.Item().palette.count, 4);
    EXPECT_EQ(f.LeftTop(), (TPoint{1, 1}));
}

TEST(GifReader, AnAnimationWhoseFramesNeedTooMuchMemoryFailsBeforeDecoding) {
    // Three frames of 1000 x 1000 pixels from a few hundred bytes: 3 MB once decoded.
    GifBuilder g;
    g.Header("GIF89a", 1000, 1000);
    // Each descriptor declares 1000 x 1000 (0xE8, 3 is 1000 low byte first) but carries only a
    // tiny data block.
    for (int i = 0; i < 3; ++i) g.Raw({0x2C, 0, 0, 0, 0, 0xE8, 3, 0xE8, 3, 0, 2, 2, 0x4C, 1, 0});
    const std::vector<uint8_t> file = g.Trailer().bytes;
    ASSERT_LT(file.size(), 100u);

    // The limit is a static setting, so the guard restores the previous value even when an
    // expectation fails.
    struct Limit {
        size_t old = TGIFImage::MaxAnimationPixelBytes();
        explicit Limit(size_t bytes) { TGIFImage::SetMaxAnimationPixelBytes(bytes); }
        ~Limit() { TGIFImage::SetMaxAnimationPixelBytes(old); }
    };
    {
        // 5 << 19 is 2,621,440 bytes, which is room for two 1,000,000-pixel frames but not for a
        // third.
        Limit limit(size_t(5) << 19); // 2.5 MB
        TGIFImage doc;
        EXPECT_EQ(korbelt::test::ErrorOf([&] { doc.ReadGif(file.data(), file.size()); }),
                  "Not enough memory for this animation: its first 3 frames already need 3 MB, more than the 2 MB "
                  "it may take");
        // The first two frames passed the check before the third failed it.
        EXPECT_EQ(doc.FrameCount(), 2) << "the frames read before stay, undecoded";
        EXPECT_FALSE(doc.FrameAt(0).HasBitmap());
    }
    {
        // 3 << 20 is 3,145,728 bytes; at this limit the whole file must read without an error.
        Limit limit(size_t(3) << 20);
        EXPECT_EQ(ReadError(file), korbelt::test::kNoError) << "exactly the limit";
    }
}

TEST(GifReader, HostileFrameSizeFailsClearly) {
    // The frame declares 0xFFFF x 0xFFFF pixels; the read must fail with a memory message naming
    // that size.
    auto bytes = GifBuilder().Header().Raw({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x4C, 1, 0, 0x3B}).bytes;
    EXPECT_EQ(ReadError(bytes), "Not enough memory for a picture of 65535 x 65535 pixels");
}

// Inputs the fuzzer once found a fault with: they read (or fail with the
// reader's error) cleanly, which the sanitizer build checks byte by byte, and
// where giflib reads them too, every intact frame has giflib's pixels.
TEST(GifReader, EarlierFuzzFindingsReadCleanlyAndDecodeLikeGiflib) {
    // files counts the inputs and compared counts the frames checked against giflib. Both must end
    // above zero, so an empty folder or skipping every frame cannot pass silently.
    int files = 0, compared = 0;
    for (const auto& path : korbelt::test::AllGifFiles("tests/data/fuzz")) {
        SCOPED_TRACE(path.string());
        ++files;
        TGIFImage doc;
        try {
            doc.ReadGifFile(path);
            doc.DecodeFrames();
            doc.WriteGif();
        } catch (const korbelt::Exception& ex) {
            EXPECT_STRNE(ex.what(), "");
            continue;
        }
        const korbelt::test::GiflibResult ref = korbelt::test::DecodeWithGiflib(path);
        // Where giflib itself rejects the file, there is nothing to compare against.
        if (!ref.ok) continue;
        ASSERT_EQ(size_t(doc.FrameCount()), ref.images.size());
        for (int i = 0; i < doc.FrameCount(); ++i) {
            const TGIFFrame& frame = doc.FrameAt(i);
            // Frames marked damaged are skipped, since their pixels past the damage point are not
            // expected to match giflib's.
            if (frame.IsDamaged()) continue;
            EXPECT_EQ(korbelt::test::PixelsDifferingFrom(frame.DecodedBitmap(), ref.images[size_t(i)]), 0) << i;
            ++compared;
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(compared, 0) << "no finding was compared with giflib";
}

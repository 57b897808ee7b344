#include "GifBuilder.h"
#include "document/FileReplace.h"
#include "document/GIFImage.h"
#include "document/gif/BlockScanner.h"
#include "platform/Errors.h"
#include "platform/picture/Palettes.h"
#include "support/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <thread>

using namespace korbelt;
using korbelt::test::ErrorOf;
using korbelt::test::GifBuilder;
using korbelt::test::TempDir;
namespace fs = std::filesystem;

namespace {
// A 4-bit bitmap with a 16-entry palette of distinct colours.
TBitmap FourBit(int w = 4, int h = 2) {
    TBitmap b(w, h, PixelFormat::pf4bit);
    std::vector<RGBQuad> pal;
    for (int i = 0; i < 16; ++i) pal.push_back(QuadOf(RGB(uint8_t(i * 16), uint8_t(i), uint8_t(255 - i))));
    b.SetPalette(pal);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, ColorOf(pal[size_t((x + y) % 16)]));
    return b;
}

size_t Find(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
    return it == hay.end() ? std::string::npos : size_t(it - hay.begin());
}

// Offset of the first image's separator.
size_t DescriptorOf(const std::vector<uint8_t>& gif) {
    gif::BlockScanner scanner(gif);
    for (gif::Block b = scanner.Next(); b.kind != gif::BlockKind::End; b = scanner.Next())
        if (b.kind == gif::BlockKind::Image) return b.offset;
    return std::string::npos;
}
} // namespace

TEST(GifWriter, PlainFourBitFrameIsStamped87aAndStartsWithAClearCode) {
    TGIFImage doc;
    TBitmap b = FourBit();
    doc.AppendFrame(&b);
    auto gif = doc.WriteGif();
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
    size_t d = DescriptorOf(gif);
    ASSERT_EQ(gif[d], 0x2C);
    EXPECT_EQ(gif[d + 9], 0) << "the first frame gave its palette to the document";
    EXPECT_EQ(gif[d + 10], 4) << "minimum code size";
    EXPECT_EQ(gif[d + 12] & 0x1F, 16) << "clear code in the first 5 bits";
    EXPECT_EQ(gif.back(), 0x3B);
}

TEST(GifWriter, OneBitFrameUsesMinimumCodeSizeTwo) {
    TGIFImage doc;
    TBitmap b(3, 3, PixelFormat::pf1bit);
    b.SetPixel(1, 1, clWhite);
    doc.AppendFrame(&b);
    auto gif = doc.WriteGif();
    size_t d = DescriptorOf(gif);
    EXPECT_EQ(gif[d + 10], 2);
    EXPECT_EQ(gif[d + 12] & 0x07, 4) << "clear code 4 in 3 bits";
    TGIFImage back;
    back.ReadGif(gif.data(), gif.size());
    EXPECT_EQ(back.FrameAt(0).DecodedBitmap().Pixel(1, 1), clWhite);
    EXPECT_EQ(back.FrameAt(0).DecodedBitmap().GetPixelFormat(), PixelFormat::pf1bit);
}

TEST(GifWriter, LoopingBlockOnlyWithMoreThanOneFrame) {
    const std::vector<uint8_t> block = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                        '2',  '.',  '0',  0x03, 0x01, 0x00, 0x00, 0x00};
    TGIFImage doc;
    TBitmap b = FourBit();
    doc.AppendFrame(&b);
    doc.SetLoopOn(true);
    doc.SetLoopCount(0);
    EXPECT_EQ(Find(doc.WriteGif(), block), std::string::npos);
    doc.AppendFrame(&b);
    EXPECT_NE(Find(doc.WriteGif(), block), std::string::npos);
}

TEST(GifWriter, DelayTransparencyAndDisposalBecomeTheGraphicControlBlock) {
    struct Case {
        uint16_t delayMs;
        TColor transparency;
        uint8_t disposal;
        std::vector<uint8_t> block; // 0x21 0xF9 ... as written
    };
    TBitmap b = FourBit();
    const TColor inPalette = b.Pixel(2, 0); // entry 2
    const Case cases[] = {
        {125, clNone, 0, {0x21, 0xF9, 4, 0x00, 12, 0, 0, 0}},
        {5, clNone, 1, {0x21, 0xF9, 4, 0x04, 0, 0, 0, 0}},
        {0, inPalette, 2, {0x21, 0xF9, 4, 0x09, 0, 0, 2, 0}},
        {0, RGB(1, 2, 3), 3, {0x21, 0xF9, 4, 0x0C, 0, 0, 0, 0}}, // not in the palette: no transparency bit
    };
    for (const auto& c : cases) {
        TGIFImage doc;
        doc.AppendFrame(&b);
        TGIFFrame& f = doc.FrameAt(0);
        f.SetDelayMs(c.delayMs);
        f.SetTransparencyColor(c.transparency);
        f.SetDisposalMode(c.disposal);
        auto gif = doc.WriteGif();
        EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
        EXPECT_NE(Find(gif, c.block), std::string::npos) << c.delayMs << " " << int(c.disposal);
    }
}

// Every number the writer puts into the file, each chosen so that its two
// bytes differ (a swapped pair shows), at the offsets the format gives them:
// header 6 bytes, screen descriptor 7, global table 16 x 3, looping block 19,
// graphic control 8, image descriptor 10.
TEST(GifWriter, EveryFieldAtItsOffsetLowByteFirst) {
    TGIFImage doc;
    TBitmap first = FourBit(3, 2), second = FourBit(2, 2);
    doc.AppendFrame(&first);
    doc.AppendFrame(&second);
    TGIFFrame& f = doc.FrameAt(0);
    f.SetLeftTop(0x0105, 0x0207); // the screen fits the frames: 0x0108 x 0x0209
    f.SetDelayMs(2590);           // 259 hundredths: 0x0103
    f.SetDisposalMode(2);
    f.SetTransparencyColor(ColorOf(first.Palette()[11]));
    doc.SetLoopOn(true);
    doc.SetLoopCount(0x0102);
    doc.SetBackgroundColor(ColorOf(first.Palette()[7]));
    const std::vector<uint8_t> gif = doc.WriteGif();
    const auto at = [&](size_t offset, std::vector<uint8_t> expected) {
        ASSERT_LE(offset + expected.size(), gif.size());
        EXPECT_EQ(std::vector<uint8_t>(gif.begin() + long(offset), gif.begin() + long(offset + expected.size())), expected)
            << "at offset " << offset;
    };
    at(0, {'G', 'I', 'F', '8', '9', 'a'});
    at(6, {0x08, 0x01, 0x09, 0x02}); // logical width and height
    at(10, {0xB3, 7, 0});            // a global table of 16 entries, background entry 7, no aspect
    at(13, {0, 0, 255, 16, 1, 254}); // entries 0 and 1 (red, green, blue)
    at(61, {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0x02, 0x01, 0});
    at(80, {0x21, 0xF9, 4, 0x09, 0x03, 0x01, 11, 0}); // restore background, transparent; delay; index 11
    at(88, {0x2C, 0x05, 0x01, 0x07, 0x02, 0x03, 0x00, 0x02, 0x00, 0x00}); // position, size, global table
    EXPECT_EQ(gif[98], 4) << "minimum code size";
}

// Entries 1 and 3 hold the same colour and the file makes 3 transparent:
// written back, 3 stays the transparent one (not the first entry of that
// colour, which would turn entry 1's pixels see-through and 3's opaque).
TEST(GifWriter, TheTransparentIndexReadIsWrittenBack) {
    auto file = GifBuilder().Header("GIF89a", 4, 1, 2).Control(0x05, 10, 3).Image(4, 1, {0, 1, 3, 2}).Trailer().bytes;
    for (int c = 0; c < 3; ++c) file[size_t(13 + 3 * 3 + c)] = file[size_t(13 + 3 * 1 + c)];
    TGIFImage doc;
    doc.ReadGif(file.data(), file.size());
    EXPECT_EQ(doc.FrameAt(0).TransparentIndex(), 3);
    EXPECT_EQ(doc.WriteGif(), file);
}

TEST(GifWriter, CommentLinesAreCutAt255AndEmptyOnesSkipped) {
    TGIFImage doc;
    TBitmap b = FourBit();
    doc.AppendFrame(&b);
    doc.SetClosingComment({std::string(300, 'x'), "", "end"});
    auto gif = doc.WriteGif();
    std::vector<uint8_t> expected = {0x21, 0xFE, 255};
    expected.insert(expected.end(), 255, 'x');
    expected.insert(expected.end(), {3, 'e', 'n', 'd', 0, 0x3B});
    ASSERT_GE(gif.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), gif.end() - long(expected.size())));
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
}

TEST(GifWriter, OwnPaletteAndBackgroundIndex) {
    TGIFImage doc;
    TBitmap a = FourBit(), b = FourBit(2, 2);
    doc.AppendFrame(&a);
    doc.AppendFrame(&b);
    TColor entry7 = a.Palette()[7].red | (a.Palette()[7].green << 8) | (a.Palette()[7].blue << 16);
    doc.SetBackgroundColor(entry7);
    auto gif = doc.WriteGif();
    EXPECT_EQ(gif[10], 0x80 + 3 * 16 + 3);
    EXPECT_EQ(gif[11], 7);
    // The second frame writes its own 16-entry table: packed byte 0x83.
    size_t second = Find(gif, {0x2C, 0, 0, 0, 0, 2, 0, 2, 0});
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(gif[second + 9], 0x83);
}

// A background colour the global table lacks (chosen for a new animation)
// reaches the file: added after the entries the frames use, which keep their
// indices; in a full table the nearest entry stands for it.
TEST(GifWriter, BackgroundColourTheTableLacksIsAddedOrTheNearestTaken) {
    TGIFImage doc;
    TBitmap a = FourBit();
    doc.AppendFrame(&a);
    const std::vector<uint8_t> before = doc.WriteGif();
    doc.SetBackgroundColor(RGB(1, 2, 3));
    const std::vector<uint8_t> gif = doc.WriteGif();
    EXPECT_EQ(gif[10], 0x80 + 4 * 16 + 4); // 32 entries now
    EXPECT_EQ(gif[11], 16);
    EXPECT_EQ(gif[13 + 16 * 3], 1);
    EXPECT_EQ(gif[13 + 16 * 3 + 1], 2);
    EXPECT_EQ(gif[13 + 16 * 3 + 2], 3);
    // The first 16 entries and everything after the table are as before.
    EXPECT_TRUE(std::equal(before.begin() + 13, before.begin() + 13 + 48, gif.begin() + 13));
    EXPECT_TRUE(std::equal(before.begin() + 13 + 48, before.end(), gif.begin() + 13 + 96));
    TGIFImage back;
    back.ReadGif(gif.data(), gif.size());
    EXPECT_EQ(back.BackgroundColor(), RGB(1, 2, 3));

    // A full table: the background colour alone is the global table, and the
    // frame carries its 256 colours itself.
    TGIFImage full;
    TBitmap wide(16, 16, PixelFormat::pf8bit);
    std::vector<RGBQuad> pal;
    for (int i = 0; i < 256; ++i) pal.push_back(QuadOf(RGB(uint8_t(i), uint8_t(i), 0)));
    wide.SetPalette(pal);
    for (int i = 0; i < 256; ++i) wide.SetPixel(i % 16, i / 16, ColorOf(pal[size_t(i)]));
    full.AppendFrame(&wide);
    full.SetBackgroundColor(RGB(100, 101, 9));
    const std::vector<uint8_t> fullGif = full.WriteGif();
    EXPECT_EQ(fullGif[10] & 7, 0);
    EXPECT_EQ(fullGif[11], 0);
    TGIFImage fullBack;
    fullBack.ReadGif(fullGif.data(), fullGif.size());
    EXPECT_EQ(fullBack.BackgroundColor(), RGB(100, 101, 9));
    fullBack.DecodeFrames();
    for (int i = 0; i < 256; i += 37)
        EXPECT_EQ(fullBack.FrameAt(0).DecodedBitmap().Pixel(i % 16, i / 16), RGB(uint8_t(i), uint8_t(i), 0));
}

TEST(GifWriter, LengthPrefixedForm) {
    TGIFImage doc;
    TBitmap b = FourBit();
    doc.AppendFrame(&b);
    auto plain = doc.WriteGif();
    auto prefixed = doc.WriteGifWithLength();
    ASSERT_EQ(prefixed.size(), plain.size() + 4);
    EXPECT_EQ(size_t(prefixed[0] | (prefixed[1] << 8)), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), prefixed.begin() + 4));
    TGIFImage back;
    prefixed[0]++; // a count past the data
    EXPECT_THROW(back.ReadGifWithLength(prefixed.data(), prefixed.size(), true), EReadError);
}

TEST(GifWriter, UnchangedDocumentWritesTheSameImageData) {
    std::vector<uint8_t> pixels(64 * 48);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 13 + i / 64) % 4);
    auto original = GifBuilder()
                        .Header("GIF89a", 64, 48)
                        .Control(0x05, 7, 1)
                        .Comment({"frame one"})
                        .Image(64, 48, pixels, 0x40)
                        .Image(10, 10, std::vector<uint8_t>(100, 2), 0x81, 3, 4)
                        .Trailer()
                        .bytes;
    TGIFImage doc;
    doc.ReadGif(original.data(), original.size());
    auto written = doc.WriteGif();
    EXPECT_EQ(written, original);
}

namespace {
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A document whose GIF data run to several kilobytes.
TGIFImage NoisyDocument() {
    const std::vector<uint8_t> pixels = korbelt::test::NoisyPixels();
    const auto gif = GifBuilder().Header("GIF89a", 100, 100).Image(100, 100, pixels).Trailer().bytes;
    TGIFImage doc;
    doc.ReadGif(gif.data(), gif.size());
    return doc;
}

// Files beyond this size cannot be written while it lives, as on a full disk.
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lower = old;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};
} // namespace

TEST(GifWriterFile, ReplacesTheFileInsteadOfWritingIntoIt) {
    // A second name for the old file's contents: a writer that truncated and
    // rewrote the file in place would change what it shows too.
    TempDir dir("korbelt-writer");
    const fs::path file = dir / "anim.gif", link = dir / "backup.gif";
    { std::ofstream(file, std::ios::binary) << "old contents"; }
    fs::create_hard_link(file, link);
    TGIFImage doc = NoisyDocument();
    doc.WriteGifFile(file.string());
    const std::vector<uint8_t> expected = doc.WriteGif();
    EXPECT_EQ(Contents(file), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(Contents(link), "old contents");
}

TEST(GifWriterFile, FailuresLeaveTheOldFileWholeAndNoTemporaryBehind) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> save;
        std::string error; // a part of the message
    };
    const Case cases[] = {
        {"nothing to write", [](const fs::path& file) { TGIFImage().WriteGifFile(file.string()); },
         "Нет данных для записи в формате GIF"},
        {"the data do not fit on the disk",
         [](const fs::path& file) {
             TGIFImage doc = NoisyDocument();
             FileSizeLimit limit(512);
             doc.WriteGifFile(file.string());
         },
         "bytes could be written (is the disk full?)"},
        {"the folder does not exist",
         [](const fs::path& file) { NoisyDocument().WriteGifFile((file.parent_path() / "no" / "x.gif").string()); },
         "Cannot create file \""},
    };
    for (const auto& c : cases) {
        TempDir dir("korbelt-writer");
        const fs::path file = dir / "keep.gif";
        { std::ofstream(file, std::ios::binary) << "old contents"; }
        const std::string error = ErrorOf([&] { c.save(file); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(Contents(file), "old contents") << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << c.name;
    }
}

TEST(GifWriterFile, KeepsPermissionsAndWritesThroughASymbolicLink) {
    TempDir dir("korbelt-writer");
    const fs::path target = dir / "real.gif", link = dir / "shortcut.gif";
    { std::ofstream(target, std::ios::binary) << "old contents"; }
    const auto permissions = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, permissions);
    fs::create_symlink(target.filename(), link);

    TGIFImage doc = NoisyDocument();
    doc.WriteGifFile(link.string());
    const std::vector<uint8_t> expected = doc.WriteGif();
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(fs::read_symlink(link), target.filename());
    EXPECT_EQ(Contents(target), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(fs::status(target).permissions(), permissions);

    doc.WriteGifFile(target.string());
    EXPECT_EQ(fs::status(target).permissions(), permissions) << "saving over the file itself";
}

TEST(GifWriter, MetadataBlocksAreWrittenBackInTheirPlace) {
    const std::vector<uint8_t> pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    const std::string xmp = "<x:xmpmeta/>" + std::string(240, ' ');
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"XMP between a frame's graphic control and its image",
         GifBuilder()
             .Header()
             .Loop(0)
             .Control(0x04, 10, 0)
             .App("XMP DataXMP", {xmp, std::string(3, '\x01')})
             .Image(4, 2, pixels)
             .Control(0x04, 10, 0)
             .Image(4, 2, pixels)
             .Trailer()
             .bytes},
        {"an ICC profile and an unknown block after the last image, then a comment",
         GifBuilder()
             .Header()
             .Image(4, 2, pixels)
             .App("ICCRGBG1012", {std::string(255, 'p'), "rofile"})
             .Raw({0x21, 0x2A, 2, 'h', 'i', 0})
             .Comment({"the end"})
             .Trailer()
             .bytes},
        {"an application block before the first image of an 87a file",
         GifBuilder().Header("GIF89a").App("MGK8BIM0000", {"8BIM"}).Image(4, 2, pixels, 0x81).Trailer().bytes},
    };
    for (const auto& c : cases) {
        TGIFImage doc;
        doc.ReadGif(c.file.data(), c.file.size());
        EXPECT_EQ(doc.WriteGif(), c.file) << c.name;
        // The undo snapshot is a copy of the document; restoring it loses nothing either.
        TGIFImage snapshot, restored;
        snapshot.CopyFrom(&doc);
        restored.CopyFrom(&snapshot);
        EXPECT_EQ(restored.WriteGif(), c.file) << c.name << ", after a copy";
    }
}

TEST(GifWriter, PlainTextTakesItsControlAndCommentsButNotTheMetadataBefore) {
    const auto file = GifBuilder()
                          .Header()
                          .App("XMP DataXMP", {"<x/>"})
                          .Control(0x01, 50, 1)
                          .Comment({"caption"})
                          .PlainText()
                          .Image(4, 2, {0, 1, 2, 3, 3, 2, 1, 0})
                          .Trailer()
                          .bytes;
    TGIFImage doc;
    doc.ReadGif(file.data(), file.size());
    const auto* extensions = doc.FrameAt(0).Extensions();
    ASSERT_NE(extensions, nullptr);
    ASSERT_EQ(extensions->size(), 1u);
    EXPECT_EQ(extensions->front().kind, ekApp);
    EXPECT_EQ(extensions->front().DataLines, (TextLines{"<x/>"}));
}

TEST(GifWriter, DamagedFrameIsClosedSoTheFramesAfterItSurvive) {
    const std::vector<uint8_t> cut = korbelt::test::CutNoisyFile();
    TGIFImage doc;
    doc.ReadGif(cut.data(), cut.size());
    TBitmap b = FourBit();
    doc.AppendFrame(&b);
    auto written = doc.WriteGif();
    TGIFImage back;
    back.ReadGif(written.data(), written.size());
    ASSERT_EQ(back.FrameCount(), 2);
    EXPECT_EQ(back.FrameAt(1).DecodedBitmap().Pixel(3, 1), b.Pixel(3, 1));
}

// A global table no frame uses shrinks to the background colour alone; one
// that a frame uses, and a copy taken before (an undo snapshot), stay whole.
TEST(GifWriter, UnusedGlobalTableShrinksToTheBackgroundColour) {
    const std::vector<uint8_t> pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    const auto file = [&](bool firstUsesGlobal) {
        GifBuilder g;
        g.Header("GIF89a", 4, 2, 8, 5).Image(4, 2, pixels, firstUsesGlobal ? 0 : 0x81).Image(4, 2, pixels, 0x81);
        return g.Trailer().bytes;
    };
    TGIFImage used;
    const auto withUser = file(true);
    used.ReadGif(withUser.data(), withUser.size());
    EXPECT_FALSE(used.ShrinkUnusedGlobalPalette());
    EXPECT_EQ(used.Header().globalPalette.count, 256);

    TGIFImage doc;
    const auto ownTables = file(false);
    doc.ReadGif(ownTables.data(), ownTables.size());
    const TColor background = doc.BackgroundColor();
    ASSERT_EQ(background, RGB(50, 51, 52));
    const TGIFImage snapshot(doc);
    ASSERT_TRUE(doc.ShrinkUnusedGlobalPalette());
    EXPECT_EQ(snapshot.Header().globalPalette.count, 256);

    const auto gif = doc.WriteGif();
    EXPECT_EQ(gif[10] & 0x87, 0x80) << "a two-entry global table";
    EXPECT_EQ(gif[11], 0) << "the background is its first entry";
    EXPECT_LT(gif.size() + 700, withUser.size());
    TGIFImage back;
    back.ReadGif(gif.data(), gif.size());
    EXPECT_EQ(back.BackgroundColor(), background);
    for (int i = 0; i < 2; ++i)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(back.FrameAt(i).DecodedBitmap().Pixel(x, 1), doc.FrameAt(i).DecodedBitmap().Pixel(x, 1));
}

namespace {

// A node that is not a regular file takes the bytes as they come and stays
// what it was; a name that is not UTF-8 is written as those very bytes; a
// replaced file keeps its exact mode, a read-only one included.
TEST(GifWriterFile, NodesNamesAndModesAreKept) {
    TempDir dir("korbelt-writer");
    const std::vector<uint8_t> bytes = NoisyDocument().WriteGif();

    // A pipe: a reader on the other end gets the whole file; the pipe stays a pipe.
    const fs::path fifo = dir / "pipe.gif";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = Contents(fifo); });
    korbelt::WriteFileReplacing(fifo.string(), bytes);
    reader.join();
    EXPECT_EQ(received, std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A character device of our own, like /dev/null (made where the test may: as root).
    const fs::path device = dir / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        korbelt::WriteFileReplacing(device.string(), bytes);
        EXPECT_TRUE(fs::is_character_file(device));
    }

    // A folder is refused, whole.
    const fs::path folder = dir / "folder.gif";
    fs::create_directory(folder);
    EXPECT_NE(ErrorOf([&] { korbelt::WriteFileReplacing(folder.string(), bytes); }).find("not a regular file"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(folder));

    // Bytes that are no UTF-8 stay the name.
    const std::string odd = (dir / "out-").string() + "\xff.gif";
    korbelt::WriteFileReplacing(odd, bytes);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path)) names.push_back(entry.path().filename().native());
    EXPECT_NE(std::find(names.begin(), names.end(), std::string("out-\xff.gif")), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), std::string("out-\xef\xbf\xbd.gif")), names.end());

    // Read-only stays read-only, even for a user who may write anything.
    const fs::path readOnly = dir / "kept.gif";
    { std::ofstream(readOnly, std::ios::binary) << "old contents"; }
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    korbelt::WriteFileReplacing(readOnly.string(), bytes);
    EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(Contents(readOnly), std::string(bytes.begin(), bytes.end()));
}

} // namespace

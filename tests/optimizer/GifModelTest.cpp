// The optimiser's block model: reading, writing, and the encoder rules it
// writes with, checked against giflib's encoder and decoder.
#include "document/GifBuilder.h"
#include "document/Lzw.h"
#include "optimizer/GifModel.h"
#include "support/GifFiles.h"
#include "support/GiflibReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korbelt::gifmodel {
namespace {

using test::GifBuilder;

std::vector<uint8_t> Pattern(const std::string& kind, int w, int h, int bits) {
    std::vector<uint8_t> p(size_t(w) * size_t(h));
    uint32_t seed = 99;
    const unsigned mask = (1u << bits) - 1;
    for (size_t i = 0; i < p.size(); ++i) {
        const int x = int(i % size_t(w)), y = int(i / size_t(w));
        if (kind == "noise") p[i] = uint8_t(((seed = seed * 1664525u + 1013904223u) >> 24) & mask);
        else if (kind == "runs") p[i] = uint8_t((x / 37 + y / 5) & mask);
        else if (kind == "zeros") p[i] = 0;
        else p[i] = uint8_t(((x * x + y * 3) >> 4) & mask); // smooth
    }
    return p;
}

// The encoder's rules (clear code first, the code size growing as giflib's
// decoder expects, a clear code once the next free code passes 4094, the end
// code) are the ones giflib's encoder follows too: the bytes must be the same.
TEST(GifModelEncoder, WritesTheSameBytesAsGiflib) {
    struct Case {
        const char* kind;
        int w, h, bits;
        bool interlaced;
    } cases[] = {
        {"zeros", 1, 1, 2, false},    {"noise", 64, 64, 2, false},   {"noise", 300, 300, 8, false},
        {"runs", 1000, 3, 4, false},  {"smooth", 7, 13, 8, true},    {"smooth", 512, 512, 5, false},
        {"zeros", 8192, 4, 8, false}, {"noise", 200, 170, 7, true},  {"noise", 90, 90, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " bits " +
                     std::to_string(c.bits));
        const std::vector<uint8_t> pixels = Pattern(c.kind, c.w, c.h, c.bits);
        std::vector<uint8_t> ours;
        LzwEncodeIndices(pixels.data(), c.w, c.h, size_t(c.w), c.bits, c.interlaced, LzwFullTable::Clear, ours);
        const std::vector<uint8_t> theirs = test::GiflibImageData(pixels, c.w, c.h, c.bits, c.interlaced);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(ours, theirs);
    }
    // Every length of a short row: some end just as the code size grows.
    for (int n = 1; n <= 400; ++n) {
        const std::vector<uint8_t> pixels = Pattern("noise", n, 1, 2);
        std::vector<uint8_t> ours;
        LzwEncodeIndices(pixels.data(), n, 1, size_t(n), 2, false, LzwFullTable::Clear, ours);
        ASSERT_EQ(ours, test::GiflibImageData(pixels, n, 1, 2, false)) << n << " pixels";
    }
}

// An encoder that keeps its full table, clearing it late or never, writes
// data that giflib and the editor's own decoder read back exactly.
TEST(GifModelEncoder, AKeptFullTableDecodesEverywhere) {
    for (const char* kind : {"noise", "smooth", "runs"}) {
        for (const LzwTuning& tuning : {LzwTuning{LzwFullTable::Keep, 0, 1.0}, LzwTuning{LzwFullTable::Keep, 2048, 1.01}}) {
            SCOPED_TRACE(std::string(kind) + " window " + std::to_string(tuning.window));
            const int w = 300, h = 200;
            const std::vector<uint8_t> pixels = Pattern(kind, w, h, 8);
            TGIFImage set;
            set.screenWidth = w;
            set.screenHeight = h;
            for (int i = 0; i < 256; ++i) set.globalColorMap.entries.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i / 3)});
            TGIFSubImage image;
            image.width = w;
            image.height = h;
            image.pixels = pixels;
            set.images.push_back(image);
            const auto plain = set.Write();
            LzwEncodeIndices(pixels.data(), w, h, size_t(w), 8, false, tuning, set.images[0].encoded);
            const auto kept = set.Write();
            EXPECT_EQ(test::TimelineDifference(test::GiflibTimelineOf(plain), test::GiflibTimelineOf(kept)), "");
            std::vector<uint8_t> ours(pixels.size());
            const auto& block = set.images[0].encoded;
            EXPECT_FALSE(LzwDecode(block.data(), block.size(), 8, w, h, false, ours.data(), size_t(w)));
            EXPECT_EQ(ours, pixels);
        }
    }
}

TEST(GifModelRead, SignatureMayStartFourBytesIn) {
    const auto plain = GifBuilder().Header("GIF89a", 4, 2).Image(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}).Trailer().bytes;
    std::vector<uint8_t> prefixed = {1, 2, 3, 4};
    prefixed.insert(prefixed.end(), plain.begin(), plain.end());
    TGIFImage a, b;
    a.Read(plain);
    b.Read(prefixed);
    ASSERT_EQ(b.images.size(), 1u);
    EXPECT_EQ(b.images[0].pixels, a.images[0].pixels);
    EXPECT_EQ(b.images[0].pixels, (std::vector<uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));

    std::vector<uint8_t> tooFar = {1, 2, 3, 4, 5};
    tooFar.insert(tooFar.end(), plain.begin(), plain.end());
    try {
        TGIFImage c;
        c.Read(tooFar);
        FAIL() << "read a file whose signature starts five bytes in";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Invalid GIF signature");
    }
}

TEST(GifModelRead, WarningsAndErrors) {
    // An image cut short: the pixels it does not reach keep the transparent index.
    const auto cut = test::CutNoisyFile();
    std::vector<Warning> warnings;
    TGIFImage image;
    image.OnWarning = [&](Warning w) { warnings.push_back(w); };
    image.Read(cut);
    EXPECT_EQ(warnings, std::vector<Warning>{Warning::PrematureEnd});

    auto transparentCut = GifBuilder().Header("GIF89a", 100, 100).Control(1, 0, 3).Image(100, 100, test::NoisyPixels())
                              .Trailer().bytes;
    transparentCut.resize(transparentCut.size() - 400);
    warnings.clear();
    image.Read(transparentCut);
    ASSERT_EQ(warnings, std::vector<Warning>{Warning::PrematureEnd});
    EXPECT_EQ(image.images[0].pixels.back(), 3);

    // A zero width takes the screen's.
    warnings.clear();
    image.Read(GifBuilder().Header("GIF89a", 3, 2).Image(0, 2, {}).Trailer().bytes);
    ASSERT_EQ(image.images.size(), 1u);
    EXPECT_EQ(image.images[0].width, 3);
    EXPECT_EQ(warnings.front(), Warning::ImageExceedsScreen);

    // A few bytes that declare a 65535 x 65535 image cannot fill it: refused
    // before the image takes 4 GB.
    try {
        image.Read(GifBuilder().Header("GIF89a", 65535, 65535).Raw({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x4C, 0x01, 0, 0x3B}).bytes);
        FAIL() << "a 4 GB image was read from 16 bytes";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Image too large");
    }

    try {
        image.Read(GifBuilder().Header().Raw({0x21, 0x33, 1, 0, 0}).Image(4, 2, std::vector<uint8_t>(8)).Trailer().bytes);
        FAIL() << "an unknown extension label was read";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unknown extension type");
    }
}

TEST(GifModelWrite, VersionTablesAndPackedBytes) {
    TGIFImage set;
    set.screenWidth = 2;
    set.screenHeight = 1;
    set.globalColorMap.entries = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}};
    set.globalColorMap.SortedFlag = true;
    TGIFSubImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {0, 4};
    set.images.push_back(image);

    const std::vector<uint8_t> out = set.Write();
    // A sorted global table alone needs no 89a.
    EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "GIF87a");
    // Five entries go out as eight, the last three black, with size field 2.
    const uint8_t packed = out[10];
    EXPECT_EQ(packed & 0x80, 0x80);
    EXPECT_EQ(packed & 0x07, 2);
    EXPECT_EQ(packed & 0x08, 0x08);
    EXPECT_EQ((packed >> 4) & 7, 2);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 13 + 15, out.begin() + 13 + 24), std::vector<uint8_t>(9, 0));
    EXPECT_EQ(out[13 + 24], 0x2C);

    auto version = [&] {
        const auto bytes = set.Write();
        return std::string(bytes.begin() + 3, bytes.begin() + 6);
    };
    // A sorted local table, or any extension, needs 89a.
    set.images[0].colorMap.entries = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    set.images[0].colorMap.SortedFlag = true;
    EXPECT_EQ(version(), "89a");
    set.images[0].colorMap.Clear();
    set.images[0].extensions.push_back(TGIFCommentExtension{{"x"}});
    EXPECT_EQ(version(), "89a");

    set.images.clear();
    EXPECT_THROW(set.Write(), GIFException);
}

TEST(GifModelWrite, ClosingCommentStaysAnEntryWithoutPixels) {
    const auto file = GifBuilder()
                          .Header("GIF89a", 4, 2)
                          .Image(4, 2, std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3})
                          .Comment({"the end"})
                          .Trailer()
                          .bytes;
    TGIFImage set;
    set.Read(file);
    ASSERT_EQ(set.images.size(), 2u);
    EXPECT_TRUE(set.images[1].Empty());
    const auto out = set.Write();
    const std::vector<uint8_t> tail = {0x21, 0xFE, 7, 't', 'h', 'e', ' ', 'e', 'n', 'd', 0, 0x3B};
    ASSERT_GE(out.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), out.end() - ptrdiff_t(tail.size())));
}

TEST(GifModelWrite, InterlaceKeptOnlyWithoutALocalTable) {
    std::vector<uint8_t> pixels(5 * 9);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 4);
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "local table" : "global table");
        const int packed = 0x40 | (local ? 0x81 : 0);
        const auto file = GifBuilder().Header("GIF89a", 5, 9).Image(5, 9, pixels, packed).Trailer().bytes;
        TGIFImage set;
        set.Read(file);
        ASSERT_EQ(set.images[0].pixels, pixels);
        const auto out = set.Write();
        const auto images = test::ImagesOf(out);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].interlaced, !local);
        TGIFImage back;
        back.Read(out);
        EXPECT_EQ(back.images[0].pixels, pixels);
    }
}

// Every real file the model reads whole is written back showing the same
// pictures for the same times, as giflib sees both.
TEST(GifModelWrite, RealFilesShowTheSameAfterAReadAndWrite) {
    int compared = 0;
    for (const auto& path : test::AllGifFiles()) {
        SCOPED_TRACE(path.string());
        const auto input = test::ReadFile(path);
        TGIFImage set;
        bool whole = true;
        set.OnWarning = [&](Warning w) { whole = whole && !LosesData(w); };
        try {
            set.Read(input);
        } catch (const GIFException&) {
            whole = false;
        }
        if (!whole) continue;
        const auto reference = test::GiflibTimelineOf(input);
        if (!reference.ok) continue; // giflib cannot read it either: nothing to compare with
        const auto out = set.Write();
        EXPECT_EQ(test::TimelineDifference(reference, test::GiflibTimelineOf(out)), "");
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

} // namespace
} // namespace korbelt::gifmodel

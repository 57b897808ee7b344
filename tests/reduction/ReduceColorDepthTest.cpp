/*
 * Tests ReduceColorDepth, which turns a picture into an 8-bit indexed bitmap using one reduction
 * method and one dither method, optionally with a transparent colour and a progress callback. The
 * cases check each method's table layout, the 24-bit copy made by rdNone, the empty result for
 * codes that name no method, the messages of the row reader and writer, that the source layout
 * does not change the result, how a transparent colour claims entry 0, and that progress rises in
 * order and that an exception thrown from it stops the run. Pictures come from the fixtures
 * Picture24 and Filled24, and IndicesOf reads the indices back.
 */
#include "ReductionFixtures.h"
#include "reduction/ColorReduction.h"
#include "reduction/GIFException.h"
#include "reduction/RowAccess.h"
#include "support/ErrorOf.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace korbelt::reduction {
namespace {

using korbelt::test::ErrorOf;
using korbelt::test::kNoError;
using test::Filled24;
using test::Gray;
using test::IndicesOf;
using test::Picture24;

// Every dither, dtNearest included, so the octree and transparency cases hold whether or not error
// is spread to neighbours.
const DitherMethod kAllDithers[] = {dtNearest, dtFloydSteinberg, dtStucki, dtSierra,
                                    dtJarvisJudiceNinke, dtStevensonArce, dtBurkes};

// Picture24 calls the lambda row by row, so a seeded generator gives the same picture on every
// run.
TBitmap Noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    return Picture24(width, height, [&](int, int) { return RGB(uint8_t(random()), uint8_t(random()), uint8_t(random())); });
}

// Only the first entries of each table are listed; the other entries are not checked, apart from
// web entry 216 below.
TEST(ReduceColorDepthTest, TheResultIsEightBitWithA256EntryTableThatStartsWithThePalette) {
    const TBitmap source = Picture24(9, 4, [](int x, int y) { return RGB(uint8_t(x * 30), uint8_t(y * 80), 40); });
    const struct {
        ReductionMethod method;
        std::vector<TColor> head; // the first entries of the table
    } cases[] = {
        {rdSystemGray, {Gray(0), Gray(128), Gray(192), Gray(255), clBlack}},
        {rdMonochrome, {clBlack, clWhite, clBlack}},
        {rdSystem20, {clBlack, RGB(128, 0, 0), RGB(0, 128, 0)}},
        {rdWeb, {clBlack, RGB(0, 0, 51)}},
        {rdGrayScale, {Gray(0), Gray(1), Gray(2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.method));
        // Eight bits for every method, so each table must come out at 256 entries.
        const TBitmap result = ReduceColorDepth(source, c.method, dtFloydSteinberg, nullptr, 8);
        ASSERT_EQ(result.GetPixelFormat(), PixelFormat::pf8bit);
        EXPECT_EQ(result.Width(), 9);
        EXPECT_EQ(result.Height(), 4);
        ASSERT_EQ(result.Palette().size(), 256u);
        // The streamed index names the failing entry.
        for (size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(ColorOf(result.Palette()[i]), c.head[i]) << i;
    }
    // The web colours fill entries 0 to 215, so entry 216 is the first filler, and it must be
    // black.
    EXPECT_EQ(ColorOf(ReduceColorDepth(source, rdWeb, dtNearest, nullptr, 8).Palette()[216]), clBlack);
}

// The dither and bit count are ignored here; the result is 24-bit and keeps the pixel exactly.
TEST(ReduceColorDepthTest, NoneCopiesThePictureAsTwentyFourBits) {
    TBitmap device(3, 2);
    device.SetPixel(2, 1, RGB(1, 2, 3));
    const TBitmap result = ReduceColorDepth(device, rdNone, dtBurkes, nullptr, 8);
    EXPECT_EQ(result.GetPixelFormat(), PixelFormat::pf24bit);
    EXPECT_EQ(result.Pixel(2, 1), RGB(1, 2, 3));
}

TEST(ReduceColorDepthTest, OctreeOfAFewColoursMapsEveryPixelToItsOwnColour) {
    // Distinct 5-5-5 cells: two colours of one cell would share the first's entry.
    const TColor colors[] = {clRed, RGB(10, 200, 30), clWhite, RGB(90, 80, 70), RGB(98, 80, 70)};
    // Using (x * 3 + y) % 5 puts a different colour next to each pixel, so diffusion would show if
    // any error were left over.
    const TBitmap source = Picture24(11, 7, [&](int x, int y) { return colors[(x * 3 + y) % 5]; });
    for (DitherMethod dither : kAllDithers) {
        SCOPED_TRACE(int(dither));
        // Four bits allow 16 leaves, more than the five colours, so each colour keeps an exact
        // entry, and every dither adds zero error.
        const TBitmap result = ReduceColorDepth(source, rdOctree, dither, nullptr, 4);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x) ASSERT_EQ(result.Pixel(x, y), source.Pixel(x, y)) << x << "," << y;
    }
}

TEST(ReduceColorDepthTest, OctreeBitsChooseTheNumberOfColours) {
    const TBitmap noise = Noise(64, 48, 5);
    for (int bits : {1, 2, 4, 6, 8}) {
        const TBitmap result = ReduceColorDepth(noise, rdOctree, dtFloydSteinberg, nullptr, bits);
        std::set<int> used;
        for (const auto& row : IndicesOf(result)) used.insert(row.begin(), row.end());
        // The set is ordered, so rbegin is the highest index used; for 1 bit it must be at most 1.
        EXPECT_LE(*used.rbegin(), (1 << bits) - 1) << bits;
        // Noise fills every branch: small limits fold the tree down to its
        // root's children or the root itself; large ones keep most slots.
        if (bits >= 6) {
            // At 6 and 8 bits, more than 32 of the 64 entries, or more than 128 of the 256, must
            // be in use.
            EXPECT_GT(used.size(), size_t(1 << bits) / 2) << bits;
        }
    }
}

TEST(ReduceColorDepthTest, CodesThatNameNoMethodGiveAnEmptyPicture) {
    const TBitmap source = Filled24(4, 4, clRed);
    const std::vector<RGBQuad> none;
    // A method code and a dither code outside the named values each give an empty bitmap rather
    // than an exception.
    EXPECT_TRUE(ReduceColorDepth(source, ReductionMethod(10), dtNearest, nullptr, 8).Empty());
    EXPECT_TRUE(ReduceColorDepth(source, rdWeb, DitherMethod(7), nullptr, 8).Empty());
    // rdCustom needs a palette: a null pointer and an empty list both give an empty result, while
    // a two-colour list maps red to red.
    EXPECT_TRUE(ReduceColorDepth(source, rdCustom, dtNearest, nullptr, 8).Empty());
    EXPECT_TRUE(ReduceColorDepth(source, rdCustom, dtNearest, &none, 8).Empty());
    const std::vector<RGBQuad> two = {QuadOf(clBlue), QuadOf(clRed)};
    EXPECT_EQ(ReduceColorDepth(source, rdCustom, dtNearest, &two, 8).Pixel(3, 3), clRed);
}

TEST(ReduceColorDepthTest, RowAccessErrors) {
    const std::vector<RGBQuad> palette = {QuadOf(clBlack)};
    // Zero width is rejected when the picture is read, before any method runs; a default TBitmap
    // has no size at all.
    EXPECT_EQ(ErrorOf([&] { ReduceColorDepth(TBitmap(0, 5, PixelFormat::pf24bit), rdWeb, dtNearest, nullptr, 8); }),
              "Invalid image dimensions");
    EXPECT_EQ(ErrorOf([&] { ReduceColorDepth(TBitmap(), rdOctree, dtStucki, nullptr, 8); }), "Invalid image dimensions");
    EXPECT_EQ(ErrorOf([&] { TDIBWriter(PixelFormat::pf4bit, 2, 2, palette); }), "Unsupported PixelFormat");
    EXPECT_EQ(ErrorOf([&] { TDIBWriter(PixelFormat::pf8bit, 2, 0, palette); }), "Invalid image dimensions");
    // A writer of zero width throws GIFException; its message is not checked.
    EXPECT_THROW(TDIBWriter(PixelFormat::pf8bit, 0, 2, palette), GIFException);
    TDIBWriter writer(PixelFormat::pf8bit, 2, 3, palette);
    // RowAt accepts 0 to height - 1, so 3 and -1 fail for a three-row writer and 2 does not.
    EXPECT_EQ(ErrorOf([&] { writer.RowAt(3); }), "Scan line index out of range");
    EXPECT_EQ(ErrorOf([&] { writer.RowAt(-1); }), "Scan line index out of range");
    EXPECT_EQ(ErrorOf([&] { writer.RowAt(2); }), kNoError);
    const TDIBReader reader(Filled24(2, 3, clRed));
    // The reader reports the same out-of-range row with a different exception type.
    EXPECT_THROW(reader.RowAt(3), EInvalidGraphicOperation);
}

TEST(ReduceColorDepthTest, ASourceOfAnyLayoutIsReadAsItsColours) {
    // An 8-bit picture and a device picture of the same colours reduce alike.
    TBitmap indexed(5, 3, PixelFormat::pf8bit);
    // Pixel (x, y) gets palette entry (x + y) % 3: blue, orange, white.
    indexed.SetPalette({QuadOf(clBlue), QuadOf(RGB(200, 100, 50)), QuadOf(clWhite)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) indexed.ScanLine(y)[x] = uint8_t((x + y) % 3);
    TBitmap device = indexed;
    // Converting to the device format keeps the colours but drops the indices, so equal output
    // shows that the reducer reads colours.
    device.SetPixelFormat(PixelFormat::pfDevice);
    const auto a = IndicesOf(ReduceColorDepth(indexed, rdWeb, dtFloydSteinberg, nullptr, 8));
    EXPECT_EQ(a, IndicesOf(ReduceColorDepth(device, rdWeb, dtFloydSteinberg, nullptr, 8)));
    // Pixel (0,0) is blue and (2,0) is white. These fit web index red*36 + green*6 + blue over six
    // levels: 0+0+5 = 5 and 180+30+5 = 215.
    EXPECT_EQ(a[0][0], 5);  // blue
    EXPECT_EQ(a[0][2], 215); // white
}

TEST(ReduceColorDepthTest, TransparentPixelsTakeEntryZeroAndTheMethodsColoursFollow) {
    // Gray 140 is white in black-and-white; white is the transparent colour, so
    // the opaque white pixels must go to entry 2, never to entry 0.
    const TColor key = clWhite;
    // Pixels where (x + y) % 3 == 0 take the key colour, for example (0,0), (2,1) and (3,0); all
    // others are gray 140.
    const TBitmap source = Picture24(6, 4, [&](int x, int y) { return (x + y) % 3 == 0 ? key : Gray(140); });
    ReduceOptions options;
    options.transparentColor = key;
    for (DitherMethod dither : kAllDithers) {
        SCOPED_TRACE(int(dither));
        const TBitmap result = ReduceColorDepth(source, rdMonochrome, dither, nullptr, 8, options);
        ASSERT_GE(result.Palette().size(), 3u);
        EXPECT_EQ(ColorOf(result.Palette()[0]), key);
        EXPECT_EQ(ColorOf(result.Palette()[1]), clBlack);
        EXPECT_EQ(ColorOf(result.Palette()[2]), clWhite);
        const auto rows = IndicesOf(result);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // Key pixels must be 0, and every other pixel must be black or white at 1 or
                // above, whatever the dither spreads.
                if ((x + y) % 3 == 0) EXPECT_EQ(rows[size_t(y)][size_t(x)], 0) << x << "," << y;
                else EXPECT_GE(rows[size_t(y)][size_t(x)], 1) << x << "," << y;
            }
    }
}

TEST(ReduceColorDepthTest, APictureAllOfTheTransparentColourIsAllEntryZero) {
    ReduceOptions options;
    options.transparentColor = clLime;
    for (ReductionMethod method : {rdOctree, rdOctreeSystem, rdWeb, rdMonochrome}) {
        SCOPED_TRACE(int(method));
        // Four bits for every method, so the octree limit is small here, yet the lone key colour
        // still gives a valid, non-empty result.
        const TBitmap result = ReduceColorDepth(Filled24(5, 3, clLime), method, dtFloydSteinberg, nullptr, 4, options);
        ASSERT_FALSE(result.Empty());
        for (const auto& row : IndicesOf(result)) EXPECT_EQ(row, std::vector<int>(5, 0));
        EXPECT_EQ(ColorOf(result.Palette()[0]), clLime);
    }
}

TEST(ReduceColorDepthTest, ATransparentColourCostsTheLargePalettesOneEntry) {
    const TBitmap noise = Noise(40, 30, 9);
    ReduceOptions options;
    options.transparentColor = RGB(7, 7, 7);
    const auto used = [](const TBitmap& b) {
        std::set<int> s;
        for (const auto& row : IndicesOf(b)) s.insert(row.begin(), row.end());
        return s;
    };
    // No pixel is the key colour here: entry 0 stays unused, the others fit in 1..255.
    for (ReductionMethod method : {rdOctree, rdOctreeSystem, rdGrayScale, rdHalftone}) {
        SCOPED_TRACE(int(method));
        const TBitmap result = ReduceColorDepth(noise, method, dtFloydSteinberg, nullptr, 8, options);
        const auto s = used(result);
        // Entry 0 holds the key, yet no noise pixel uses it, so every pixel is mapped into entries
        // 1 to 255.
        EXPECT_EQ(s.count(0), 0u);
        EXPECT_EQ(ColorOf(result.Palette()[0]), RGB(7, 7, 7));
    }
    // Octree of 16: fifteen colours after the key, so the table stays 16 entries.
    const TBitmap sixteen = ReduceColorDepth(noise, rdOctree, dtNearest, nullptr, 4, options);
    // With four bits the table has 16 entries: the key at 0 and up to fifteen colours at 1 to 15.
    EXPECT_LE(*used(sixteen).rbegin(), 15);
    // Grays: 254 is left out; white is at 255 - 1 + 1 = 255 and black at 1.
    const TBitmap grays = ReduceColorDepth(Picture24(3, 1, [](int x, int) { return Gray(x == 0 ? 0 : x == 1 ? 254 : 253); }),
                                           rdGrayScale, dtNearest, nullptr, 8, options);
    // Black goes to entry 1. Gray 254 has no entry and goes to white at 255, and gray 253 sits at
    // 254.
    EXPECT_EQ(IndicesOf(grays)[0], (std::vector<int>{1, 255, 254}));
    EXPECT_EQ(ColorOf(grays.Palette()[255]), clWhite);
    EXPECT_EQ(ColorOf(grays.Palette()[254]), Gray(253));
}

TEST(ReduceColorDepthTest, ProgressRunsThroughScanAndDitherAndAnAbortStops) {
    const TBitmap noise = Noise(50, 200, 2);
    std::vector<int> percents;
    ReduceOptions options;
    // Every call must report the Running stage; the percents are collected to check their order
    // and spread.
    options.progress = [&](ProgressStage stage, int percent, const std::string&) {
        EXPECT_EQ(stage, ProgressStage::Running);
        percents.push_back(percent);
    };
    ReduceColorDepth(noise, rdOctree, dtFloydSteinberg, nullptr, 8, options);
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LT(percents.front(), 25);
    EXPECT_GT(percents.back(), 75);
    // More than one report falls below 50, so the scan and the dither each report, not just a
    // single step.
    EXPECT_TRUE(std::count_if(percents.begin(), percents.end(), [](int p) { return p < 50; }) > 1);

    int calls = 0;
    options.progress = [&](ProgressStage, int percent, const std::string&) {
        ++calls;
        // Throwing at 20 percent or more stops the reduction; EAbort must reach the caller
        // unchanged.
        if (percent >= 20) throw EAbort();
    };
    for (ReductionMethod method : {rdOctree, rdWeb}) {
        calls = 0;
        EXPECT_THROW(ReduceColorDepth(noise, method, dtStucki, nullptr, 8, options), EAbort);
        // More than one call happens before the throw, for the octree method and also for the
        // fixed web table.
        EXPECT_GT(calls, 1);
    }
}

} // namespace
} // namespace korbelt::reduction

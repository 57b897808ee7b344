#include "ReductionFixtures.h"
#include "reduction/ColorReduction.h"
#include "reduction/DitherEngines.h"
#include "reduction/ReductionPalettes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace korbelt::reduction {
namespace {

using test::Filled24;
using test::Gray;
using test::IndicesOf;
using test::Picture24;

const DitherMethod kAllDithers[] = {dtNearest, dtFloydSteinberg, dtStucki, dtSierra,
                                    dtJarvisJudiceNinke, dtStevensonArce, dtBurkes};

// The fixture of tests/reduction/reference/dither_reference.py: red grows to
// the right, green downwards, blue along the diagonal.
TBitmap ReferencePicture() {
    return Picture24(7, 5, [](int x, int y) {
        return RGB(uint8_t(x * 255 / 6), uint8_t(y * 255 / 4), uint8_t((x + y) * 255 / 10));
    });
}

struct ReferenceCase {
    ReductionMethod palette;
    DitherMethod dither;
    std::vector<std::vector<int>> indices;
};

// Output of tests/reduction/reference/dither_reference.py, which keeps full
// error arrays of the whole picture and adds each kernel term where it lands.
const ReferenceCase kReference[] = {
    {rdMonochrome, dtNearest, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtFloydSteinberg, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtStucki, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1}, {1, 0, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtSierra, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 0}, {0, 1, 1, 0, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtJarvisJudiceNinke, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 1}, {1, 1, 0, 1, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtStevensonArce, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1}, {0, 1, 1, 1, 1, 1, 1}, {1, 1, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtBurkes, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdSystemGray, dtNearest, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {0, 1, 1, 1, 1, 2, 2}, {1, 1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 3, 3}}},
    {rdSystemGray, dtFloydSteinberg, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {1, 0, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtStucki, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtSierra, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtJarvisJudiceNinke, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtStevensonArce, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtBurkes, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 0, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdWeb, dtNearest, {{0, 0, 37, 73, 110, 146, 183}, {6, 7, 43, 80, 116, 153, 189}, {13, 13, 50, 86, 123, 159, 196}, {19, 20, 56, 93, 129, 166, 202}, {32, 32, 69, 105, 142, 178, 215}}},
    {rdWeb, dtFloydSteinberg, {{0, 0, 73, 73, 110, 146, 183}, {6, 43, 43, 116, 117, 153, 189}, {13, 56, 86, 92, 123, 165, 196}, {25, 56, 99, 99, 172, 166, 208}, {32, 32, 105, 105, 178, 179, 215}}},
    {rdWeb, dtStucki, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 116, 116, 153, 189}, {13, 49, 50, 87, 123, 159, 196}, {25, 62, 98, 135, 136, 172, 208}, {32, 69, 69, 141, 142, 179, 215}}},
    {rdWeb, dtSierra, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 116, 116, 153, 189}, {13, 49, 50, 87, 123, 159, 196}, {25, 62, 98, 135, 136, 172, 208}, {32, 69, 69, 141, 142, 179, 215}}},
    {rdWeb, dtJarvisJudiceNinke, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 80, 116, 153, 189}, {13, 49, 86, 123, 123, 159, 196}, {25, 62, 98, 99, 136, 172, 208}, {32, 32, 105, 106, 142, 178, 215}}},
    {rdWeb, dtStevensonArce, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 80, 116, 153, 189}, {13, 49, 50, 87, 123, 159, 196}, {19, 62, 99, 135, 136, 172, 208}, {32, 68, 105, 106, 142, 178, 215}}},
    {rdWeb, dtBurkes, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 116, 116, 153, 189}, {13, 49, 56, 123, 123, 166, 196}, {25, 62, 99, 135, 135, 172, 208}, {32, 32, 69, 106, 142, 178, 215}}},
};

TEST(DitherEngineTest, EveryEngineGivesTheIndicesOfTheStraightforwardReference) {
    const TBitmap picture = ReferencePicture();
    for (const auto& c : kReference) {
        SCOPED_TRACE(testing::Message() << "palette " << int(c.palette) << ", dither " << int(c.dither));
        const TBitmap result = ReduceColorDepth(picture, c.palette, c.dither, nullptr, 8);
        ASSERT_EQ(result.GetPixelFormat(), PixelFormat::pf8bit);
        EXPECT_EQ(IndicesOf(result), c.indices);
    }
}

// A lookup that records the colours it is asked for and answers each with a
// colour off by a scripted error, so an engine's arithmetic shows directly.
class ScriptedLookup {
public:
    explicit ScriptedLookup(std::vector<int> errors) : errors_(std::move(errors)) {}
    uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) {
        asked.push_back(red);
        const int error = calls_ < errors_.size() ? errors_[calls_] : 0;
        ++calls_;
        chosen = {uint8_t(red - error), uint8_t(green - error), uint8_t(blue - error)};
        return 0;
    }
    std::vector<int> asked; // red of every call, in call order
    int ColorCount = 1;

private:
    std::vector<int> errors_;
    size_t calls_ = 0;
};

// Drives an engine over `rows` rows of `width` pixels of one gray value and
// records the column of every pixel in the order it was asked for.
template <class Engine>
std::vector<int> ScanOrder(Engine& engine, int width, int rows) {
    std::vector<int> columns;
    TRGBTriple chosen;
    for (int y = 0; y < rows; ++y) {
        for (int x = engine.CurrentColumn; x >= 0 && x < width; x = engine.CurrentColumn) {
            columns.push_back(x);
            engine.DitherPixel(100, 100, 100, chosen);
        }
        engine.NextRow();
    }
    return columns;
}

TEST(DitherEngineTest, RowsAreScannedAlternatelyLeftToRightAndRightToLeft) {
    const std::vector<int> serpentine = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3};
    ScriptedLookup lookup({});
    TDitherEngine<ScriptedLookup> nearest(4, lookup);
    EXPECT_EQ(ScanOrder(nearest, 4, 3), serpentine);
    TFloydSteinbergDitherer<ScriptedLookup> fs(4, lookup);
    EXPECT_EQ(ScanOrder(fs, 4, 3), serpentine);
    TSteveArcheDitherer<ScriptedLookup> sa(4, lookup);
    EXPECT_EQ(ScanOrder(sa, 4, 3), serpentine);
}

TEST(DitherEngineTest, FloydSteinbergDividesANegativeAccumulatedErrorTowardZero) {
    // Two pixels wide. Row 0 leaves error +1 at column 0 and -2 at column 1,
    // so column 1 of row 1 (the first pixel of that row, scanned right to left)
    // accumulates 1 + 5 * (-2) = -9 sixteenths: (-9 + 8) / 16 is 0, where
    // rounding down would give -1.
    ScriptedLookup lookup({+1, -2, 0, 0});
    TFloydSteinbergDitherer<ScriptedLookup> engine(2, lookup);
    TRGBTriple chosen;
    engine.DitherPixel(100, 100, 100, chosen);
    engine.DitherPixel(100, 100, 100, chosen); // 7/16 of +1 rounds to 0
    engine.NextRow();
    ASSERT_EQ(engine.CurrentColumn, 1);
    engine.DitherPixel(100, 100, 100, chosen);
    EXPECT_EQ(lookup.asked, (std::vector<int>{100, 100, 100}));
}

TEST(DitherEngineTest, FloydSteinbergSharesOfTheRowAboveLandBesideAndBelow) {
    // Three pixels wide, row 0 (left to right) errors 0, +16, 0: of the +16,
    // row 1 gets 3/16 behind it (column 0), 5/16 below (column 1) and 1/16
    // ahead (column 2); row 1 is scanned right to left with no error of its own.
    ScriptedLookup lookup({0, 16, 0, 0, 0, 0});
    TFloydSteinbergDitherer<ScriptedLookup> engine(3, lookup);
    TRGBTriple chosen;
    for (int i = 0; i < 3; ++i) engine.DitherPixel(100, 100, 100, chosen);
    engine.NextRow();
    for (int i = 0; i < 3; ++i) engine.DitherPixel(100, 100, 100, chosen);
    // Row 0: 100, then 100 + (0 + 8)/16, then 100 + (7*16 + 8)/16 = 107.
    // Row 1 from the right: column 2 gets 1, column 1 gets 5, column 0 gets 3.
    EXPECT_EQ(lookup.asked, (std::vector<int>{100, 100, 107, 101, 105, 103}));
}

TEST(DitherEngineTest, AKernelTermBesideAOnePixelWidePictureIsDropped) {
    // Every row holds one pixel; only the terms straight below may reach it.
    // Expected: the one-pixel-wide part of dither_reference.py's output.
    const struct {
        DitherMethod dither;
        std::vector<int> indices;
    } cases[] = {
        {dtNearest, {0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {dtFloydSteinberg, {0, 0, 1, 0, 1, 1, 1, 1, 1}},
        {dtStucki, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {dtSierra, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {dtJarvisJudiceNinke, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {dtStevensonArce, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {dtBurkes, {0, 0, 0, 1, 0, 1, 1, 1, 1}},
    };
    const TBitmap column = Picture24(1, 9, [](int, int y) { return Gray(60 + 20 * y); });
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.dither));
        std::vector<int> indices;
        for (const auto& row : IndicesOf(ReduceColorDepth(column, rdMonochrome, c.dither, nullptr, 8)))
            indices.push_back(row.at(0));
        EXPECT_EQ(indices, c.indices);
    }
    // Floyd-Steinberg passes 5/16 straight down; the carried 7/16 and the
    // 3/16 and 1/16 beside it go nowhere.
    ScriptedLookup lookup({60, 0});
    TFloydSteinbergDitherer<ScriptedLookup> engine(1, lookup);
    TRGBTriple chosen;
    engine.DitherPixel(60, 60, 60, chosen);
    engine.NextRow();
    engine.DitherPixel(80, 80, 80, chosen);
    EXPECT_EQ(lookup.asked, (std::vector<int>{60, 80 + (5 * 60 + 8) / 16}));
}

TEST(DitherEngineTest, APictureOfPaletteColoursGivesTheNearestIndicesWithEveryEngine) {
    std::mt19937 random(7);
    const TBitmap web = Picture24(23, 17, [&](int, int) {
        return RGB(uint8_t(random() % 6 * 51), uint8_t(random() % 6 * 51), uint8_t(random() % 6 * 51));
    });
    const TBitmap system = Picture24(23, 17, [&](int, int) {
        return ColorOf(MakeSystemPalette()[random() % 20]);
    });
    for (auto [picture, method] : {std::pair{&web, rdWeb}, std::pair{&system, rdSystem20}}) {
        const auto nearest = IndicesOf(ReduceColorDepth(*picture, method, dtNearest, nullptr, 8));
        for (DitherMethod dither : kAllDithers) {
            SCOPED_TRACE(testing::Message() << "method " << int(method) << ", dither " << int(dither));
            EXPECT_EQ(IndicesOf(ReduceColorDepth(*picture, method, dither, nullptr, 8)), nearest);
        }
    }
}

TEST(DitherEngineTest, WhiteOnAPaletteWithoutWhiteStaysAtTheLightestEntry) {
    // Every pixel leaves +63 of error; unclamped, the sums would wrap or pull
    // a later pixel past 255 to a darker entry.
    const std::vector<RGBQuad> noWhite = {QuadOf(Gray(0)), QuadOf(Gray(128)), QuadOf(Gray(192))};
    const TBitmap white = Filled24(13, 9, clWhite);
    for (DitherMethod dither : kAllDithers) {
        SCOPED_TRACE(int(dither));
        const TBitmap result = ReduceColorDepth(white, rdCustom, dither, &noWhite, 8);
        for (const auto& row : IndicesOf(result))
            for (int index : row) ASSERT_EQ(index, 2);
    }
}

TEST(DitherEngineTest, ASkippedPixelSpreadsNoErrorAndAbsorbsWhatReachedIt) {
    // Error +32 at column 0; column 1 is skipped; column 2 would have had
    // Stucki's 4/42 of it from two places back, and gets it, but nothing from
    // column 1. Floyd-Steinberg's 7/16 of the error stops at the skipped pixel.
    {
        ScriptedLookup lookup({42, 0});
        TStuckiDitherer<ScriptedLookup> engine(3, lookup);
        TRGBTriple chosen;
        engine.DitherPixel(100, 100, 100, chosen);
        engine.SkipPixel();
        engine.DitherPixel(100, 100, 100, chosen);
        EXPECT_EQ(lookup.asked, (std::vector<int>{100, 100 + (4 * 42 + 21) / 42}));
        EXPECT_EQ(engine.CurrentColumn, 3);
    }
    {
        ScriptedLookup lookup({32, 0});
        TFloydSteinbergDitherer<ScriptedLookup> engine(3, lookup);
        TRGBTriple chosen;
        engine.DitherPixel(100, 100, 100, chosen);
        engine.SkipPixel();
        engine.DitherPixel(100, 100, 100, chosen);
        EXPECT_EQ(lookup.asked, (std::vector<int>{100, 100}));
    }
}

} // namespace
} // namespace korbelt::reduction

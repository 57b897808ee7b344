#include "ReductionFixtures.h"
#include "reduction/ColorQuantizer.h"
#include "reduction/ColorReduction.h"
#include "reduction/ReductionPalettes.h"
#include "reduction/RowAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace korbelt::reduction {
namespace {

using test::Gray;
using test::IndicesOf;
using test::Picture24;

std::vector<TColor> ColorsOf(const std::vector<RGBQuad>& quads) {
    std::vector<TColor> out;
    for (const auto& q : quads) out.push_back(ColorOf(q));
    return out;
}

// A picture of the colours one after another, row by row, `width` a row.
TBitmap PictureOf(const std::vector<TColor>& colors, int width) {
    const int height = int((colors.size() + size_t(width) - 1) / size_t(width));
    return Picture24(width, height, [&](int x, int y) {
        const size_t i = size_t(y) * size_t(width) + size_t(x);
        return i < colors.size() ? colors[i] : colors.back();
    });
}

std::vector<TColor> Quantize(const TBitmap& picture, int limit, TColor skip = clNone) {
    const TDIBReader reader(picture);
    TColorQuantizer quantizer(limit);
    quantizer.ScanPicture(reader, skip);
    EXPECT_LE(quantizer.LeafTotal(), limit);
    return ColorsOf(quantizer.CollectColors());
}

TEST(OctreeTest, FewerColoursThanTheLimitKeepOneExactLeafEach) {
    // Depth first, children in index order (red bit 4, green bit 2, blue bit 1
    // of the channel's highest bit first): (90,90,91) under child 0, the
    // greens under child 2, then the reds under child 4 and white under 7.
    const std::vector<TColor> colors = {RGB(200, 10, 30), RGB(3, 250, 7), RGB(3, 250, 6), RGB(90, 90, 91), clWhite};
    std::vector<TColor> expected = {RGB(90, 90, 91), RGB(3, 250, 6), RGB(3, 250, 7), RGB(200, 10, 30), clWhite};
    EXPECT_EQ(Quantize(PictureOf(colors, 3), 8), expected);
    // Repeating pixels adds hits, not leaves.
    std::vector<TColor> many;
    for (int i = 0; i < 40; ++i) many.push_back(colors[size_t(i * 7) % colors.size()]);
    EXPECT_EQ(Quantize(PictureOf(many, 9), 5), expected);
}

TEST(OctreeTest, TheDeepestMostRecentNodeIsFoldedIntoTheMeanOfItsLeaves) {
    // A and B differ only in the lowest blue bit, as do C and D; C and D's
    // parent was made last, so a limit of three folds C and D: (10 + 11) / 2 = 10.
    const TColor a = RGB(0, 0, 100), b = RGB(0, 0, 101), c = RGB(200, 0, 10), d = RGB(200, 0, 11);
    EXPECT_EQ(Quantize(PictureOf({a, b, c, d}, 4), 3), (std::vector<TColor>{a, b, RGB(200, 0, 10)}));
    // E parts from C higher up (blue 13 against 10): the nodes made for E and
    // then for C hold one leaf each and fold to no gain, so A and B's parent,
    // the oldest, is folded next: (100 + 101) / 2 = 100.
    const TColor e = RGB(200, 0, 13);
    EXPECT_EQ(Quantize(PictureOf({a, b, c, e, e, e}, 3), 3), (std::vector<TColor>{RGB(0, 0, 100), c, e}));
}

TEST(OctreeTest, AFoldCanLeaveFewerLeavesThanTheLimit) {
    // Eight colours that differ only in their lowest bits hang under one node;
    // a ninth colour far away makes nine leaves, and folding the eight leaves two.
    std::vector<TColor> colors;
    for (int i = 0; i < 8; ++i) colors.push_back(RGB(uint8_t(254 | (i >> 2)), uint8_t((i >> 1) & 1), uint8_t(i & 1)));
    colors.push_back(clBlue);
    const auto leaves = Quantize(PictureOf(colors, 9), 8);
    EXPECT_EQ(leaves, (std::vector<TColor>{clBlue, RGB(254, 0, 0)}));

    // As an octree8 palette: two colours and six black fillers no pixel maps to.
    const TBitmap picture = PictureOf(colors, 9);
    const TBitmap reduced = ReduceColorDepth(picture, rdOctree, dtFloydSteinberg, nullptr, 3);
    ASSERT_EQ(reduced.Palette().size(), 256u);
    EXPECT_EQ(ColorOf(reduced.Palette()[0]), clBlue);
    EXPECT_EQ(ColorOf(reduced.Palette()[1]), RGB(254, 0, 0));
    for (const auto& row : IndicesOf(reduced)) EXPECT_EQ(row, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 0}));
}

TEST(OctreeTest, ManyColoursStayWithinTheLimitAndKeepTheirClusters) {
    // Reds and blues in two clouds; two colours must be one mean of each.
    std::mt19937 random(3);
    std::vector<TColor> colors;
    uint64_t sums[2][3] = {};
    for (int i = 0; i < 2000; ++i) {
        const bool red = i % 2 == 0;
        const uint8_t hi = uint8_t(200 + random() % 56), lo = uint8_t(random() % 56), mid = uint8_t(random() % 56);
        const TColor c = red ? RGB(hi, lo, mid) : RGB(lo, mid, hi);
        colors.push_back(c);
        sums[red ? 1 : 0][0] += GetRValue(c);
        sums[red ? 1 : 0][1] += GetGValue(c);
        sums[red ? 1 : 0][2] += GetBValue(c);
    }
    std::vector<TColor> expected;
    for (auto& s : sums) expected.push_back(RGB(uint8_t(s[0] / 1000), uint8_t(s[1] / 1000), uint8_t(s[2] / 1000)));
    EXPECT_EQ(Quantize(PictureOf(colors, 50), 2), expected);
    for (int limit : {1, 7, 16, 64, 255}) EXPECT_LE(Quantize(PictureOf(colors, 50), limit).size(), size_t(limit));
}

TEST(OctreeTest, PixelsOfTheSkippedColourStayOutOfTheTree) {
    const std::vector<TColor> colors = {clRed, clLime, clFuchsia, clLime, clFuchsia, clRed};
    EXPECT_EQ(Quantize(PictureOf(colors, 3), 4, clFuchsia), (std::vector<TColor>{clLime, clRed}));
}

TEST(OctreeTest, OctreeSystemPutsTheTwentySystemColoursAtBothEnds) {
    std::mt19937 random(11);
    const TBitmap photo = Picture24(40, 30, [&](int, int) {
        return RGB(uint8_t(random()), uint8_t(random()), uint8_t(random()));
    });
    const auto system = ColorsOf(MakeSystemPalette());
    for (TColor transparent : {clNone, RGB(1, 2, 3)}) {
        SCOPED_TRACE(transparent == clNone ? "opaque" : "transparent");
        ReduceOptions options;
        options.transparentColor = transparent;
        const auto palette = ColorsOf(ReduceColorDepth(photo, rdOctreeSystem, dtNearest, nullptr, 8, options).Palette());
        ASSERT_EQ(palette.size(), 256u);
        // A transparent colour takes entry 0 and moves the first ten up by one.
        const size_t first = transparent == clNone ? 0 : 1;
        if (transparent != clNone) {
            EXPECT_EQ(palette[0], transparent);
        }
        EXPECT_EQ(std::vector<TColor>(palette.begin() + long(first), palette.begin() + long(first) + 10),
                  std::vector<TColor>(system.begin(), system.begin() + 10));
        EXPECT_EQ(std::vector<TColor>(palette.begin() + 246, palette.end()),
                  std::vector<TColor>(system.begin() + 10, system.end()));
    }
}

} // namespace
} // namespace korbelt::reduction

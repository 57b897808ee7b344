/*
 * Tests how reduction maps a colour to a palette entry. TFastColorLookup answers per 5-5-5 cell
 * and keeps the first answer found for a cell. The arithmetic web, monochrome and gray lookups
 * compute an index directly. The tests also cover the fixed palettes these lookups pair with and
 * DropOneEntry, which shortens a palette by one. The Match helper splits a TColor into channels,
 * calls the lookup and packs the index and the returned triple into a comparable Matched.
 */
#include "ReductionFixtures.h"
#include "reduction/ColorLookups.h"
#include "reduction/ReductionPalettes.h"

#include <gtest/gtest.h>

#include <vector>

namespace korbelt::reduction {
namespace {

using test::Gray;

// Pairs the chosen index with the colour written back, so one EXPECT_EQ checks both. The printer
// shows the colour in hex, then restores decimal output.
struct Matched {
    int index;
    TColor chosen;
    friend bool operator==(const Matched&, const Matched&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Matched& m) {
        return os << "index " << m.index << ", colour #" << std::hex << m.chosen << std::dec;
    }
};

// Works with any lookup that has a Match(r, g, b, out) returning the index.
template <class Lookup>
Matched Match(Lookup& lookup, TColor c) {
    TRGBTriple chosen;
    const int index = lookup.Match(GetRValue(c), GetGValue(c), GetBValue(c), chosen);
    return {index, RGB(chosen.red, chosen.green, chosen.blue)};
}

TEST(ColorLookupTest, EveryPaletteEntryMapsToItselfOrToTheFirstEntryOfItsCell) {
    for (const auto& palette : {MakeSystemPalette(), MakeHalftonePalette(), MakeWebPalette(), MakeFourGrayPalette()}) {
        TFastColorLookup lookup(palette);
        ASSERT_EQ(lookup.ColorCount, int(palette.size()));
        for (size_t i = 0; i < palette.size(); ++i) {
            const TColor own = ColorOf(palette[i]);
            const Matched m = Match(lookup, own);
            // Entries that share a 5-5-5 cell (or repeat a colour) give way to
            // the first of them.
            size_t first = i;
            // Finds the first earlier entry in the same cell; the test expects that lower index
            // and its colour, not the entry's own.
            for (size_t j = 0; j < i; ++j)
                if (TFastColorLookup::CellOf(palette[j].red, palette[j].green, palette[j].blue) ==
                    TFastColorLookup::CellOf(palette[i].red, palette[i].green, palette[i].blue)) {
                    first = j;
                    break;
                }
            EXPECT_EQ(m, (Matched{int(first), ColorOf(palette[first])})) << "entry " << i;
        }
    }
}

TEST(ColorLookupTest, TwoEntriesInOneCellTheLowerIndexWins) {
    // (200,200,200) and (201,202,203) share a cell; so do the repeated reds.
    const std::vector<RGBQuad> palette = {QuadOf(clBlack), QuadOf(RGB(201, 202, 203)), QuadOf(Gray(200)),
                                          QuadOf(clRed), QuadOf(clRed)};
    TFastColorLookup lookup(palette);
    // Gray 200 gives entry 1, the first in its cell, even though entry 2 matches it exactly.
    EXPECT_EQ(Match(lookup, Gray(200)), (Matched{1, RGB(201, 202, 203)}));
    // The repeated red resolves to its first position, 3.
    EXPECT_EQ(Match(lookup, clRed), (Matched{3, clRed}));
}

TEST(ColorLookupTest, ACellIsSearchedOnceAndKeepsItsAnswer) {
    // Black and gray 17 lie outside the cell of grays 8..15. Gray 8 is searched
    // first (city block 24 against 27) and gives black; gray 15 in the same
    // cell then gets black too, though gray 17 is nearer to it (6 against 45).
    // A fresh lookup asked gray 15 first says gray 17.
    const std::vector<RGBQuad> palette = {QuadOf(clBlack), QuadOf(Gray(17))};
    TFastColorLookup lookup(palette);
    // This call fills the cell's answer; the next call reuses it.
    EXPECT_EQ(Match(lookup, Gray(8)).index, 0);
    EXPECT_EQ(Match(lookup, Gray(15)), (Matched{0, clBlack}));
    TFastColorLookup fresh(palette);
    EXPECT_EQ(Match(fresh, Gray(15)), (Matched{1, Gray(17)}));
}

TEST(ColorLookupTest, ASearchTieGoesToTheLowestIndex) {
    // (100,100,100) is 30 from both grays 70 and 130 on each channel.
    const std::vector<RGBQuad> palette = {QuadOf(Gray(130)), QuadOf(Gray(70))};
    TFastColorLookup lookup(palette);
    // Both orders give index 0, whichever gray sits there: a tie goes to the lower index, not to a
    // particular colour.
    EXPECT_EQ(Match(lookup, Gray(100)).index, 0);
    TFastColorLookup reversed({QuadOf(Gray(70)), QuadOf(Gray(130))});
    EXPECT_EQ(Match(reversed, Gray(100)).index, 0);
}

TEST(ColorLookupTest, EntriesBeyondTheUsableCountAreNeverChosen) {
    // An octree palette's black fillers after its two colours.
    const std::vector<RGBQuad> palette = {QuadOf(clRed), QuadOf(clBlue), QuadOf(clBlack), QuadOf(clBlack)};
    // The count 2 limits matching to the first two entries, and ColorCount reports that limit.
    TFastColorLookup lookup(palette, 2);
    EXPECT_EQ(lookup.ColorCount, 2);
    // Black is at 2 and 3 but beyond the count. Red and blue are equally far from it, so the tie
    // gives index 0.
    EXPECT_EQ(Match(lookup, clBlack).index, 0);
    // (0, 0, 90) is nearer blue than red.
    EXPECT_EQ(Match(lookup, RGB(0, 0, 90)).index, 1);
    EXPECT_EQ(TFastColorLookup({}).ColorCount, 0);
}

TEST(ColorLookupTest, ArithmeticLookupsAtTheirThresholds) {
    TNetscapeColorLookup web;
    TMonochromeLookup mono;
    TGrayScaleLookup gray;
    TGrayScaleLookup grayShort(true);
    // Web index is r * 36 + g * 6 + b in steps of 51, and each step switches at 48 and 252.
    // Gray(51) gives 43 * 1 = 43, Gray(204) gives 43 * 4 = 172, and (255, 51, 0) gives 5 * 36 + 1
    // * 6 = 186. The short gray lookup sends both 254 and 255 to index 254, which holds gray 255.
    const struct {
        TColorLookup* lookup;
        TColor in;
        Matched out;
    } cases[] = {
        {&web, Gray(47), {0, Gray(0)}},
        {&web, Gray(48), {43, Gray(51)}},
        {&web, Gray(251), {172, Gray(204)}},
        {&web, Gray(252), {215, Gray(255)}},
        {&web, RGB(252, 48, 0), {186, RGB(255, 51, 0)}},
        {&mono, Gray(127), {0, clBlack}},
        {&mono, Gray(128), {1, clWhite}},
        {&mono, RGB(255, 0, 0), {0, clBlack}},  // 255 * 77 = 19635
        {&mono, RGB(0, 255, 0), {1, clWhite}},  // 255 * 150 = 38250
        {&gray, RGB(255, 0, 0), {76, Gray(76)}}, // 255 * 77 >> 8
        {&gray, Gray(255), {255, Gray(255)}},
        {&grayShort, Gray(253), {253, Gray(253)}},
        {&grayShort, Gray(254), {254, Gray(255)}},
        {&grayShort, Gray(255), {254, Gray(255)}},
    };
    for (const auto& c : cases) {
        TRGBTriple chosen;
        // MatchColor is called through the base-class pointer for every lookup kind.
        const int index = c.lookup->MatchColor(GetRValue(c.in), GetGValue(c.in), GetBValue(c.in), chosen);
        EXPECT_EQ((Matched{index, RGB(chosen.red, chosen.green, chosen.blue)}), c.out)
            << "colour #" << std::hex << c.in;
    }
    // The short gray lookup has one entry fewer, 255.
    EXPECT_EQ(web.ColorCount, 216);
    EXPECT_EQ(mono.ColorCount, 2);
    EXPECT_EQ(gray.ColorCount, 256);
    EXPECT_EQ(grayShort.ColorCount, 255);
}

TEST(ColorLookupTest, WebLookupAgreesWithTheWebPalette) {
    // The index the arithmetic gives names the palette entry of the colour it gives back.
    const auto palette = MakeWebPalette();
    TNetscapeColorLookup web;
    // Steps of 3, with green running opposite red and blue at half, take every channel across
    // several thresholds.
    for (int v = 0; v < 256; v += 3) {
        const Matched m = Match(web, RGB(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2)));
        // The returned index must name the palette entry whose colour was handed back.
        EXPECT_EQ(ColorOf(palette[size_t(m.index)]), m.chosen) << v;
    }
}

TEST(ColorLookupTest, FixedPalettesHoldTheirColours) {
    const auto four = MakeFourGrayPalette();
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(ColorOf(four[1]), Gray(128));
    EXPECT_EQ(ColorOf(four[2]), Gray(192));
    // The reserved byte is part of what is checked: 4 in the four-gray palette's last entry, 0 in
    // the web palette.
    EXPECT_EQ(four[3].reserved, 4);
    const auto bw = MakeBlackWhitePalette();
    EXPECT_EQ((std::vector<TColor>{ColorOf(bw[0]), ColorOf(bw[1])}), (std::vector<TColor>{clBlack, clWhite}));
    const auto gray = MakeGrayPalette();
    ASSERT_EQ(gray.size(), 256u);
    EXPECT_EQ(ColorOf(gray[77]), Gray(77));
    const auto web = MakeWebPalette();
    ASSERT_EQ(web.size(), 216u);
    // Index 2 * 36 + 3 * 6 + 5 = 113 gives channels 2, 3 and 5 times 51: (102, 153, 255).
    EXPECT_EQ(ColorOf(web[2 * 36 + 3 * 6 + 5]), RGB(102, 153, 255));
    EXPECT_EQ(web[7].reserved, 0);
    const TColor system[20] = {RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
                               RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
                               RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
                               RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
                               RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
    const auto twenty = MakeSystemPalette();
    ASSERT_EQ(twenty.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ColorOf(twenty[size_t(i)]), system[i]) << i;
    EXPECT_EQ(MakeHalftonePalette().size(), 256u);
}

TEST(ColorLookupTest, DroppingAnEntryTakesARepeatedColourBeforeTheLast) {
    // The halftone palette repeats black (system colour 0, cube corner): the
    // cube's black goes, every distinct colour stays.
    const auto halftone = MakeHalftonePalette();
    // Halftone black repeats, and the dropped copy is at 10, so entries from 10 on shift down by
    // one while 9 stays.
    const auto shorter = DropOneEntry(halftone);
    ASSERT_EQ(shorter.size(), 255u);
    EXPECT_EQ(shorter[9], halftone[9]);
    EXPECT_EQ(shorter[10], halftone[11]);
    const auto gray = MakeGrayPalette();
    // The 256 grays have no repeat, so the last entry goes and gray 254 becomes the last.
    const auto noLast = DropOneEntry(gray);
    ASSERT_EQ(noLast.size(), 255u);
    EXPECT_EQ(ColorOf(noLast.back()), Gray(254));
}

} // namespace
} // namespace korbelt::reduction

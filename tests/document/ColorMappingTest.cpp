#include "document/ColorMapping.h"
#include "platform/Errors.h"
#include "platform/picture/Bitmap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace korbelt;

namespace {

const ColorMapping kAllMethods[] = {cmFrequency, cmMedianCut, cmCut784, cmCut666, cmTripel, cmGray};

// Builds a 24-bit picture from colours listed in storage order: the bottom image
// row first, each row left to right. The mapping methods walk pixels in this
// order, so tests that depend on "first seen" or on the row number use it.
TBitmap FromStorageOrder(int width, int height, const std::vector<TColor>& colours) {
    TBitmap b(width, height, PixelFormat::pf24bit);
    for (size_t k = 0; k < colours.size(); ++k) {
        int m = int(k) / width, x = int(k) % width;
        b.SetPixel(x, height - 1 - m, colours[k]);
    }
    return b;
}

TBitmap Filled(int width, int height, TColor c) {
    return FromStorageOrder(width, height, std::vector<TColor>(size_t(width) * size_t(height), c));
}

uint8_t IndexAt(const MappedPicture& p, int x, int row) { return p.bitmap.ConstScanLine(row)[x]; }
TColor Entry(const MappedPicture& p, int i) { return ColorOf(p.bitmap.Palette()[size_t(i)]); }
TColor ShownAt(const MappedPicture& p, int x, int row) { return Entry(p, IndexAt(p, x, row)); }

std::string Name(ColorMapping m) { return "method " + std::to_string(int(m)); }

const TColor kGrey = RGB(128, 128, 128);

} // namespace

TEST(ColorMapping, EveryMethodGivesAnEightBitPictureOfTheSameSizeWithAFullPalette) {
    // Two colours, so median cut makes two boxes.
    struct Case {
        ColorMapping method;
        int colorsUsed;
    };
    const Case cases[] = {{cmFrequency, 0}, {cmMedianCut, 2}, {cmCut784, 224},
                          {cmCut666, 216},  {cmTripel, 0},    {cmGray, 0}};
    std::vector<TColor> colours;
    for (int k = 0; k < 15; ++k) colours.push_back(k % 2 ? clRed : clBlue);
    TBitmap source = FromStorageOrder(5, 3, colours);
    for (const auto& c : cases) {
        MappedPicture p = MapTo8Bit(source, c.method);
        EXPECT_EQ(p.bitmap.GetPixelFormat(), PixelFormat::pf8bit) << Name(c.method);
        EXPECT_EQ(p.bitmap.Width(), 5) << Name(c.method);
        EXPECT_EQ(p.bitmap.Height(), 3) << Name(c.method);
        EXPECT_EQ(p.bitmap.Palette().size(), 256u) << Name(c.method);
        EXPECT_EQ(p.colorsUsed, c.colorsUsed) << Name(c.method);
    }
}

TEST(ColorMapping, BitmapWithoutAnImageIsNotValid) {
    const TBitmap empties[] = {TBitmap(), TBitmap(0, 4, PixelFormat::pf24bit), TBitmap(3, 0, PixelFormat::pf32bit)};
    for (ColorMapping m : kAllMethods)
        for (const TBitmap& empty : empties) {
            try {
                MapTo8Bit(empty, m);
                ADD_FAILURE() << Name(m) << ": no error";
            } catch (const EInvalidGraphic& e) {
                EXPECT_STREQ(e.what(), "Bitmap image is not valid") << Name(m);
            }
        }
}

// ---------------------------------------------------------------------------
// Fixed methods

TEST(ColorMapping, FixedMethodsMapColoursToTheirIndexAndEntry) {
    struct Case {
        ColorMapping method;
        TColor colour;
        int index;
        TColor entry;
    };
    const Case cases[] = {
        {cmCut666, RGB(255, 255, 255), 215, RGB(255, 255, 255)},
        {cmCut666, RGB(0, 0, 0), 0, RGB(0, 0, 0)},
        {cmCut666, RGB(26, 26, 26), 36 + 6 + 1, RGB(51, 51, 51)}, // 26 is nearer 51 than 0
        {cmCut666, RGB(25, 25, 25), 0, RGB(0, 0, 0)},
        {cmCut666, RGB(0, 26, 230), 6 + 5, RGB(0, 51, 255)},
        {cmCut784, RGB(255, 0, 0), 192, RGB(255, 0, 0)},
        {cmCut784, RGB(255, 255, 255), 223, RGB(255, 255, 255)},
        {cmCut784, RGB(43, 36, 85), 32 + 4 + 1, RGB(43, 36, 85)},
        {cmCut784, RGB(0, 0, 0), 0, RGB(0, 0, 0)},
        {cmGray, RGB(255, 255, 255), 255, RGB(255, 255, 255)},
        {cmGray, RGB(255, 0, 0), 76, RGB(76, 76, 76)},
        {cmGray, RGB(0, 255, 0), 149, RGB(149, 149, 149)},
        {cmGray, RGB(0, 0, 255), 28, RGB(28, 28, 28)},
        {cmGray, RGB(0, 0, 0), 0, RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        MappedPicture p = MapTo8Bit(Filled(3, 2, c.colour), c.method);
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 3; ++x) ASSERT_EQ(IndexAt(p, x, row), c.index) << Name(c.method) << " colour " << c.colour;
        EXPECT_EQ(Entry(p, c.index), c.entry) << Name(c.method) << " colour " << c.colour;
    }
}

TEST(ColorMapping, TruncatingPalettesFillTheUnusedEntries) {
    struct Case {
        ColorMapping method;
        int firstFiller;
        TColor filler;
    };
    const Case cases[] = {{cmCut784, 224, kGrey}, {cmCut666, 216, kGrey}, {cmTripel, 192, clBlack}};
    for (const auto& c : cases) {
        MappedPicture p = MapTo8Bit(Filled(2, 2, clWhite), c.method);
        EXPECT_NE(Entry(p, c.firstFiller - 1), c.filler) << Name(c.method);
        for (int i = c.firstFiller; i < 256; ++i) ASSERT_EQ(Entry(p, i), c.filler) << Name(c.method) << " entry " << i;
    }
}

TEST(ColorMapping, LevelTablesPickTheNearestLevelAndTheLowerOneOnATie) {
    // Each level table is seen through one channel of a truncating method; a
    // 256-pixel row holds every value of that channel. The thresholds are where
    // the nearest level changes; 7 and 8 levels have exact ties (64 between 43
    // and 85, 18 between 0 and 36) that must go to the lower level.
    struct Case {
        const char* name;
        ColorMapping method;
        TColor (*colour)(int v);
        int (*level)(int index);
        uint8_t (*channel)(TColor entry);
        std::vector<int> thresholds;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {"4 levels (blue of 7x8x4)", cmCut784, [](int v) { return RGB(0, 0, uint8_t(v)); },
         [](int i) { return i % 4; }, GetBValue, {43, 128, 213}, {0, 85, 170, 255}},
        {"8 levels (green of 7x8x4)", cmCut784, [](int v) { return RGB(0, uint8_t(v), 0); },
         [](int i) { return (i / 4) % 8; }, GetGValue, {19, 55, 92, 128, 165, 201, 238},
         {0, 36, 73, 109, 146, 182, 219, 255}},
        {"7 levels (red of 7x8x4)", cmCut784, [](int v) { return RGB(uint8_t(v), 0, 0); },
         [](int i) { return i / 32; }, GetRValue, {22, 65, 107, 150, 192, 235}, {0, 43, 85, 128, 170, 213, 255}},
        {"6 levels (red of 6x6x6)", cmCut666, [](int v) { return RGB(uint8_t(v), 0, 0); },
         [](int i) { return i / 36; }, GetRValue, {26, 77, 128, 179, 230}, {0, 51, 102, 153, 204, 255}},
    };
    for (const auto& c : cases) {
        std::vector<TColor> row;
        for (int v = 0; v < 256; ++v) row.push_back(c.colour(v));
        MappedPicture p = MapTo8Bit(FromStorageOrder(256, 1, row), c.method);
        for (int v = 0; v < 256; ++v) {
            int expected = 0;
            for (int t : c.thresholds) expected += v >= t;
            int index = IndexAt(p, v, 0);
            ASSERT_EQ(c.level(index), expected) << c.name << " value " << v;
            ASSERT_EQ(c.channel(Entry(p, index)), c.levels[size_t(expected)]) << c.name << " value " << v;
        }
    }
}

TEST(ColorMapping, TripelKeepsOneChannelInADiagonalCountedFromTheBottomRow) {
    // White: red, green and blue each at their top index 63, 127, 191. The
    // bottom image row is the first row in storage and starts with red; each
    // row further up starts one step further along the pattern.
    MappedPicture p = MapTo8Bit(Filled(5, 4, clWhite), cmTripel);
    const int expected[4][5] = {
        {63, 127, 191, 63, 127},  // top row: storage row 3
        {191, 63, 127, 191, 63},  // storage row 2
        {127, 191, 63, 127, 191}, // storage row 1
        {63, 127, 191, 63, 127},  // bottom row: storage row 0
    };
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(IndexAt(p, x, row), expected[row][x]) << x << "," << row;
    EXPECT_EQ(Entry(p, 63), RGB(252, 0, 0));
    EXPECT_EQ(Entry(p, 127), RGB(0, 252, 0));
    EXPECT_EQ(Entry(p, 191), RGB(0, 0, 252));

    // Each channel is kept at 6 bits: 200 / 4, 100 / 4, 40 / 4.
    MappedPicture q = MapTo8Bit(Filled(3, 1, RGB(200, 100, 40)), cmTripel);
    EXPECT_EQ(IndexAt(q, 0, 0), 50);
    EXPECT_EQ(IndexAt(q, 1, 0), 64 + 25);
    EXPECT_EQ(IndexAt(q, 2, 0), 128 + 10);
    EXPECT_EQ(Entry(q, 50), RGB(200, 0, 0));
    EXPECT_EQ(Entry(q, 64 + 25), RGB(0, 100, 0));
    EXPECT_EQ(Entry(q, 128 + 10), RGB(0, 0, 40));
}

// ---------------------------------------------------------------------------
// Frequency of use

TEST(ColorMapping, FrequencyKeepsFewColoursExactlyMostFrequentFirstTiesByFirstSeenFromTheBottom) {
    const TColor A = RGB(10, 20, 30), B = RGB(255, 0, 128), C = RGB(1, 2, 3), D = RGB(200, 201, 202),
                 E = RGB(0, 255, 0);
    // Image rows top to bottom. A, C and D are each used three times; stored
    // bottom row first, D is seen first, then C, and A only in the top row.
    const TColor picture[3][4] = {{A, A, A, B}, {C, C, B, D}, {D, D, C, E}};
    TBitmap source(4, 3, PixelFormat::pf24bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) source.SetPixel(x, y, picture[y][x]);

    MappedPicture p = MapTo8Bit(source, cmFrequency);
    EXPECT_EQ(p.colorsUsed, 0);
    const TColor expectedOrder[] = {D, C, A, B, E};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Entry(p, i), expectedOrder[i]) << "entry " << i;
    for (int i = 5; i < 256; ++i) ASSERT_EQ(Entry(p, i), kGrey) << "entry " << i;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(ShownAt(p, x, y), picture[y][x]) << x << "," << y;
}

TEST(ColorMapping, FrequencyKeepsExactly256ColoursWithoutFiller) {
    std::vector<TColor> colours;
    for (int i = 0; i < 256; ++i) colours.push_back(RGB(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)));
    MappedPicture p = MapTo8Bit(FromStorageOrder(32, 8, colours), cmFrequency);
    std::set<TColor> entries;
    for (int i = 0; i < 256; ++i) entries.insert(Entry(p, i));
    EXPECT_EQ(entries, std::set<TColor>(colours.begin(), colours.end()));
    for (size_t k = 0; k < colours.size(); ++k)
        ASSERT_EQ(ShownAt(p, int(k) % 32, 7 - int(k) / 32), colours[k]) << "pixel " << k;
}

TEST(ColorMapping, FrequencyGivesALeftOverColourItsNearestEntryTheLowestOnATie) {
    // 256 colours used twice each, and one colour used once, stored first so
    // that only its count keeps it out. (101, 0, 0) lies exactly between
    // (102, 0, 0) and (100, 0, 0); the reds are stored in falling order, so
    // (102, 0, 0) has the lower palette index.
    const TColor leftOver = RGB(101, 0, 0);
    std::vector<TColor> colours{leftOver};
    for (int k = 127; k >= 0; --k) colours.insert(colours.end(), 2, RGB(uint8_t(2 * k), 0, 0));
    for (int k = 0; k < 128; ++k) colours.insert(colours.end(), 2, RGB(uint8_t(2 * k), 255, 0));
    ASSERT_EQ(colours.size(), 27u * 19u);
    MappedPicture p = MapTo8Bit(FromStorageOrder(27, 19, colours), cmFrequency);

    EXPECT_EQ(Entry(p, 0), RGB(254, 0, 0));
    EXPECT_EQ(Entry(p, 76), RGB(102, 0, 0));
    EXPECT_EQ(Entry(p, 77), RGB(100, 0, 0));
    EXPECT_EQ(Entry(p, 255), RGB(254, 255, 0));
    EXPECT_EQ(IndexAt(p, 0, 18), 76); // the first stored pixel: bottom-left
    for (size_t k = 1; k < colours.size(); ++k)
        ASSERT_EQ(ShownAt(p, int(k) % 27, 18 - int(k) / 27), colours[k]) << "pixel " << k;
}

namespace {
// Colour t of a grid in steps of 16 (blue fastest, then green, then red), plus low bits.
TColor GridColour(int t, int dr, int dg, int db) {
    return RGB(uint8_t((t / 256) * 16 + dr), uint8_t(((t / 16) % 16) * 16 + dg), uint8_t((t % 16) * 16 + db));
}
} // namespace

TEST(ColorMapping, FrequencyDropsLowBitsBlueFirstThenRedThenGreenUntilTheColoursFit) {
    // 3000 colours: 1500 base colours, then each again with bit 0 set in the
    // variant's channels. Dropping exactly those bits merges every pair into its
    // base colour; until then there are more than 2049 colours. Every base colour
    // has bit 1 set, so a bit dropped too many shows in the palette, and bit 0 set
    // in the channels that must keep full precision.
    struct Case {
        const char* name;
        int baseR, baseG, baseB; // low bits of the base colours
        int varR, varG, varB;    // added in the second copy
    };
    const Case cases[] = {
        {"blue only", 3, 3, 2, 0, 0, 1},
        {"blue, then red", 2, 3, 2, 1, 0, 1},
        {"blue, red, then green", 2, 2, 2, 1, 1, 1},
    };
    for (const auto& c : cases) {
        std::vector<TColor> colours;
        for (int t = 0; t < 1500; ++t) colours.push_back(GridColour(t, c.baseR, c.baseG, c.baseB));
        for (int t = 0; t < 1500; ++t)
            colours.push_back(GridColour(t, c.baseR + c.varR, c.baseG + c.varG, c.baseB + c.varB));
        MappedPicture p = MapTo8Bit(FromStorageOrder(60, 50, colours), cmFrequency);

        // Every merged colour is used twice: the first 256 base colours make the palette.
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(Entry(p, i), GridColour(i, c.baseR, c.baseG, c.baseB)) << c.name << " entry " << i;
            ASSERT_EQ(GetBValue(Entry(p, i)) & 1, 0) << c.name << " entry " << i;
        }
        // Base t and its variant share one entry: the one of equal green and blue.
        for (size_t k = 0; k < colours.size(); ++k) {
            int t = int(k % 1500);
            ASSERT_EQ(IndexAt(p, int(k) % 60, 49 - int(k) / 60), t % 256) << c.name << " pixel " << k;
        }
    }
}

TEST(ColorMapping, FrequencyHistogramHolds2049ColoursBeforeDroppingBits) {
    // Pairs that differ only in the lowest blue bit; with 2049 colours the last
    // one has no partner. Colour 1 is the first with an odd blue.
    struct Case {
        int colours, width, height; // one pixel per colour
        bool blueDropped;
    };
    const Case cases[] = {{2049, 683, 3, false}, {2050, 1025, 2, true}};
    for (const auto& c : cases) {
        std::vector<TColor> colours;
        for (int k = 0; k < c.colours; ++k) colours.push_back(GridColour(k / 2, 0, 0, k % 2));
        MappedPicture p = MapTo8Bit(FromStorageOrder(c.width, c.height, colours), cmFrequency);
        EXPECT_EQ(Entry(p, 1), c.blueDropped ? GridColour(1, 0, 0, 0) : GridColour(0, 0, 0, 1)) << c.colours;
    }
}

// ---------------------------------------------------------------------------
// Median cut

TEST(ColorMapping, MedianCutOfOneColourIsOneBoxAtTheUpperCornerOfItsCell) {
    struct Case {
        TColor colour;
        TColor entry;
    };
    const Case cases[] = {
        {RGB(100, 50, 200), RGB(6 * 16 + 15, 3 * 16 + 15, 12 * 16 + 15)},
        {RGB(255, 255, 255), RGB(255, 255, 255)},
        {RGB(16, 0, 0), RGB(31, 15, 15)},
        {RGB(10, 5, 15), RGB(0, 0, 0)}, // the cell nearest black shows as black, not (15, 15, 15)
        {RGB(0, 0, 0), RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        MappedPicture p = MapTo8Bit(Filled(3, 3, c.colour), cmMedianCut);
        EXPECT_EQ(p.colorsUsed, 1) << c.colour;
        EXPECT_EQ(Entry(p, 0), c.entry) << c.colour;
        for (int i = 1; i < 256; ++i) ASSERT_EQ(Entry(p, i), clBlack) << c.colour << " entry " << i;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) ASSERT_EQ(IndexAt(p, x, y), 0) << c.colour;
    }
}

TEST(ColorMapping, MedianCutSplitsBoxesInTheOrderWorkedOutByHand) {
    // Each case lists cells (4-bit red, green, blue), their pixel counts and the
    // box each cell must end up in. Cells with equal coordinates on the split
    // channel make the sort's handling of ties visible: both the short insertion
    // sort (which moves a cell past equal ones) and the partitioning sort for 8
    // cells or more decide which of them fall below the median.
    struct Cell {
        int r4, g4, b4, count, box;
    };
    struct Case {
        const char* name;
        std::vector<Cell> cells;
        int boxes;
    };
    const std::vector<Case> cases = {
        // Red first: all four tie on red except (15,0,0); the insertion sort puts
        // (0,15,0) and (0,0,15) below the median, then green and red split the rest.
        {"four corners", {{0, 0, 0, 1, 1}, {15, 0, 0, 1, 3}, {0, 15, 0, 1, 2}, {0, 0, 15, 1, 0}}, 4},
        // Eight cells: partition around cell 4 on red, then insertion sorts of the
        // parts; the heavy cells (15, 6) and (15, 7) swap places and (15, 6) joins
        // the lower box. Later splits run on green, then blue (all ties).
        {"eight cells",
         {{0, 0, 0, 1, 3},
          {0, 1, 0, 1, 6},
          {0, 2, 0, 1, 0},
          {0, 3, 0, 1, 5},
          {15, 4, 0, 3, 1},
          {15, 5, 0, 3, 7},
          {15, 6, 0, 3, 2},
          {15, 7, 0, 3, 4}},
         8},
        // Nine cells: the first partition on red stops with both scans on
        // (2, 15, 0)'s old place, so (2, 2, 1) ends up below the median. The box
        // of (2, 15, 0), (0, 15, 1), (1, 15, 8) is split on blue twice; the upper
        // part of the second split must end where its parent ended (blue 128),
        // which leaves green as its widest channel for the last split.
        {"nine cells",
         {{4, 0, 4, 1, 4},
          {0, 8, 15, 4, 5},
          {3, 1, 8, 4, 6},
          {2, 15, 0, 1, 2},
          {2, 2, 1, 2, 0},
          {0, 15, 1, 1, 8},
          {2, 4, 1, 1, 3},
          {8, 1, 4, 3, 1},
          {1, 15, 8, 1, 7}},
         9},
    };
    for (const auto& c : cases) {
        std::vector<TColor> colours;
        for (const Cell& cell : c.cells)
            colours.insert(colours.end(), size_t(cell.count),
                           RGB(uint8_t(cell.r4 * 16), uint8_t(cell.g4 * 16), uint8_t(cell.b4 * 16)));
        MappedPicture p = MapTo8Bit(FromStorageOrder(int(colours.size()), 1, colours), cmMedianCut);
        EXPECT_EQ(p.colorsUsed, c.boxes) << c.name;
        size_t k = 0;
        for (const Cell& cell : c.cells) {
            ASSERT_EQ(IndexAt(p, int(k), 0), cell.box) << c.name << " cell " << cell.r4 << "," << cell.g4 << ","
                                                       << cell.b4;
            k += size_t(cell.count);
            TColor entry = (cell.r4 | cell.g4 | cell.b4) == 0
                               ? clBlack
                               : RGB(uint8_t(cell.r4 * 16 + 15), uint8_t(cell.g4 * 16 + 15), uint8_t(cell.b4 * 16 + 15));
            EXPECT_EQ(Entry(p, cell.box), entry) << c.name << " box " << cell.box;
        }
        for (int i = c.boxes; i < 256; ++i) ASSERT_EQ(Entry(p, i), clBlack) << c.name << " entry " << i;
    }
}

TEST(ColorMapping, MedianCutWithMoreCellsThanBoxesAveragesEachBoxOverItsCells) {
    // Every cell of the grid, with uneven pixel counts: 256 boxes are reached
    // while boxes still hold several cells. A box's colour is the plain average
    // of its cells' upper corners, whatever their pixel counts.
    std::vector<TColor> colours;
    std::vector<int> cellOfPixel;
    for (int cell = 0; cell < 4096; ++cell) {
        int r4 = cell >> 8, g4 = (cell >> 4) & 15, b4 = cell & 15;
        int count = 1 + (cell * 7) % 5;
        for (int i = 0; i < count; ++i) {
            colours.push_back(RGB(uint8_t(r4 * 16 + i), uint8_t(g4 * 16 + 2 * i), uint8_t(b4 * 16 + 3 * i)));
            cellOfPixel.push_back(cell);
        }
    }
    MappedPicture p = MapTo8Bit(FromStorageOrder(int(colours.size()), 1, colours), cmMedianCut);
    ASSERT_EQ(p.colorsUsed, 256);

    std::map<int, int> boxOfCell;
    std::map<int, std::vector<int>> cellsOfBox;
    for (size_t k = 0; k < colours.size(); ++k) {
        int cell = cellOfPixel[k], box = IndexAt(p, int(k), 0);
        auto [it, fresh] = boxOfCell.emplace(cell, box);
        ASSERT_EQ(it->second, box) << "cell " << cell << " split across boxes";
        if (fresh) cellsOfBox[box].push_back(cell);
    }
    ASSERT_EQ(cellsOfBox.size(), 256u);
    bool someBoxHoldsSeveralCells = false;
    for (const auto& [box, cells] : cellsOfBox) {
        someBoxHoldsSeveralCells |= cells.size() > 1;
        int sum[3] = {0, 0, 0};
        for (int cell : cells) {
            sum[0] += (cell >> 8) * 16 + 15;
            sum[1] += ((cell >> 4) & 15) * 16 + 15;
            sum[2] += (cell & 15) * 16 + 15;
        }
        int n = int(cells.size());
        TColor expected = RGB(uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n));
        if (sum[0] / n <= 16 && sum[1] / n <= 16 && sum[2] / n <= 16) expected = clBlack;
        EXPECT_EQ(Entry(p, box), expected) << "box " << box << " of " << n << " cells";
    }
    EXPECT_TRUE(someBoxHoldsSeveralCells);
}

// ---------------------------------------------------------------------------
// Source layouts

TEST(ColorMapping, EverySourceLayoutMapsLikeTheSameColoursIn24Bits) {
    // The reference is built from the colours each layout actually holds (16 and
    // 15 bits, and 8 bits with its palette, round colours on the way in).
    const int w = 23, h = 7;
    auto colourAt = [](int x, int y) {
        return RGB(uint8_t(x * 11), uint8_t(y * 37 + x), uint8_t((x * y * 5 + 7) % 256));
    };
    std::vector<std::pair<std::string, TBitmap>> sources;
    for (auto pf : {PixelFormat::pf32bit, PixelFormat::pfDevice, PixelFormat::pf16bit, PixelFormat::pf15bit,
                    PixelFormat::pf8bit, PixelFormat::pf4bit}) {
        TBitmap b(w, h, pf);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.SetPixel(x, y, colourAt(x, y));
        sources.emplace_back("format " + std::to_string(int(pf)), b);
    }
    {
        // A decoded GIF frame: device-dependent, stored as indices.
        std::vector<RGBQuad> palette;
        for (int i = 0; i < 40; ++i) palette.push_back(QuadOf(RGB(uint8_t(i * 6), uint8_t(255 - i * 5), uint8_t(i * i))));
        PixelBuffer indices(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) indices.data()[y * w + x] = uint8_t((x + 3 * y) % 40);
        sources.emplace_back("indexed device frame", TBitmap::DeviceFromIndexed(w, h, std::move(indices), palette));
    }

    for (const auto& [name, source] : sources) {
        TBitmap reference(w, h, PixelFormat::pf24bit);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) reference.SetPixel(x, y, source.Pixel(x, y));
        for (ColorMapping m : kAllMethods) {
            MappedPicture got = MapTo8Bit(source, m), want = MapTo8Bit(reference, m);
            EXPECT_EQ(got.colorsUsed, want.colorsUsed) << name << ", " << Name(m);
            EXPECT_EQ(got.bitmap.Palette(), want.bitmap.Palette()) << name << ", " << Name(m);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(IndexAt(got, x, y), IndexAt(want, x, y)) << name << ", " << Name(m) << " at " << x << "," << y;
        }
        // The conversion works on a copy: the source keeps its layout and pixels.
        EXPECT_NE(source.GetPixelFormat(), PixelFormat::pf24bit) << name;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(source.Pixel(x, y), reference.Pixel(x, y)) << name;
    }
}

// Turning, mirroring, graying and centring frames of a document, and putting
// a new picture in place of a frame.
#include "transform/FrameTransforms.h"
#include "transform/StretchBitmap.h"

#include "support/ErrorOf.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korbelt {
namespace {

using test::ErrorOf;

// 256 different colours, none of them white.
std::vector<RGBQuad> RichPalette() {
    std::vector<RGBQuad> p(256);
    // Red runs from 0 to 255, so no two entries are alike. The mask keeps the third byte at 127 or
    // below, so no entry can be white.
    for (int i = 0; i < 256; ++i) p[size_t(i)] = RGBQuad{uint8_t(i), uint8_t(255 - i), uint8_t((i * 37) & 0x7F), 0};
    return p;
}

// The index wraps to a byte. For example, (2, 3) gives 38 + 21 = 59, and (14, 0) gives 266, stored
// as 10. Neighbouring pixels therefore almost always differ, so a misplaced pixel shows up in a
// comparison.
uint8_t IndexAt(int x, int y) { return uint8_t(x * 19 + y * 7); }

// A frame as decoding leaves it: indices kept behind a device bitmap.
TBitmap DecodedLike(int w, int h, std::vector<RGBQuad> palette = RichPalette()) {
    // The indices are row-major with `w` per row, top row first. They and the palette are handed
    // to the bitmap with std::move.
    PixelBuffer indices(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) indices.data()[size_t(y * w + x)] = IndexAt(x, y);
    return TBitmap::DeviceFromIndexed(w, h, std::move(indices), std::move(palette));
}

// Shows the same colours as DecodedLike at the same size, because each pixel gets the palette
// colour of its IndexAt index. It stores no indices, so it exercises the colour paths of the
// transforms.
TBitmap TrueColor(int w, int h) {
    TBitmap b(w, h, PixelFormat::pf24bit);
    const auto pal = RichPalette();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, ColorOf(pal[IndexAt(x, y)]));
    return b;
}

// Collects every row's indices into one top-down buffer, `Width()` per row, so that two bitmaps'
// index layouts can be compared with a single EXPECT_EQ.
std::vector<uint8_t> IndicesOf(const TBitmap& b) {
    std::vector<uint8_t> out(size_t(b.Width()) * size_t(b.Height()));
    for (int y = 0; y < b.Height(); ++y) b.ReadRowIndices(y, 0, b.Width(), out.data() + size_t(y * b.Width()));
    return out;
}

void ExpectSameColors(const TBitmap& a, const TBitmap& b) {
    // The sizes are asserted first so that the pixel loop never reads outside the smaller bitmap.
    // An ASSERT here only leaves this helper, stopping at the first differing pixel and reporting
    // its coordinates.
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
}

// The document after writing and reading back: what a saved file shows.
std::unique_ptr<TGIFImage> Reread(TGIFImage& doc) {
    // The document is written to GIF bytes and read into a fresh document. DecodeFrames must
    // follow ReadGif so that the frames' DecodedBitmap pictures exist for the tests.
    const auto bytes = doc.WriteGif();
    auto again = std::make_unique<TGIFImage>();
    again->ReadGif(bytes.data(), bytes.size());
    again->DecodeFrames();
    return again;
}

// Each right angle must give a bitmap that still has the full palette and shows the same colours
// as RotateFrameBitmap applied to a copy of the frame.
TEST(TurnedPicture, rightAnglesOfAnIndexedFrameKeepItsIndicesAndPalette) {
    const TBitmap frame = DecodedLike(13, 7);
    // 0 checks that no turn is still a valid turn. -90 checks that a negative angle is accepted
    // like its positive equivalent.
    for (int angle : {90, 180, 270, 0, -90}) {
        SCOPED_TRACE(angle);
        const TBitmap turned = TurnedPicture(frame, angle);
        EXPECT_TRUE(turned.HasPalette());
        EXPECT_EQ(turned.Palette(), RichPalette());
        // The same pixels as the colour turn of the same picture.
        TBitmap colours = frame, expected;
        RotateFrameBitmap(colours, expected, angle);
        ExpectSameColors(turned, expected);
    }
}

// The 256-entry table uses only entries 0 to 3; the rest are identical gray fillers no pixel
// refers to. A 30-degree turn leaves the corners uncovered, so white must be placed in one of the
// unused slots while the indices are kept.
TEST(TurnedPicture, freeAnglesKeepIndicesWithWhiteInAFreeSlot) {
    // Four colours in a 256-entry table: white takes an index no pixel uses.
    std::vector<RGBQuad> four(256, RGBQuad{128, 128, 128, 128});
    for (int i = 0; i < 4; ++i) four[size_t(i)] = RGBQuad{uint8_t(60 * i), 0, 200, 0};
    // 200 pixels cycle through indices 0, 1, 2, 3, so every used colour appears and the turned
    // picture can be checked for exactly those.
    PixelBuffer px(size_t(20 * 10));
    for (int i = 0; i < 200; ++i) px.data()[i] = uint8_t(i % 4);
    const TBitmap frame = TBitmap::DeviceFromIndexed(20, 10, std::move(px), four);
    const TBitmap turned = TurnedPicture(frame, 30);
    ASSERT_TRUE(turned.HasPalette());
    TBitmap colours = frame, expected;
    RotateFrameBitmap(colours, expected, 30);
    ExpectSameColors(turned, expected);
    std::set<TColor> seen;
    for (int y = 0; y < turned.Height(); ++y)
        for (int x = 0; x < turned.Width(); ++x) seen.insert(turned.Pixel(x, y));
    // Five colours means the four used ones plus white in the uncovered corners. No gray filler
    // entry may show, since no source pixel uses one.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen.count(clWhite));
}

TEST(TurnedPicture, aFrameUsingAll256ColoursTurnsByColourWithWhiteCorners) {
    // A 64 x 64 picture from IndexAt uses all 256 indices. With no free slot for white, the free
    // turn must fall back to true colour (no palette), and the uncovered corner (0, 0) shows
    // white.
    const TBitmap frame = DecodedLike(64, 64); // every index used, no white
    const TBitmap turned = TurnedPicture(frame, 45);
    EXPECT_FALSE(turned.HasPalette());
    EXPECT_EQ(turned.Pixel(0, 0), clWhite);
    TBitmap colours = frame, expected;
    RotateFrameBitmap(colours, expected, 45);
    ExpectSameColors(turned, expected);
}

// Turns by free angles, negative and past a whole turn among them, against
// tests/transform/reference/rotation_reference.py, which works the turn out
// from its rules apart from the plane mapper. The 12 x 8 picture has 96
// colours, one a pixel (pixel (x, y) has index y * 12 + x), so every byte says
// which source pixel landed there; the sizes differ between -30 and 330
// degrees (14 x 12 against 15 x 13), since their sines round differently.
struct FreeTurnCase {
    // `width` and `height` are the turned picture's expected size. The `pixels` string holds
    // exactly `width` * `height` two-digit hex numbers, a count the test asserts before comparing.
    int angle, width, height;
    const char* pixels; // source pixel numbers in hex, top row first; FF: white
};
// Angles that are the same turn can still produce different results here. -30 and 690 carry the
// same expected pixels, as do -120 and 600, but 30 and -330 give 14 x 12 against 15 x 13, so the
// angle is not reduced to one turn before the size is worked out.
const FreeTurnCase kFreeTurns[] = {
    {-30, 14, 12, "FFFFFF0001FFFFFFFFFFFFFFFFFFFFFFFF0C0D0203FFFFFFFFFFFFFFFFFF18190D0E0F04FFFFFFFFFFFFFF3031251A1B0F100607FFFFFFFFFF3C3D3233271C1112130809FFFF48493D3E3F34291E1F1314150A0B54554A4B3F4036372B2021151617FFFF56574C41424338392D2223FFFFFFFFFF584E4F4344453A3BFFFFFFFFFFFFFF5A5B5051454647FFFFFFFFFFFFFFFFFF5C5D5253FFFFFFFFFFFFFFFFFFFFFFFF5E5FFFFFFF"},
    {30, 14, 12, "FFFFFFFFFFFFFFFFFF0A0BFFFFFFFFFFFFFFFFFFFF08091617FFFFFFFFFFFFFFFF06071415152223FFFFFFFFFFFF0412131320212D3A3BFFFFFF020310111E1F2B38394647FF00010E0F0F1C29363744454552530C0D0D1A1B273442434350515E5FFF181925323340414E4F5C5DFFFFFFFF30313E3F3F4C5A5BFFFFFFFFFFFF3C3D3D4A4B58FFFFFFFFFFFFFFFFFF48495657FFFFFFFFFFFFFFFFFFFF5455FFFFFFFFFFFFFFFFFF"},
    {-120, 12, 14, "FFFFFFFFFF5448FFFFFFFFFFFFFFFFFFFF55493C30FFFFFFFFFFFFFF564A3D3D3118FFFFFFFFFFFF574B3E3225190C00FFFFFF584C3F3F331A0D0D01FFFF5A4E414034271B0E02FFFFFF5B4F4236291C0F0F03FFFF5C504343371E111004FFFFFF5D5144382B1F1206FFFFFF5E5245453920131307FFFFFF5F53463A2D211408FFFFFFFFFFFF473B22151509FFFFFFFFFFFFFFFF23160AFFFFFFFFFFFFFFFFFFFF170BFFFFFFFFFF"},
    {420, 12, 14, "FFFFFFFFFF0B17FFFFFFFFFFFFFFFFFFFF0A1623FFFFFFFFFFFFFFFF091515223B47FFFFFFFFFFFF0814212D3A46535FFFFFFF07131320394545525EFFFFFF06121F2B3844515DFFFFFF0410111E374343505CFFFF030F0F1C2936424F5BFFFFFF020E1B273440414E5AFFFF010D0D1A333F3F4C58FFFFFF000C1925323E4B57FFFFFFFFFFFF18313D3D4A56FFFFFFFFFFFFFF303C4955FFFFFFFFFFFFFFFFFFFF4854FFFFFFFFFF"},
    {600, 12, 14, "FFFFFFFFFF5448FFFFFFFFFFFFFFFFFFFF55493C30FFFFFFFFFFFFFF564A3D3D3118FFFFFFFFFFFF574B3E3225190C00FFFFFF584C3F3F331A0D0D01FFFF5A4E414034271B0E02FFFFFF5B4F4236291C0F0F03FFFF5C504343371E111004FFFFFF5D5144382B1F1206FFFFFF5E5245453920131307FFFFFF5F53463A2D211408FFFFFFFFFFFF473B22151509FFFFFFFFFFFFFFFF23160AFFFFFFFFFFFFFFFFFFFF170BFFFFFFFFFF"},
    {690, 14, 12, "FFFFFF0001FFFFFFFFFFFFFFFFFFFFFFFF0C0D0203FFFFFFFFFFFFFFFFFF18190D0E0F04FFFFFFFFFFFFFF3031251A1B0F100607FFFFFFFFFF3C3D3233271C1112130809FFFF48493D3E3F34291E1F1314150A0B54554A4B3F4036372B2021151617FFFF56574C41424338392D2223FFFFFFFFFF584E4F4344453A3BFFFFFFFFFFFFFF5A5B5051454647FFFFFFFFFFFFFFFFFF5C5D5253FFFFFFFFFFFFFFFFFFFFFFFF5E5FFFFFFF"},
    {-330, 15, 13, "FFFFFFFFFFFFFFFFFF0A0BFFFFFFFFFFFFFFFFFFFFFFFF09091617FFFFFFFFFFFFFFFFFF070808152223FFFFFFFFFFFFFFFF06061314212D3A3BFFFFFFFFFF030405121F202C39394647FFFFFF02020F101E2A373838455253FF0001010E1B1C293636434451515E5FFF0C0D1A26333435424F50505DFFFFFF18192532323F404E4E5B5CFFFFFFFFFF3031313E4B4C4D5AFFFFFFFFFFFFFFFF3C3D4A4A5758FFFFFFFFFFFFFFFFFF48494956FFFFFFFFFFFFFFFFFFFFFFFF5455FFFFFFFFFFFFFFFFFF"},
    {45, 14, 14, "FFFFFFFFFFFFFFFF0BFFFFFFFFFFFFFFFFFFFFFFFF0A0A17FFFFFFFFFFFFFFFFFFFF080916222FFFFFFFFFFFFFFFFF070714212E2E3BFFFFFFFFFFFF0606131F2C2D3A4653FFFFFFFF0405121E2B2B384552525FFFFF0303101D2A2A374350515EFFFF01020F1B282936424F4F5CFFFF00000D1A272734414E4E5BFFFFFFFF0C182526333F4C4D5AFFFFFFFFFFFF2424313E4B4B58FFFFFFFFFFFFFFFF303C494A57FFFFFFFFFFFFFFFFFFFF484855FFFFFFFFFFFFFFFFFFFFFFFF54FFFFFFFFFFFFFFFF"},
    {-405, 14, 14, "FFFFFFFFFF00FFFFFFFFFFFFFFFFFFFFFFFF0C0001FFFFFFFFFFFFFFFFFFFF24180D0203FFFFFFFFFFFFFFFF3024251A0F0304FFFFFFFFFFFF483C3126271B100506FFFFFFFF5448493E3327281D120607FFFFFFFF554A4B3F34292A1E130708FFFFFFFF574B4C41362A2B1F14090AFFFFFFFF584D4E42372B2C21160A0BFFFFFFFF5A4E4F43382D2E2217FFFFFFFFFFFF5B4F50453A2E2FFFFFFFFFFFFFFFFF5C5152463BFFFFFFFFFFFFFFFFFFFF5E5253FFFFFFFFFFFFFFFFFFFFFFFF5FFFFFFFFFFF"},
    {1000, 10, 13, "FFFFFFFF24180C00FFFF54483C3025190D01FFFF55493D31261A0E02FFFF564A3E32271B0F03FFFF574B3F3327281C1004FFFF584C4034291D1105FFFF594D41352A1E1206FFFF5A4E42362B1F1307FFFF5B4F43372B2C201408FFFF5C5044382D211509FFFF5D5145392E22160AFFFF5E52463A2F23170BFFFF5F53473BFFFFFFFF"},
};

// Red is 2n + 1, which stays odd and at most 191 for the 96 pixel numbers, so each number has its
// own colour and none is white or black. White can then stand only for an uncovered pixel. For
// example, n = 10 gives RGB(21, 245, 119).
TColor NumberedColour(int n) { return RGB(uint8_t(2 * n + 1), uint8_t(255 - n), uint8_t(n * 37 % 251)); }

TEST(TurnedPicture, freeAnglesAsGivenAgainstTheWorkedOutTurn) {
    constexpr int kW = 12, kH = 8;
    // Entries from 96 onwards stay black and unused by any pixel, so 96 is the first free index
    // and the one the turn must give to white.
    std::vector<RGBQuad> palette(256, RGBQuad{0, 0, 0, 0});
    PixelBuffer numbers(size_t(kW * kH));
    TBitmap colours(kW, kH, PixelFormat::pf24bit);
    // Pixel number n sits at (n % 12, n / 12) in both pictures: index n in the indexed picture,
    // NumberedColour(n) in the true-colour one. One expected table therefore checks both turn
    // paths.
    for (int n = 0; n < kW * kH; ++n) {
        palette[size_t(n)] = QuadOf(NumberedColour(n));
        numbers.data()[n] = uint8_t(n);
        colours.SetPixel(n % kW, n / kW, NumberedColour(n));
    }
    const TBitmap indexed = TBitmap::DeviceFromIndexed(kW, kH, std::move(numbers), palette);
    for (const FreeTurnCase& c : kFreeTurns) {
        SCOPED_TRACE(c.angle);
        std::vector<int> expected;
        // Reads the string two characters at a time as base-16 numbers until the terminating null.
        for (const char* p = c.pixels; *p; p += 2) expected.push_back(std::stoi(std::string(p, 2), nullptr, 16));
        ASSERT_EQ(expected.size(), size_t(c.width * c.height));
        // Indices: white takes the first index no pixel uses, 96.
        const TBitmap turned = TurnedPicture(indexed, c.angle);
        ASSERT_EQ(turned.Width(), c.width);
        ASSERT_EQ(turned.Height(), c.height);
        const std::vector<uint8_t> indices = IndicesOf(turned);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(indices[i], expected[i] == 0xFF ? kW * kH : expected[i]) << "pixel " << i;
        EXPECT_EQ(ColorOf(turned.Palette()[kW * kH]), clWhite);
        // Colours: the same turn on a true-colour picture.
        const TBitmap turnedColours = TurnedPicture(colours, c.angle);
        ASSERT_EQ(turnedColours.Width(), c.width);
        ASSERT_EQ(turnedColours.Height(), c.height);
        // The same expected table, read as colours. Pixel i lies at (i % width, i / width), and FF
        // must be white.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(turnedColours.Pixel(int(i) % c.width, int(i) / c.width),
                      expected[i] == 0xFF ? clWhite : NumberedColour(expected[i]))
                << "pixel " << i;
    }
    // The size of a 100 x 100 frame at -30 degrees (the script prints it too).
    const TBitmap large = TurnedPicture(TBitmap(100, 100, PixelFormat::pf24bit), -30);
    EXPECT_EQ(large.Width(), 136);
    EXPECT_EQ(large.Height(), 136);
}

TEST(TurnedPicture, aPictureWithoutPixelsIsRefusedWithTheBoundsMessage) {
    // A bitmap of zero width and a default-constructed one are both refused with the same message,
    // for a right angle and for a free angle alike.
    EXPECT_EQ(ErrorOf([] { TurnedPicture(TBitmap(0, 4, PixelFormat::pf8bit), 90); }),
              "Source plane out of bitmap bounds.");
    EXPECT_EQ(ErrorOf([] { TurnedPicture(TBitmap(), 45); }), "Source plane out of bitmap bounds.");
}

TEST(MirroredPicture, reversesRowsOrTheirOrderAndTwiceRestoresEveryPixel) {
    // One indexed and one true-colour source, so that both the index path and the colour path of
    // the mirror are covered.
    const TBitmap pictures[] = {DecodedLike(9, 5), TrueColor(9, 5)};
    for (const TBitmap& source : pictures)
        for (bool leftRight : {true, false}) {
            SCOPED_TRACE(leftRight ? "left-right" : "top-bottom");
            const TBitmap once = MirroredPicture(source, leftRight);
            // The mirror keeps a palette exactly when the source stored indices. The DecodedLike
            // picture does; the 24-bit picture does not.
            EXPECT_EQ(once.HasPalette(), source.IsIndexedStorage());
            ASSERT_EQ(once.Width(), 9);
            ASSERT_EQ(once.Height(), 5);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 9; ++x)
                    ASSERT_EQ(once.Pixel(leftRight ? 8 - x : x, leftRight ? y : 4 - y), source.Pixel(x, y));
            ExpectSameColors(MirroredPicture(once, leftRight), source);
        }
}

TEST(MirroredPicture, twoColourFramesStayTwoColour) {
    // A 1-bit frame whose second entry is the one SetPixel(clRed) selects. Both a turn and a
    // mirror must keep pf1bit rather than widening the format.
    TBitmap mono(10, 3, PixelFormat::pf1bit);
    mono.SetPalette({RGBQuad{0, 0, 0, 0}, RGBQuad{0, 0, 255, 0}});
    mono.SetPixel(0, 0, clRed);
    mono.SetPixel(9, 2, clRed);
    const TBitmap turned = TurnedPicture(mono, 90);
    EXPECT_EQ(turned.GetPixelFormat(), PixelFormat::pf1bit);
    const TBitmap mirrored = MirroredPicture(mono, true);
    EXPECT_EQ(mirrored.GetPixelFormat(), PixelFormat::pf1bit);
    // Left-right mirroring moves red (0, 0) to (9, 0) and red (9, 2) to (0, 2). (0, 0) then takes
    // the unset, black pixel that was at (9, 0).
    EXPECT_EQ(mirrored.Pixel(9, 0), clRed);
    EXPECT_EQ(mirrored.Pixel(0, 2), clRed);
    EXPECT_EQ(mirrored.Pixel(0, 0), clBlack);
}

TEST(GrayLevel, weighsRedGreenBlueAndRoundsHalvesToEven) {
    struct Case {
        uint8_t r, g, b, gray;
    };
    // The cases imply weights of 0.30, 0.59 and 0.11, for example pure red gives 76.5, rounded to
    // the even 76. Green gives 150.45, which becomes 150, and blue gives 28.05, which becomes 28.
    const Case cases[] = {
        {0, 0, 0, 0},       {255, 255, 255, 255}, {255, 0, 0, 76},   {0, 255, 0, 150}, {0, 0, 255, 28},
        {5, 0, 0, 2},       // 1.5 -> 2
        {15, 0, 0, 4},      // 4.5 -> 4
        {0, 0, 50, 6},      // 5.5 -> 6
        {100, 100, 100, 100}, {10, 20, 30, 18}, // 3 + 11.8 + 3.3 = 18.1
    };
    for (const Case& c : cases) EXPECT_EQ(GrayLevel(c.r, c.g, c.b), c.gray) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(MakeGrayBitmap, indexedFramesGrayTheirPaletteAndKeepTheTransparentColour) {
    // The table is padded to 256 entries so that the frame looks like a decoded one. Pixels cycle
    // through the four named colours along each row.
    std::vector<RGBQuad> pal = {QuadOf(clLime), QuadOf(clRed), QuadOf(RGB(150, 150, 150)), QuadOf(clBlue)};
    pal.resize(256);
    PixelBuffer px(16);
    for (int i = 0; i < 16; ++i) px.data()[i] = uint8_t(i % 4);
    const TBitmap frame = TBitmap::DeviceFromIndexed(4, 4, std::move(px), pal);
    // Lime is transparent: it stays lime, and red, the gray of which (76.5, so 76) is
    // no clash, turns gray as usual.
    const TBitmap gray = MakeGrayBitmap(frame, clLime);
    ASSERT_TRUE(gray.HasPalette());
    // Graying an indexed frame rewrites only the palette; every pixel keeps its index.
    EXPECT_EQ(IndicesOf(gray), IndicesOf(frame));
    EXPECT_EQ(gray.Pixel(0, 0), clLime);
    EXPECT_EQ(gray.Pixel(1, 0), RGB(76, 76, 76));
    EXPECT_EQ(gray.Pixel(2, 0), RGB(150, 150, 150));
    EXPECT_EQ(gray.Pixel(3, 0), RGB(28, 28, 28));
    // A gray transparent colour: an opaque colour graying onto it moves a level.
    const TBitmap grayKept = MakeGrayBitmap(frame, RGB(150, 150, 150));
    EXPECT_EQ(grayKept.Pixel(2, 0), RGB(150, 150, 150)); // the transparent pixels
    EXPECT_EQ(grayKept.Pixel(0, 0), RGB(151, 151, 151)); // lime grays to 150
    // Without transparency every colour grays.
    EXPECT_EQ(MakeGrayBitmap(frame, clNone).Pixel(0, 0), RGB(150, 150, 150));
}

TEST(MakeGrayBitmap, trueColourFramesGiveGrayIndicesAndKeepTheTransparentColour) {
    // A true-colour frame, so graying must build a palette. Lime appears twice and must stay lime
    // both times, while white grays to itself.
    TBitmap picture(3, 2, PixelFormat::pf24bit);
    const TColor colours[] = {clLime, clRed, RGB(10, 20, 30), clWhite, clLime, RGB(5, 0, 0)};
    for (int i = 0; i < 6; ++i) picture.SetPixel(i % 3, i / 3, colours[i]);
    const TBitmap gray = MakeGrayBitmap(picture, clLime);
    ASSERT_TRUE(gray.HasPalette());
    const TColor expected[] = {clLime, RGB(76, 76, 76), RGB(18, 18, 18), clWhite, clLime, RGB(2, 2, 2)};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gray.Pixel(i % 3, i / 3), expected[i]) << i;
    // No other pixel shows the transparent colour.
    const TBitmap plain = MakeGrayBitmap(picture, clNone);
    // Without a transparent colour, lime grays normally to 150.
    EXPECT_EQ(plain.Pixel(0, 0), RGB(150, 150, 150));
}

TEST(CenteredOffset, roundsHalvesToTheEvenNeighbour) {
    // Each case is screen, size and expected offset. For example, (100 - 51) / 2 = 24.5 gives 24,
    // and (100 - 49) / 2 = 25.5 gives 26. Likewise 0.5 gives 0 and 1.5 gives 2.
    const int cases[][3] = {{100, 50, 25}, {100, 51, 24}, {100, 49, 26}, {100, 47, 26}, {100, 100, 0}, {10, 9, 0}, {10, 7, 2}};
    for (const auto& c : cases) EXPECT_EQ(CenteredOffset(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

// Three frames of 100 x 50 with properties of their own; frame `current` current.
std::unique_ptr<TGIFImage> ThreeFrames(int current) {
    // Frame i gets a delay of 100 + 10i ms, sits at (i, 2i), has disposal i + 1 and one comment
    // line. Every frame thus differs, and a property carried over from the wrong frame would be
    // caught. The document is written and reread so that its frames come from a file, as in the
    // editor. The current index is set last because rereading builds a new document.
    auto doc = std::make_unique<TGIFImage>();
    for (int i = 0; i < 3; ++i) {
        const TBitmap picture = TrueColor(100, 50);
        const int k = doc->AppendFrame(&picture);
        TGIFFrame& f = doc->FrameAt(k);
        f.SetDelayMs(uint16_t(100 + 10 * i));
        f.SetLeftTop(i, 2 * i);
        f.SetDisposalMode(uint8_t(i + 1));
        f.SetCommentLines({"frame " + std::to_string(i)});
    }
    doc->EncodeFrames();
    auto read = Reread(*doc);
    read->SetCurrentIndex(current);
    return read;
}

TEST(ApplyFrameEdit, theFrameKeepsItsPlaceAndPropertiesAndTheNextOneBecomesCurrent) {
    // Frame i lies at (i, 2i); the turned frame is 50 x 100.
    struct Case {
        // `screenWidth` and `screenHeight` are the bounding box after the edit. For k = 2, the
        // turned frame at (2, 4) is 50 x 100, reaching 104 down, while frame 1 reaches 101 across.
        int k, currentAfter, screenWidth, screenHeight;
    };
    // The next frame becomes current after the edit, except when the last frame is edited, where
    // current stays at 2.
    for (const Case c : {Case{0, 1, 102, 100}, Case{1, 2, 102, 102}, Case{2, 2, 101, 104}}) {
        SCOPED_TRACE(c.k);
        auto doc = ThreeFrames(c.k);
        // The transparent colour is set just before the edit, so the check after it shows the edit
        // carries it over.
        doc->FrameAt(c.k).SetTransparencyColor(ColorOf(RichPalette()[7]));
        std::vector<const TGIFItem*> items;
        // The items' addresses are kept to prove that the other frames remain the very same
        // objects and were not rebuilt.
        for (int i = 0; i < 3; ++i) items.push_back(&doc->FrameAt(i).Item());
        const TBitmap before = doc->FrameAt(c.k).DecodedBitmap();
        ApplyFrameEdit(*doc, c.k, {PictureEdit::Turn, 90});
        ASSERT_EQ(doc->FrameCount(), 3);
        EXPECT_EQ(doc->CurrentIndex(), c.currentAfter);
        for (int i = 0; i < 3; ++i)
            if (i != c.k) {
                EXPECT_EQ(&doc->FrameAt(i).Item(), items[size_t(i)]) << "frame " << i << " untouched";
            }
        TGIFFrame& f = doc->FrameAt(c.k);
        EXPECT_TRUE(f.HasEncodedData());
        EXPECT_EQ(f.PixelWidth(), 50);
        EXPECT_EQ(f.PixelHeight(), 100);
        EXPECT_EQ(f.DelayMs(), 100 + 10 * c.k);
        EXPECT_EQ(f.LeftTop(), (TPoint{c.k, 2 * c.k}));
        EXPECT_EQ(f.DisposalMode(), c.k + 1);
        EXPECT_EQ(f.TransparencyColor(), ColorOf(RichPalette()[7]));
        EXPECT_EQ(f.CommentLines(), TextLines{"frame " + std::to_string(c.k)});
        // In the 50 x 100 result, the source's top-left pixel must be at (0, 99).
        EXPECT_EQ(f.DecodedBitmap().Pixel(0, 99), before.Pixel(0, 0)); // top-left went to bottom-left
        // The screen is the bounding box of every frame again.
        EXPECT_EQ(doc->LogicalWidth(), c.screenWidth);
        EXPECT_EQ(doc->LogicalHeight(), c.screenHeight);
    }
}

// The frame uses all 256 indices (y * 16 + x % 16 over 16 rows). A 6 x 6 x 6 mapping cannot hold
// them, so any result that went through colour mapping would show wrong colours after saving.
TEST(ApplyFrameEdit, rightAnglesAndMirrorsKeepEveryColourWhateverTheMapping) {
    // 256 colours in a frame and the 6 x 6 x 6 mapping chosen: only keeping
    // the indices and palette gives the colours back.
    const FrameEdit edits[] = {{PictureEdit::Turn, 90},           {PictureEdit::Turn, 180},
                               {PictureEdit::Turn, 270},          {PictureEdit::MirrorLeftRight, 0},
                               {PictureEdit::MirrorTopBottom, 0}};
    for (const FrameEdit& edit : edits) {
        // The trace label is kind * 1000 + angle, so each of the five edits is told apart in a
        // failure.
        SCOPED_TRACE(int(edit.kind) * 1000 + edit.angle);
        TGIFImage doc;
        TBitmap picture(32, 16, PixelFormat::pf8bit);
        picture.SetPalette(RichPalette());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) picture.ScanLine(y)[x] = uint8_t(y * 16 + x % 16);
        doc.AppendFrame(&picture);
        doc.EncodeFrames();
        auto read = Reread(doc);
        read->SetDefaultColorMapping(cmCut666);
        const TBitmap original = read->FrameAt(0).DecodedBitmap();
        ApplyFrameEdit(*read, 0, edit);
        // The expected picture comes from the original decoded frame, and the result is checked
        // only after saving and rereading. The colours are therefore what the written file shows.
        auto saved = Reread(*read);
        TBitmap expected;
        if (edit.kind == PictureEdit::Turn) {
            TBitmap colours = original;
            RotateFrameBitmap(colours, expected, edit.angle);
        } else {
            expected = MirroredPicture(original, edit.kind == PictureEdit::MirrorLeftRight);
        }
        ExpectSameColors(saved->FrameAt(0).DecodedBitmap(), expected);
    }
}

// With a 4-entry global table, the edited frame must still use that table rather than a local
// copy. Its 2 bits per pixel and minimum code size 2 must also stay as they were.
TEST(ApplyFrameEdit, aTurnedFrameOfASmallGlobalTableIsWrittenAsBefore) {
    // Four colours in the global table: the turned frame still shows that
    // table (no copy of it in the file) with 2-bit codes, as the file had it.
    TGIFImage doc;
    TBitmap picture(40, 30, PixelFormat::pf8bit);
    picture.SetPalette({QuadOf(clRed), QuadOf(clLime), QuadOf(clBlue), QuadOf(clWhite)});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) picture.ScanLine(y)[x] = uint8_t((x / 3 + y) % 4);
    doc.AppendFrame(&picture);
    doc.EncodeFrames();
    auto read = Reread(doc);
    ASSERT_FALSE(read->FrameAt(0).OwnPalette());
    ASSERT_EQ(read->Header().globalPalette.count, 4);
    const TBitmap before = read->FrameAt(0).DecodedBitmap();
    for (const FrameEdit& edit : {FrameEdit{PictureEdit::Turn, 90}, FrameEdit{PictureEdit::MirrorTopBottom, 0}})
        ApplyFrameEdit(*read, 0, edit);
    const auto bytes = read->WriteGif();
    TGIFImage saved;
    saved.ReadGif(bytes.data(), bytes.size());
    EXPECT_FALSE(saved.FrameAt(0).OwnPalette());
    EXPECT_EQ(saved.FrameAt(0).Item().bitsPerPixel, 2);
    EXPECT_EQ(saved.FrameAt(0).Item().data.front(), 2); // the minimum code size
    // A quarter turn, then top-bottom: the picture mirrored along its diagonal.
    const TBitmap& after = saved.FrameAt(0).DecodedBitmap();
    ASSERT_EQ(after.Width(), 30);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(after.Pixel(x, y), before.Pixel(y, x)) << x << "," << y;
}

// Graying through a save and reread: lime is marked transparent and must stay lime, so the saved
// frame still shows nothing there.
TEST(ApplyFrameEdit, grayKeepsTransparentPixelsTransparentInTheSavedFile) {
    std::vector<RGBQuad> pal = {QuadOf(clLime), QuadOf(clRed), QuadOf(clBlue), QuadOf(clWhite)};
    TBitmap picture(4, 1, PixelFormat::pf8bit);
    picture.SetPalette(pal);
    for (int x = 0; x < 4; ++x) picture.ScanLine(0)[x] = uint8_t(x);
    TGIFImage doc;
    doc.AppendFrame(&picture);
    doc.FrameAt(0).SetTransparencyColor(clLime);
    doc.EncodeFrames();
    auto read = Reread(doc);
    ApplyFrameEdit(*read, 0, {PictureEdit::Gray, 0});
    auto saved = Reread(*read);
    const TGIFFrame& f = saved->FrameAt(0);
    EXPECT_EQ(f.TransparencyColor(), clLime);
    const TBitmap& b = f.DecodedBitmap();
    EXPECT_EQ(b.Pixel(0, 0), clLime); // still the transparent colour, so still see-through
    EXPECT_EQ(b.Pixel(1, 0), RGB(76, 76, 76));
    EXPECT_EQ(b.Pixel(2, 0), RGB(28, 28, 28));
    EXPECT_EQ(b.Pixel(3, 0), clWhite);
}

TEST(ApplyFrameEdit, aFrameWithoutPixelsIsRefusedAndTheDocumentKept) {
    // A frame without a picture (the reader gives an image of no width the
    // screen's width, so only a frame made without pixels has none).
    TGIFImage doc;
    // The first frame is appended without a graphic, so it has no pixels. The second gives the
    // document a real frame beside it.
    doc.AppendFrame(static_cast<const TGraphic*>(nullptr));
    const TBitmap picture = TrueColor(4, 5);
    doc.AppendFrame(&picture);
    doc.SetCurrentIndex(0);
    ASSERT_EQ(doc.FrameCount(), 2);
    ASSERT_EQ(doc.FrameAt(0).PixelWidth(), 0);
    const TGIFItem* item = &doc.FrameAt(0).Item();
    // A turn of the empty frame fails with the plane-bounds error. The frame count and the frame's
    // item must be unchanged, so nothing is replaced before the failure.
    EXPECT_EQ(ErrorOf([&] { ApplyFrameEdit(doc, 0, {PictureEdit::Turn, 90}); }), "Source plane out of bitmap bounds.");
    EXPECT_EQ(doc.FrameCount(), 2);
    EXPECT_EQ(&doc.FrameAt(0).Item(), item);
    // Mirrors and gray leave such a frame as it is.
    ApplyFrameEdit(doc, 0, {PictureEdit::MirrorLeftRight, 0});
    ApplyFrameEdit(doc, 0, {PictureEdit::Gray, 0});
    EXPECT_EQ(&doc.FrameAt(0).Item(), item);
}

TEST(CenterFrame, putsTheFrameInTheMiddleOfTheScreenWithoutChangingTheCurrentFrame) {
    TGIFImage doc;
    const TBitmap big = TrueColor(100, 100), small = TrueColor(50, 51);
    doc.AppendFrame(&big);
    doc.AppendFrame(&small);
    doc.EncodeFrames();
    doc.SetCurrentIndex(0);
    CenterFrame(doc, 1);
    EXPECT_EQ(doc.FrameAt(1).LeftTop(), (TPoint{25, 24}));
    EXPECT_EQ(doc.CurrentIndex(), 0);
    EXPECT_EQ(doc.LogicalWidth(), 100);
    EXPECT_EQ(doc.LogicalHeight(), 100);
}

} // namespace
} // namespace korbelt

#include "ReductionFixtures.h"
#include "document/GIFImage.h"
#include "reduction/FrameReduction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korbelt::reduction {
namespace {

// A 3 x 1 picture of `format` showing `colours`, its palette those colours in that order.
TBitmap Indexed(PixelFormat format, const std::vector<TColor>& colours) {
    TBitmap b(3, 1, format);
    std::vector<RGBQuad> palette;
    for (TColor c : colours) palette.push_back(QuadOf(c));
    b.SetPalette(palette);
    return b;
}

// How the editor and the tool reduce a frame: a two-colour frame keeps its
// colours in the editor and goes into the palette in the tool; 4- and 8-bit
// pictures are reduced in both, not taken over with their own table; pixels
// of the frame's transparent colour stay that colour, on entry 0.
TEST(ReduceFrame, whatComesOfAFramesPicture) {
    const TColor gray = test::Gray(40), key = RGB(1, 2, 3);
    // 1-bit: red, blue, red with blue transparent.
    TBitmap two = Indexed(PixelFormat::pf1bit, {clRed, clBlue});
    two.ScanLine(0)[0] = 0x40; // 0 1 0
    // 8-bit: white, gray, white.
    TBitmap eight = Indexed(PixelFormat::pf8bit, {clWhite, gray});
    eight.ScanLine(0)[1] = 1;
    const TBitmap truecolour = test::Picture24(3, 1, [&](int x, int) { return x == 0 ? clWhite : x == 1 ? key : gray; });
    struct Case {
        const char* name;
        const TBitmap* picture;
        TColor transparent;
        TwoColourPictures twoColour;
        std::vector<TColor> expected;
        int middleIndex; // the index of the middle pixel, -1: any
    };
    const Case cases[] = {
        {"two colours, kept", &two, clBlue, TwoColourPictures::Kept, {clRed, clBlue, clRed}, 1},
        {"two colours, reduced", &two, clBlue, TwoColourPictures::Reduced, {clBlack, clBlue, clBlack}, 0},
        {"8 bits, kept", &eight, clNone, TwoColourPictures::Kept, {clWhite, clBlack, clWhite}, -1},
        {"8 bits, reduced", &eight, clNone, TwoColourPictures::Reduced, {clWhite, clBlack, clWhite}, -1},
        {"true colour", &truecolour, key, TwoColourPictures::Kept, {clWhite, key, clBlack}, 0},
    };
    ReductionSettings monochrome;
    monochrome.method = rdMonochrome;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage doc;
        TGIFFrame& frame = doc.FrameAt(doc.AppendFrame(c.picture));
        frame.SetTransparencyColor(c.transparent);
        const TBitmap reduced = ReduceFrame(frame, monochrome, {}, c.twoColour);
        ASSERT_EQ(reduced.GetPixelFormat(), PixelFormat::pf8bit);
        std::vector<TColor> shown;
        for (int x = 0; x < 3; ++x) shown.push_back(reduced.Pixel(x, 0));
        EXPECT_EQ(shown, c.expected);
        if (c.middleIndex >= 0) {
            EXPECT_EQ(reduced.ConstScanLine(0)[1], c.middleIndex);
        }
    }
}

} // namespace
} // namespace korbelt::reduction

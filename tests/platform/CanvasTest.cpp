/*
 * Checks TBitmapCanvas drawing into TBitmap targets: stretching by whole columns and rows,
 * clipping and offset, a key colour left transparent, fills, frames and single pixels, and colour
 * matching on a 4-bit target. Shade gives each source column or row its own colour, so the colour
 * read at a destination pixel tells which source pixel landed there; Row reads a whole row for one
 * comparison.
 */
#include "platform/picture/Bitmap.h"
#include "platform/picture/Canvas.h"

#include <gtest/gtest.h>

using namespace korbelt;

namespace {
// For example Shade(0) is RGB(10, 0, 100) and Shade(6) is RGB(130, 30, 100); every index used here
// gives a distinct colour.
TColor Shade(int i) { return RGB(uint8_t(10 + 20 * i), uint8_t(5 * i), 100); }

std::vector<TColor> Row(const TBitmap& b, int y) {
    std::vector<TColor> v;
    for (int x = 0; x < b.Width(); ++x) v.push_back(b.Pixel(x, y));
    return v;
}
} // namespace

// The expected columns agree with floor(x * srcW / dstW): for 3 into 7, x = 4 gives 12 / 7 = 1,
// and for 7 into 3, x = 2 gives 14 / 3 = 4.
TEST(Canvas, StretchDrawRepeatsOrDropsWholeColumnsAndRows) {
    struct Case {
        int srcW, dstW;
        std::vector<int> sourceColumn; // which source column lands on each destination column
    };
    const Case cases[] = {
        {3, 7, {0, 0, 0, 1, 1, 2, 2}},
        {7, 3, {0, 2, 4}},
        {2, 2, {0, 1}},
        {4, 1, {0}},
    };
    for (const auto& c : cases) {
        TBitmap src(c.srcW, 1, PixelFormat::pf24bit);
        for (int x = 0; x < c.srcW; ++x) src.SetPixel(x, 0, Shade(x));
        TBitmap dst(c.dstW, 2, PixelFormat::pf24bit);
        TBitmapCanvas canvas(dst);
        canvas.StretchDrawBitmap({0, 0, c.dstW, 2}, src);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < c.dstW; ++x)
                EXPECT_EQ(dst.Pixel(x, y), Shade(c.sourceColumn[size_t(x)])) << c.srcW << "->" << c.dstW << " x=" << x;
    }
    // Rows follow the same rule: 7 rows into 3 take rows 0, 2 and 4.
    TBitmap tall(1, 7, PixelFormat::pf24bit);
    for (int y = 0; y < 7; ++y) tall.SetPixel(0, y, Shade(y));
    TBitmap small(1, 3, PixelFormat::pf24bit);
    // A temporary canvas is enough: the drawing lands in small itself.
    TBitmapCanvas(small).StretchDrawBitmap({0, 0, 1, 3}, tall);
    EXPECT_EQ(small.Pixel(0, 0), Shade(0));
    EXPECT_EQ(small.Pixel(0, 1), Shade(2));
    EXPECT_EQ(small.Pixel(0, 2), Shade(4));
}

// The 2 x 2 source stretched over 2..6 covers 2 x 2 destination pixels per source pixel, so only
// destination (2,2) lies inside the 3 x 3 bitmap, and it takes source (0,0), red; pixels outside
// the rectangle keep the white fill.
TEST(Canvas, StretchDrawIsClippedAndOffset) {
    TBitmap src(2, 2, PixelFormat::pf24bit);
    src.SetPixel(0, 0, clRed);
    src.SetPixel(1, 1, clBlue);
    TBitmap dst(3, 3, PixelFormat::pf24bit);
    TBitmapCanvas canvas(dst);
    canvas.BrushColor = clWhite;
    canvas.FillRect({0, 0, 3, 3});
    canvas.StretchDrawBitmap({2, 2, 6, 6}, src); // only its top-left pixel is inside
    EXPECT_EQ(dst.Pixel(2, 2), clRed);
    EXPECT_EQ(dst.Pixel(1, 1), clWhite);
}

// Fuchsia pixels of the 8-bit source are skipped, so the lime fill of the device bitmap stays
// there.
TEST(Canvas, KeyColourLeavesTheCanvasShowing) {
    TBitmap src(3, 1, PixelFormat::pf8bit);
    src.SetPixel(0, 0, clRed);
    src.SetPixel(1, 0, clFuchsia);
    src.SetPixel(2, 0, clBlue);
    TBitmap dst(3, 1, PixelFormat::pfDevice);
    TBitmapCanvas canvas(dst);
    canvas.BrushColor = clLime;
    canvas.FillRect({0, 0, 3, 1});
    canvas.DrawTransparent({0, 0, 3, 1}, src, clFuchsia);
    EXPECT_EQ(Row(dst, 0), (std::vector<TColor>{clRed, clLime, clBlue}));
}

// With pen width 2 the frame covers the two outer rows and columns, so on this 6 x 5 bitmap row 2
// keeps white only in columns 2 and 3; a pixel outside the bitmap reads as clNone.
TEST(Canvas, FillFrameAndPixels) {
    TBitmap dst(6, 5, PixelFormat::pf24bit);
    TBitmapCanvas canvas(dst);
    canvas.BrushColor = clWhite;
    canvas.FillRect({0, 0, 6, 5});
    canvas.PenColor = clRed;
    canvas.PenWidth = 2;
    canvas.FrameRect({0, 0, 6, 5});
    const TColor W = clWhite, R = clRed;
    EXPECT_EQ(Row(dst, 0), (std::vector<TColor>{R, R, R, R, R, R}));
    EXPECT_EQ(Row(dst, 2), (std::vector<TColor>{R, R, W, W, R, R}));
    EXPECT_EQ(Row(dst, 4), (std::vector<TColor>{R, R, R, R, R, R}));
    canvas.SetPixel(2, 2, clBlue);
    EXPECT_EQ(canvas.Pixel(2, 2), clBlue);
    EXPECT_EQ(canvas.Pixel(-1, 0), clNone);
}

// The brush RGB(250, 5, 5) is not a 4-bit entry, so the fill stores the nearest one, which reads
// back as pure red.
TEST(Canvas, DrawingOnAnIndexedBitmapTakesTheNearestEntry) {
    TBitmap dst(2, 1, PixelFormat::pf4bit);
    TBitmapCanvas canvas(dst);
    canvas.BrushColor = RGB(250, 5, 5);
    canvas.FillRect({0, 0, 2, 1});
    EXPECT_EQ(dst.Pixel(0, 0), clRed);
}

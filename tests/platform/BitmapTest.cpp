/*
 * Exercises TBitmap on its own and through the BMP reader and writer: conversion between formats,
 * the byte layout of rows, palette choice, copy-on-write sharing, device bitmaps held as indices,
 * and the errors for empty, invalid and oversized pictures. MakePattern fills a 9 x 3 bitmap from
 * PatternAt, and the conversion and round-trip tests compare every pixel back against PatternAt.
 * Because 9 is not a multiple of 8 or 2, the last byte of a 1-bit or 4-bit row is only partly
 * used, so padding mistakes show.
 */
#include "platform/Errors.h"
#include "platform/picture/BmpFormat.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/Palettes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace korbelt;

namespace {
// Eight formats including pfDevice, so the conversion test covers 64 ordered pairs, each format to
// itself included.
const PixelFormat kAllFormats[] = {PixelFormat::pf1bit,  PixelFormat::pf4bit,  PixelFormat::pf8bit,
                                   PixelFormat::pf15bit, PixelFormat::pf16bit, PixelFormat::pf24bit,
                                   PixelFormat::pf32bit, PixelFormat::pfDevice};

// A 9 x 3 checker-like pattern of black and white: every format holds both exactly,
// so any slip in bit order, nibble order, row order or padding shows as a wrong pixel.
TColor PatternAt(int x, int y) { return ((x * 7 + y * 3) % 5 < 2) ? clWhite : clBlack; }

// Pixels are written one by one through SetPixel, so the stored bytes come from the bitmap's own
// colour matching for that format.
TBitmap MakePattern(PixelFormat pf) {
    TBitmap b(9, 3, pf);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x) b.SetPixel(x, y, PatternAt(x, y));
    return b;
}
} // namespace

// A fresh pattern is built for every pair, so one conversion never feeds the next; ASSERT stops at
// the first wrong pixel and the message names both formats by their integer values.
TEST(Bitmap, ConversionBetweenEveryPairOfFormatsKeepsThePicture) {
    for (PixelFormat from : kAllFormats)
        for (PixelFormat to : kAllFormats) {
            TBitmap b = MakePattern(from);
            b.SetPixelFormat(to);
            ASSERT_EQ(b.GetPixelFormat(), to);
            ASSERT_EQ(b.Width(), 9);
            ASSERT_EQ(b.Height(), 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 9; ++x)
                    ASSERT_EQ(b.Pixel(x, y), PatternAt(x, y))
                        << "from " << int(from) << " to " << int(to) << " at " << x << "," << y;
        }
}

TEST(Bitmap, RowLayoutIsBottomUpPaddedToFourBytes) {
    struct Case {
        PixelFormat pf;
        int width, stride;
        int x;
        uint8_t byte0; // first byte of row 0 after setting pixel x of row 0 to white
        // Which byte of row 0 is checked; it need not be byte 0.
        int byteIndex;
    };
    // Strides are row bytes rounded up to four: 10 one-bit pixels take 2 bytes and pad to 4, 3
    // four-bit pixels take 2 and pad to 4, 5 eight-bit pixels pad to 8, 5 24-bit pixels (15 bytes)
    // pad to 16, and 3 two-byte 15-bit pixels (6 bytes) pad to 8. Pixel 9 in 1 bit lands in byte 1
    // as its second-highest bit, 0x40; pixel 1 in 24 bits starts at byte 3 with its blue byte;
    // pixel 1 in 15 bits starts at byte 2.
    const Case cases[] = {
        {PixelFormat::pf1bit, 10, 4, 0, 0x80, 0},  // most significant bit first
        {PixelFormat::pf1bit, 10, 4, 9, 0x40, 1},
        {PixelFormat::pf4bit, 3, 4, 0, 0xF0, 0},   // high nibble first (white is entry 15)
        {PixelFormat::pf4bit, 3, 4, 1, 0x0F, 0},
        {PixelFormat::pf8bit, 5, 8, 2, uint8_t(FindPaletteIndex(HalftonePalette256(), clWhite)), 2},
        {PixelFormat::pf24bit, 5, 16, 1, 255, 3},
        {PixelFormat::pf15bit, 3, 8, 1, 0xFF, 2},
    };
    for (const auto& c : cases) {
        // Two rows, so the memory order of rows can be seen.
        TBitmap b(c.width, 2, c.pf);
        ASSERT_EQ(b.Stride(), c.stride);
        b.SetPixel(c.x, 0, clWhite);
        // Row 0 (the top image row) is the last row in memory.
        EXPECT_EQ(b.ConstScanLine(0), b.ConstBits() + c.stride);
        EXPECT_EQ(b.ConstScanLine(0)[c.byteIndex], c.byte0) << int(c.pf) << " x=" << c.x;
        // Row 1 was never written, so the same byte there must still be zero: a new bitmap starts
        // with all bits clear.
        EXPECT_EQ(b.ConstScanLine(1)[c.byteIndex], 0) << int(c.pf);
    }
}

// RGB(10, 20, 30) is stored as the bytes 30, 20, 10.
TEST(Bitmap, TwentyFourBitRowsHoldBlueGreenRed) {
    TBitmap b(1, 1, PixelFormat::pf24bit);
    b.SetPixel(0, 0, RGB(10, 20, 30));
    const uint8_t* p = b.ConstScanLine(0);
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
}

// A 24-bit picture has no palette, so going to 8 bits takes HalftonePalette256; RGB(250, 2, 3)
// maps to its nearest entry, pure red, while the other two colours come back unchanged, as entries
// of that palette.
TEST(Bitmap, DownToEightBitsUsesTheDefaultPalette) {
    TBitmap b(3, 1, PixelFormat::pf24bit);
    b.SetPixel(0, 0, RGB(255, 0, 0));
    b.SetPixel(1, 0, RGB(250, 2, 3)); // not in the palette: nearest entry
    b.SetPixel(2, 0, RGB(192, 220, 192));
    b.SetPixelFormat(PixelFormat::pf8bit);
    EXPECT_EQ(b.Palette(), HalftonePalette256());
    EXPECT_EQ(b.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.Pixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.Pixel(2, 0), RGB(192, 220, 192));
}

// Both colours are entries of the 16-entry palette (the other fourteen are black), so widening to
// 8 bits keeps that palette and the indices 3 and 9 as they were instead of remapping to the
// halftone palette.
TEST(Bitmap, IndexedPictureKeepsItsOwnPaletteWhenItFits) {
    TBitmap b(2, 1, PixelFormat::pf4bit);
    std::vector<RGBQuad> pal(16, RGBQuad{});
    pal[3] = QuadOf(RGB(1, 2, 3));
    pal[9] = QuadOf(RGB(200, 100, 50));
    b.SetPalette(pal);
    b.SetPixel(0, 0, RGB(1, 2, 3));
    b.SetPixel(1, 0, RGB(200, 100, 50));
    b.SetPixelFormat(PixelFormat::pf8bit);
    EXPECT_EQ(b.Palette(), pal);
    EXPECT_EQ(b.ConstScanLine(0)[0], 3);
    EXPECT_EQ(b.ConstScanLine(0)[1], 9);
}

// Copy construction and copy assignment both share the buffer; the write to b gives b its own
// pixels while a and c keep sharing, and a still reads black because a new bitmap is zeroed.
TEST(Bitmap, CopySharesPixelsUntilOneSideWrites) {
    TBitmap a(64, 64, PixelFormat::pf24bit);
    TBitmap b = a;
    TBitmap c;
    c = a;
    EXPECT_TRUE(a.SharesPixelsWith(b));
    EXPECT_TRUE(a.SharesPixelsWith(c));
    EXPECT_EQ(a.ConstBits(), b.ConstBits());
    b.SetPixel(1, 1, clRed);
    EXPECT_FALSE(a.SharesPixelsWith(b));
    EXPECT_TRUE(a.SharesPixelsWith(c));
    EXPECT_EQ(a.Pixel(1, 1), clBlack);
    EXPECT_EQ(b.Pixel(1, 1), clRed);
    // Writing through a row pointer also unshares first.
    c.ScanLine(0)[0] = 7;
    EXPECT_FALSE(a.SharesPixelsWith(c));
    // The byte written through c's row pointer is not seen in a.
    EXPECT_EQ(a.ConstScanLine(0)[0], 0);
}

// Indices are read top row first: row 0 is {0, 1}, so pixel (1,0) is entry 1, blue, and row 1 is
// {1, 0}, so pixel (1,1) is entry 0, red.
TEST(Bitmap, DeviceBitmapStoredAsIndicesBehavesAsDevice) {
    std::vector<RGBQuad> pal = {QuadOf(clRed), QuadOf(clBlue)};
    PixelBuffer indices(4);
    const uint8_t rows[] = {0, 1, 1, 0};
    std::memcpy(indices.data(), rows, 4);
    TBitmap b = TBitmap::DeviceFromIndexed(2, 2, std::move(indices), pal);
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat::pfDevice);
    EXPECT_FALSE(b.HasPalette());
    EXPECT_TRUE(b.IsIndexedStorage());
    EXPECT_EQ(b.PixelBytes(), 4u); // one byte per pixel
    EXPECT_EQ(b.Pixel(1, 0), clBlue);
    EXPECT_EQ(b.Pixel(1, 1), clRed);
    // Raw rows are the 32-bit device layout.
    EXPECT_EQ(b.Stride(), 8);
    EXPECT_EQ(b.ConstScanLine(0)[4], 255); // blue byte of pixel (1,0)
    // Asking for raw rows turned the index storage into real 32-bit pixels.
    EXPECT_FALSE(b.IsIndexedStorage());
}

// An empty bitmap and a 26-byte buffer that only starts with "BM" both raise EInvalidGraphic with
// the same message.
TEST(Bitmap, WithoutAnImageRowAccessIsAnError) {
    TBitmap empty;
    EXPECT_TRUE(empty.Empty());
    try {
        empty.ScanLine(0);
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
    const uint8_t junk[] = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    try {
        ReadBmp(junk, sizeof junk);
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
}

// 65535 x 65535 pixels at 4 bytes each is about 17 billion bytes; the failure must be EOutOfMemory
// naming the size.
TEST(Bitmap, HugeSizesFailWithAClearMessage) {
    try {
        TBitmap b(65535, 65535, PixelFormat::pf32bit);
        FAIL() << "no error";
    } catch (const EOutOfMemory& e) {
        EXPECT_STREQ(e.what(), "Not enough memory for a picture of 65535 x 65535 pixels");
    }
}

// Each format is written to BMP bytes and read back; the bit count and every pixel must survive,
// pfDevice included.
TEST(Bitmap, BmpRoundTripOfEveryFormat) {
    for (PixelFormat pf : kAllFormats) {
        TBitmap a = MakePattern(pf);
        auto bytes = WriteBmp(a);
        TBitmap b = ReadBmp(bytes.data(), bytes.size());
        EXPECT_EQ(b.BitsPerPixel(), a.BitsPerPixel());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) ASSERT_EQ(b.Pixel(x, y), PatternAt(x, y)) << int(pf);
    }
}

#include "platform/picture/Bitmap.h"

#include <gtest/gtest.h>

using namespace korbelt;

TEST(Bitmap, CopySharesPixelsUntilOneSideWrites) {
    TBitmap a(4, 3, PixelFormat::pf24bit);
    TBitmap b = a;
    EXPECT_TRUE(a.SharesPixelsWith(b));
    EXPECT_EQ(a.ConstBits(), b.ConstBits());
    b.SetPixel(1, 1, clRed);
    EXPECT_FALSE(a.SharesPixelsWith(b));
    EXPECT_EQ(a.Pixel(1, 1), clBlack);
    EXPECT_EQ(b.Pixel(1, 1), clRed);
}

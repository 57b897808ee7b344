// JPEG pictures: libjpeg's errors and what saving and copying keep.
#include "FormatFixtures.h"

#include "platform/Errors.h"
#include "platform/picture/Jpeg.h"

#include <gtest/gtest.h>

#include <string>

using namespace korbelt;
using namespace korbelt::fixtures;

namespace {

std::string LoadError(const std::vector<uint8_t>& bytes) {
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(bytes.data(), bytes.size());
    } catch (const EInvalidGraphic& e) {
        EXPECT_TRUE(jpeg.Empty());
        return e.what();
    }
    return "(loaded)";
}

} // namespace

TEST(Jpeg, LibjpegErrorsArriveAsInvalidGraphicWithLibjpegsMessage) {
    const auto good = ReadWholeFile(FixturePath("rgb.jpg"));
    EXPECT_EQ(LoadError({}), "Empty input file");
    EXPECT_EQ(LoadError(ReadWholeFile(FixturePath("tiny.ps"))), "Not a JPEG file: starts with 0x25 0x21");
    // Only the start-of-image marker: the stream ends before any frame header.
    EXPECT_EQ(LoadError({good.begin(), good.begin() + 2}), "JPEG datastream contains no image");
    // A frame header naming 0 rows.
    auto zeroHeight = good;
    for (size_t i = 2; i + 8 < zeroHeight.size(); ++i)
        if (zeroHeight[i] == 0xFF && zeroHeight[i + 1] == 0xC0) {
            zeroHeight[i + 5] = zeroHeight[i + 6] = 0;
            break;
        }
    EXPECT_EQ(LoadError(zeroHeight), "Empty JPEG image (DNL not supported)");
}

TEST(Jpeg, LoadedPictureSavesItsOwnBytesAndCopiesIntoA24BitBitmap) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(FixturePath("gray.jpg"));
    std::vector<uint8_t> saved;
    jpeg.SaveToBytes(saved);
    EXPECT_EQ(saved, ReadWholeFile(FixturePath("gray.jpg")));
    TBitmap bitmap;
    bitmap.Assign(&jpeg);
    EXPECT_EQ(bitmap.GetPixelFormat(), PixelFormat::pf24bit);
    ExpectPixels(bitmap, Gray35, 3, false);
    EXPECT_THROW(TJPEGImage().SaveToBytes(saved), EInvalidGraphic);
}

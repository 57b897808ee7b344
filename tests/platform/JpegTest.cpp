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

namespace {

std::vector<uint8_t> Segment(uint8_t marker, std::vector<uint8_t> payload) {
    const size_t length = payload.size() + 2;
    payload.insert(payload.begin(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
    return payload;
}

// A gray picture of `width` x `height` whose Huffman tables have one one-bit code each
// (a difference of 0, an end of block), so any bits decode as a flat picture: the smallest
// stream a header can claim any size with. Baseline with `dataBytes` of zeros, or
// progressive with `scans` first scans of the DC coefficients, 4 bytes each.
std::vector<uint8_t> FlatGrayJpeg(int width, int height, bool progressive, int scans, size_t dataBytes) {
    std::vector<uint8_t> f = {0xFF, 0xD8};
    auto append = [&](const std::vector<uint8_t>& piece) { f.insert(f.end(), piece.begin(), piece.end()); };
    std::vector<uint8_t> table = {0};
    table.resize(65, 1);
    append(Segment(0xDB, table));
    append(Segment(progressive ? 0xC2 : 0xC0, {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
                                               uint8_t(width), 1, 1, 0x11, 0}));
    for (uint8_t tableClass : {0x00, 0x10}) {
        std::vector<uint8_t> huffman = {tableClass, 1};
        huffman.resize(17, 0);
        huffman.push_back(0);
        append(Segment(0xC4, huffman));
    }
    if (progressive) {
        for (int i = 0; i < scans; ++i) {
            append(Segment(0xDA, {1, 1, 0x00, 0, 0, 0}));
            append({0, 0, 0, 0});
        }
    } else {
        append(Segment(0xDA, {1, 1, 0x00, 0, 63, 0}));
        append(std::vector<uint8_t>(dataBytes, 0));
    }
    append({0xFF, 0xD9});
    return f;
}

} // namespace

// What a header declares is weighed against the file before any pixel exists, and a
// progressive file's scans are counted as they are read.
TEST(Jpeg, DeclaredSizesAndScansAreBoundedByTheFile) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message; // empty: it loads
    } cases[] = {
        {"a size past the pixel ceiling", FlatGrayJpeg(11585, 11585, false, 0, 6),
         "JPEG image is too large: 11585 x 11585 pixels, more than the 67108864 this program reads"},
        {"a size the data cannot hold", FlatGrayJpeg(4000, 4000, false, 0, 6), ""},
        {"the same size with data enough", FlatGrayJpeg(4000, 4000, false, 0, 4000 * 4000 / 1024), ""},
        {"as many scans as allowed", FlatGrayJpeg(64, 64, true, kMaxJpegScans, 0), ""},
        {"one scan more", FlatGrayJpeg(64, 64, true, kMaxJpegScans + 1, 0),
         "JPEG image is too complex: it has more than 100 progressive scans"},
    };
    cases[1].message = "JPEG image is not valid: " + std::to_string(cases[1].bytes.size()) +
                       " bytes cannot hold a picture of 4000 x 4000 pixels";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError(c.bytes), c.message.empty() ? "(loaded)" : c.message);
    }
}

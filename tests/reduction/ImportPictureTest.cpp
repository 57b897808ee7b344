/*
 * Checks ImportPicture, which turns a picture into a TGIFSubImage of a width, a height, one index
 * byte per pixel and a colour map, and the sub-image's ToBitmap. Indexed bitmaps must come through
 * with their own indices and palette whatever the method; 24-bit pictures are collected colour by
 * colour under rdNone, failing past 256 entries, or reduced to the palette of the chosen method. A
 * transparent colour is held on entry 0 in both paths, and the progress handler is seen to start,
 * report every 32 rows and end with 0 on failure or abort.
 */
#include "ReductionFixtures.h"
#include "document/GIFImage.h"
#include "reduction/ColorReduction.h"
#include "support/ErrorOf.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korbelt::reduction {
namespace {

using korbelt::test::ErrorOf;
using test::Filled24;
using test::Gray;
using test::Picture24;

// TColor values compare and print more plainly than RGBQuad in EXPECT_EQ.
std::vector<TColor> ColorsOf(const std::vector<RGBQuad>& quads) {
    std::vector<TColor> out;
    for (const auto& q : quads) out.push_back(ColorOf(q));
    return out;
}

// Dither defaults to dtNearest and reduction bits to 8.
ReductionSettings Settings(ReductionMethod method, DitherMethod dither = dtNearest, int bits = 8) {
    ReductionSettings s;
    s.method = method;
    s.dither = dither;
    s.reductionBits = bits;
    return s;
}

TEST(ImportPictureTest, IndexedBitmapsAreTakenOverUnchangedWhateverTheMethod) {
    TBitmap eight(5, 2, PixelFormat::pf8bit);
    std::vector<RGBQuad> palette;
    for (int i = 0; i < 200; ++i) palette.push_back(QuadOf(RGB(uint8_t(i), 3, 9)));
    eight.SetPalette(palette);
    for (int x = 0; x < 5; ++x) {
        // Row 0 holds indices 199..195, row 1 0, 7, ..., 28: all within the 200-entry palette,
        // none of them in pixel order.
        eight.ScanLine(0)[x] = uint8_t(199 - x);
        eight.ScanLine(1)[x] = uint8_t(x * 7);
    }
    TBitmap four(5, 1, PixelFormat::pf4bit);
    four.SetPalette(std::vector<RGBQuad>(16, QuadOf(clRed)));
    // High nibble first; the low nibble of 0x70 lies past the fifth pixel.
    const uint8_t nibbles[3] = {0x1F, 0xA2, 0x70}; // 1, 15, 10, 2, 7
    std::copy(nibbles, nibbles + 3, four.ScanLine(0));
    TBitmap one(10, 1, PixelFormat::pf1bit);
    one.SetPalette({QuadOf(clBlack), QuadOf(clWhite)});
    // Most significant bit first: 0xA3 is pixels 0..7 and the top two bits of 0x40 are pixels 8
    // and 9.
    one.ScanLine(0)[0] = 0xA3; // 1 0 1 0 0 0 1 1
    one.ScanLine(0)[1] = 0x40; // 0 1
    const struct {
        const TBitmap* bitmap;
        std::vector<uint8_t> indices;
        size_t colors;
    } cases[] = {
        {&eight, {199, 198, 197, 196, 195, 0, 7, 14, 21, 28}, 200},
        {&four, {1, 15, 10, 2, 7}, 16},
        {&one, {1, 0, 1, 0, 0, 0, 1, 1, 0, 1}, 2},
    };
    for (const auto& c : cases) {
        // The methods include two that would reduce a 24-bit picture, yet the result must be the
        // bitmap's own data each time.
        for (ReductionMethod method : {rdNone, rdMonochrome, rdOctree}) {
            SCOPED_TRACE(testing::Message() << c.bitmap->BitsPerPixel() << " bits, method " << int(method));
            // Floyd-Steinberg would change indices if the bitmap were reduced rather than taken
            // over.
            const TGIFSubImage image = ImportPicture(*c.bitmap, Settings(method, dtFloydSteinberg));
            EXPECT_EQ(image.width, c.bitmap->Width());
            EXPECT_EQ(image.height, c.bitmap->Height());
            EXPECT_EQ(image.indices, c.indices);
            EXPECT_EQ(image.colorMap.size(), c.colors);
            EXPECT_EQ(ColorsOf(image.colorMap), ColorsOf(c.bitmap->Palette()));
        }
    }
}

TEST(ImportPictureTest, NoneCollectsTheDistinctColoursInTheOrderMet) {
    // More than eight colours, coming back after they left the ring of recent ones.
    const TColor colors[] = {clRed, clLime, clBlue, Gray(1), Gray(2), Gray(3), Gray(4), Gray(5), Gray(6), Gray(7)};
    // Row 0 meets all ten colours in order; rows 1 and 2 visit them again by steps of 2 and 3,
    // after many other colours in between.
    const TBitmap picture = Picture24(10, 3, [&](int x, int y) { return colors[size_t((x * (y + 1)) % 10)]; });
    const TGIFSubImage image = ImportPicture(picture, Settings(rdNone));
    std::vector<TColor> met;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) {
            const TColor c = picture.Pixel(x, y);
            if (std::find(met.begin(), met.end(), c) == met.end()) met.push_back(c);
            // Every pixel's index must map back to its own colour in the colour map.
            EXPECT_EQ(ColorOf(image.colorMap.at(image.indices[size_t(y * 10 + x)])), c) << x << "," << y;
        }
    EXPECT_EQ(ColorsOf(image.colorMap), met);
}

TEST(ImportPictureTest, NoneFailsOnThe257thColour) {
    const auto picture = [](int colors) {
        // Red is x % colors and green x % colors / 256. For 257 colours, x = 256 gives red 0 with
        // green 1, a colour of its own; 300 columns make every colour appear.
        return Picture24(300, 1, [colors](int x, int) { return RGB(uint8_t(x % colors), uint8_t(x % colors / 256), 0); });
    };
    // Exactly 256 colours fill the table without failing.
    EXPECT_EQ(ImportPicture(picture(256), Settings(rdNone)).colorMap.size(), 256u);
    EXPECT_EQ(ErrorOf([&] { ImportPicture(picture(257), Settings(rdNone)); }), "Color table overflow");
    // With a transparent colour, 255 colours of the picture fit beside it.
    ReduceOptions options;
    options.transparentColor = RGB(0, 0, 99);
    // The transparent colour, absent from the picture (blue is always 0 there), takes an entry of
    // its own, so 256 picture colours make 257 and overflow.
    EXPECT_EQ(ErrorOf([&] { ImportPicture(picture(256), Settings(rdNone), options); }), "Color table overflow");
}

TEST(ImportPictureTest, NonePutsTheTransparentColourFirst) {
    // Only pixel (3, 1) is fuchsia.
    const TBitmap picture = Picture24(4, 2, [](int x, int y) { return x == 3 && y == 1 ? clFuchsia : Gray(x * 10); });
    ReduceOptions options;
    options.transparentColor = clFuchsia;
    const TGIFSubImage image = ImportPicture(picture, Settings(rdNone), options);
    EXPECT_EQ(ColorsOf(image.colorMap), (std::vector<TColor>{clFuchsia, Gray(0), Gray(10), Gray(20), Gray(30)}));
    // Grays take entries 1..4 in the order met; row 1 repeats them and ends on the transparent
    // pixel at 0.
    EXPECT_EQ(image.indices, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 0}));
}

TEST(ImportPictureTest, AReducedPictureKeepsOnlyItsPalettesEntries) {
    std::mt19937 random(4);
    // 600 random pixels, so every palette is used widely.
    const TBitmap photo = Picture24(30, 20, [&](int, int) { return RGB(uint8_t(random()), uint8_t(random()), uint8_t(random())); });
    const struct {
        ReductionSettings settings;
        size_t colors;
    } cases[] = {
        {Settings(rdOctree, dtFloydSteinberg, 4), 16},
        {Settings(rdOctree, dtNearest, 8), 256},
        {Settings(rdWeb), 216},
        {Settings(rdSystemGray, dtBurkes), 4},
        {Settings(rdMonochrome), 2},
        {Settings(rdSystem20, dtSierra), 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.settings.method));
        const TGIFSubImage image = ImportPicture(photo, c.settings);
        EXPECT_EQ(image.colorMap.size(), c.colors);
        EXPECT_EQ(image.indices.size(), 600u);
        // No index may point past the palette of the method.
        EXPECT_LT(*std::max_element(image.indices.begin(), image.indices.end()), c.colors);
        const TBitmap bitmap = image.ToBitmap();
        EXPECT_EQ(bitmap.Palette().size(), c.colors);
        EXPECT_EQ(bitmap.GetPixelFormat(), PixelFormat::pf8bit);
    }
    // Rounded up to a power of two, the frame's table is as small as the palette allows.
    TGIFImage doc;
    const TBitmap sixteen = ImportPicture(photo, Settings(rdOctree, dtFloydSteinberg, 4)).ToBitmap();
    const TBitmap web = ImportPicture(photo, Settings(rdWeb)).ToBitmap();
    doc.AppendFrame(&sixteen);
    doc.AppendFrame(&web);
    doc.EncodeFrames();
    // The 16-entry palette keeps a table of 16; the 216 web entries are rounded up to 256.
    EXPECT_EQ(doc.FrameAt(0).Item().palette.count, 16);
    EXPECT_EQ(doc.FrameAt(1).Item().palette.count, 256);
}

TEST(ImportPictureTest, ToBitmapRefusesAnIndexOutsideTheMap) {
    TGIFSubImage image;
    image.width = 2;
    image.height = 1;
    // Index 2 lies outside the two-entry map.
    image.indices = {0, 2};
    image.colorMap = {QuadOf(clRed), QuadOf(clBlue)};
    EXPECT_EQ(ErrorOf([&] { image.ToBitmap(); }), "Invalid color index");
    // One index for a 2 x 1 image does not match its size.
    image.indices = {1};
    EXPECT_EQ(ErrorOf([&] { image.ToBitmap(); }), "Invalid image dimensions");
    image.indices = {1, 0};
    // Index 1 of the map is blue.
    EXPECT_EQ(image.ToBitmap().Pixel(0, 0), clBlue);
}

TEST(ImportPictureTest, APictureThatIsNoBitmapIsDrawnFirst) {
    // An animation document draws its current frame.
    TGIFImage doc;
    const TBitmap frame = Picture24(3, 2, [](int x, int y) { return x == y ? clRed : clLime; });
    doc.AppendFrame(&frame);
    const TGIFSubImage image = ImportPicture(doc, Settings(rdNone));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(ColorsOf(image.colorMap), (std::vector<TColor>{clRed, clLime}));
    // Red on the diagonal (0,0) and (1,1): row 0 reads 0, 1, 1 and row 1 reads 1, 0, 1.
    EXPECT_EQ(image.indices, (std::vector<uint8_t>{0, 1, 1, 1, 0, 1}));
}

TEST(ImportPictureTest, ProgressStagesAroundTheRows) {
    struct Call {
        ProgressStage stage;
        int percent;
        std::string message;
    };
    std::vector<Call> calls;
    ReduceOptions options;
    options.progress = [&](ProgressStage stage, int percent, const std::string& message) {
        calls.push_back({stage, percent, message});
    };
    ImportPicture(Filled24(4, 70, clRed), Settings(rdNone), options);
    // With 70 rows, reports come at 0, 32 and 64 rows: 32 * 100 / 70 = 45 and 64 * 100 / 70 = 91,
    // then 100 at the end.
    const std::vector<Call> expected = {{ProgressStage::Starting, 0, "Converting..."},
                                        {ProgressStage::Running, 0, ""},
                                        {ProgressStage::Running, 32 * 100 / 70, ""},
                                        {ProgressStage::Running, 64 * 100 / 70, ""},
                                        {ProgressStage::Ending, 100, ""}};
    // The size is checked apart from the loop over the shorter list, so a missing or extra call
    // still shows which calls differ.
    EXPECT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < std::min(calls.size(), expected.size()); ++i) {
        EXPECT_EQ(int(calls[i].stage), int(expected[i].stage)) << i;
        EXPECT_EQ(calls[i].percent, expected[i].percent) << i;
        EXPECT_EQ(calls[i].message, expected[i].message) << i;
    }

    // A failure ends with 0; an abort from the handler stops the reduction.
    calls.clear();
    // A picture of no pixels fails with Exception, after the handler has been called.
    EXPECT_THROW(ImportPicture(TBitmap(0, 0, PixelFormat::pf24bit), Settings(rdWeb), options), Exception);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(int(calls.back().stage), int(ProgressStage::Ending));
    EXPECT_EQ(calls.back().percent, 0);
    calls.clear();
    options.progress = [&](ProgressStage stage, int percent, const std::string& message) {
        calls.push_back({stage, percent, message});
        // Throwing from the handler aborts the reduction once a running report passes 10 percent.
        if (stage == ProgressStage::Running && percent > 10) throw EAbort();
    };
    // EAbort reaches the caller as thrown, not turned into another exception.
    EXPECT_THROW(ImportPicture(Filled24(10, 300, clRed), Settings(rdOctree, dtFloydSteinberg), options), EAbort);
    // Even after an abort, the last report is an Ending at 0.
    EXPECT_EQ(int(calls.back().stage), int(ProgressStage::Ending));
    EXPECT_EQ(calls.back().percent, 0);
}

TEST(ImportPictureTest, TransparentPixelsOfAReducedPictureIndexEntryZero) {
    const TBitmap picture = Picture24(8, 8, [](int x, int y) {
        // Columns 0 and 1 are fuchsia; every other pixel has blue 200, so none can equal fuchsia.
        return x < 2 ? clFuchsia : RGB(uint8_t(x * 30), uint8_t(y * 30), 200);
    });
    ReduceOptions options;
    options.transparentColor = clFuchsia;
    // Four bits give a 16-entry palette, with fuchsia taking entry 0.
    const TGIFSubImage image = ImportPicture(picture, Settings(rdOctree, dtJarvisJudiceNinke, 4), options);
    ASSERT_EQ(image.colorMap.size(), 16u);
    EXPECT_EQ(ColorOf(image.colorMap[0]), clFuchsia);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(image.indices[size_t(y * 8 + x)] == 0, x < 2) << x << "," << y;
}

} // namespace
} // namespace korbelt::reduction

/*
 * Checks how GIF documents move through the clipboard and how other pictures become frames. A
 * frame copied into a one-frame document goes out as length-prefixed GIF data, plain GIF file data
 * and a bitmap, and is pasted back through the picture holder and AppendFrame with its timing,
 * disposal, transparency, position, comment and compressed data unchanged. Clipboard data from
 * other programs, frames without encoded data, empty documents and malformed prefixed blocks each
 * get their own case. Icons and pictures with alpha are shown to become frames that use fuchsia as
 * the transparent colour, and PaletteEntries is shown to report the current frame's table.
 */
#include "GifBuilder.h"
#include "document/gif/ErrorTexts.h"
#include "support/ErrorOf.h"
#include "document/GIFImage.h"
#include "platform/Errors.h"
#include "platform/picture/Icon.h"
#include "platform/picture/Picture.h"

#include <gtest/gtest.h>

using namespace korbelt;
using korbelt::test::ErrorOf;
using korbelt::test::GifBuilder;

namespace {
// The tests expect entry i of the builder's default global table to be this colour; for example,
// Entry(3) is RGB(30, 31, 32).
TColor Entry(int i) { return RGB(uint8_t(i * 10), uint8_t(i * 10 + 1), uint8_t(i * 10 + 2)); }

// A file whose second frame has every property the clipboard must carry.
std::vector<uint8_t> RichFile() {
    // Control packed byte 0x09 sets the transparency flag with disposal (0x09 >> 2) & 7 = 2. The
    // delay of 25 hundredths is 250 ms. Image packed byte 0x81 adds a local table of 2^(1+1) = 4
    // entries.
    return GifBuilder()
        .Header("GIF89a", 20, 20)
        .Image(4, 2, {0, 1, 2, 3, 3, 2, 1, 0})
        .Control(0x09, 25, 3)           // disposal 2, transparent index 3, 250 ms
        .Comment({"on the clipboard"})
        .Image(4, 2, {1, 1, 2, 2, 3, 3, 0, 0}, 0x81, 5, 6) // local table, at (5, 6)
        .Trailer()
        .bytes;
}
} // namespace

TEST(ClipboardFormat, AFrameTravelsWithAllItsProperties) {
    // Both registrations are needed so that TPicture can find a kind that reads the clipboard
    // formats written below.
    RegisterStandardPictureFormats();
    RegisterGifDocumentFormat();
    auto bytes = RichFile();
    TGIFImage source;
    source.ReadGif(bytes.data(), bytes.size());
    // Frame 1 is the one that carries the control block, the comment and the local table.
    TGIFFrame& frame = source.FrameAt(1);

    TGIFImage single; // what copying a frame puts on the clipboard
    single.CopyFrom(frame);
    ClipboardData clip;
    single.SaveToClipboardFormat(clip);
    // The order is the length-prefixed GIF data, then the plain GIF file, then the bitmap.
    ASSERT_EQ(clip.formats.size(), 3u);
    EXPECT_EQ(clip.formats[0].first, kGifClipboardFormat);
    EXPECT_EQ(clip.formats[1].first, kGifFileClipboardFormat);
    EXPECT_EQ(clip.formats[2].first, kBitmapClipboardFormat);
    // Other programs get the same GIF data without the length prefix.
    const auto& prefixed = *clip.Find(kGifClipboardFormat);
    // The prefix is the first 4 bytes, a little-endian byte count like the one the prefixed helper
    // in the malformed-data test builds.
    EXPECT_EQ(*clip.Find(kGifFileClipboardFormat), std::vector<uint8_t>(prefixed.begin() + 4, prefixed.end()));

    // The picture holder takes the first format a registered kind reads: ours.
    TPicture picture;
    picture.LoadFromClipboard(clip);
    auto* pasted = dynamic_cast<TGIFImage*>(picture.Graphic());
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->FrameCount(), 1);
    // The global palette travels too, although the frame draws from its own local table.
    EXPECT_EQ(pasted->Header().globalPalette, source.Header().globalPalette);

    TGIFImage target;
    // Appending a GIF document takes over its frame with all its properties, not just its pixels.
    target.AppendFrame(pasted);
    TGIFFrame& f = target.FrameAt(0);
    // 25 hundredths give 250 ms, packed byte 0x09 gives disposal 2, and index 3 of the global
    // table gives Entry(3).
    EXPECT_EQ(f.DelayMs(), 250);
    EXPECT_EQ(f.DisposalMode(), 2);
    EXPECT_EQ(f.TransparencyColor(), Entry(3));
    EXPECT_EQ(f.LeftTop(), (TPoint{5, 6}));
    EXPECT_EQ(f.CommentLines(), (TextLines{"on the clipboard"}));
    EXPECT_TRUE(f.OwnPalette());
    // Equal compressed data show that the frame was not decoded and re-encoded on its way through
    // the clipboard.
    EXPECT_EQ(f.Item().data, frame.Item().data) << "compressed data unchanged";
    EXPECT_EQ(f.DecodedBitmap().Pixel(3, 1), frame.DecodedBitmap().Pixel(3, 1));

    // Saved, the pasted frame's compressed data go out as they came in.
    target.FrameAt(0).DecodedBitmap(); // decoding for the screen changes nothing either
    auto written = target.WriteGif();
    TGIFImage reread;
    reread.ReadGif(written.data(), written.size());
    // The reread file must still carry the original compressed data, so neither the paste nor
    // decoding for display replaced them.
    EXPECT_EQ(reread.FrameAt(0).Item().data, frame.Item().data);
    EXPECT_EQ(reread.FrameAt(0).Item().palette, frame.Item().palette) << "the local table survives";
    EXPECT_EQ(reread.FrameAt(0).LeftTop(), (TPoint{5, 6}));
    EXPECT_EQ(reread.FrameAt(0).DelayMs(), 250);
    EXPECT_EQ(reread.FrameAt(0).CommentLines(), (TextLines{"on the clipboard"}));
}

TEST(ClipboardFormat, AGifFromAnotherProgramPastesItsFirstFrame) {
    RegisterStandardPictureFormats();
    RegisterGifDocumentFormat();
    auto bytes = RichFile();
    ClipboardData clip; // what a browser or file manager offers: the file's bytes
    // The PNG entry goes in first so that the erase below removes it and leaves only the GIF file
    // bytes.
    clip.Set("image/png", {1, 2, 3});
    clip.Set(kGifFileClipboardFormat, bytes);
    clip.formats.erase(clip.formats.begin()); // only formats a registered kind reads reach the holder
    TPicture picture;
    picture.LoadFromClipboard(clip);
    auto* pasted = dynamic_cast<TGIFImage*>(picture.Graphic());
    ASSERT_NE(pasted, nullptr);
    // Both frames of the file arrive, and the first is current.
    EXPECT_EQ(pasted->FrameCount(), 2);
    EXPECT_EQ(pasted->CurrentIndex(), 0);
}

TEST(ClipboardFormat, AFrameNotYetEncodedLeavesOnlyABitmap) {
    TBitmap b(3, 2, PixelFormat::pf24bit);
    b.SetPixel(2, 1, RGB(10, 200, 30));
    TGIFImage doc;
    // A frame appended from a bitmap has no compressed data yet, so only the bitmap format can be
    // offered for it.
    doc.AppendFrame(&b);
    doc.FrameAt(0).SetDelayMs(500);
    TGIFImage single;
    single.CopyFrom(doc.FrameAt(0));
    ClipboardData clip;
    single.SaveToClipboardFormat(clip);
    ASSERT_EQ(clip.formats.size(), 1u);
    EXPECT_EQ(clip.formats[0].first, kBitmapClipboardFormat);

    TGIFImage pasted;
    pasted.LoadFromClipboardFormat(clip);
    ASSERT_EQ(pasted.FrameCount(), 1);
    // The 500 ms delay set above is lost because the bitmap format carries pixels only.
    EXPECT_EQ(pasted.FrameAt(0).DelayMs(), 0) << "a bitmap brings default properties";
    EXPECT_EQ(pasted.FrameAt(0).DecodedBitmap().Pixel(2, 1), RGB(10, 200, 30));
}

TEST(ClipboardFormat, EmptyDocumentPutsNothing) {
    TGIFImage empty;
    ClipboardData clip;
    empty.SaveToClipboardFormat(clip);
    // With no frame there is nothing to copy, so not even a bitmap is put on the clipboard.
    EXPECT_TRUE(clip.formats.empty());
}

TEST(ClipboardFormat, MalformedDataGiveTheReadersErrors) {
    // Builds a clipboard block as a 4-byte little-endian count followed by the data.
    const auto prefixed = [](uint32_t count, std::vector<uint8_t> data) {
        std::vector<uint8_t> out{uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> block;
        std::string error;
    } cases[] = {
        {"count beyond the data", prefixed(200, {'G', 'I', 'F'}), gif::text::kStreamRead},
        {"shorter than the count", {7, 0}, gif::text::kStreamRead},
        {"no GIF signature", prefixed(6, {'N', 'O', 'T', 'G', 'I', 'F'}), gif::text::kUnknownVersion},
    };
    for (const auto& c : cases) {
        ClipboardData bad;
        bad.Set(kGifClipboardFormat, c.block);
        TGIFImage doc;
        // The message ErrorOf reports must be the reader's own error text for each case.
        EXPECT_EQ(ErrorOf([&] { doc.LoadFromClipboardFormat(bad); }), c.error) << c.what;
    }
}

TEST(Document, AnIconBecomesAFrameOnFuchsiaThatIsTransparent) {
    TIcon icon;
    icon.LoadFromFile("tests/data/formats/masked-8.ico");
    TGIFImage doc;
    doc.AppendFrame(&icon);
    TGIFFrame& f = doc.FrameAt(0);
    EXPECT_EQ(f.TransparencyColor(), clFuchsia);
    TBitmap& b = f.DecodedBitmap();
    ASSERT_EQ(b.Width(), icon.Width());
    // Where the mask leaves the icon out, the fuchsia background shows; elsewhere the icon.
    const TBitmap& image = icon.Image();
    std::vector<uint32_t> row(size_t(image.Width()));
    int transparent = 0;
    for (int y = 0; y < b.Height(); ++y) {
        // Each value is read as 0xAARRGGBB, which the shifts below split into alpha, red, green
        // and blue.
        image.ReadRowBGRA(y, 0, image.Width(), row.data());
        for (int x = 0; x < b.Width(); ++x) {
            uint32_t p = row[size_t(x)];
            // Alpha of 128 or more counts as shown and anything lower as masked out, the same
            // threshold the alpha picture test checks at 127 and 128.
            bool shown = (p >> 24) >= 128;
            transparent += !shown;
            EXPECT_EQ(b.Pixel(x, y), shown ? RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)) : clFuchsia)
                << x << "," << y;
        }
    }
    // Without at least one masked pixel the fuchsia branch above would never be checked.
    EXPECT_GT(transparent, 0) << "the fixture has a mask";
}

TEST(Document, APictureWithAlphaShowsThroughWhereItIsTransparent) {
    TBitmap picture(4, 2, PixelFormat::pf32bit);
    picture.SetAlphaDefined(true);
    // Values are 0xAARRGGBB. The first row is opaque red, white at alpha 0, green at alpha 127,
    // and (0x10, 0x20, 0x30) at alpha 128. The second row is two opaque whites, black at alpha 0
    // and opaque green.
    const uint32_t rows[2][4] = {{0xFFFF0000u, 0x00FFFFFFu, 0x7F00FF00u, 0x80102030u},
                                 {0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000000u, 0xFF00FF00u}};
    for (int y = 0; y < 2; ++y) picture.WriteRowBGRA(y, 0, 4, rows[y]);
    TGIFImage doc;
    doc.AppendFrame(&picture);
    TGIFFrame& f = doc.FrameAt(0);
    EXPECT_EQ(f.TransparencyColor(), clFuchsia);
    const TBitmap& b = f.DecodedBitmap();
    EXPECT_EQ(b.Pixel(0, 0), clRed);
    EXPECT_EQ(b.Pixel(1, 0), clFuchsia) << "alpha 0";
    EXPECT_EQ(b.Pixel(2, 0), clFuchsia) << "alpha 127";
    EXPECT_EQ(b.Pixel(3, 0), RGB(0x10, 0x20, 0x30)) << "alpha 128 shows";
    // Fully opaque white must not be taken for a see-through pixel.
    EXPECT_EQ(b.Pixel(0, 1), clWhite) << "white stays white and opaque";
    EXPECT_EQ(b.Pixel(2, 1), clFuchsia);
    EXPECT_EQ(picture.Pixel(1, 0), clWhite) << "the source picture is not changed";

    // Saved and read back, the see-through pixels are the transparent index.
    doc.EncodeFrames();
    auto bytes = doc.WriteGif();
    TGIFImage back;
    back.ReadGif(bytes.data(), bytes.size());
    EXPECT_EQ(back.FrameAt(0).TransparencyColor(), clFuchsia);
    EXPECT_EQ(back.FrameAt(0).DecodedBitmap().Pixel(2, 1), clFuchsia);

    // Alpha that hides nothing leaves the frame opaque.
    TBitmap opaque(2, 2, PixelFormat::pf32bit);
    opaque.SetAlphaDefined(true);
    const uint32_t full[2] = {0xFF112233u, 0xFF445566u};
    for (int y = 0; y < 2; ++y) opaque.WriteRowBGRA(y, 0, 2, full);
    TGIFImage other;
    other.AppendFrame(&opaque);
    // Every alpha here is 0xFF, so no pixel is hidden and no transparent colour is set.
    EXPECT_EQ(other.FrameAt(0).TransparencyColor(), clNone);
}

// The picture family's palette of a document is its current frame's colour
// table, local or global, read without decoding the frame.
TEST(Document, PaletteEntriesAreTheCurrentFramesTable) {
    auto bytes = RichFile();
    // Only the low two bytes of the count are filled, which holds while the file stays under 65536
    // bytes.
    std::vector<uint8_t> prefixed{uint8_t(bytes.size()), uint8_t(bytes.size() >> 8), 0, 0};
    prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
    TGIFImage doc;
    doc.ReadGifWithLength(prefixed.data(), prefixed.size(), false); // frame 0 stays encoded
    ASSERT_EQ(doc.FrameCount(), 2);
    doc.SetCurrentIndex(0);
    const auto global = doc.PaletteEntries();
    // Four entries, the builder's default global table, are returned for frame 0, which has no
    // local table.
    ASSERT_EQ(global.size(), 4u);
    EXPECT_EQ(ColorOf(global[3]), Entry(3));
    EXPECT_FALSE(doc.FrameAt(0).HasBitmap()) << "nothing decoded for it";
    doc.SetCurrentIndex(1);
    const auto local = doc.PaletteEntries();
    ASSERT_FALSE(local.empty());
    // Frame 1 has a local table, so its first entry is reported instead of the global one.
    EXPECT_EQ(ColorOf(local[0]), doc.FrameAt(1).Item().palette.ColorAt(0));
}

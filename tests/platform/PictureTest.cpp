/*
 * Tests the picture layer. It covers the registry that maps file extensions and clipboard format
 * names to graphic factories, and loading and saving through the TPicture holder. It also covers
 * the bridge to the Qt desktop clipboard and the stock palettes with their lookup helpers. Each
 * test registers what it uses, through RegisterStandardPictureFormats or directly on the
 * PictureRegistry instance, before a TPicture load looks a format up. The clipboard test builds a
 * QGuiApplication first, because QGuiApplication::clipboard, which it also calls directly, needs
 * one.
 */
#include "platform/Errors.h"
#include "platform/SystemClipboard.h"
#include "platform/picture/BmpFormat.h"
#include "platform/picture/Jpeg.h"
#include "platform/picture/Palettes.h"
#include "platform/picture/Picture.h"
#include "support/ErrorOf.h"

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace korbelt;

namespace {
using test::ErrorOf;

// A graphic kind for registry tests: remembers which factory made it.
struct Marker : TGraphic {
    // The id is reported as both width and height, so a loaded picture's Width tells which
    // registered factory built it.
    explicit Marker(int id) : id(id) {}
    int id;
    const char* ClassName() const override { return "Marker"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<Marker>(*this); }
    void Draw(TCanvas&, const TRect&) const override {}
    bool Empty() const override { return false; }
    int Width() const override { return id; }
    int Height() const override { return id; }
    void LoadFromBytes(const uint8_t*, size_t) override {}
    // Accepts clipboard data only when it carries a format named "Marker". Both loaders keep
    // nothing, since only the id matters to the tests.
    bool CanLoadClipboardFormat(const ClipboardData& c) const override { return c.Find("Marker") != nullptr; }
    void LoadFromClipboardFormat(const ClipboardData&) override {}
};
} // namespace

TEST(Picture, ErrorTexts) {
    RegisterStandardPictureFormats();
    TPicture p;
    // A file name without any dot reports an empty extension, shown as "(.)".
    EXPECT_EQ(ErrorOf([&] { p.LoadFromFile("picture.xyz"); }), "Unknown picture file extension (.xyz)");
    EXPECT_EQ(ErrorOf([&] { p.LoadFromFile("no-extension"); }), "Unknown picture file extension (.)");
    ClipboardData clip;
    clip.Set("text/plain", {'h', 'i'});
    // No picture kind reads text/plain, so the load throws instead of picking a kind.
    EXPECT_EQ(ErrorOf([&] { p.LoadFromClipboard(clip); }), "Unsupported clipboard format");
    TJPEGImage jpeg;
    TBitmap bitmap(1, 1);
    // Assignment works in one direction only: a JPEG refuses a bitmap, while a bitmap takes a JPEG
    // and yields "(no error)".
    EXPECT_EQ(ErrorOf([&] { jpeg.Assign(&bitmap); }), "Cannot assign a TBitmap to a TJPEGImage");
    EXPECT_EQ(ErrorOf([&] { bitmap.Assign(&jpeg); }), "(no error)"); // a JPEG copies itself into a bitmap
}

TEST(Picture, ExtensionsAreMatchedWithoutCaseAndTheLastRegistrationWins) {
    auto& r = PictureRegistry::Instance();
    // The two extensions differ only in case. The second registration replaces the first, so
    // Marker(2) is built and FindExtension("mrk") reports "second".
    r.RegisterFileFormat("mrk", "first", [] { return std::make_unique<Marker>(1); });
    r.RegisterFileFormat("MRK", "second", [] { return std::make_unique<Marker>(2); });
    // The mixed-case ".MrK" checks that the file's extension is matched without regard to case.
    auto path = (std::filesystem::temp_directory_path() / "korbelt-registry-test.MrK").string();
    { std::FILE* f = std::fopen(path.c_str(), "wb"); std::fputc(1, f); std::fclose(f); }
    TPicture p;
    p.LoadFromFile(path);
    // Width 2 shows that the later factory built the graphic.
    EXPECT_EQ(p.Width(), 2);
    std::filesystem::remove(path);
    ASSERT_NE(r.FindExtension("mrk"), nullptr);
    EXPECT_EQ(r.FindExtension("mrk")->description, "second");
}

TEST(Picture, BitmapFileSaveAndLoadThroughTheHolder) {
    RegisterStandardPictureFormats();
    TBitmap b(3, 2, PixelFormat::pf24bit);
    // Pixel (2, 1) is the bottom-right corner of the 3 x 2 image. A 24-bit bitmap keeps the exact
    // RGB, so the last row and column are checked after the BMP round trip.
    b.SetPixel(2, 1, RGB(9, 8, 7));
    // The uppercase ".BMP" exercises case-insensitive matching for a standard format.
    auto path = (std::filesystem::temp_directory_path() / "korbelt-holder-test.BMP").string();
    b.SaveToFile(path);
    TPicture p;
    p.LoadFromFile(path);
    std::filesystem::remove(path);
    // The bitmap kind must have been chosen; ToBitmap then exposes its pixels.
    ASSERT_NE(dynamic_cast<TBitmap*>(p.Graphic()), nullptr);
    EXPECT_EQ(p.ToBitmap().Pixel(2, 1), RGB(9, 8, 7));
}

TEST(Picture, ClipboardRoundTripThroughTheDesktopClipboard) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    // The application must outlive every clipboard call below, so it is built before them and
    // lives to the end of the test.
    QGuiApplication app(argc, argv);
    RegisterStandardPictureFormats();
    // An 8-bit bitmap; pixels never set are expected to read back black, as checked at (0, 0).
    TBitmap b(4, 3, PixelFormat::pf8bit);
    b.SetPixel(1, 2, clRed);
    TPicture p;
    p.Assign(&b);
    ClipboardData out;
    p.SaveToClipboard(out);
    WriteSystemClipboard(out);

    TPicture q;
    q.LoadFromClipboard(ReadSystemClipboard());
    TBitmap got = q.ToBitmap();
    EXPECT_EQ(got.Width(), 4);
    EXPECT_EQ(got.Pixel(1, 2), clRed);
    EXPECT_EQ(got.Pixel(0, 0), clBlack);

    EXPECT_TRUE(SystemClipboardOffers(kBitmapClipboardFormat));

    // Named formats that a picture kind reads survive the trip unchanged, in
    // their order; names nobody registered are not fetched.
    PictureRegistry::Instance().RegisterClipboardFormat("Test Format", [] { return std::make_unique<TBitmap>(); });
    // The formats are set in this order: a registered name, an unregistered one and the standard
    // bitmap. Only the unregistered one should be missing after the round trip, and the other two
    // should keep their order.
    ClipboardData custom;
    custom.Set("Test Format", {1, 2, 3});
    custom.Set("Nobody's Format", {4});
    custom.Set(kBitmapClipboardFormat, WriteBmp(b));
    WriteSystemClipboard(custom);
    auto back = ReadSystemClipboard();
    ASSERT_EQ(back.formats.size(), 2u);
    EXPECT_EQ(back.formats[0].first, "Test Format");
    EXPECT_EQ(back.formats[0].second, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(back.formats[1].first, kBitmapClipboardFormat);
    EXPECT_TRUE(SystemClipboardOffers("Test Format"));
    EXPECT_FALSE(SystemClipboardOffers("Other Format"));

    // Another program's PNG arrives as the bitmap format.
    QImage png(5, 2, QImage::Format_RGB32);
    png.fill(QColor(10, 20, 30));
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    // Bypasses WriteSystemClipboard and puts raw image/png data on the Qt clipboard, as another
    // program would. setMimeData takes ownership of the QMimeData.
    auto* foreign = new QMimeData;
    foreign->setData(QStringLiteral("image/png"), pngBytes);
    QGuiApplication::clipboard()->setMimeData(foreign);
    EXPECT_TRUE(SystemClipboardOffers(kBitmapClipboardFormat));
    TPicture pasted;
    pasted.LoadFromClipboard(ReadSystemClipboard());
    // Width 5 and the fill colour at (4, 1), the bottom-right pixel, show that the PNG was
    // decoded, not just detected.
    EXPECT_EQ(pasted.ToBitmap().Width(), 5);
    EXPECT_EQ(pasted.ToBitmap().Pixel(4, 1), RGB(10, 20, 30));

    // After clearing, neither the bitmap format nor any other format is reported.
    ClearSystemClipboard();
    EXPECT_FALSE(SystemClipboardOffers(kBitmapClipboardFormat));
    EXPECT_TRUE(ReadSystemClipboard().formats.empty());
}

TEST(Palettes, StockPalettesAndNearestEntries) {
    const auto& p20 = DefaultPalette20();
    ASSERT_EQ(p20.size(), 20u);
    EXPECT_EQ(ColorOf(p20[8]), RGB(192, 220, 192));
    EXPECT_EQ(ColorOf(p20[10]), RGB(255, 251, 240));
    EXPECT_EQ(ColorOf(p20[19]), clWhite);
    const auto& ht = HalftonePalette256();
    ASSERT_EQ(ht.size(), 256u);
    // The 256-entry halftone palette starts with the first ten entries of the 20-colour palette
    // and ends, at 246..255, with its last ten.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ht[size_t(i)], p20[size_t(i)]);
        EXPECT_EQ(ht[size_t(246 + i)], p20[size_t(10 + i)]);
    }
    // (250, 250, 250) is nearest to white, entry 19.
    EXPECT_EQ(NearestPaletteIndex(p20, RGB(250, 250, 250)), 19);
    // clNone has no RGB to compare, so no index is returned.
    EXPECT_EQ(NearestPaletteIndex(p20, clNone), -1);
    // FindPaletteIndex needs an exact match: mid gray is entry 12, but a blue channel one step
    // away finds nothing.
    EXPECT_EQ(FindPaletteIndex(p20, RGB(128, 128, 128)), 12);
    EXPECT_EQ(FindPaletteIndex(p20, RGB(128, 128, 129)), -1);
    TBitmap indexed(1, 1, PixelFormat::pf4bit);
    // For a 4-bit indexed bitmap the colour snaps to a palette colour, here pure red. A
    // device-format bitmap keeps the colour as given.
    EXPECT_EQ(NearestDeviceColor(indexed, RGB(250, 3, 3)), clRed);
    TBitmap device(1, 1, PixelFormat::pfDevice);
    EXPECT_EQ(NearestDeviceColor(device, RGB(250, 3, 3)), RGB(250, 3, 3));
}

// Every fixture file through both ways the editor loads pictures: the picture holder
// (kind chosen by extension) and the extended image-format library (format chosen by content).
#include "FormatFixtures.h"

#include "platform/Errors.h"
#include "platform/picture/ExtendedFormats.h"
#include "platform/picture/ExtendedImage.h"
#include "platform/picture/Icon.h"
#include "platform/picture/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <random>

using namespace korbelt;
using namespace korbelt::fixtures;

namespace {

struct FixtureCase {
    const char* file;
    Pattern pattern;
    bool alpha;              // the pattern's alpha is part of the picture
    int tolerance;           // per colour channel: 0 for lossless formats
    const char* holderKind;  // class the picture holder loads it as
    const char* libraryName; // format the extended library recognises; nullptr: not one of its formats
    size_t headerAt = 0;     // where damage to the header is sure to show (see DamagedHeader...)
};

const FixtureCase kFixtures[] = {
    {"rgb.png", Colour35, false, 0, "TExtendedImage", "PNG"},
    {"rgba.png", Colour35Alpha4, true, 0, "TExtendedImage", "PNG"},
    {"palette.png", Colour35, false, 0, "TExtendedImage", "PNG"},
    {"png-named.tga", Colour35, false, 0, "TExtendedImage", "PNG"},
    {"rgb.tif", Colour35, false, 0, "TExtendedImage", "TIFF"},
    {"rgb.tga", Colour35, false, 0, "TExtendedImage", "Targa"},
    {"rgba-rle.tga", Colour35Alpha4, true, 0, "TExtendedImage", "Targa"},
    {"rgb.pcx", Colour35, false, 0, "TExtendedImage", "PCX"},
    {"palette.pcx", Colour35, false, 0, "TExtendedImage", "PCX"},
    {"rgb.psd", Colour35, false, 0, "TExtendedImage", "Photoshop"},
    {"rgb.sgi", Colour35, false, 0, "TExtendedImage", "SGI"},
    {"rle.sgi", Colour35, false, 0, "TExtendedImage", "SGI"},
    {"rgb.ppm", Colour35, false, 0, "TExtendedImage", "Portable map"},
    {"plain.ppm", Colour35, false, 0, "TExtendedImage", "Portable map"},
    {"gray.pgm", Gray35, false, 0, "TExtendedImage", "Portable map"},
    {"mono.pbm", Mono, false, 0, "TExtendedImage", "Portable map"},
    {"rgba.pam", Colour35Alpha4, true, 0, "TExtendedImage", "Portable map"},
    {"rgb.ras", Colour35, false, 0, "TExtendedImage", "Sun raster"},
    // The same picture written by netpbm, a second, independent producer.
    {"netpbm-rgb.tif", Colour35, false, 0, "TExtendedImage", "TIFF"},
    {"netpbm-rgb.tga", Colour35, false, 0, "TExtendedImage", "Targa"},
    {"netpbm-rgb.pcx", Colour35, false, 0, "TExtendedImage", "PCX"},
    {"netpbm-rgb.sgi", Colour35, false, 0, "TExtendedImage", "SGI"},
    {"netpbm-rgb.ras", Colour35, false, 0, "TExtendedImage", "Sun raster"},
    {"netpbm-rgb.bmp", Colour35, false, 0, "TBitmap", nullptr},
    {"rgb.webp", Colour35, false, 0, "TExtendedImage", "WebP"},
    {"rgb.jp2", Colour35, false, 0, "TExtendedImage", "JPEG 2000"},
    {"gray.cut", Gray35, false, 0, "TExtendedImage", "Dr. Halo"},
    {"rgb.pix", Colour35, false, 0, "TExtendedImage", "Alias/Wavefront PIX"},
    // The first bytes of an RLA header are a window nothing reads; the channel counts matter.
    {"rgb.rla", Colour35, false, 0, "TExtendedImage", "Alias/Wavefront RLA", 20},
    {"palette.cel", Colour35Vga, false, 0, "TExtendedImage", "Autodesk"},
    // Run-length bitmaps are left to the library; the platform's bitmap reads the plain layouts.
    {"rle-8.bmp", Colour35, false, 0, "TBitmap", "Run-length bitmap"},
    {"mono-1.bmp", Mono, false, 0, "TBitmap", nullptr},
    {"colour16-4.bmp", Colour16, false, 0, "TBitmap", nullptr},
    {"colour35-8.bmp", Colour35, false, 0, "TBitmap", nullptr},
    {"rgb-24.bmp", Colour35, false, 0, "TBitmap", nullptr},
    {"rgb-32.bmp", Colour35, false, 0, "TBitmap", nullptr},
    {"topdown-24.bmp", Colour35, false, 0, "TBitmap", nullptr},
    {"masked-8.ico", Colour35Masked, true, 0, "TIcon", nullptr},
    {"alpha-32.ico", Colour35Alpha4, true, 0, "TIcon", nullptr},
    {"png-entry.ico", Colour35Alpha4, true, 0, "TIcon", nullptr},
    {"several.ico", Colour35, false, 0, "TIcon", nullptr}, // the 7 x 5 8-bit image of five
    {"rgb.jpg", Colour35, false, 6, "TJPEGImage", nullptr},
    {"gray.jpg", Gray35, false, 3, "TJPEGImage", nullptr},
    {"cmyk.jpg", Colour35, false, 8, "TJPEGImage", nullptr},
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

// The pixels of any loaded picture; an icon's own image keeps its alpha, where
// copying it into a bitmap would draw it onto a background.
TBitmap PixelsOf(const TGraphic& g) {
    if (auto icon = dynamic_cast<const TIcon*>(&g)) return icon->Image();
    return CopyToBitmap(g);
}

std::vector<uint8_t> Bytes(const std::string& path) { return ReadWholeFile(path); }

void Write(const std::string& path, const std::vector<uint8_t>& bytes) { WriteWholeFile(path, bytes); }

class PictureFormats : public ::testing::TestWithParam<FixtureCase> {
protected:
    static void SetUpTestSuite() {
        RegisterStandardPictureFormats();
        RegisterExtendedFormats();
    }
};

std::string CaseName(const ::testing::TestParamInfo<FixtureCase>& info) {
    std::string name = info.param.file;
    for (auto& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

} // namespace

TEST_P(PictureFormats, PictureHolderLoadsByExtensionWithTheRightPixels) {
    const FixtureCase& c = GetParam();
    TPicture picture;
    picture.LoadFromFile(FixturePath(c.file));
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_STREQ(picture.Graphic()->ClassName(), c.holderKind);
    ExpectPixels(PixelsOf(*picture.Graphic()), c.pattern, c.tolerance, c.alpha);
}

TEST_P(PictureFormats, ExtendedLibraryRecognisesByContentAndDecodes) {
    const FixtureCase& c = GetParam();
    const ExtendedFormat* recognised = RecogniseExtendedFormat(FixturePath(c.file));
    if (!c.libraryName) {
        // Left to the platform's own kinds, so the editor's insert command reaches them by extension.
        EXPECT_EQ(recognised, nullptr) << recognised->name;
        return;
    }
    ASSERT_NE(recognised, nullptr);
    EXPECT_STREQ(recognised->name, c.libraryName);

    TExtendedImage image(recognised);
    image.LoadFromFile(FixturePath(c.file));
    ASSERT_NE(image.PictureFormat(), nullptr);
    EXPECT_STREQ(image.PictureFormat()->name, c.libraryName);
    EXPECT_EQ(image.Image().GetPixelFormat(), c.alpha ? PixelFormat::pf32bit : PixelFormat::pf24bit);
    EXPECT_EQ(image.Image().AlphaDefined(), c.alpha);
    ExpectPixels(image.Image(), c.pattern, c.tolerance, c.alpha);

    // The copy into a bitmap keeps alpha and pixels; saving gives back the file unchanged.
    TBitmap copy;
    copy.Assign(&image);
    ExpectPixels(copy, c.pattern, c.tolerance, c.alpha);
    std::vector<uint8_t> saved;
    image.SaveToBytes(saved);
    EXPECT_EQ(saved, Bytes(FixturePath(c.file)));
}

// A damaged header must be reported, not guessed around: eight bytes of 0xFF over the
// header leave no file of any of these kinds readable.
TEST_P(PictureFormats, DamagedHeaderGivesAClearError) {
    const FixtureCase& c = GetParam();
    auto bytes = Bytes(FixturePath(c.file));
    ASSERT_GE(bytes.size(), c.headerAt + 8);
    std::fill(bytes.begin() + long(c.headerAt), bytes.begin() + long(c.headerAt + 8), uint8_t(0xFF));
    ScratchDir dir;
    const std::string path = dir.File(std::string("damaged-") + c.file);
    Write(path, bytes);
    if (c.holderKind) {
        TPicture picture;
        try {
            picture.LoadFromFile(path);
            ADD_FAILURE() << "a damaged " << c.file << " was loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STRNE(e.what(), "");
        }
    }
    if (c.libraryName) {
        TExtendedImage image;
        EXPECT_THROW(image.LoadFromFile(path), EInvalidGraphic);
        EXPECT_TRUE(image.Empty());
    }
}

// Cut-off and scrambled files: a clear error of the program's own kinds or a (damaged)
// picture, never a crash, a hang or an exception from inside a decoder library.
TEST_P(PictureFormats, TruncatedAndScrambledFilesNeverEscapeAsForeignErrors) {
    const FixtureCase& c = GetParam();
    const auto original = Bytes(FixturePath(c.file));
    ScratchDir dir;
    const std::string path = dir.File(std::string("broken-") + c.file);
    auto tryLoad = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
        Write(path, bytes);
        for (int way = 0; way < 2; ++way) {
            try {
                if (way == 0 && c.holderKind) {
                    TPicture picture;
                    picture.LoadFromFile(path);
                } else if (way == 1 && c.libraryName) {
                    TExtendedImage image;
                    image.LoadFromFile(path);
                }
            } catch (const Exception& e) {
                EXPECT_STRNE(e.what(), "") << what;
            } catch (const std::exception& e) {
                ADD_FAILURE() << what << ": foreign exception " << e.what();
            }
        }
    };
    const size_t step = std::max<size_t>(1, original.size() / 48);
    for (size_t length = 0; length < original.size(); length += step)
        tryLoad(std::vector<uint8_t>(original.begin(), original.begin() + long(length)),
                "cut to " + std::to_string(length) + " bytes");
    std::mt19937 random(1234);
    for (int round = 0; round < 48; ++round) {
        auto bytes = original;
        for (int i = 0; i < 4; ++i) bytes[random() % bytes.size()] = uint8_t(random());
        tryLoad(bytes, "scramble round " + std::to_string(round));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PictureFormats, ::testing::ValuesIn(kFixtures), CaseName);

// ---- what is refused ----

class RefusedPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterStandardPictureFormats();
        RegisterExtendedFormats();
    }
    static std::string LoadError(const std::function<void()>& load) {
        try {
            load();
        } catch (const EInvalidGraphic& e) {
            return e.what();
        }
        return "(loaded)";
    }
};

TEST_F(RefusedPictures, UnknownExtensionIsReportedExactly) {
    TPicture picture;
    EXPECT_EQ(LoadError([&] { picture.LoadFromFile(FixturePath("rgb.xyz")); }),
              "Unknown picture file extension (.xyz)");
}

// Vector and page formats never reach a decoder, whatever their file is called.
TEST_F(RefusedPictures, PostScriptAndSvgAreRefusedWithTheirKindNamed) {
    struct Case {
        const char* file;
        const char* holderError; // through the picture holder, chosen by extension ("" = as the extended library)
        const char* kind;
    };
    const Case cases[] = {
        {"tiny.ps", "Unknown picture file extension (.ps)", "PostScript"},
        {"tiny.svg", "Unknown picture file extension (.svg)", "SVG"},
        {"postscript-named.tga", "", "PostScript"},
        {"svg-named.png", "", "SVG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = FixturePath(c.file);
        EXPECT_EQ(RecogniseExtendedFormat(path), nullptr);
        const std::string refused = "\"" + path + "\" is not a picture format Korbelt can read (" + c.kind + ")";
        TPicture picture;
        EXPECT_EQ(LoadError([&] { picture.LoadFromFile(path); }), *c.holderError ? c.holderError : refused);
        TExtendedImage image;
        EXPECT_EQ(LoadError([&] { image.LoadFromFile(path); }), refused);
        EXPECT_TRUE(image.Empty());
    }
}

TEST_F(RefusedPictures, ScriptsUrlsAndFileListsAreNamedAndNeverRecognised) {
    struct Case {
        std::string content;
        const char* kind; // nullptr: nothing in particular
    };
    const Case cases[] = {
        {"%PDF-1.4\n1 0 obj\n", "PDF"},
        {"\xC5\xD0\xD3\xC6 binary EPS header", "PostScript"},
        {"push graphic-context\nviewbox 0 0 7 5\n", "vector drawing commands"},
        {"\xEF\xBB\xBF  <?xml version=\"1.0\"?><msl><read filename=\"x\"/></msl>", "XML"},
        {"<!DOCTYPE svg><svg/>", "SVG"},
        {"@/etc/passwd", "a list of file names"},
        {"HTTPS://example.org/picture.png", "URL"},
        {"file:///etc/passwd", "URL"},
        {std::string("\x1F\x8B\x08\x00", 4), "compressed data"},
        {"just a line of text\n", "text"},
        {std::string("\x00\x01\x02\xFE\xFF", 5), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const auto* data = reinterpret_cast<const uint8_t*>(c.content.data());
        for (const char* ext : {"", "png", "tga", "cut", "pix", "rla", "cel"})
            EXPECT_EQ(RecogniseExtendedFormat(data, c.content.size(), ext), nullptr) << ext;
        const char* kind = RefusedPictureKind(data, c.content.size());
        if (c.kind) EXPECT_STREQ(kind, c.kind);
        else EXPECT_EQ(kind, nullptr);
        TExtendedImage image;
        const std::string expected = c.kind ? std::string("The file is not a picture format Korbelt can read (") + c.kind + ")"
                                            : std::string("The file is not a picture format Korbelt can read");
        EXPECT_EQ(LoadError([&] { image.LoadFromBytes(data, c.content.size()); }), expected);
    }
}

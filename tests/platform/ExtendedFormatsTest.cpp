// The extended image-format library: recognition rules, the forced decoder, limits,
// registration and progress.
#include "FormatFixtures.h"

#include "platform/Errors.h"
#include "platform/picture/ExtendedFormats.h"
#include "platform/picture/ExtendedImage.h"
#include "platform/picture/ExtendedMagick.h"
#include "platform/picture/Jpeg.h"
#include "platform/picture/Picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace korbelt;
using namespace korbelt::fixtures;

namespace {

// A null format becomes "(none)", so expectations compare plain strings.
const char* NameOf(const ExtendedFormat* f) { return f ? f->name : "(none)"; }

std::string Recognise(const std::vector<uint8_t>& bytes, const std::string& ext) {
    return NameOf(RecogniseExtendedFormat(bytes.data(), bytes.size(), ext));
}

} // namespace

// Formats without a magic number need their own extension; a magic number wins over any extension.
TEST(ExtendedFormats, ExtensionOnlyFormatsNeedTheirExtensionAndContentWinsOverIt) {
    struct Case {
        const char* file;
        const char* extension;
        const char* expected;
    };
    // The Targa file is found with tga, TGA or vda but not without an extension or with another
    // one; PNG, TIFF and Photoshop files are found from their content whatever the extension.
    const Case cases[] = {
        {"rgb.tga", "tga", "Targa"},         {"rgb.tga", "TGA", "Targa"},   {"rgb.tga", "vda", "Targa"},
        {"rgb.tga", "", "(none)"},           {"rgb.tga", "pcx", "(none)"},  {"gray.cut", "cut", "Dr. Halo"},
        {"gray.cut", "tga", "(none)"},       {"rgb.pix", "", "(none)"},     {"rgb.rla", "rla", "Alias/Wavefront RLA"},
        {"palette.cel", "pic", "Autodesk"},  {"palette.cel", "", "(none)"}, {"rgb.png", "tga", "PNG"},
        {"rgb.png", "", "PNG"},              {"rgb.tif", "cut", "TIFF"},    {"rgb.psd", "", "Photoshop"},
        // A Targa header is no plausible Dr. Halo, Autodesk or PIX header, and the other way round.
        {"rgb.tga", "cut", "(none)"},        {"rgb.tga", "cel", "(none)"},  {"gray.cut", "pix", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Recognise(ReadWholeFile(FixturePath(c.file)), c.extension), c.expected)
            << c.file << " as ." << c.extension;
}

TEST(ExtendedFormats, PhotoCdIsFoundBehindItsOverviewArea) {
    // 2048 filler bytes, then the signature at offset 2048; spoiling its first byte is refused
    // even with the pcd extension.
    std::vector<uint8_t> pack(2048 + 16, 0xFF);
    const std::string signature = "PCD_IPI";
    std::copy(signature.begin(), signature.end(), pack.begin() + 2048);
    EXPECT_EQ(Recognise(pack, ""), "Kodak Photo-CD");
    pack[2048] = 'X';
    EXPECT_EQ(Recognise(pack, "pcd"), "(none)");
}

// The path form returns null for a file that does not exist instead of throwing.
TEST(ExtendedFormats, RecognitionOfAFileThatCannotBeOpenedFindsNothing) {
    EXPECT_EQ(RecogniseExtendedFormat(FixturePath("does-not-exist.png")), nullptr);
}

// The decoder named is the decoder used: data of another format fail instead of being read
// by whatever decoder their content would have picked.
TEST(ExtendedFormats, TheNamedDecoderIsForcedWhateverTheContent) {
    struct Case {
        const char* file;
        const char* coder;
        bool reads;
    };
    // Only the PNG coder reads the PNG; every other pairing must throw EInvalidGraphic rather than
    // fall back to a decoder chosen by content.
    const Case cases[] = {
        {"rgb.png", "PNG", true},  {"rgb.png", "TGA", false}, {"rgb.png", "PCX", false},
        {"tiny.ps", "PNG", false}, {"tiny.svg", "TGA", false}, {"rgb.tif", "PSD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as " + c.coder);
        const auto bytes = ReadWholeFile(FixturePath(c.file));
        if (c.reads) {
            ExpectPixels(ReadWithMagick(bytes.data(), bytes.size(), c.coder), Colour35, 0, false);
        } else {
            EXPECT_THROW(ReadWithMagick(bytes.data(), bytes.size(), c.coder), EInvalidGraphic);
        }
    }
}

// Pictures beyond the limits are refused before their pixels are allocated: by the size the
// header declares where it is simple to read, otherwise by the decoder's resource limits.
TEST(ExtendedFormats, DecompressionBombsFailFastWithAClearError) {
    struct Case {
        const char* file;
        const char* reason; // nullptr: the decoder's own words
    };
    // The wide picture is refused although it has a single row, so a single large dimension is
    // enough; for TIFF only the message prefix is fixed.
    for (const auto& c : {Case{"huge.png", "16000 x 16000 pixels"}, Case{"wide.png", "40000 x 1 pixels"},
                          Case{"huge.tif", nullptr}}) {
        SCOPED_TRACE(c.file);
        const std::string path = FixturePath(c.file);
        const auto start = std::chrono::steady_clock::now();
        TExtendedImage image;
        try {
            image.LoadFromFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            // Loading from a file puts the quoted path in the message.
            const std::string prefix = "\"" + path + "\" is too large to load (";
            if (c.reason) EXPECT_EQ(e.what(), prefix + c.reason + ")");
            else EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
        }
        // The refusal must come within five seconds and leave the image empty.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(image.Empty());
    }
}

TEST(ExtendedFormats, OwnDecodersRefuseOversizedHeadersBeforeAllocating) {
    struct Case {
        const char* file;
        const char* extension;
        size_t widthAt;
    };
    // widthAt is where each format keeps its 16-bit width; writing 0x7F into both bytes gives
    // 32639 in either byte order.
    for (const auto& c : {Case{"gray.cut", "cut", 0}, Case{"palette.cel", "cel", 2}, Case{"rgb.rla", "rla", 10}}) {
        SCOPED_TRACE(c.file);
        auto bytes = ReadWholeFile(FixturePath(c.file));
        bytes[c.widthAt] = bytes[c.widthAt + 1] = 0x7F; // 32639 pixels wide
        const ExtendedFormat* format = RecogniseExtendedFormat(bytes.data(), bytes.size(), c.extension);
        ASSERT_NE(format, nullptr);
        // These formats are not found by content alone, so the image is bound to the recognised
        // format.
        TExtendedImage image(format);
        try {
            image.LoadFromBytes(bytes.data(), bytes.size());
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            // Loaded from bytes the message says "The file"; its 32 first characters end with the
            // 3 of 32639.
            EXPECT_EQ(std::string(e.what()).substr(0, 32), "The file is too large to load (3") << e.what();
        }
    }
}

TEST(ExtendedFormats, RegisteredExtensionsLoadAsExtendedImagesAndLeaveThePlatformKindsAlone) {
    RegisterStandardPictureFormats();
    RegisterExtendedFormats();
    const auto& registry = PictureRegistry::Instance();
    struct Case {
        const char* extension;
        const char* kind;
    };
    // Extensions are matched case-insensitively, and bmp, ico and jpg keep their platform classes
    // after the extended formats are registered.
    for (const auto& c : {Case{"png", "TExtendedImage"}, Case{"TGA", "TExtendedImage"}, Case{"pcx", "TExtendedImage"},
                          Case{"cel", "TExtendedImage"}, Case{"bmp", "TBitmap"}, Case{"ico", "TIcon"},
                          Case{"jpg", "TJPEGImage"}}) {
        const FileFormat* f = registry.FindExtension(c.extension);
        ASSERT_NE(f, nullptr) << c.extension;
        EXPECT_STREQ(f->make()->ClassName(), c.kind) << c.extension;
    }
}

// The progress display is started and put back once per load, also when the load fails.
TEST(ExtendedFormats, ProgressStartsAndEndsAroundEveryDecode) {
    // The PNG signature followed by three stray bytes.
    const std::vector<uint8_t> brokenPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TGraphic>()> make;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    const Case cases[] = {
        {"PNG", [] { return std::make_unique<TExtendedImage>(); }, ReadWholeFile(FixturePath("rgb.png")), true},
        {"broken PNG", [] { return std::make_unique<TExtendedImage>(); }, brokenPng, false},
        {"JPEG", [] { return std::make_unique<TJPEGImage>(); }, ReadWholeFile(FixturePath("rgb.jpg")), true},
        {"broken JPEG", [] { return std::make_unique<TJPEGImage>(); }, {0xFF, 0xD8, 0xFF}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = c.make();
        std::vector<ProgressStage> stages;
        // Only the stage is recorded; exactly one Starting and one Ending must arrive, whether or
        // not the load succeeds.
        g->OnProgress = [&](ProgressStage s, int, const std::string&) { stages.push_back(s); };
        if (c.loads) g->LoadFromBytes(c.bytes.data(), c.bytes.size());
        else EXPECT_THROW(g->LoadFromBytes(c.bytes.data(), c.bytes.size()), EInvalidGraphic);
        EXPECT_EQ(stages, (std::vector<ProgressStage>{ProgressStage::Starting, ProgressStage::Ending}));
    }
}

TEST(ExtendedFormats, BrokenPictureOfARecognisedFormatNamesFileFormatAndReason) {
    TExtendedImage image;
    const std::vector<uint8_t> brokenPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    try {
        image.LoadFromBytes(brokenPng.data(), brokenPng.size());
        FAIL() << "loaded";
    } catch (const EInvalidGraphic& e) {
        const std::string prefix = "The file is not a valid PNG picture (";
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
        // More than two characters must follow the prefix, so the parentheses hold a reason.
        EXPECT_GT(std::string(e.what()).size(), prefix.size() + 2) << "no reason given";
    }
    // Bound to Targa by its extension, garbage is reported as a bad Targa file.
    TExtendedImage targa(RecogniseExtendedFormat(ReadWholeFile(FixturePath("rgb.tga")).data(), 18, "tga"));
    const std::vector<uint8_t> garbage(64, 0xEE);
    try {
        targa.LoadFromBytes(garbage.data(), garbage.size());
        FAIL() << "loaded";
    } catch (const EInvalidGraphic& e) {
        // Data the Targa decoder cannot read give a message with no reason in parentheses.
        EXPECT_STREQ(e.what(), "The file is not a valid Targa picture");
    }
}

// Each test runs in a process of its own, so this is the decoder's first use: several
// threads starting it at once must all get a working decoder.
TEST(ExtendedFormats, ConcurrentFirstUseWorks) {
    const auto bytes = ReadWholeFile(FixturePath("rgb.tga"));
    std::vector<std::thread> threads;
    std::vector<int> widths(4, 0);
    for (size_t i = 0; i < widths.size(); ++i)
        threads.emplace_back([&, i] {
            try {
                widths[i] = ReadWithMagick(bytes.data(), bytes.size(), "TGA").Width();
            } catch (const std::exception&) {
                widths[i] = -1;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(widths, std::vector<int>(4, kWidth));
}

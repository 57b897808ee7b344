// Every real GIF of the test data: opens or fails with the reader's error,
// decodes to the same pixels as giflib, and writes its image data back unchanged.
#include "document/GIFImage.h"
#include "platform/Errors.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace korbelt;
namespace fs = std::filesystem;

namespace {
std::vector<std::string> AllGifs() {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(KORBELT_TESTDATA_DIR))
        if (e.is_regular_file() && e.path().extension() == ".gif") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

bool IsLarge(const std::string& path) { return path.find("/large/") != std::string::npos; }

// Frames and colours as giflib decodes them, or nothing when giflib refuses the file.
struct Reference {
    bool ok = false;
    std::vector<std::vector<TColor>> frames; // clNone where an index has no palette entry
};

Reference DecodeWithGiflib(const std::string& path) {
    Reference ref;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return ref;
    if (DGifSlurp(gif) == GIF_OK) {
        ref.ok = true;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& img = gif->SavedImages[i];
            const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
            std::vector<TColor> colors;
            size_t n = size_t(img.ImageDesc.Width) * size_t(img.ImageDesc.Height);
            for (size_t p = 0; p < n; ++p) {
                int idx = img.RasterBits[p];
                colors.push_back(map && idx < map->ColorCount
                                     ? RGB(map->Colors[idx].Red, map->Colors[idx].Green, map->Colors[idx].Blue)
                                     : clNone);
            }
            ref.frames.push_back(std::move(colors));
        }
    }
    DGifCloseFile(gif, &error);
    return ref;
}
} // namespace

TEST(RealFiles, EveryFileOpensOrFailsWithTheReadersError) {
    int opened = 0;
    for (const auto& path : AllGifs()) {
        if (IsLarge(path)) continue; // covered by the benchmark
        TGIFImage doc;
        try {
            doc.ReadGifFile(path);
            doc.DecodeFrames();
            ++opened;
        } catch (const korbelt::Exception& e) {
            EXPECT_STRNE(e.what(), "") << path;
        }
    }
    EXPECT_GT(opened, 50);
}

// Every file giflib reads without complaint opens here too, undamaged, with the
// same frames and the same colour at every pixel of every frame's rectangle -
// except where our reader's own rules say otherwise, listed here.
TEST(RealFiles, DecodedPixelsAgreeWithGiflib) {
    struct Difference {
        const char* file;
        const char* error; // nullptr: opens, but damaged
    };
    const Difference differences[] = {
        // An extension label other than the four known ones is an error.
        {"image-gif/tests__regression__issue-209-extension-block-type.gif", "Неопределенное расширение GIF: 2a"},
        // A frame with neither a local nor a global colour table.
        {"pillow/no_palette.gif", "Неверное число цветов; должно быть степенью числа 2"},
        {"pillow/no_palette_after_rgb.gif", "Неверное число цветов; должно быть степенью числа 2"},
        // Minimum code size 0 is read as 2 and marks the frame damaged.
        {"image-gif/tests__samples__set_hsts.gif", nullptr},
    };
    int compared = 0, differing = 0;
    for (const auto& path : AllGifs()) {
        if (IsLarge(path)) continue;
        Reference ref = DecodeWithGiflib(path);
        if (!ref.ok) continue;
        SCOPED_TRACE(path);
        const Difference* expected = nullptr;
        for (const Difference& d : differences)
            if (path.ends_with(std::string("/") + d.file)) expected = &d;
        differing += expected != nullptr;
        TGIFImage doc;
        try {
            doc.ReadGifFile(path);
            doc.DecodeFrames();
        } catch (const korbelt::Exception& e) {
            if (!expected || !expected->error) ADD_FAILURE() << "giflib reads it, we fail: " << e.what();
            else EXPECT_STREQ(e.what(), expected->error);
            continue;
        }
        EXPECT_FALSE(expected && expected->error) << "opens, though it should fail with " << expected->error;
        EXPECT_EQ(doc.HasDamage(), expected != nullptr);
        ASSERT_EQ(doc.FrameCount(), int(ref.frames.size()));
        for (int i = 0; i < doc.FrameCount(); ++i) {
            TBitmap& b = doc.FrameAt(i).DecodedBitmap();
            const auto& colors = ref.frames[size_t(i)];
            ASSERT_EQ(size_t(b.Width()) * size_t(b.Height()), colors.size()) << "frame " << i;
            int mismatches = 0, firstX = -1, firstY = -1;
            std::vector<uint32_t> row(size_t(b.Width()));
            for (int y = 0; y < b.Height(); ++y) {
                b.ReadRowBGRA(y, 0, b.Width(), row.data());
                for (int x = 0; x < b.Width(); ++x) {
                    // Indices past giflib's colour table have no colour to compare.
                    TColor want = colors[size_t(y) * size_t(b.Width()) + size_t(x)];
                    uint32_t p = row[size_t(x)];
                    if (want != clNone && RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)) != want &&
                        mismatches++ == 0)
                        firstX = x, firstY = y;
                }
            }
            EXPECT_EQ(mismatches, 0) << "frame " << i << ", first at (" << firstX << ", " << firstY << ")";
        }
        ++compared;
    }
    EXPECT_EQ(differing, int(std::size(differences))) << "a listed file is missing or giflib no longer reads it";
    EXPECT_GT(compared, 40) << "the real files in tests/data/real seem to be missing";
}

TEST(RealFiles, UnchangedRoundTripKeepsEveryFramesImageData) {
    for (const auto& path : AllGifs()) {
        if (IsLarge(path)) continue;
        TGIFImage doc;
        try {
            doc.ReadGifFile(path);
        } catch (const korbelt::Exception&) {
            continue;
        }
        if (doc.FrameCount() == 0) continue;
        std::vector<std::vector<uint8_t>> before;
        for (int i = 0; i < doc.FrameCount(); ++i) before.push_back(doc.FrameAt(i).Item().data);
        std::vector<uint8_t> written;
        try {
            written = doc.WriteGif();
        } catch (const korbelt::Exception& e) {
            ADD_FAILURE() << path << ": " << e.what();
            continue;
        }
        TGIFImage back;
        back.ReadGif(written.data(), written.size());
        ASSERT_EQ(back.FrameCount(), doc.FrameCount()) << path;
        for (int i = 0; i < back.FrameCount(); ++i) {
            std::vector<uint8_t> expected = before[size_t(i)];
            // Data that ended without a terminator are written with one, so the next block survives;
            // only damaged or empty frames can lack it.
            if (back.FrameAt(i).Item().data.size() == expected.size() + 1) {
                TGIFFrame& f = doc.FrameAt(i);
                f.DecodedBitmap();
                EXPECT_TRUE(f.IsDamaged() || f.PixelWidth() == 0) << path << " frame " << i;
                expected.push_back(0);
            }
            EXPECT_EQ(back.FrameAt(i).Item().data, expected) << path << " frame " << i;
        }
    }
}

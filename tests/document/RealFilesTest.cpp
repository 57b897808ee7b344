// Every real GIF of the test data: opens or fails with the reader's error,
// decodes to the same pixels as giflib, and writes its image data back unchanged.
#include "document/GIFImage.h"
#include "platform/Errors.h"
#include "support/GifFiles.h"
#include "support/GiflibReference.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace korbelt;
namespace fs = std::filesystem;

namespace {
using test::AllGifFiles;

bool IsLarge(const fs::path& path) { return path.parent_path().filename() == "large"; }
} // namespace

TEST(RealFiles, EveryFileOpensOrFailsWithTheReadersError) {
    int opened = 0;
    for (const fs::path& path : AllGifFiles()) {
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
    // Minimum code size 0 is read as 2 and marks the frame damaged (its one pixel still agrees).
    const std::string damagedByOurRules[] = {"image-gif/tests__samples__set_hsts.gif"};
    int compared = 0, listed = 0;
    for (const fs::path& path : AllGifFiles()) {
        if (IsLarge(path)) continue;
        const test::GiflibResult ref = test::DecodeWithGiflib(path);
        if (!ref.ok) continue;
        SCOPED_TRACE(path);
        bool expectDamage = false;
        for (const std::string& name : damagedByOurRules) expectDamage |= path.string().ends_with("/" + name);
        listed += expectDamage;
        TGIFImage doc;
        try {
            doc.ReadGifFile(path);
            doc.DecodeFrames();
        } catch (const korbelt::Exception& e) {
            ADD_FAILURE() << "giflib reads it, we fail: " << e.what();
            continue;
        }
        EXPECT_EQ(doc.HasDamage(), expectDamage);
        ASSERT_EQ(doc.FrameCount(), int(ref.images.size()));
        for (int i = 0; i < doc.FrameCount(); ++i)
            EXPECT_EQ(test::PixelsDifferingFrom(doc.FrameAt(i).DecodedBitmap(), ref.images[size_t(i)]), 0)
                << "frame " << i;
        ++compared;
    }
    EXPECT_EQ(listed, int(std::size(damagedByOurRules))) << "a listed file is missing or giflib no longer reads it";
    EXPECT_GT(compared, 40) << "the real files in tests/data/real seem to be missing";
}

TEST(RealFiles, UnchangedRoundTripKeepsEveryFramesImageData) {
    for (const fs::path& path : AllGifFiles()) {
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

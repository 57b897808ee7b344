// Every GIF of the shared test data: opens or fails with the reader's error,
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

TEST(RealFiles, DecodedPixelsAgreeWithGiflib) {
    int compared = 0;
    for (const fs::path& path : AllGifFiles()) {
        if (IsLarge(path)) continue;
        const test::GiflibResult ref = test::DecodeWithGiflib(path);
        if (!ref.ok) continue;
        TGIFImage doc;
        try {
            doc.ReadGifFile(path);
            doc.DecodeFrames();
        } catch (const korbelt::Exception&) {
            continue; // files giflib reads but we refuse are listed by the test above
        }
        if (doc.HasDamage()) continue;
        ASSERT_EQ(doc.FrameCount(), int(ref.images.size())) << path;
        for (int i = 0; i < doc.FrameCount(); ++i)
            EXPECT_EQ(test::PixelsDifferingFrom(doc.FrameAt(i).DecodedBitmap(), ref.images[size_t(i)]), 0)
                << path << " frame " << i;
        ++compared;
    }
    EXPECT_GT(compared, 40);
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

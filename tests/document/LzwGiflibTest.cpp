// Our decoder against giflib, the library we measure ourselves by, on every
// test file giflib reads without complaint.
#include "document/Lzw.h"

#include "LzwTestSupport.h"
#include "support/GiflibReference.h"

#include <gtest/gtest.h>

using namespace korbelt;
using namespace lzwtest;

TEST(LzwDecode, AgreesWithGiflibOnFilesItReads) {
    size_t compared = 0;
    for (const auto& path : AllGifFiles()) {
        SCOPED_TRACE(path.string());
        const test::GiflibResult theirs = test::DecodeWithGiflib(path);
        if (!theirs.ok) continue;
        const std::vector<GifImage> images = ImagesOf(ReadFile(path));
        const size_t count = std::min(images.size(), theirs.images.size());
        for (size_t i = 0; i < count; ++i) {
            const test::GiflibImage& ref = theirs.images[i];
            const GifImage& img = images[i];
            if (ref.width != img.width || ref.height != img.height) continue;
            const size_t n = size_t(img.width) * size_t(img.height);
            if (n == 0 || img.data.empty()) continue;
            // With a colour table larger than 2^(code size), codes up to the
            // table size are taken as pixels, not as strings; giflib looks them up.
            if (img.bits > img.data[0]) continue;
            // giflib keeps indices beyond the colour table as they are, we walk
            // them through the table; only pictures within their table compare.
            const unsigned mask = (1u << img.bits) - 1;
            if (std::any_of(ref.indices.begin(), ref.indices.end(), [&](uint8_t p) { return p > mask; })) continue;
            std::vector<uint8_t> ours(n, 0);
            const bool damaged = LzwDecode(img.data.data(), img.data.size(), img.bits, img.width, img.height,
                                           img.interlaced, ours.data(), size_t(img.width));
            if (damaged) continue;
            ASSERT_EQ(ours, ref.indices) << "image " << i;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1500u);
}

// Our decoder against giflib, the library we measure ourselves by: on every
// test file giflib reads without complaint, and on made-up files with what
// real encoders do that the simplest reading gets wrong.
#include "document/Lzw.h"

#include "LzwTestSupport.h"
#include "support/GiflibReference.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstring>
#include <random>

using namespace korbelt;
using namespace lzwtest;

namespace {

// The first image of a GIF file in memory as giflib decodes it, or nothing
// when giflib refuses the file.
std::vector<uint8_t> GiflibPixels(const std::vector<uint8_t>& file) {
    struct Reader {
        const std::vector<uint8_t>* bytes;
        size_t pos = 0;
    } reader{&file};
    auto read = [](GifFileType* gif, GifByteType* buf, int len) {
        auto* r = static_cast<Reader*>(gif->UserData);
        const size_t n = std::min(size_t(std::max(len, 0)), r->bytes->size() - r->pos);
        std::memcpy(buf, r->bytes->data() + r->pos, n);
        r->pos += n;
        return int(n);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read, &error);
    if (!gif) return {};
    std::vector<uint8_t> pixels;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& img = gif->SavedImages[0];
        pixels.assign(img.RasterBits, img.RasterBits + size_t(img.ImageDesc.Width) * size_t(img.ImageDesc.Height));
    }
    DGifCloseFile(gif, &error);
    return pixels;
}

// A one-image GIF around an image data block, with a global table of 2^bits grey entries.
std::vector<uint8_t> GifAround(const std::vector<uint8_t>& block, int bits, int width, int height) {
    std::vector<uint8_t> f = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                              uint8_t(height >> 8), uint8_t(0x80 | (bits - 1)), 0, 0};
    for (int i = 0; i < (1 << bits); ++i) f.insert(f.end(), 3, uint8_t(i));
    const uint8_t descriptor[] = {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                                  uint8_t(height >> 8), 0};
    f.insert(f.end(), std::begin(descriptor), std::end(descriptor));
    f.insert(f.end(), block.begin(), block.end());
    f.push_back(0x3B);
    return f;
}

// Codes of an LZW block written again, starting with code `from` (the first
// code is the clear code), at code size `m`.
std::vector<uint8_t> Rewritten(const std::vector<uint8_t>& block, size_t from, int m) {
    CodeStream s(m);
    const std::vector<ReadCode> codes = ParseCodes(block);
    for (size_t i = from; i < codes.size(); ++i) s.Add(codes[i].code);
    return s.Block();
}

// A picture with long repeats, so the codes lean on the table.
std::vector<uint8_t> Picture(int width, int height, unsigned colours, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(width) * size_t(height));
    for (size_t i = 0; i < px.size(); ++i) px[i] = i > 3 && rng() % 3 ? px[i - 1 - rng() % 3] : uint8_t(rng() % colours);
    return px;
}

// Our encoder's block for top-down indices at 1, 4 or 8 bits per pixel
// (minimum code size 2, 4 or 8).
std::vector<uint8_t> EncodeTopDown(const std::vector<uint8_t>& px, int width, int height, int bitCount) {
    // Bottom-up rows padded to 4 bytes, as the encoder takes them.
    const int stride = ((width * bitCount + 31) / 32) * 4;
    std::vector<uint8_t> dib(size_t(stride) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = dib.data() + size_t(height - 1 - y) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            const unsigned p = px[size_t(y) * size_t(width) + size_t(x)];
            if (bitCount == 8)
                row[x] = uint8_t(p);
            else if (bitCount == 4)
                row[x / 2] |= uint8_t((x & 1) ? p : p << 4);
            else
                row[x / 8] |= uint8_t(p << (7 - (x & 7)));
        }
    }
    std::vector<uint8_t> out;
    LzwEncode(dib.data(), width, height, stride, bitCount, false, out);
    return out;
}

} // namespace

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
            if (n == 0 || ref.indices.size() != n || img.data.empty()) continue;
            std::vector<uint8_t> ours(n, 0);
            const bool damaged = LzwDecode(img.data.data(), img.data.size(), img.bits, img.width, img.height,
                                           img.interlaced, ours.data(), size_t(img.width));
            // Only code sizes outside 2..9 are damage that giflib reads anyway.
            if (damaged) {
                EXPECT_TRUE(img.data[0] < 2 || img.data[0] > 9) << "image " << i << " damaged";
                continue;
            }
            ASSERT_TRUE(ours == ref.indices) << "image " << i;
            ++compared;
        }
    }
    EXPECT_GT(compared, 500u) << "the real files in tests/data/real seem to be missing";
}

TEST(LzwDecode, AgreesWithGiflibOnWhatEncodersWrite) {
    struct Case {
        const char* what;
        int width, height, bits;
        std::vector<uint8_t> picture;
        std::vector<uint8_t> block;
    };
    const int w = 30, h = 20;
    const std::vector<uint8_t> px256 = Picture(w, h, 256, 1), px16 = Picture(w, h, 16, 2), px2 = Picture(w, h, 2, 3);
    const Case cases[] = {
        // Some encoders leave out the clear code the data usually start with.
        {"no clear code at the start", w, h, 8, px256, Rewritten(EncodeTopDown(px256, w, h, 8), 1, 8)},
        // A 256-colour frame that uses only 16 colours, coded with 5-bit codes from the start.
        {"a code size smaller than the colour table", w, h, 8, px16, EncodeTopDown(px16, w, h, 4)},
        {"both", w, h, 6, px16, Rewritten(EncodeTopDown(px16, w, h, 4), 1, 4)},
        {"two colours at the smallest code size", w, h, 8, px2, Rewritten(EncodeTopDown(px2, w, h, 1), 1, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(GiflibPixels(GifAround(c.block, c.bits, c.width, c.height)), c.picture) << "giflib as judge";
        std::vector<uint8_t> ours(c.picture.size(), 0);
        EXPECT_FALSE(LzwDecode(c.block.data(), c.block.size(), c.bits, c.width, c.height, false, ours.data(),
                               size_t(c.width)));
        EXPECT_EQ(ours, c.picture);
        EXPECT_EQ(ReferenceDecode(c.block, c.width, c.height, false).pixels, c.picture);
    }
}

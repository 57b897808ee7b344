/*
 * Tests the LZW decoder and encoder from document/Lzw.h. Decoder tests build code streams by hand
 * with CodeStream, or take them from real GIF files, random hostile streams and data cut short.
 * Each result goes through Decode, which runs LzwDecode into two row layouts, and is compared with
 * expected pixels or with the literal ReferenceDecode. Encoder output is checked against exact
 * bytes and against ReferenceEncode, a map-based encoder written from the same rules, and round
 * trips tie the two directions together. ProgressLog records progress callbacks and can throw
 * EAbort partway, to check how both directions report progress and stop.
 */
#include "document/Lzw.h"

#include "LzwTestSupport.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace korbelt;
using namespace lzwtest;

namespace {

// Result of one Decode call: the pixels taken from the padded-row layout, and the damage flag
// LzwDecode returned, which must match between both layouts.
struct Decoded {
    std::vector<uint8_t> pixels; // top-down, width bytes per row
    bool damaged = false;
};

// Decodes twice: into rows wider than the picture, with a marker in the extra
// bytes, and into contiguous rows (the layout the document uses, and the one
// the decoder copies strings within) followed by a marker. The decoder must
// leave the markers alone, and both layouts must give the same pixels.
Decoded Decode(const std::vector<uint8_t>& block, int bits, int width, int height, bool interlaced) {
    // Negative sizes are clamped to zero for buffer sizes only; the raw width and height still go
    // to LzwDecode.
    const size_t w = size_t(std::max(width, 0)), h = size_t(std::max(height, 0));
    // An exact-size copy, so a sanitizer build catches any read past the data.
    std::unique_ptr<uint8_t[]> data(new uint8_t[block.size()]);
    std::copy(block.begin(), block.end(), data.get());

    // Three marker bytes after each row. A write past a row's width lands in them and is caught
    // below.
    const size_t stride = w + 3;
    // Everything starts as marker 0xA5, then each row's picture part is zeroed. Pixels the decoder
    // never reaches therefore read as 0, the same as in ReferenceDecode's output and the zeros the
    // cut-data test looks for.
    std::vector<uint8_t> rows(stride * h, 0xA5);
    for (size_t y = 0; y < h; ++y) std::fill_n(rows.begin() + ptrdiff_t(y * stride), w, 0);
    Decoded d;
    // The same exact-size input is decoded twice, so both calls see identical bytes.
    d.damaged = LzwDecode(data.get(), block.size(), bits, width, height, interlaced, rows.data(), stride);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = rows.data() + y * stride;
        d.pixels.insert(d.pixels.end(), row, row + w);
        // Every row's three padding bytes must still hold the marker after decoding.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(row[w + i], 0xA5) << "padding of row " << y << " was written";
    }

    // Contiguous layout: w*h zeroed pixels followed by 32 marker bytes that must survive.
    std::vector<uint8_t> flat(w * h + 32, 0xA5);
    std::fill_n(flat.begin(), w * h, 0);
    // Stride equal to width, so rows touch and a string copied within the output may cross a row
    // boundary.
    const bool damaged = LzwDecode(data.get(), block.size(), bits, width, height, interlaced, flat.data(), w);
    // Both layouts must agree on damage and on every pixel; only the padded layout's pixels are
    // returned.
    EXPECT_EQ(damaged, d.damaged) << "contiguous rows";
    EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.end(), flat.begin())) << "contiguous rows decode differently";
    EXPECT_TRUE(std::all_of(flat.begin() + ptrdiff_t(w * h), flat.end(), [](uint8_t b) { return b == 0xA5; }))
        << "written past the last row";
    return d;
}

// Row length in bytes rounded up to a multiple of 4. Example: width 13 at 4 bits is 52 bits, (52 +
// 31) / 32 = 2 words, so 8 bytes; width 9 at 1 bit gives 4 bytes.
int StrideOf(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// Packs top-down indices into a bottom-up bitmap with rows padded to 4 bytes.
std::vector<uint8_t> MakeDib(const std::vector<uint8_t>& topDown, int width, int height, int bitCount) {
    const int stride = StrideOf(width, bitCount);
    std::vector<uint8_t> dib(size_t(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Bottom-up: top row y is stored at memory row height - 1 - y.
        uint8_t* row = dib.data() + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint8_t p = topDown[size_t(y) * width + x];
            // At 4 bits the left pixel of a pair takes the high nibble; at 1 bit the leftmost
            // pixel is the top bit of its byte.
            if (bitCount == 8)
                row[x] = p;
            else if (bitCount == 4)
                row[x / 2] |= (x & 1) ? p : uint8_t(p << 4);
            else
                row[x / 8] |= uint8_t(p << (7 - (x & 7)));
        }
    }
    return dib;
}

// Packs top-down pixels the way LzwEncode expects them and returns its output block.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& topDown, int width, int height, int bitCount,
                            bool interlaced) {
    const std::vector<uint8_t> dib = MakeDib(topDown, width, height, bitCount);
    std::vector<uint8_t> out;
    LzwEncode(dib.data(), width, height, StrideOf(width, bitCount), bitCount, interlaced, out);
    return out;
}

// The encoder written straight from its rules, with a std::map for the table.
std::vector<uint8_t> ReferenceEncode(const std::vector<uint8_t>& topDown, int width, int height, int bitCount,
                                     bool interlaced) {
    // Starting code width: the minimum code size plus one, where the minimum code size is 2 for
    // 1-bit pictures and bitCount otherwise. Example: 4 bits gives s = 5, clear 16, end 17; 1 bit
    // gives s = 3, clear 4, end 5.
    const int s = bitCount == 1 ? 3 : bitCount + 1;
    const unsigned clear = 1u << (s - 1), end = clear + 1;
    std::vector<uint8_t> stream;
    size_t bitPos = 0;
    // Appends a code low bit first, opening a new zero byte whenever bitPos reaches a byte
    // boundary. Example: 256 in 9 bits from bit 0 gives bytes 0x00 then 0x01.
    auto emit = [&](unsigned code, int size) {
        for (int i = 0; i < size; ++i, ++bitPos) {
            if (bitPos % 8 == 0) stream.push_back(0);
            stream.back() |= uint8_t(((code >> i) & 1) << (bitPos % 8));
        }
    };
    // Rows in coding order: all rows in order, or the four interlace passes starting at rows 0, 4,
    // 2, 1 with steps 8, 8, 4, 2. For 10 rows that is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    std::vector<int> rowOrder;
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int y = interlaced ? start[pass] : 0; y < height; y += interlaced ? step[pass] : 1) rowOrder.push_back(y);

    // Key is (code of the current string, next pixel); the value is the code assigned to that
    // longer string.
    std::map<std::pair<unsigned, unsigned>, unsigned> table;
    // lastCode is the last assigned code. It starts at the end code, so the first entry is end + 1
    // (258 at 8 bits). limit is 2^size, the first code the current width cannot hold.
    unsigned lastCode = end, limit = 1u << s, prefix = 0;
    int size = s;
    bool started = false;
    // The stream always opens with a clear code at the starting width.
    emit(clear, size);
    for (int y : rowOrder)
        for (int x = 0; x < width; ++x) {
            const unsigned p = topDown[size_t(y) * width + x];
            // The first pixel after the start or a reset only becomes the current string; it
            // outputs nothing and adds no entry.
            if (!started) {
                prefix = p;
                started = true;
                continue;
            }
            // A hit extends the current string by one pixel without output.
            auto it = table.find({prefix, p});
            if (it != table.end()) {
                prefix = it->second;
                continue;
            }
            // On a miss the current string goes out, its extension by p gets the next code, and p
            // alone becomes the new current string.
            emit(prefix, size);
            table[{prefix, p}] = ++lastCode;
            prefix = p;
            // Widens as soon as the assigned code reaches 2^size, so that code can be sent next.
            // Example: at s = 3, assigning 8 widens to 4 bits, as in the eight-pixel 1-bit case
            // below.
            if (lastCode >= limit) {
                limit *= 2;
                ++size;
            } else if (lastCode >= 4094) {
                emit(prefix, size);
                emit(clear, size);
                table.clear();
                lastCode = end;
                size = s;
                limit = 1u << s;
                started = false;
            }
        }
    // Flushes the current string, then the end code. If a reset just happened on the last pixel,
    // prefix still holds that pixel, so it goes out a second time, at the starting width.
    emit(prefix, size);
    emit(end, size);
    // First byte is the minimum code size, s - 1.
    std::vector<uint8_t> out{uint8_t(s - 1)};
    // Splits the code bytes into sub-blocks of at most 255 bytes, each led by its length. Example:
    // 600 bytes become 255, 255 and 90.
    for (size_t pos = 0; pos < stream.size(); pos += 255) {
        const size_t n = std::min<size_t>(255, stream.size() - pos);
        out.push_back(uint8_t(n));
        out.insert(out.end(), stream.begin() + ptrdiff_t(pos), stream.begin() + ptrdiff_t(pos + n));
    }
    // A zero-length sub-block closes the data.
    out.push_back(0);
    return out;
}

enum class Pattern { Random, Constant, Gradient, Runs };

// Fills a top-down picture with indices below 2^bitCount: random (seeded, so reproducible), all
// the top index, a diagonal ramp, or runs of 37 equal pixels in raster order.
std::vector<uint8_t> MakePicture(Pattern pattern, int width, int height, int bitCount, uint32_t seed) {
    std::mt19937 rng(seed);
    const unsigned colours = 1u << bitCount;
    std::vector<uint8_t> px(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned v = 0;
            switch (pattern) {
            case Pattern::Random: v = rng(); break;
            case Pattern::Constant: v = colours - 1; break;
            case Pattern::Gradient: v = unsigned(x + 3 * y); break;
            // Example: with width 30, pixel (x 7, y 1) is raster index 37, so it starts the second
            // run with value 1.
            case Pattern::Runs: v = unsigned((y * width + x) / 37); break; // runs that cross rows
            }
            // The modulo keeps every pattern inside the colour range; the ramp and the runs wrap
            // around.
            px[size_t(y) * width + x] = uint8_t(v % colours);
        }
    return px;
}

// Records every progress callback in order: stage and percent in calls, the message in messages at
// the same index.
struct ProgressLog {
    std::vector<std::pair<ProgressStage, int>> calls;
    std::vector<std::string> messages; // one per call
    // The default of 1000 is never reached, since Running percentages are checked to stay at or
    // below 100; a smaller value throws EAbort from inside the callback on the first Running
    // report at or above it.
    CodecProgress Handler(int abortAt = 1000) {
        return [this, abortAt](ProgressStage stage, int percent, const std::string& message) {
            calls.emplace_back(stage, percent);
            messages.push_back(message);
            if (stage == ProgressStage::Running && percent >= abortAt) throw EAbort();
        };
    }
    // The run ended with the abort: Ending with 0 and the abort's message.
    void ExpectAborted() const {
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), std::make_pair(ProgressStage::Ending, 0));
        EXPECT_EQ(messages.back(), EAbort().what());
        // Every message before the last one must be empty; only the final Ending call carries
        // text.
        EXPECT_TRUE(std::all_of(messages.begin(), messages.end() - 1, [](const auto& m) { return m.empty(); }));
    }
    // Starting 0, then strictly rising Running percentages, then Ending 100.
    void ExpectWellFormed() const {
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front(), std::make_pair(ProgressStage::Starting, 0));
        EXPECT_EQ(calls.back(), std::make_pair(ProgressStage::Ending, 100));
        int last = 0;
        // Checks only the calls between the first and the last; each must be Running and above the
        // previous percentage.
        for (size_t i = 1; i + 1 < calls.size(); ++i) {
            EXPECT_EQ(calls[i].first, ProgressStage::Running);
            EXPECT_GT(calls[i].second, last);
            EXPECT_LE(calls[i].second, 100);
            last = calls[i].second;
        }
        // At least 12 calls means at least 10 Running reports between Starting and Ending.
        EXPECT_GE(calls.size(), 12u) << "a big picture should report progress along the way";
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Decoding hand-made code streams

TEST(LzwDecode, HandMadeStreams) {
    // sizeByte is the code-size byte at the head of the block and m the size the codes are built
    // at; they differ only in the cases where the decoder is expected to read that byte as another
    // size. bits goes to LzwDecode as its bits argument, and terminated goes to Block.
    struct Case {
        const char* what;
        int sizeByte, m, bits, width, height;
        bool interlaced;
        std::vector<unsigned> codes;
        bool terminated;
        std::vector<uint8_t> pixels;
        bool damaged;
    };
    // Example trace of the second case: clear 4; code 2 outputs 2; code 1 outputs 1 and assigns 6
    // = (2, 1); 7 is the next free code, so it outputs the previous string 1 plus its first pixel,
    // giving 2, 1, 1, 1. An end code before the picture is full counts as damaged, while data
    // running out after the last row does not.
    const Case cases[] = {
        {"a string from the table", 2, 2, 2, 4, 1, false, {4, 1, 2, 6, 5}, true, {1, 2, 1, 2}, false},
        {"a code not yet in the table repeats the previous string and its first pixel",
         2, 2, 2, 4, 1, false, {4, 2, 1, 7, 5}, true, {2, 1, 1, 1}, false},
        {"no clear code at the start: the first code adds no entry, as after a clear code",
         2, 2, 2, 6, 1, false, {1, 2, 6, 7, 5}, true, {1, 2, 1, 2, 2, 1}, false},
        {"a colour table larger than 2^code size: codes from the clear code on are not pixels",
         2, 2, 3, 7, 1, false, {4, 1, 2, 6, 8}, true, {1, 2, 1, 2, 1, 2, 1}, false},
        {"pixel codes past a small colour table stay as they are",
         2, 2, 1, 4, 1, false, {4, 2, 1, 6, 5}, true, {2, 1, 2, 1}, false},
        {"two clear codes in a row output nothing", 2, 2, 2, 1, 1, false, {4, 4, 3, 5}, true, {3}, false},
        {"two clear codes then the end code", 2, 2, 2, 2, 1, false, {4, 4, 5}, true, {0, 0}, true},
        {"a clear code then the end code", 2, 2, 2, 2, 1, false, {4, 5}, true, {0, 0}, true},
        {"an end code before the last pixel", 2, 2, 2, 3, 1, false, {4, 1, 2, 5}, true, {1, 2, 0}, true},
        {"the code after a clear code is masked, its string is not",
         2, 2, 2, 8, 1, false, {4, 7, 7, 6, 7, 5}, true, {3, 0, 0, 3, 0, 0, 0, 0}, true},
        {"a code past the next free one makes an entry that is its own prefix",
         2, 2, 2, 6, 1, false, {4, 1, 7, 0, 7, 5}, true, {1, 1, 1, 0, 0, 0}, true},
        {"an entry made from a code past the table reaches an entry from before the clear code",
         3, 3, 3, 11, 1, false, {8, 1, 2, 3, 4, 8, 5, 12, 0, 11, 9}, true, {1, 2, 3, 4, 5, 5, 5, 0, 3, 4, 0}, false},
        {"interlaced rows of a 3-row picture go 0, 2, 1", 2, 2, 2, 1, 3, true, {4, 1, 2, 3, 5}, true, {1, 3, 2}, false},
        {"interlaced 1-row picture", 2, 2, 2, 2, 1, true, {4, 1, 2, 5}, true, {1, 2}, false},
        {"pixels after the last row are dropped", 2, 2, 2, 2, 1, false, {4, 1, 2, 3, 6, 5}, true, {1, 2}, false},
        {"data ending after the last row without end code", 2, 2, 2, 2, 1, false, {4, 1, 2}, false, {1, 2}, false},
        {"data ending before the last row", 2, 2, 2, 3, 2, false, {4, 1, 2, 6}, false, {1, 2, 1, 2, 0, 0}, true},
        {"code size 9: pixel codes past 255 keep their low byte",
         9, 9, 8, 3, 1, false, {512, 200, 7, 300, 513}, true, {200, 7, 44}, false},
        {"code size 0 is read as 2: only the pixel after the clear code",
         0, 2, 2, 3, 1, false, {4, 3, 1, 5}, true, {3, 0, 0}, true},
        {"code size 1 is read as 2", 1, 2, 2, 3, 1, false, {4, 3, 1, 5}, true, {3, 0, 0}, true},
        {"code size 10 is read as 9", 10, 9, 8, 3, 1, false, {512, 200, 7, 513}, true, {200, 0, 0}, true},
        {"code size 12 is read as 9", 12, 9, 8, 3, 1, false, {512, 200, 7, 513}, true, {200, 0, 0}, true},
        {"code size 0 without a clear code: only the first pixel",
         0, 2, 2, 3, 1, false, {3, 1, 5}, true, {3, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Codes are added in order; the code width is worked out while the stream is built.
        CodeStream s(c.sizeByte, c.m);
        for (unsigned code : c.codes) s.Add(code);
        const std::vector<uint8_t> block = s.Block(c.terminated);
        // Each case goes through both layouts of Decode and through ReferenceDecode, and all must
        // give the listed pixels and damage flag.
        const Decoded d = Decode(block, c.bits, c.width, c.height, c.interlaced);
        EXPECT_EQ(d.pixels, c.pixels);
        EXPECT_EQ(d.damaged, c.damaged);
        // The literal decoder agrees, so it can be trusted as the judge elsewhere.
        const ReferenceResult ref = ReferenceDecode(block, c.width, c.height, c.interlaced);
        EXPECT_EQ(ref.pixels, c.pixels);
        EXPECT_EQ(ref.damaged, c.damaged);
    }
}

TEST(LzwDecode, TableStopsGrowingAtTwelveBits) {
    // Pixel codes after one clear code assign entries 6, 7, ...; the 4091st code
    // assigns 4095 = (code 4090, code 4091) and fills the table. Codes after that
    // stay 12 bits wide and may use 4095 without adding anything.
    CodeStream s(2);
    std::vector<uint8_t> expected;
    // Clear code 4 at code size 2; end is 5, so entries start at 6.
    s.Add(4);
    for (unsigned i = 0; i < 4091; ++i) {
        // A scrambled sequence of pixel codes 0..3; it never uses 4 or 5, so every code is a
        // pixel.
        const unsigned p = (i * 7 + i / 5) % 4;
        s.Add(p);
        expected.push_back(uint8_t(p));
    }
    // After 4090 entries (6..4095) the width has climbed to 12 bits and stays there.
    EXPECT_EQ(s.Size(), 12);
    for (int repeat = 0; repeat < 2; ++repeat) {
        s.Add(4095);
        // Zero-based indices 4089 and 4090 are the pixels of the 4090th and 4091st codes, the two
        // halves of entry 4095.
        expected.push_back(expected[4089]);
        expected.push_back(expected[4090]);
    }
    s.Add(3);
    expected.push_back(3);
    s.Add(5);
    // One row exactly as wide as the expected pixels: 4091 + 2 * 2 + 1 = 4096.
    const Decoded d = Decode(s.Block(), 2, int(expected.size()), 1, false);
    EXPECT_FALSE(d.damaged);
    EXPECT_EQ(d.pixels, expected);
}

TEST(LzwDecode, SubBlockBoundariesAndEmptySubBlocksDoNotChangeTheCodes) {
    std::mt19937 rng(7);
    CodeStream base(8);
    base.Add(256);
    // Every 50th code is base.Next(); the rest are codes below both Next() and 256, so they lie
    // inside the table and never hit clear or end.
    for (int i = 0; i < 3000; ++i) base.Add(i % 50 == 0 ? base.Next() : rng() % std::min(base.Next(), 256u));
    base.Add(257);
    // 97 * 41 = 3977 pixels. Only agreement across sub-block splits is tested, not whether the
    // result is damaged.
    const Decoded expected = Decode(base.Block(), 8, 97, 41, false);
    for (size_t blockSize : {1, 2, 3, 7, 8, 9, 16, 254, 255}) {
        SCOPED_TRACE(blockSize);
        // The same codes cut into sub-blocks of the given size.
        std::vector<uint8_t> block = base.Block(true, blockSize);
        Decoded d = Decode(block, 8, 97, 41, false);
        EXPECT_EQ(d.pixels, expected.pixels);
        EXPECT_EQ(d.damaged, expected.damaged);
        // Zero-length sub-blocks inside the data are stepped over, not taken as the end.
        std::vector<uint8_t> withEmpty(block.begin(), block.begin() + 1);
        // Copies each sub-block and puts an empty one after it, stopping before the terminating
        // zero byte at the very end.
        for (size_t pos = 1; pos + 1 < block.size();) {
            const size_t n = block[pos];
            withEmpty.insert(withEmpty.end(), block.begin() + ptrdiff_t(pos), block.begin() + ptrdiff_t(pos + 1 + n));
            withEmpty.push_back(0);
            pos += 1 + n;
        }
        // Restores the terminator, so the stream ends with two zero bytes.
        withEmpty.push_back(0);
        d = Decode(withEmpty, 8, 97, 41, false);
        EXPECT_EQ(d.pixels, expected.pixels);
        EXPECT_EQ(d.damaged, expected.damaged);
    }
}

TEST(LzwDecode, DamagedOrEmptyInputNeverReadsPastTheData) {
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        int width, height;
        bool damaged;
    };
    // Each decoder's damage flag is listed. An empty picture with a valid code size reads nothing
    // and is not damaged, while a code-size byte of 0 makes even a 5x0 picture damaged.
    const Case cases[] = {
        {"no bytes at all", {}, 4, 4, true},
        {"only the code size", {8}, 4, 4, true},
        {"a sub-block longer than the data", {2, 200, 0x4C}, 4, 4, true},
        {"nothing but empty sub-blocks", {2, 0, 0, 0, 0, 0}, 4, 4, true},
        {"an empty picture reads nothing", {2, 1, 0x4C, 0}, 0, 5, false},
        {"an empty picture with a nonsense code size", {0}, 5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Colour bits are fixed at 2 for every case; ReferenceDecode then gives the expected
        // pixels.
        const Decoded d = Decode(c.block, 2, c.width, c.height, false);
        EXPECT_EQ(d.damaged, c.damaged);
        const ReferenceResult ref = ReferenceDecode(c.block, c.width, c.height, false);
        EXPECT_EQ(d.pixels, ref.pixels);
        EXPECT_EQ(d.damaged, ref.damaged);
    }
}

// ---------------------------------------------------------------------------
// Decoding against the literal decoder

TEST(LzwDecode, MatchesTheLiteralDecoderOnEveryTestFile) {
    size_t images = 0;
    for (const auto& path : AllGifFiles()) {
        SCOPED_TRACE(path.string());
        for (const GifImage& img : ImagesOf(ReadFile(path))) {
            // Skips images over 2^27 = 134,217,728 pixels.
            if (uint64_t(img.width) * img.height > (uint64_t(1) << 27)) continue; // declared sizes nobody allocates
            const ReferenceResult ref = ReferenceDecode(img.data, img.width, img.height, img.interlaced);
            const Decoded d = Decode(img.data, img.bits, img.width, img.height, img.interlaced);
            ASSERT_EQ(d.damaged, ref.damaged) << "image " << images;
            ASSERT_TRUE(d.pixels == ref.pixels) << "image " << images;
            ++images;
        }
    }
    EXPECT_GT(images, 900u) << "the real files in tests/data/real seem to be missing";
}

TEST(LzwDecode, MatchesTheLiteralDecoderOnHostileStreams) {
    // Code streams that wander off the table: codes at and past the next free
    // one, clear codes anywhere, long runs without a clear code so the table
    // fills, odd pixel masks and code sizes. Plus plain random bytes.
    std::mt19937 rng(20240611);
    ReferenceStats seen;
    for (int round = 0; round < 1500; ++round) {
        // m is 2..9; in about one round in ten the code-size byte is a random 0..12 instead.
        const int m = 2 + int(rng() % 8);
        const int sizeByte = rng() % 10 == 0 ? int(rng() % 13) : m;
        const int bits = 1 + int(rng() % 8);
        // Width 1..300. Height is 1..40 when rng() % 3 is non-zero, about two rounds in three,
        // otherwise 1..400.
        const int width = 1 + int(rng() % 300), height = 1 + int(rng() % (rng() % 3 ? 40 : 400));
        const bool interlaced = rng() % 3 == 0;
        const bool hostile = rng() % 4 != 0;
        // A third of the rounds send no clear codes except perhaps the first, so the table can
        // fill; the rest clear at 1 to 3 percent per code.
        const unsigned clearPercent = rng() % 3 == 0 ? 0 : 1 + rng() % 3;
        CodeStream s(sizeByte, m);
        // Four rounds in five start with a clear code.
        if (rng() % 5) s.Add(s.Clear());
        const int count = int(rng() % 6000);
        for (int i = 0; i < count; ++i) {
            // Per code: below clearPercent a clear; in hostile rounds below 6 any code the current
            // width holds, reaching past the table; below 12 the next free code capped at the
            // width's top; otherwise a code already in the table.
            const unsigned r = rng() % 100;
            const unsigned limit = 1u << s.Size();
            if (r < clearPercent)
                s.Add(s.Clear());
            else if (hostile && r < 6)
                s.Add(rng() % limit);
            else if (r < 12)
                s.Add(std::min(s.Next(), limit - 1));
            else {
                unsigned c = rng() % std::min(s.Next(), limit);
                // Clear and end codes drawn here are replaced by pixel 0, so they appear only
                // where chosen above.
                if (c == s.Clear() || c == s.End()) c = 0;
                s.Add(c);
            }
        }
        if (rng() % 2) s.Add(s.End());
        // Half the blocks get the terminating zero sub-block; one in eight is then replaced by
        // 0..399 random bytes after the code-size byte.
        std::vector<uint8_t> block = s.Block(rng() % 2 == 0);
        if (rng() % 8 == 0) {
            block.resize(1 + rng() % 400);
            for (size_t i = 1; i < block.size(); ++i) block[i] = uint8_t(rng());
        }
        SCOPED_TRACE(testing::Message() << "round " << round << " m " << m << " size byte " << sizeByte << " bits "
                                        << bits << " " << width << "x" << height);
        const ReferenceResult ref = ReferenceDecode(block, width, height, interlaced);
        const Decoded d = Decode(block, bits, width, height, interlaced);
        ASSERT_EQ(d.damaged, ref.damaged);
        ASSERT_EQ(d.pixels, ref.pixels);
        // Records which corners ReferenceDecode reported in any round; the checks after the loop
        // require all three.
        seen.stackLimit |= ref.stats.stackLimit;
        seen.tableFull |= ref.stats.tableFull;
        seen.pendingCode |= ref.stats.pendingCode;
    }
    // The streams did reach the corners they are here for.
    EXPECT_TRUE(seen.stackLimit);
    EXPECT_TRUE(seen.tableFull);
    EXPECT_TRUE(seen.pendingCode);
}

TEST(LzwDecode, DataCutAtEveryByteKeepsThePixelsDecodedSoFar) {
    // One interlaced and one plain file, so prefixes are compared in both row orders.
    for (const char* name : {"giflib/pic/treescap-interlaced.gif", "giflib/pic/welcome2.gif"}) {
        SCOPED_TRACE(name);
        const std::vector<GifImage> images = ImagesOf(ReadFile(TestDataDir() / name));
        ASSERT_FALSE(images.empty());
        const GifImage& img = images.front();
        const Decoded full = Decode(img.data, img.bits, img.width, img.height, img.interlaced);
        ASSERT_FALSE(full.damaged);
        // Pixels in the order they are decoded, to compare prefixes.
        std::vector<int> rowOrder;
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < (img.interlaced ? 4 : 1); ++pass)
            for (int y = img.interlaced ? start[pass] : 0; y < img.height; y += img.interlaced ? step[pass] : 1)
                rowOrder.push_back(y);
        auto inDecodeOrder = [&](const std::vector<uint8_t>& px) {
            std::vector<uint8_t> seq;
            // Concatenates the rows in the order the decoder fills them, so a cut stream should
            // match a prefix of this sequence.
            for (int y : rowOrder) seq.insert(seq.end(), px.begin() + y * img.width, px.begin() + (y + 1) * img.width);
            return seq;
        };
        const std::vector<uint8_t> fullSeq = inDecodeOrder(full.pixels);
        size_t lastGood = 0;
        // Every prefix length from 0 bytes (an empty block) up to one byte short of the whole.
        for (size_t cut = 0; cut < img.data.size(); ++cut) {
            SCOPED_TRACE(cut);
            const std::vector<uint8_t> block(img.data.begin(), img.data.begin() + ptrdiff_t(cut));
            const Decoded d = Decode(block, img.bits, img.width, img.height, img.interlaced);
            const ReferenceResult ref = ReferenceDecode(block, img.width, img.height, img.interlaced);
            ASSERT_EQ(d.pixels, ref.pixels);
            ASSERT_EQ(d.damaged, ref.damaged);
            const std::vector<uint8_t> seq = inDecodeOrder(d.pixels);
            if (!d.damaged) {
                ASSERT_EQ(seq, fullSeq) << "undamaged means complete";
                continue;
            }
            // A run of right pixels, then untouched zeros; the run never shrinks
            // as more data come in.
            const size_t good = size_t(std::mismatch(seq.begin(), seq.end(), fullSeq.begin()).first - seq.begin());
            ASSERT_TRUE(std::all_of(seq.begin() + ptrdiff_t(good), seq.end(), [](uint8_t p) { return p == 0; }));
            ASSERT_GE(good, lastGood);
            lastGood = good;
        }
        // The last cut is one byte short, so more than half the pixels must come out right.
        EXPECT_GT(lastGood, fullSeq.size() / 2);
    }
}

TEST(LzwDecode, ProgressRisesAndAnAbortEndsWithZero) {
    const int w = 300, h = 200;
    // Random 8-bit 300x200 picture encoded by LzwEncode, so decoding it must report no damage.
    const std::vector<uint8_t> block = Encode(MakePicture(Pattern::Random, w, h, 8, 3), w, h, 8, false);
    std::vector<uint8_t> rows(size_t(w) * h);
    ProgressLog log;
    EXPECT_FALSE(LzwDecode(block.data(), block.size(), 8, w, h, false, rows.data(), w, log.Handler()));
    log.ExpectWellFormed();

    ProgressLog aborted;
    // Aborts on the first Running report at or above 40 percent; EAbort must leave LzwDecode, and
    // the log must end with Ending 0.
    EXPECT_THROW(LzwDecode(block.data(), block.size(), 8, w, h, false, rows.data(), w, aborted.Handler(40)), EAbort);
    aborted.ExpectAborted();
}

// ---------------------------------------------------------------------------
// Encoding

TEST(LzwEncode, SmallPicturesGiveTheseExactBytes) {
    struct Case {
        const char* what;
        int bitCount, width, height;
        std::vector<uint8_t> topDown;
        std::vector<uint8_t> bytes;
    };
    // Each block is the code-size byte, one sub-block length, the codes packed low bit first, then
    // a zero byte. Example for the first case: 256 in 9 bits sets bit 8, giving 0x00 0x01; 257
    // sets bits 18 and 26, giving 0x04 0x04.
    const Case cases[] = {
        // clear 256, 0, end 257 in 9-bit codes
        {"one pixel at 8 bits", 8, 1, 1, {0}, {8, 4, 0x00, 0x01, 0x04, 0x04, 0}},
        // minimum code size 2: clear 4, 0, end 5 in 3-bit codes
        {"one pixel at 1 bit", 1, 1, 1, {0}, {2, 2, 0x44, 0x01, 0}},
        // minimum code size 4: clear 16, 0, end 17 in 5-bit codes
        {"one pixel at 4 bits", 4, 1, 1, {0}, {4, 2, 0x10, 0x44, 0}},
        // the high nibble is the left pixel: 16, 5, 10, 17
        {"two pixels at 4 bits", 4, 2, 1, {5, 10}, {4, 3, 0xB0, 0xA8, 0x08, 0}},
        // 4, 1, 0, 7 in 3 bits; assigning code 8 widens to 4 bits: 8, 0, 5
        {"eight pixels at 1 bit", 1, 8, 1, {1, 0, 0, 0, 0, 0, 0, 0}, {2, 3, 0x0C, 0x8E, 0x50, 0}},
        // the top row is the last one in memory: 256, 1, 2, 257
        {"two rows at 8 bits", 8, 1, 2, {1, 2}, {8, 5, 0x00, 0x03, 0x08, 0x08, 0x08, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Encode(c.topDown, c.width, c.height, c.bitCount, false), c.bytes);
    }
}

TEST(LzwEncode, MatchesTheEncoderWrittenFromItsRules) {
    struct Size {
        int width, height;
    };
    // Sizes cover 1-pixel edges, widths that are not whole bytes at 1 and 4 bits, and pictures big
    // enough to reset the table.
    const Size sizes[] = {{1, 1}, {1, 9}, {9, 1}, {13, 7}, {64, 64}, {257, 33}, {500, 120}};
    uint32_t seed = 1;
    // 3 * 2 * 7 * 4 = 168 pictures, each with its own seed.
    for (int bitCount : {1, 4, 8})
        for (bool interlaced : {false, true})
            for (Size sz : sizes)
                for (Pattern pattern : {Pattern::Random, Pattern::Constant, Pattern::Gradient, Pattern::Runs}) {
                    SCOPED_TRACE(testing::Message() << bitCount << " bits " << sz.width << "x" << sz.height
                                                    << (interlaced ? " interlaced" : "") << " pattern "
                                                    << int(pattern));
                    const auto px = MakePicture(pattern, sz.width, sz.height, bitCount, seed++);
                    ASSERT_EQ(Encode(px, sz.width, sz.height, bitCount, interlaced),
                              ReferenceEncode(px, sz.width, sz.height, bitCount, interlaced));
                }
}

TEST(LzwEncode, AssigningCode4094SendsThePixelAloneThenAClearCode) {
    const int w = 200, h = 150;
    const auto px = MakePicture(Pattern::Random, w, h, 8, 99);
    // 30,000 random pixels need several table resets at 8 bits.
    const std::vector<uint8_t> block = Encode(px, w, h, 8, false);
    const ReferenceResult ref = ReferenceDecode(block, w, h, false);
    ASSERT_FALSE(ref.damaged);
    ASSERT_EQ(ref.pixels, px);
    const std::vector<ReadCode>& codes = ref.codes;
    // The first code must be the clear code 256.
    ASSERT_EQ(codes.front().code, 256u);
    std::vector<size_t> clears;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i].code == 256) clears.push_back(i);
    ASSERT_GE(clears.size(), 3u) << "a random picture this size resets the table more than once";
    for (size_t k = 1; k < clears.size(); ++k) {
        const size_t at = clears[k];
        SCOPED_TRACE(at);
        // 3838 codes since the previous clear: the first adds no entry, the other
        // 3837 assign 258..4094.
        EXPECT_EQ(at - clears[k - 1] - 1, 3838u);
        // The code before the clear is the single pixel that assigned 4094.
        const ReadCode& alone = codes[at - 1];
        EXPECT_LT(alone.code, 256u);
        EXPECT_EQ(alone.code, px[alone.pixelsBefore]);
        EXPECT_EQ(alone.bits, 12);
        EXPECT_EQ(codes[at].bits, 12);
        // Both the lone pixel and the clear code go out at 12 bits, and the code after the clear
        // is back at 9.
        EXPECT_EQ(codes[at + 1].bits, 9);
        // The next string starts with the pixel after it.
        EXPECT_EQ(codes[at + 1].pixelsBefore, alone.pixelsBefore + 1);
    }
}

TEST(LzwEncode, ResetOnTheLastPixelRepeatsIt) {
    // Find a random picture whose last pixel assigns code 4094: the pixel goes
    // out alone, then a clear code, then - being still the current string - once
    // more before the end code. Decoders drop it as a pixel beyond the picture.
    for (uint32_t seed = 0; seed < 20000; ++seed) {
        // Tries up to 20000 seeds until the first reset of a 64x100 picture falls on a row end.
        const auto px = MakePicture(Pattern::Random, 64, 100, 8, seed);
        std::vector<uint8_t> picture = px;
        const std::vector<uint8_t> probe = Encode(picture, 64, 100, 8, false);
        const ReferenceResult first = ReferenceDecode(probe, 64, 100, false);
        // Truncate the picture right where the first reset happens.
        size_t resetAfter = 0;
        for (size_t i = 1; i < first.codes.size(); ++i)
            if (first.codes[i].code == 256) {
                // pixelsBefore of the lone pixel plus one is the number of pixels coded through
                // that reset.
                resetAfter = first.codes[i - 1].pixelsBefore + 1;
                break;
            }
        // Whole rows are needed so the picture can be cut to a smaller height; the coding of a
        // prefix is unchanged, so the cut picture's table fills on its last pixel.
        if (resetAfter == 0 || resetAfter % 64 != 0) continue; // want whole rows
        const int rows = int(resetAfter / 64);
        picture.resize(resetAfter);
        const std::vector<uint8_t> block = Encode(picture, 64, rows, 8, false);
        ASSERT_EQ(Decode(block, 8, 64, rows, false).pixels, picture);
        const std::vector<ReadCode> c = ParseCodes(block);
        ASSERT_GE(c.size(), 4u);
        // From the end: end code, the pixel again, clear code, the pixel alone.
        EXPECT_EQ(c[c.size() - 1].code, 257u);
        EXPECT_EQ(c[c.size() - 2].code, picture.back());
        EXPECT_EQ(c[c.size() - 3].code, 256u);
        EXPECT_EQ(c[c.size() - 4].code, picture.back());
        // The same bytes must come from ReferenceEncode, which repeats the pixel the same way.
        EXPECT_EQ(block, ReferenceEncode(picture, 64, rows, 8, false));
        return;
    }
    FAIL() << "no picture found whose table fills on a row end";
}

TEST(LzwEncode, RejectsOtherBitCounts) {
    // A zeroed 16-byte buffer, enough for a 1x1 picture at stride 4.
    const uint8_t bits[16] = {};
    for (int bitCount : {0, 2, 16, 24, 32}) {
        std::vector<uint8_t> out;
        EXPECT_THROW(LzwEncode(bits, 1, 1, 4, bitCount, false, out), EInvalidGraphicOperation) << bitCount;
        // A rejected bit count must leave the output vector untouched.
        EXPECT_TRUE(out.empty());
    }
}

TEST(LzwEncode, ProgressRisesAndAnAbortLeavesTheOutputAsItWas) {
    const int w = 64, h = 300;
    // Stride 64 equals StrideOf(64, 8), since 64 is already a multiple of 4.
    const std::vector<uint8_t> dib = MakeDib(MakePicture(Pattern::Gradient, w, h, 8, 0), w, h, 8);
    // Starts non-empty to show the encoder keeps existing bytes and writes after them.
    std::vector<uint8_t> out{1, 2, 3};
    ProgressLog log;
    LzwEncode(dib.data(), w, h, w, 8, false, out, log.Handler());
    log.ExpectWellFormed();
    // The last Running report before Ending must be 100.
    EXPECT_EQ(log.calls[log.calls.size() - 2], std::make_pair(ProgressStage::Running, 100));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), (std::vector<uint8_t>{1, 2, 3}));

    std::vector<uint8_t> kept{1, 2, 3};
    ProgressLog aborted;
    // Aborts at 50 percent of an interlaced encode; the whole output vector must equal what it was
    // before the call.
    EXPECT_THROW(LzwEncode(dib.data(), w, h, w, 8, true, kept, aborted.Handler(50)), EAbort);
    EXPECT_EQ(kept, (std::vector<uint8_t>{1, 2, 3}));
    aborted.ExpectAborted();
}

// ---------------------------------------------------------------------------
// Both ways

TEST(LzwRoundTrip, EncodeThenDecodeGivesThePictureBack) {
    uint32_t seed = 100;
    // 3 * 2 * 9 * 12 * 3 = 1944 pictures, with heights around the interlace pass steps.
    for (int bitCount : {1, 4, 8})
        for (bool interlaced : {false, true})
            for (int width : {1, 2, 3, 7, 8, 9, 31, 33, 100})
                for (int height : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 33})
                    for (Pattern pattern : {Pattern::Random, Pattern::Constant, Pattern::Runs}) {
                        SCOPED_TRACE(testing::Message() << bitCount << " bits " << width << "x" << height
                                                        << (interlaced ? " interlaced" : "") << " pattern "
                                                        << int(pattern));
                        const auto px = MakePicture(pattern, width, height, bitCount, seed++);
                        const std::vector<uint8_t> block = Encode(px, width, height, bitCount, interlaced);
                        const Decoded d = Decode(block, bitCount, width, height, interlaced);
                        ASSERT_FALSE(d.damaged);
                        ASSERT_EQ(d.pixels, px);
                    }
}

TEST(LzwRoundTrip, LargePicturesWithLongStringsAndManyResets) {
    struct Case {
        Pattern pattern;
        int width, height;
    };
    // Random data forces many resets, a constant picture builds the longest strings, a 3-wide
    // picture with 37-pixel runs spans many rows per string, and the ramp repeats its values every
    // 256.
    for (const Case& c : {Case{Pattern::Random, 640, 480}, Case{Pattern::Constant, 1000, 1000},
                          Case{Pattern::Runs, 3, 20000}, Case{Pattern::Gradient, 2000, 300}})
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(c.pattern) << (interlaced ? " interlaced" : ""));
            const auto px = MakePicture(c.pattern, c.width, c.height, 8, 5);
            const std::vector<uint8_t> block = Encode(px, c.width, c.height, 8, interlaced);
            const Decoded d = Decode(block, 8, c.width, c.height, interlaced);
            ASSERT_FALSE(d.damaged);
            ASSERT_TRUE(d.pixels == px);
        }
}

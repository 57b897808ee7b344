#pragma once
// Helpers of the LZW codec tests: a literal prefix/suffix decoder to compare
// against, a splitter of code streams and a builder of them.
#include "support/GifFiles.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lzwtest {

using korbelt::test::AllGifFiles;
using korbelt::test::GifImage;
using korbelt::test::ImagesOf;
using korbelt::test::PayloadOf;
using korbelt::test::ReadFile;
using korbelt::test::TestDataDir;

// What the literal decoder went through, so tests can show they reached a state.
struct ReferenceStats {
    bool stackLimit = false; // a string walk ran into the 4096-entry limit
    bool tableFull = false;  // the table filled at 12 bits
    bool pendingCode = false; // a code at or above the next free one
};

struct ReadCode {
    unsigned code;
    int bits;            // code size it was read with
    size_t pixelsBefore; // pixels output before it (when known)
};

struct ReferenceResult {
    std::vector<uint8_t> pixels; // top-down, width bytes per row
    bool damaged = false;
    ReferenceStats stats;
    std::vector<ReadCode> codes;
};

// The decoder as one would write it from a textbook: payload gathered first,
// codes read bit by bit, strings pushed on a stack through the prefix and
// suffix tables, rows in interlace order listed up front. Slow and plain.
// Codes below the clear code are pixels, whatever the colour table; the data
// start as if after a clear code; an end code or the end of the data before
// the last pixel is damage.
inline ReferenceResult ReferenceDecode(const std::vector<uint8_t>& block, int width, int height, bool interlaced) {
    ReferenceResult r;
    if (width <= 0 || height <= 0) {
        r.damaged = !block.empty() && (block[0] < 2 || block[0] > 9);
        return r;
    }
    const size_t total = size_t(width) * size_t(height);
    r.pixels.assign(total, 0);
    if (block.empty()) {
        r.damaged = true;
        return r;
    }

    const std::vector<uint8_t> payload = PayloadOf(block);
    size_t bitPos = 0;
    size_t written = 0;
    auto readCode = [&](int size, unsigned& code) {
        if (bitPos + size_t(size) > payload.size() * 8) return false;
        code = 0;
        for (int i = 0; i < size; ++i, ++bitPos) code |= unsigned((payload[bitPos / 8] >> (bitPos % 8)) & 1) << i;
        r.codes.push_back({code, size, written});
        return true;
    };

    std::vector<int> rowOrder;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rowOrder.push_back(y);
    } else {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass]) rowOrder.push_back(y);
    }
    size_t row = 0, x = 0;
    auto put = [&](unsigned pixel) {
        if (written < total) {
            r.pixels[size_t(rowOrder[row]) * width + x] = uint8_t(pixel);
            if (++x == size_t(width)) x = 0, ++row;
        }
        ++written;
    };

    int m = block[0];
    bool damaged = false;
    if (m < 2 || m > 9) {
        damaged = true;
        m = std::clamp(m, 2, 9);
    }
    const unsigned clear = 1u << m, end = clear + 1, mask = clear - 1;
    unsigned next = clear + 2, limit = 1u << (m + 1), previous = 0, first = 0;
    int size = m + 1;
    bool full = false;
    std::vector<unsigned> prefix(4096, 0), suffix(4096, 0), stack;

    unsigned code = clear; // the start counts as a clear code
    while (code != end && written < total) {
        if (code == clear) {
            do {
                size = m + 1;
                limit = 1u << size;
                next = clear + 2;
                full = false;
                if (!readCode(size, code)) {
                    r.damaged = true;
                    return r;
                }
            } while (code == clear);
            if (code == end) break;
            previous = code;
            first = code & mask;
            put(first);
        } else {
            unsigned c = code;
            stack.clear();
            if (c >= next) {
                r.stats.pendingCode = true;
                stack.push_back(first);
                c = previous;
            }
            while (c > mask) {
                if (stack.size() > 4096) {
                    r.stats.stackLimit = true;
                    damaged = true;
                    break;
                }
                stack.push_back(suffix[c]);
                c = prefix[c];
            }
            if (damaged) break;
            first = c;
            stack.push_back(first);
            while (!stack.empty()) {
                put(stack.back());
                stack.pop_back();
            }
            if (!full) {
                prefix[next] = previous;
                suffix[next] = first;
                if (++next == limit) {
                    if (size < 12) {
                        ++size;
                        limit <<= 1;
                    } else {
                        full = true;
                        r.stats.tableFull = true;
                    }
                }
            }
            previous = code;
        }
        if (written >= total) break;
        if (!readCode(size, code)) {
            damaged = true;
            break;
        }
    }
    if (code == end && written < total) damaged = true;
    r.damaged = damaged;
    return r;
}

// Splits an image data block into its codes up to the end code or the end of
// the data, following the table growth a decoder goes through. No pixels.
inline std::vector<ReadCode> ParseCodes(const std::vector<uint8_t>& block) {
    std::vector<ReadCode> codes;
    if (block.empty()) return codes;
    const std::vector<uint8_t> payload = PayloadOf(block);
    const int m = std::clamp<int>(block[0], 2, 9);
    const unsigned clear = 1u << m, end = clear + 1;
    unsigned next = clear + 2;
    int size = m + 1;
    bool full = false, afterClear = true; // the start counts as a clear code
    for (size_t bitPos = 0; bitPos + size_t(size) <= payload.size() * 8;) {
        unsigned code = 0;
        for (int i = 0; i < size; ++i, ++bitPos) code |= unsigned((payload[bitPos / 8] >> (bitPos % 8)) & 1) << i;
        codes.push_back({code, size, 0});
        if (code == end) break;
        if (code == clear) {
            next = clear + 2;
            size = m + 1;
            full = false;
            afterClear = true;
        } else if (afterClear) {
            afterClear = false;
        } else if (!full && ++next == (1u << size)) {
            if (size < 12)
                ++size;
            else
                full = true;
        }
    }
    return codes;
}

// Builds an image data block from a list of codes, each written with the code
// size a decoder has at that point (it follows the decoder's table growth).
class CodeStream {
public:
    // `sizeByte` is what the block declares, `m` the code size the codes use
    // (they differ only when testing the clamp of nonsense sizes).
    CodeStream(int sizeByte, int m) : m_(m) {
        block_.push_back(uint8_t(sizeByte));
        ResetTable();
    }
    explicit CodeStream(int m) : CodeStream(m, m) {}

    unsigned Clear() const { return 1u << m_; }
    unsigned End() const { return Clear() + 1; }
    unsigned Next() const { return next_; }
    int Size() const { return size_; }

    CodeStream& Add(unsigned code) {
        for (int i = 0; i < size_; ++i, ++bitCount_) {
            if (bitCount_ % 8 == 0) payload_.push_back(0);
            payload_.back() |= uint8_t(((code >> i) & 1) << (bitCount_ % 8));
        }
        if (code == Clear()) {
            ResetTable();
            afterClear_ = true;
        } else if (code != End()) {
            if (afterClear_) {
                afterClear_ = false;
            } else if (!full_ && ++next_ == (1u << size_)) {
                if (size_ < 12)
                    ++size_;
                else
                    full_ = true;
            }
        }
        return *this;
    }
    CodeStream& Add(std::initializer_list<unsigned> codes) {
        for (unsigned c : codes) Add(c);
        return *this;
    }

    // The code size byte, the codes in sub-blocks of `blockSize` bytes, and the
    // zero terminator unless left out.
    std::vector<uint8_t> Block(bool terminate = true, size_t blockSize = 255) const {
        std::vector<uint8_t> out = block_;
        for (size_t pos = 0; pos < payload_.size(); pos += blockSize) {
            const size_t n = std::min(blockSize, payload_.size() - pos);
            out.push_back(uint8_t(n));
            out.insert(out.end(), payload_.begin() + static_cast<ptrdiff_t>(pos),
                       payload_.begin() + static_cast<ptrdiff_t>(pos + n));
        }
        if (terminate) out.push_back(0);
        return out;
    }

private:
    void ResetTable() {
        next_ = Clear() + 2;
        size_ = m_ + 1;
        full_ = false;
    }

    int m_;
    std::vector<uint8_t> block_;
    std::vector<uint8_t> payload_;
    size_t bitCount_ = 0;
    unsigned next_ = 0;
    int size_ = 0;
    bool full_ = false;
    bool afterClear_ = true; // the start counts as a clear code
};

} // namespace lzwtest

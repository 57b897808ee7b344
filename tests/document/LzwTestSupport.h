#pragma once
// Helpers shared by the LZW codec tests: real files from the test data folder,
// a tiny GIF block walker that hands out each image's data block, a literal
// prefix/suffix decoder to compare against, and a builder of code streams.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lzwtest {

// The real files copied into the project (tests/data/real).
inline std::filesystem::path TestDataDir() { return KORBELT_TESTDATA_DIR; }

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every .gif below the test data folder, sorted so failures name the same file each run.
inline std::vector<std::filesystem::path> AllGifFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(TestDataDir())) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (e.is_regular_file() && ext == ".gif") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct GifImage {
    std::vector<uint8_t> data; // code size byte, sub-blocks, terminator (as far as the file goes)
    int width = 0;
    int height = 0;
    int bits = 8; // of the local table, else of the global one, else 8
    bool interlaced = false;
};

// Walks the blocks of a GIF file and collects each image's data block. Lenient:
// stops quietly at anything it does not understand or at the end of the file.
inline std::vector<GifImage> ImagesOf(const std::vector<uint8_t>& f) {
    std::vector<GifImage> images;
    if (f.size() < 13) return images;
    const size_t size = f.size();
    const int screenWidth = f[6] | (f[7] << 8);
    const int screenHeight = f[8] | (f[9] << 8);
    int globalBits = 0;
    size_t pos = 13;
    if (f[10] & 0x80) {
        globalBits = (f[10] & 7) + 1;
        pos += size_t(3) << globalBits;
    }
    auto skipSubBlocks = [&] {
        while (pos < size) {
            const size_t n = f[pos++];
            if (n == 0) break;
            pos += n;
        }
    };
    while (pos < size) {
        const uint8_t b = f[pos++];
        if (b == 0x21) {
            ++pos; // label
            skipSubBlocks();
        } else if (b == 0x2C) {
            if (pos + 9 > size) break;
            GifImage img;
            img.width = f[pos + 4] | (f[pos + 5] << 8);
            img.height = f[pos + 6] | (f[pos + 7] << 8);
            const uint8_t packed = f[pos + 8];
            pos += 9;
            img.interlaced = (packed & 0x40) != 0;
            img.bits = globalBits;
            if (packed & 0x80) {
                img.bits = (packed & 7) + 1;
                pos += size_t(3) << img.bits;
            }
            if (img.bits == 0) img.bits = 8;
            if (img.width == 0) img.width = screenWidth;
            if (img.height == 0) img.height = screenHeight;
            if (pos >= size) break;
            const size_t start = pos++;
            skipSubBlocks();
            img.data.assign(f.begin() + static_cast<ptrdiff_t>(start),
                            f.begin() + static_cast<ptrdiff_t>(std::min(pos, size)));
            images.push_back(std::move(img));
        } else if (b != 0) {
            break; // trailer or something unknown
        }
    }
    return images;
}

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

    std::vector<uint8_t> payload;
    for (size_t pos = 1; pos < block.size();) {
        const size_t n = block[pos++];
        const size_t take = std::min(n, block.size() - pos);
        payload.insert(payload.end(), block.begin() + static_cast<ptrdiff_t>(pos),
                       block.begin() + static_cast<ptrdiff_t>(pos + take));
        pos += take;
    }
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
    std::vector<uint8_t> payload;
    for (size_t pos = 1; pos < block.size();) {
        const size_t n = block[pos++];
        const size_t take = std::min(n, block.size() - pos);
        payload.insert(payload.end(), block.begin() + static_cast<ptrdiff_t>(pos),
                       block.begin() + static_cast<ptrdiff_t>(pos + take));
        pos += take;
    }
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

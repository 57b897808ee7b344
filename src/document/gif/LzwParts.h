#pragma once
// The pieces of a GIF LZW encoder that do not depend on its table rules: the
// interlaced row order, the code writer that packs codes into data
// sub-blocks, and the string table that maps (prefix code, pixel) to a code.
// An encoder with other rules for clear codes and code sizes builds on them.
// Everything is inline: these sit on the per-pixel path.
#include "Format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace korbelt::gif {

inline constexpr unsigned kMaxCodes = 4096; // 12-bit codes
inline constexpr int kMaxCodeSize = 12;

// The GIF interlace order: pass 1 takes rows 0, 8, 16, ..., pass 2 rows 4, 12, ...,
// pass 3 rows 2, 6, ..., pass 4 rows 1, 3, .... Passes whose first row is not
// above the last row are skipped.
class InterlaceCursor {
public:
    InterlaceCursor(int height, bool interlaced) : height_(height), interlaced_(interlaced) {}
    int Row() const { return row_; }
    bool Done() const { return row_ >= height_; }
    void Advance() {
        if (!interlaced_) {
            ++row_;
            return;
        }
        static constexpr int kStep[4] = {8, 8, 4, 2};
        static constexpr int kStart[4] = {0, 4, 2, 1};
        row_ += kStep[pass_];
        // A pass that runs off the bottom hands over to the next one; passes
        // that would start below the last row are skipped.
        while (row_ >= height_ && pass_ < 3) {
            ++pass_;
            row_ = kStart[pass_];
        }
    }

private:
    int height_;
    bool interlaced_;
    int row_ = 0;
    int pass_ = 0;
};

// Collects codes least significant bit first and hands them out as data
// sub-blocks of 255 bytes; the last one holds what remains.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}

    void Write(unsigned code, int bits) {
        acc_ |= static_cast<uint64_t>(code) << count_;
        count_ += bits;
        if (count_ < 32) return;
        if (used_ + 4 <= kMaxSubBlock) {
            // Four bytes at once while the sub-block has room for them.
            uint8_t* d = block_ + 1 + used_;
            d[0] = static_cast<uint8_t>(acc_);
            d[1] = static_cast<uint8_t>(acc_ >> 8);
            d[2] = static_cast<uint8_t>(acc_ >> 16);
            d[3] = static_cast<uint8_t>(acc_ >> 24);
            used_ += 4;
            acc_ >>= 32;
            count_ -= 32;
            if (used_ == kMaxSubBlock) EmitBlock();
        } else {
            while (count_ >= 8) PutByte();
        }
    }
    void Flush() {
        while (count_ > 0) PutByte();
        if (used_ > 0) EmitBlock();
        out_.push_back(0);
    }

private:
    // Takes the next byte out of the accumulator (its missing high bits, at the
    // very end, are zero).
    void PutByte() {
        block_[1 + used_++] = static_cast<uint8_t>(acc_);
        acc_ >>= 8;
        count_ = std::max(count_ - 8, 0);
        if (used_ == kMaxSubBlock) EmitBlock();
    }
    void EmitBlock() {
        block_[0] = static_cast<uint8_t>(used_);
        out_.insert(out_.end(), block_, block_ + used_ + 1);
        used_ = 0;
    }

    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int count_ = 0;
    unsigned used_ = 0;
    uint8_t block_[256]; // length byte, then up to 255 bytes of codes
};

// The string table: a map from (prefix code, pixel) to the code of the
// string they make. Keys are (prefix << 8) | pixel; codes must stay below 4095,
// which every GIF encoder ensures by clearing its table before that. Only exact
// lookups matter for the output, so how it finds them is ours to choose. Lookups sit on the critical path of every pixel (the next key
// needs this result), so the last extension seen of each code is kept in a
// small array that answers most of them in one L1 load: runs and repeated
// patterns extend a string the same way as last time. The rest goes to an
// open-addressing hash with linear probing.
class StringTable {
public:
    StringTable() { Clear(); }
    void Clear() {
        std::memset(slots_, 0xFF, sizeof slots_);
        std::memset(recent_, 0xFF, sizeof recent_);
    }

    // The code of (prefix, pixel) when it is the last extension of prefix seen.
    bool Recent(unsigned prefix, unsigned pixel, unsigned& code) const {
        const uint32_t e = recent_[prefix];
        code = e & 0xFFF;
        return (e >> 12) == pixel;
    }
    void SetRecent(unsigned prefix, unsigned pixel, unsigned code) { recent_[prefix] = (pixel << 12) | code; }

    // Returns the code of (prefix, pixel) = key, or kMissing with `slot` set to
    // where it goes.
    static constexpr unsigned kMissing = ~0u;
    unsigned Find(unsigned key, unsigned& slot) const {
        unsigned h = (key * 0x9E3779B1u) >> (32 - kBits);
        for (;;) {
            const uint32_t e = slots_[h];
            if (e == kEmpty) {
                slot = h;
                return kMissing;
            }
            if ((e >> 12) == key) return e & 0xFFF;
            h = (h + 1) & (kSlots - 1);
        }
    }
    void Insert(unsigned slot, unsigned key, unsigned code) { slots_[slot] = (key << 12) | code; }

private:
    // Each slot holds the key (12-bit prefix, 8-bit pixel) above the 12-bit code.
    // Prefixes stay below 4095, so an all-ones slot is never a real entry.
    static constexpr int kBits = 14;
    static constexpr unsigned kSlots = 1u << kBits;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    uint32_t slots_[kSlots];
    // Per prefix code: pixel above the code of its latest extension; all ones
    // (a pixel that cannot occur) when there is none.
    uint32_t recent_[kMaxCodes];
};

} // namespace korbelt::gif

#include "document/Lzw.h"

#include "document/gif/GifError.h"
#include "document/gif/LzwParts.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>

namespace korbelt {

namespace {

using gif::CodeWriter;
using gif::InterlaceCursor;
using gif::StringTable;
constexpr unsigned kTableSize = gif::kMaxCodes;
constexpr int kMaxCodeSize = gif::kMaxCodeSize;

// Sends codec progress only when the integer percentage moves, so the hot loops
// pay one comparison against a precomputed threshold instead of a call per code.
// The reports inside the loops pass a shared empty message: a temporary
// string there would cost the loops their registers.
const std::string kNoMessage;

class ProgressMeter {
public:
    ProgressMeter(const CodecProgress& fn, size_t total) : fn_(fn), total_(total) {
        nextAt_ = (fn_ && total_ > 0) ? Threshold(0) : std::numeric_limits<size_t>::max();
    }
    void Start() {
        if (fn_) fn_(ProgressStage::Starting, 0, kNoMessage);
    }
    bool Due(size_t done) const { return done >= nextAt_; }
    void Report(size_t done) {
        const int pct = static_cast<int>(std::min(done, total_) * 100 / total_);
        if (pct != last_) {
            last_ = pct;
            fn_(ProgressStage::Running, pct, kNoMessage);
        }
        nextAt_ = pct >= 100 ? std::numeric_limits<size_t>::max() : Threshold(pct);
    }
    void Finish() {
        if (fn_) fn_(ProgressStage::Ending, 100, kNoMessage);
    }
    // The run ends with an exception: the handler hears about it with its
    // message, but whatever it throws itself must not replace the exception
    // already on its way.
    void Fail(std::exception_ptr error) noexcept {
        if (!fn_) return;
        try {
            std::string message;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                message = e.what();
            } catch (...) {
            }
            fn_(ProgressStage::Ending, 0, message);
        } catch (...) {
        }
    }

private:
    // The first amount of work at which the percentage exceeds `pct`.
    size_t Threshold(int pct) const { return (static_cast<size_t>(pct + 1) * total_ + 99) / 100; }

    const CodecProgress& fn_;
    size_t total_;
    size_t nextAt_;
    int last_ = 0;
};

// ---------------------------------------------------------------------------
// Decoding

struct DecoderTables {
    // Per code: prefix code in the low 16 bits, last pixel (suffix) above.
    // Entries never assigned read as prefix 0, suffix 0.
    uint32_t link[kTableSize];
    // Per code: the number of pixels of its string, valid while the table is
    // clean (see Decode).
    uint16_t length[kTableSize];
    // Per code, when decoding into one contiguous buffer: where its string can
    // be copied from (see Decode).
    const uint8_t* source[kTableSize];
    // Strings that do not fit the current row are built here first. The literal
    // walk may push 4097 suffixes before its final first pixel.
    uint8_t stack[kTableSize + 8];
};

// Copy sources for strings that are not in the output: each pixel code's value
// (its low byte: with a minimum code size of 9 pixel codes reach 511) followed
// by slack for 16-byte copies, and the two zero pixels that unassigned table
// codes stand for.
struct ConstantStrings {
    uint8_t identity[512 + 16];
    uint8_t zeros[16] = {};
    constexpr ConstantStrings() : identity() {
        for (int i = 0; i < 512 + 16; ++i) identity[i] = static_cast<uint8_t>(i);
    }
};
constexpr ConstantStrings kConstantStrings;

#define KORBELT_ALWAYS_INLINE __attribute__((always_inline))

// The minimum code size alone splits the codes: those below the clear code are
// pixels, whatever the size of the colour table (encoders give a frame that uses
// only low indices a smaller code size than its table), and every code above
// the end code is a table string. The data start as if right after a clear
// code: the first code outputs its pixel and adds no entry.
//
// The decoder follows the classic prefix/suffix walk exactly, including what it
// makes of hostile data: codes beyond the next free one, entries left over from
// before a clear code, prefixes that point forward or form cycles (cut off by
// the 4096-entry stack). Well-formed data never do any of that, so codes run
// through a fast loop while the table is "clean": every entry below `next` was
// assigned since the last clear, from a prefix below its own code. Then each
// code's string and its length are fixed and known without walking the table.
// The first entry assigned from a prefix at or above `next` makes the table
// dirty, and from there until the next clear code every code takes the literal
// walk.
//
// The fast loop comes in two forms. When the rows are one contiguous buffer
// (not interlaced, stride = width), every string of a clean table is already in
// the output: an entry is the previous code's output plus the first pixel after
// it, and those lie side by side. So a code's string is copied from where it
// was written before, 16 bytes at a time. That needs the previous output to be
// exactly the previous code's string, which fails only for a table code right
// after a clear code (it is not in the table yet and outputs a single pixel);
// an entry made from such an output counts as dirty too. Otherwise strings are
// written back to front by walking the table straight into the row, or into the
// stack when they cross rows.
//
// All state lives in locals and the helpers are forced inline, so the compiler
// keeps the bit accumulator, the output pointers and the table cursor in
// registers.
bool Decode(const uint8_t* data, size_t size, int width, int height, bool interlaced, uint8_t* out,
            size_t outStride, uint8_t fill, ProgressMeter& meter) {
    if (width <= 0 || height <= 0) return size > 0 && (data[0] < 2 || data[0] > 9);
    if (size == 0) return true; // not even a code size, and rows to fill

    bool damaged = false;
    int minSize = data[0];
    if (minSize < 2 || minSize > 9) {
        // Nonsense code sizes are read as the nearest sensible one, but nothing
        // beyond the first pixel after each clear code is trusted.
        damaged = true;
        minSize = std::clamp(minSize, 2, 9);
    }
    const unsigned clear = 1u << minSize;
    const unsigned end = clear + 1;
    const unsigned mask = clear - 1; // pixel codes

    DecoderTables t;
    std::memset(t.link, 0, sizeof t.link);
    // Pixel codes stand for themselves. Table codes that are never assigned
    // walk to (prefix 0, suffix 0): two pixels of index 0.
    for (unsigned c = 0; c < clear; ++c) {
        t.length[c] = 1;
        t.source[c] = kConstantStrings.identity + c;
    }

    // Codes come least significant bit first from the payload of the data
    // sub-blocks. The 64-bit accumulator takes eight bytes at a time while the
    // current sub-block has that many left; only near a sub-block's end are
    // bytes taken one by one, stepping over length bytes. Zero-length sub-blocks
    // are skipped rather than taken as the end: the codes say where the image
    // ends, and the end of the data is the only hard stop.
    const uint8_t* const dataEnd = data + size;
    const uint8_t* p = data + 1;  // next byte to take
    const uint8_t* blockEnd = p;  // end of the current sub-block's payload
    uint64_t acc = 0;
    int count = 0;                // valid bits in acc
    int codeSize = minSize + 1;
    auto refill = [&]() KORBELT_ALWAYS_INLINE {
        if (blockEnd - p >= 8) {
            // Bits above `count` may already hold the low bits of the next byte;
            // OR-ing that same byte in again later leaves them unchanged.
            uint64_t v;
            std::memcpy(&v, p, 8);
            acc |= v << count;
            const int take = (63 - count) >> 3;
            p += take;
            count += take * 8;
        } else {
            while (count <= 56) {
                if (p < blockEnd) {
                    acc |= static_cast<uint64_t>(*p++) << count;
                    count += 8;
                } else if (p < dataEnd) {
                    const size_t n = *p++;
                    blockEnd = p + std::min(n, static_cast<size_t>(dataEnd - p));
                } else {
                    break;
                }
            }
        }
        const size_t done = static_cast<size_t>(p - data);
        if (meter.Due(done)) meter.Report(done);
    };
    auto read = [&](unsigned& code) KORBELT_ALWAYS_INLINE -> bool {
        if (count < codeSize) {
            refill();
            if (count < codeSize) return false;
        }
        code = static_cast<unsigned>(acc) & ((1u << codeSize) - 1);
        acc >>= codeSize;
        count -= codeSize;
        return true;
    };

    // The current row is [dst, rowEnd); both are null once every row is filled,
    // and pixels after that are dropped. Contiguous rows count as one long row.
    const bool linear = !interlaced && outStride == static_cast<size_t>(width);
    const size_t rowPixels = linear ? static_cast<size_t>(width) * static_cast<size_t>(height) : width;
    InterlaceCursor rowOrder(linear ? 1 : height, interlaced);
    uint8_t* dst = out;
    uint8_t* rowEnd = out + rowPixels;
    auto nextRow = [&]() KORBELT_ALWAYS_INLINE {
        rowOrder.Advance();
        if (rowOrder.Done()) {
            dst = rowEnd = nullptr;
        } else {
            dst = out + static_cast<size_t>(rowOrder.Row()) * outStride;
            rowEnd = dst + rowPixels;
        }
    };
    auto put = [&](const uint8_t* s, size_t n) KORBELT_ALWAYS_INLINE {
        while (n > 0 && dst) {
            const size_t k = std::min(n, static_cast<size_t>(rowEnd - dst));
            std::memcpy(dst, s, k);
            dst += k;
            s += k;
            n -= k;
            if (dst == rowEnd) nextRow();
        }
    };

    unsigned next = clear + 2; // the code the next entry gets; kTableSize once the table is full
    unsigned previous = 0;
    unsigned first = 0;        // first pixel of the previous code's output
    // Where the previous code's output starts, and whether that output is the
    // previous code's string.
    const uint8_t* previousAt = out;
    bool previousIsString = false;
    bool dirty = damaged;
    auto addEntry = [&](unsigned prefix, unsigned suffix) KORBELT_ALWAYS_INLINE {
        t.link[next] = prefix | (suffix << 16);
        t.length[next] = static_cast<uint16_t>(t.length[prefix] + 1u);
        t.source[next] = previousAt;
        if (++next == (1u << codeSize) && codeSize < kMaxCodeSize) ++codeSize;
    };

    // Leaving with rows still missing: they keep the caller's fill, also where
    // the last 16-byte copy reached beyond its string.
    auto finish = [&](bool result) {
        if (linear && dst) std::memset(dst, fill, std::min<size_t>(16, static_cast<size_t>(rowEnd - dst)));
        return result;
    };

    // Every code is read while rows remain: the loops leave as soon as the last
    // pixel is in. So an end code here, or the end of the data, comes too early.
    unsigned code = clear; // the start counts as a clear code
    for (;;) {
        if (code == end) {
            damaged = true;
            break;
        }
        if (code == clear) {
            do {
                codeSize = minSize + 1;
                next = clear + 2;
                if (!read(code)) return finish(true);
            } while (code == clear);
            if (code == end) {
                damaged = true;
                break;
            }
            previous = code;
            first = code & mask;
            previousAt = dst;
            previousIsString = code < clear;
            *dst++ = static_cast<uint8_t>(first);
            if (dst == rowEnd) nextRow();
            dirty = damaged;
        } else if (!dirty && previous < next && code <= next && (!linear || previousIsString)) {
            // Fast loop, until a code it does not handle. A code equal to `next`
            // (not yet in the table) repeats the previous string followed by the
            // previous output's first pixel.
            if (linear) {
                for (;;) {
                    const bool pending = code == next;
                    const unsigned c = pending ? previous : code;
                    const size_t n = t.length[c];
                    const uint8_t* s = t.source[c];
                    uint8_t* const at = dst;
                    const size_t room = static_cast<size_t>(rowEnd - at);
                    const unsigned pendingPixel = first;
                    first = s[0];
                    // The string lies wholly before `at`, so the copy never reads
                    // what it writes. Bytes written past the string are
                    // overwritten by the strings after it, or cleared at the end.
                    // The 16 bytes go through a register: past the string they may
                    // overlap the destination.
                    if (n <= 16 && room > 16) {
                        uint8_t chunk[16];
                        std::memcpy(chunk, s, 16);
                        std::memcpy(at, chunk, 16);
                    } else if (n < room) {
                        std::memcpy(at, s, n);
                    } else {
                        std::memcpy(at, s, room);
                        return damaged; // the last pixel is there
                    }
                    dst = at + n;
                    if (pending) *dst++ = static_cast<uint8_t>(pendingPixel);
                    if (next < kTableSize) addEntry(previous, first);
                    previous = code;
                    previousAt = at;
                    if (dst == rowEnd) return damaged;
                    if (!read(code)) return finish(true);
                    if (code - clear < 2u || code > next) break;
                }
            } else {
                for (;;) {
                    const bool pending = code == next;
                    unsigned c = pending ? previous : code;
                    const size_t n = t.length[c] + (pending ? 1u : 0u);
                    uint8_t* base = n <= static_cast<size_t>(rowEnd - dst) ? dst : t.stack;
                    uint8_t* q = base + n - 1;
                    if (pending) *q-- = static_cast<uint8_t>(first);
                    while (q > base) {
                        const uint32_t v = t.link[c];
                        *q-- = static_cast<uint8_t>(v >> 16);
                        c = v & 0xFFFF;
                    }
                    first = c;
                    *q = static_cast<uint8_t>(first);
                    if (base == dst) {
                        dst += n;
                        if (dst == rowEnd) nextRow();
                    } else {
                        put(t.stack, n);
                    }
                    if (next < kTableSize) addEntry(previous, first);
                    previous = code;
                    if (!dst) return damaged; // every row is filled
                    if (!read(code)) return finish(true);
                    if (code - clear < 2u || code > next) break;
                }
            }
            continue;
        } else {
            // The literal walk, pushing the string last pixel first.
            const bool previousWasString = previousIsString;
            unsigned c = code;
            size_t sp = 0;
            // Whether this output will be the string the code stands for.
            previousIsString = code <= next;
            if (c >= next) {
                t.stack[sp++] = static_cast<uint8_t>(first);
                c = previous;
            }
            while (c > mask) {
                if (sp > kTableSize) {
                    damaged = true;
                    break;
                }
                const uint32_t v = t.link[c];
                t.stack[sp++] = static_cast<uint8_t>(v >> 16);
                c = v & 0xFFFF;
            }
            // Damage seen by this walk or by the code size check ends decoding
            // before the string is output.
            if (damaged) break;
            first = c;
            t.stack[sp++] = static_cast<uint8_t>(first);
            std::reverse(t.stack, t.stack + sp);
            if (next < kTableSize) {
                if (previous >= next || (linear && !previousWasString)) dirty = true;
                addEntry(previous, first);
            }
            previous = code;
            previousAt = dst;
            put(t.stack, sp);
        }
        if (!dst) break;
        if (!read(code)) return finish(true);
    }
    return finish(damaged);
}

// ---------------------------------------------------------------------------
// Encoding

// Hands out the rows of a bottom-up bitmap of 1, 4 or 8 bits per pixel as one
// index per byte, top row first.
class BottomUpRows {
public:
    BottomUpRows(const uint8_t* bits, int width, int height, int stride, int bitCount)
        : bits_(bits), width_(width), height_(height), stride_(stride), bitCount_(bitCount),
          unpacked_(bitCount == 8 ? 0 : static_cast<size_t>(std::max(width, 0))) {}
    const uint8_t* Row(int y) {
        const uint8_t* src = bits_ + static_cast<ptrdiff_t>(height_ - 1 - y) * stride_;
        if (bitCount_ == 4) {
            for (int x = 0; x < width_; ++x) unpacked_[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
            return unpacked_.data();
        }
        if (bitCount_ == 1) {
            for (int x = 0; x < width_; ++x) unpacked_[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
            return unpacked_.data();
        }
        return src;
    }

private:
    const uint8_t* bits_;
    int width_, height_, stride_, bitCount_;
    std::vector<uint8_t> unpacked_;
};

class TopDownRows {
public:
    TopDownRows(const uint8_t* rows, size_t stride) : rows_(rows), stride_(stride) {}
    const uint8_t* Row(int y) const { return rows_ + static_cast<size_t>(y) * stride_; }

private:
    const uint8_t* rows_;
    size_t stride_;
};

// The encoder both writers share; they differ only in what happens once the
// string table is full (LzwFullTable) and, with it, whether the code size may
// grow once more before the end code.
template <class Rows>
void Encode(Rows& rows, int width, int height, int minCodeSize, bool interlaced, const LzwTuning& tuning,
            std::vector<uint8_t>& out, ProgressMeter& meter) {
    const LzwFullTable rule = tuning.rule;
    const int startSize = minCodeSize + 1;
    const unsigned clear = 1u << minCodeSize;
    const unsigned end = clear + 1;
    out.push_back(static_cast<uint8_t>(minCodeSize));

    CodeWriter writer(out);
    auto table = std::make_unique<StringTable>();
    unsigned lastCode = end;
    int codeSize = startSize;
    unsigned limit = 1u << startSize;
    writer.Write(clear, codeSize);
    // With a kept full table: the bits written, and the window that measures them.
    uint64_t bits = startSize;
    uint64_t windowStartBits = 0;
    int windowPixels = 0;
    double baseline = -1; // bits per pixel of the first window after the table filled
    bool clearDue = false;
    auto reset = [&] {
        lastCode = end;
        codeSize = startSize;
        limit = 1u << startSize;
        table->Clear();
        baseline = -1;
        windowPixels = 0;
        clearDue = false;
    };

    // The prefix stays across the rows; `matched` is false only before the
    // first pixel and right after a table reset.
    unsigned prefix = 0;
    bool matched = false;

    InterlaceCursor order(height, interlaced);
    for (int visited = 1; !order.Done(); order.Advance(), ++visited) {
        const uint8_t* src = rows.Row(order.Row());
        int x = 0;
        if (!matched && width > 0) {
            prefix = src[x++];
            matched = true;
        }
        for (; x < width; ++x) {
            const unsigned p = src[x];
            unsigned found;
            if (table->Recent(prefix, p, found)) {
                prefix = found;
                continue;
            }
            const unsigned key = (prefix << 8) | p;
            unsigned slot;
            found = table->Find(key, slot);
            if (found != StringTable::kMissing) {
                table->SetRecent(prefix, p, found);
                prefix = found;
                continue;
            }
            writer.Write(prefix, codeSize);
            bits += unsigned(codeSize);
            if (rule != LzwFullTable::PixelThenClear && lastCode >= 4094) {
                // No room for the new string: a clear code, and the pixel just
                // read starts the first string of the new table; or the full
                // table stays until it no longer pays.
                if (rule == LzwFullTable::Clear || clearDue) {
                    writer.Write(clear, codeSize);
                    bits += unsigned(codeSize);
                    reset();
                } else if (baseline < 0 && windowPixels == 0) {
                    windowStartBits = bits;
                    windowPixels = 1; // the window opens with the first code after the table filled
                }
                prefix = p;
                continue;
            }
            ++lastCode;
            table->Insert(slot, key, lastCode);
            table->SetRecent(prefix, p, lastCode);
            prefix = p;
            if (lastCode >= limit) {
                limit <<= 1;
                ++codeSize;
            } else if (rule == LzwFullTable::PixelThenClear && lastCode >= 4094) {
                // The table is full: the pixel just read goes out alone and a
                // clear code starts a new table.
                writer.Write(prefix, codeSize);
                writer.Write(clear, codeSize);
                reset();
                if (x + 1 < width) {
                    prefix = src[++x];
                } else {
                    matched = false;
                }
            }
        }
        if (rule == LzwFullTable::Keep && tuning.window > 0 && windowPixels > 0) {
            windowPixels += width;
            if (windowPixels > tuning.window) {
                const double rate = double(bits - windowStartBits) / windowPixels;
                if (baseline < 0)
                    baseline = rate;
                else if (rate > baseline * tuning.ratio)
                    clearDue = true;
                windowStartBits = bits;
                windowPixels = 1;
            }
        }
        if (meter.Due(static_cast<size_t>(visited))) meter.Report(static_cast<size_t>(visited));
    }
    // After a reset on the very last pixel this writes that pixel a second
    // time; decoders drop it as a pixel beyond the last row.
    writer.Write(prefix, codeSize);
    // A decoder adds one more entry on reading that code and widens its codes
    // when the entry reaches the limit, so the end code is read a bit wider.
    if (rule != LzwFullTable::PixelThenClear && lastCode + 1 >= limit && codeSize < kMaxCodeSize) ++codeSize;
    writer.Write(end, codeSize);
    writer.Flush();
}

template <class Rows>
void RunEncode(Rows& rows, int width, int height, int minCodeSize, bool interlaced, const LzwTuning& rule,
               std::vector<uint8_t>& out, const CodecProgress& progress) {
    ProgressMeter meter(progress, static_cast<size_t>(std::max(height, 0)));
    const size_t before = out.size();
    meter.Start();
    try {
        Encode(rows, width, height, minCodeSize, interlaced, rule, out, meter);
    } catch (...) {
        out.resize(before);
        meter.Fail(std::current_exception());
        throw;
    }
    meter.Finish();
}

} // namespace

bool LzwDecode(const uint8_t* data, size_t size, int /*encodedBits*/, int width, int height, bool interlaced,
               uint8_t* out, size_t outStride, const CodecProgress& progress, uint8_t fill) {
    ProgressMeter meter(progress, size);
    meter.Start();
    bool damaged;
    try {
        damaged = Decode(data, size, width, height, interlaced, out, outStride, fill, meter);
    } catch (...) {
        meter.Fail(std::current_exception());
        throw;
    }
    meter.Finish();
    return damaged;
}

void LzwEncode(const uint8_t* bottomUpBits, int width, int height, int stride, int bitCount, bool interlaced,
               std::vector<uint8_t>& out, const CodecProgress& progress, int codeBits) {
    if (bitCount != 1 && bitCount != 4 && bitCount != 8)
        throw EGIFError(gif::ErrorKind::EncodeError);
    if (codeBits <= 0 || codeBits > bitCount) codeBits = bitCount;
    BottomUpRows rows(bottomUpBits, width, height, stride, bitCount);
    RunEncode(rows, width, height, std::max(codeBits, 2), interlaced, LzwTuning{LzwFullTable::PixelThenClear}, out,
              progress);
}

void LzwEncodeIndices(const uint8_t* rows, int width, int height, size_t stride, int minCodeSize, bool interlaced,
                      LzwFullTable rule, std::vector<uint8_t>& out, const CodecProgress& progress) {
    if (minCodeSize < 2 || minCodeSize > 8) throw EGIFError(gif::ErrorKind::EncodeError);
    TopDownRows source(rows, stride);
    RunEncode(source, width, height, minCodeSize, interlaced, LzwTuning{rule}, out, progress);
}

void LzwEncodeIndices(const uint8_t* rows, int width, int height, size_t stride, int minCodeSize, bool interlaced,
                      const LzwTuning& tuning, std::vector<uint8_t>& out) {
    if (minCodeSize < 2 || minCodeSize > 8) throw EGIFError(gif::ErrorKind::EncodeError);
    TopDownRows source(rows, stride);
    RunEncode(source, width, height, minCodeSize, interlaced, tuning, out, {});
}

} // namespace korbelt

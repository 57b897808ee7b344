// The blurs work in place: a pixel reads its neighbours as they stand, so a
// neighbour already done in this pass is seen with its new value. Where the
// rows read are other rows than the one written, the byte loop has no such
// dependency and runs on restrict pointers; elsewhere it goes byte by byte.
#include "EffectFilters.h"

#include "PixelRows.h"

#include <algorithm>

namespace korbelt::effects {

namespace {

inline uint8_t Average4(unsigned a, unsigned b, unsigned c, unsigned d) {
    return uint8_t((a + b + c + d) >> 2);
}

// One pass of the split blur over row `y`: the four corners at distance `amount`.
void SplitBlurRow(uint8_t* cur, const uint8_t* up, const uint8_t* down, int width, int amount) {
    const auto leftOf = [&](int x) { return x - amount >= 0 ? x - amount : x; };
    // Past the right edge the column mirrors to width - x; the first column
    // would land one past the picture when amount reaches the width: clamp.
    const auto rightOf = [&](int x) {
        return x + amount < width ? x + amount : std::min(width - x, width - 1);
    };
    const bool separate = up != cur && down != cur;
    // Columns whose neighbours are x - amount and x + amount, both inside.
    const int innerBegin = std::min(amount, width), innerEnd = std::max(innerBegin, width - amount);
    const auto generic = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const int l = leftOf(x) * 3, r = rightOf(x) * 3;
            uint8_t* p = cur + x * 3;
            for (int c = 0; c < 3; ++c)
                p[c] = Average4(up[l + c], down[l + c], up[r + c], down[r + c]);
        }
    };
    generic(0, innerBegin);
    if (separate) {
        const uint8_t* __restrict u = up;
        const uint8_t* __restrict d = down;
        uint8_t* __restrict out = cur;
        const int shift = amount * 3;
        for (int i = innerBegin * 3; i < innerEnd * 3; ++i)
            out[i] = Average4(u[i - shift], d[i - shift], u[i + shift], d[i + shift]);
    } else {
        generic(innerBegin, innerEnd);
    }
    generic(innerEnd, width);
}

void SplitBlurPass(const std::vector<uint8_t*>& rows, int width, int amount) {
    const int height = int(rows.size());
    for (int y = 0; y < height; ++y) {
        const int upper = y - amount >= 0 ? y - amount : y;
        // Below the bottom the row mirrors to height - y; for the top row that
        // is one past the picture when amount reaches the height: clamp.
        const int lower = y + amount < height ? y + amount : std::min(height - y, height - 1);
        SplitBlurRow(rows[size_t(y)], rows[size_t(upper)], rows[size_t(lower)], width, amount);
    }
}

} // namespace

void Effect_SplitBlur(TBitmap& picture, int amount) {
    Require24Bit(picture);
    if (amount <= 0 || !HasPixels(picture)) return;
    SplitBlurPass(WritableRows(picture), picture.Width(), amount);
}

void Effect_GaussianBlur(TBitmap& picture, int amount) {
    Require24Bit(picture);
    if (!HasPixels(picture)) return;
    const auto rows = WritableRows(picture);
    for (int pass = 0; pass <= std::max(amount, 0); ++pass)
        SplitBlurPass(rows, picture.Width(), 3);
}

void Effect_AntiAlias(TBitmap& picture) {
    Require24Bit(picture);
    const int width = picture.Width(), height = picture.Height();
    if (width < 3 || height < 3) return; // only border pixels, which are kept
    const auto rows = WritableRows(picture);
    for (int y = 1; y < height - 1; ++y) {
        const uint8_t* above = rows[size_t(y - 1)];
        const uint8_t* below = rows[size_t(y + 1)];
        uint8_t* __restrict cur = rows[size_t(y)];
        // The left neighbour is the value just written: a serial chain per
        // channel, carried in registers rather than read back from memory.
        unsigned left0 = cur[0], left1 = cur[1], left2 = cur[2];
        for (int i = 3; i < (width - 1) * 3; i += 3) {
            // The sum of the other three first, so each step waits for one add and one shift.
            left0 = Average4(above[i], below[i], cur[i + 3], left0);
            left1 = Average4(above[i + 1], below[i + 1], cur[i + 4], left1);
            left2 = Average4(above[i + 2], below[i + 2], cur[i + 5], left2);
            cur[i] = uint8_t(left0);
            cur[i + 1] = uint8_t(left1);
            cur[i + 2] = uint8_t(left2);
        }
    }
}

} // namespace korbelt::effects

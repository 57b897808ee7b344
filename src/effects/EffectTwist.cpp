// The twist turns each pixel's sample point about the centre by an angle that
// grows with its distance. All of it is single precision, each step rounded
// to float as written: the library is built without contracting a * b + c
// into fused operations, so the bytes do not depend on the instructions the
// compiler picks (only the maths library's sine, cosine and arctangent could
// differ by a last bit between systems).
#include "EffectFilters.h"

#include "PixelRows.h"
#include "RowBands.h"

#include <cmath>
#include <vector>

namespace korbelt::effects {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2;

struct Axis {
    int index[2]; // the two source columns (or rows) after wrapping
    float weight[2];
};

// The truncated sample coordinate, its two weights, and the wrapped pair of
// neighbours along an axis of `size` pixels.
inline Axis SampleAxis(float s, int size) {
    int i = int(s); // towards zero
    Axis a;
    if (s >= 0) {
        a.weight[1] = s - float(i);
        a.weight[0] = 1 - a.weight[1];
    } else {
        a.weight[0] = float(i) - s;
        a.weight[1] = 1 - a.weight[0];
    }
    // Samples lie within the half diagonal of the centre, so a wrap is nearly
    // always a single step; the division is kept for the rest.
    if (i < 0)
        i = size - 1 - (-i < size ? -i : (-i) % size);
    else if (i > size - 1)
        i = i < 2 * size ? i - size : i % size;
    a.index[0] = i; // i < size after wrapping
    a.index[1] = i + 1 < size ? i + 1 : size - i - 1;
    return a;
}

// Round(v), a half to the even neighbour, held to 0 .. 255. Adding and
// taking away 2^23 leaves the nearest whole number in the default rounding
// mode (exact for 0 <= v < 2^22), as nearbyint would, without a library call.
inline uint8_t RoundToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    constexpr float kShift = 8388608.0f;
    const float shifted = v + kShift; // not folded away: IEEE arithmetic keeps the rounding
    return uint8_t(int(shifted - kShift));
}

} // namespace

void Effect_Twist(TBitmap& picture, int amount) {
    Require24Bit(picture);
    if (amount < 1 || !HasPixels(picture)) return; // the angle divides by the amount
    const int width = picture.Width(), height = picture.Height();
    const TBitmap source = picture; // shares the pixels; the destination unshares them
    const auto in = ReadableRows(source);
    const auto out = WritableRows(picture);
    const float cx = float(width - 1) / 2, cy = float(height - 1) / 2;
    const float a = float(amount);
    // Every destination pixel reads the untouched source only: the rows can go in bands side by side.
    ForRowBands(width, height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            uint8_t* dst = out[size_t(y)];
            const float dy = float(y) - cy;
            for (int x = 0; x < width; ++x, dst += 3) {
                const float dx = float(x) - cx;
                const float dx2 = dx * dx, dy2 = dy * dy;
                const float r = std::sqrt(dx2 + dy2);
                float sx = cx, sy = cy;
                if (r != 0) {
                    float theta;
                    if (dx == 0)
                        theta = dy > 0 ? kHalfPi : -kHalfPi;
                    else {
                        theta = std::atan(dy / dx);
                        if (dx < 0) theta = theta + kPi;
                    }
                    const float turn = r / a;
                    const float phi = (theta - turn) + kHalfPi;
                    const float rc = r * std::cos(phi), rs = r * std::sin(phi);
                    sx = cx + rc;
                    sy = cy + rs;
                }
                const Axis ax = SampleAxis(sx, width), ay = SampleAxis(sy, height);
                const uint8_t* p00 = in[size_t(ay.index[0])] + ax.index[0] * 3;
                const uint8_t* p01 = in[size_t(ay.index[1])] + ax.index[0] * 3;
                const uint8_t* p10 = in[size_t(ay.index[0])] + ax.index[1] * 3;
                const uint8_t* p11 = in[size_t(ay.index[1])] + ax.index[1] * 3;
                for (int c = 0; c < 3; ++c) {
                    // (i, j) = (0, 0), (0, 1), (1, 0), (1, 1): each term (v * wx) * wy, added in that order.
                    float sum = 0;
                    sum = sum + (float(p00[c]) * ax.weight[0]) * ay.weight[0];
                    sum = sum + (float(p01[c]) * ax.weight[0]) * ay.weight[1];
                    sum = sum + (float(p10[c]) * ax.weight[1]) * ay.weight[0];
                    sum = sum + (float(p11[c]) * ax.weight[1]) * ay.weight[1];
                    dst[c] = RoundToByte(sum);
                }
            }
        }
    });
}

} // namespace korbelt::effects

// The twist turns each pixel's sample point about the centre by an angle that
// grows with its distance. All of it is single precision, each step rounded
// to float as written, so results are the same wherever the code runs (the
// library is built without contracting a * b + c into fused operations).
#include "EffectFilters.h"

#include "PixelRows.h"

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
    if (i < 0) i = size - 1 - ((-i) % size);
    else if (i > size - 1) i = i % size;
    a.index[0] = i; // i < size after wrapping
    a.index[1] = i + 1 < size ? i + 1 : size - i - 1;
    return a;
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
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = out[size_t(y)];
        const float dy = float(y) - cy;
        for (int x = 0; x < width; ++x, dst += 3) {
            const float dx = float(x) - cx;
            const float dx2 = dx * dx, dy2 = dy * dy;
            const float r = std::sqrt(dx2 + dy2);
            float sx = cx, sy = cy;
            if (r != 0) {
                float theta;
                if (dx == 0) theta = dy > 0 ? kHalfPi : -kHalfPi;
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
            float sum[3] = {0, 0, 0};
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    const uint8_t* p = in[size_t(ay.index[j])] + ax.index[i] * 3;
                    for (int c = 0; c < 3; ++c) {
                        const float wx = float(p[c]) * ax.weight[i];
                        const float term = wx * ay.weight[j];
                        sum[c] = sum[c] + term;
                    }
                }
            for (int c = 0; c < 3; ++c) dst[c] = uint8_t(ClipToByte(int(std::nearbyint(sum[c]))));
        }
    }
}

} // namespace korbelt::effects

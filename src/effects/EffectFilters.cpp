// The filters that change each pixel on its own (tone maps, noise, solarize,
// posterize) and the mosaic. A map that depends on the channel value alone is
// a 256-byte table built once per call, so the row loops only look it up.
#include "EffectFilters.h"

#include "PixelRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korbelt::effects {

uint32_t TNoiseRandom::NoiseRandom(uint32_t n) {
    seed_ = seed_ * 134775813u + 1u;
    return uint32_t((uint64_t(seed_) * n) >> 32);
}

int ClipToByte(int v) {
    return v > 255 ? 255 : v < 0 ? 0 : v;
}

namespace {

using ByteMap = std::array<uint8_t, 256>;

template <typename F> ByteMap MakeByteMap(F f) {
    ByteMap map{};
    for (int v = 0; v < 256; ++v)
        map[size_t(v)] = uint8_t(ClipToByte(f(v)));
    return map;
}

// Every byte of every pixel through `map`.
void ApplyByteMap(TBitmap& picture, const ByteMap& map) {
    Require24Bit(picture);
    if (!HasPixels(picture)) return;
    const int bytes = picture.Width() * 3;
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int i = 0; i < bytes; ++i)
            row[i] = map[row[i]];
    }
}

// (b + g + r) div 3 for every sum 0 .. 765.
const std::array<uint8_t, 766>& ThirdOfSum() {
    static const std::array<uint8_t, 766> table = [] {
        std::array<uint8_t, 766> t{};
        for (int s = 0; s < 766; ++s)
            t[size_t(s)] = uint8_t(s / 3);
        return t;
    }();
    return table;
}

} // namespace

void Effect_AddColorNoise(TBitmap& picture, int amount, TNoiseRandom& noise) {
    Require24Bit(picture);
    if (!HasPixels(picture)) return;
    const uint32_t n = uint32_t(amount);
    const int half = amount / 2;
    const int bytes = picture.Width() * 3;
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int i = 0; i < bytes; ++i)
            row[i] = uint8_t(ClipToByte(row[i] + int(noise.NoiseRandom(n)) - half));
    }
}

void Effect_AddMonoNoise(TBitmap& picture, int amount, TNoiseRandom& noise) {
    Require24Bit(picture);
    if (!HasPixels(picture)) return;
    const uint32_t n = uint32_t(amount);
    const int half = amount / 2;
    const int width = picture.Width();
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int d = int(noise.NoiseRandom(n)) - half;
            p[0] = uint8_t(ClipToByte(p[0] + d));
            p[1] = uint8_t(ClipToByte(p[1] + d));
            p[2] = uint8_t(ClipToByte(p[2] + d));
        }
    }
}

void Effect_Contrast(TBitmap& picture, int amount) {
    ApplyByteMap(picture, MakeByteMap([amount](int v) {
                     const int64_t d = int64_t(std::abs(127 - v)) * amount / 255;
                     return int(std::clamp<int64_t>(v > 127 ? v + d : v - d, -1, 256));
                 }));
}

void Effect_Lightness(TBitmap& picture, int amount) {
    ApplyByteMap(picture, MakeByteMap([amount](int v) {
                     return int(std::clamp<int64_t>(v + int64_t(255 - v) * amount / 255, -1, 256));
                 }));
}

void Effect_Darkness(TBitmap& picture, int amount) {
    ApplyByteMap(picture, MakeByteMap([amount](int v) {
                     return int(std::clamp<int64_t>(v - int64_t(v) * amount / 255, -1, 256));
                 }));
}

void Effect_Posterize(TBitmap& picture, int amount) {
    if (amount < 1) return; // a step of 0 has no levels
    ApplyByteMap(picture, MakeByteMap([amount](int v) {
                     const double levels = std::nearbyint(double(v) / double(amount));
                     return int(std::min(255.0, double(amount) * levels));
                 }));
}

void Effect_Saturation(TBitmap& picture, int amount) {
    Require24Bit(picture);
    if (!HasPixels(picture)) return;
    // The spread of a channel from the pixel's gray, v - g = -255 .. 255, scaled by amount / 255.
    std::array<int, 511> spread{};
    for (int d = -255; d <= 255; ++d)
        spread[size_t(d + 255)] = int(std::clamp<int64_t>(int64_t(d) * amount / 255, -512, 512));
    const auto& third = ThirdOfSum();
    const int width = picture.Width();
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int g = third[size_t(p[0] + p[1] + p[2])];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(ClipToByte(g + spread[size_t(p[c] - g + 255)]));
        }
    }
}

void Effect_Solorize(TBitmap& picture, int threshold) {
    Require24Bit(picture);
    if (!HasPixels(picture)) return;
    const auto& third = ThirdOfSum();
    // Which averages turn the pixel over; thresholds outside 0 .. 255 turn all or none.
    std::array<uint8_t, 256> inverts{};
    for (int avg = 0; avg < 256; ++avg)
        inverts[size_t(avg)] = avg > threshold;
    const int width = picture.Width();
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3)
            if (inverts[third[size_t(p[0] + p[1] + p[2])]]) {
                p[0] = uint8_t(255 - p[0]);
                p[1] = uint8_t(255 - p[1]);
                p[2] = uint8_t(255 - p[2]);
            }
    }
}

void Effect_Mosaic(TBitmap& picture, int size) {
    Require24Bit(picture);
    if (size <= 1 || !HasPixels(picture)) return;
    const int width = picture.Width(), height = picture.Height();
    // A block row's colours: each block's corner repeated across its width,
    // then copied into every row of the block (the corner row included).
    std::vector<uint8_t> pattern(size_t(width) * 3);
    for (int top = 0; top < height; top += size) {
        const uint8_t* corner = picture.ScanLine(top);
        for (int left = 0; left < width; left += size) {
            const int right = std::min(left + size, width);
            for (int x = left; x < right; ++x)
                std::memcpy(&pattern[size_t(x) * 3], corner + left * 3, 3);
        }
        const int bottom = std::min(top + size, height);
        for (int y = top; y < bottom; ++y)
            std::memcpy(picture.ScanLine(y), pattern.data(), pattern.size());
    }
}

} // namespace korbelt::effects

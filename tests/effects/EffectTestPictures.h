#pragma once
// Small pictures for the effect tests and the filters called by name.
#include "effects/EffectFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace korbelt::effects::test {

inline TBitmap Picture24(int w, int h, const std::function<void(int x, int y, uint8_t* bgr)>& fill) {
    TBitmap b(w, h, PixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            fill(x, y, b.ScanLine(y) + x * 3);
    return b;
}

// Bytes that change from pixel to pixel and channel to channel, the same formula as the script's.
inline TBitmap Noisy(int w, int h) {
    return Picture24(w, h, [](int x, int y, uint8_t* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t((x * 53 + y * 97 + c * 31 + x * y * 7) % 256);
    });
}

// Regions of four colours (blue, green, red bytes); the first two are near
// enough to map to one halftone entry, so no border runs between them.
inline TBitmap Blocks(int w, int h) {
    static const uint8_t colors[4][3] = {{40, 30, 200}, {41, 28, 203}, {60, 180, 20}, {250, 90, 90}};
    return Picture24(w, h, [](int x, int y, uint8_t* p) {
        const uint8_t* c = colors[(x / 3 + y / 2) % 4];
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
    });
}

// The pixels as hex, blue, green and red of each pixel, the top row first.
inline std::string Hex(const TBitmap& b) {
    std::string out;
    char buf[8];
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width() * 3; ++x) {
            std::snprintf(buf, sizeof buf, "%02X", b.ConstScanLine(y)[x]);
            out += buf;
        }
    return out;
}

// Where two hex dumps first differ, as a pixel position.
inline std::string FirstDifference(const std::string& got, const std::string& want, int width) {
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i]) {
            const size_t pixel = i / 6;
            return "first difference at pixel (" + std::to_string(pixel % size_t(width)) + ", " +
                   std::to_string(pixel / size_t(width)) + ")";
        }
    return got.size() == want.size() ? "" : "lengths differ";
}

inline void Apply(const std::string& name, TBitmap& b, int amount, TNoiseRandom& noise) {
    if (name == "GaussianBlur")
        Effect_GaussianBlur(b, amount);
    else if (name == "SplitBlur")
        Effect_SplitBlur(b, amount);
    else if (name == "AddMonoNoise")
        Effect_AddMonoNoise(b, amount, noise);
    else if (name == "AddColorNoise")
        Effect_AddColorNoise(b, amount, noise);
    else if (name == "AntiAlias")
        Effect_AntiAlias(b);
    else if (name == "Contrast")
        Effect_Contrast(b, amount);
    else if (name == "Lightness")
        Effect_Lightness(b, amount);
    else if (name == "Darkness")
        Effect_Darkness(b, amount);
    else if (name == "Saturation")
        Effect_Saturation(b, amount);
    else if (name == "Mosaic")
        Effect_Mosaic(b, amount);
    else if (name == "Twist")
        Effect_Twist(b, amount);
    else if (name == "Tile")
        Effect_Tile(b, amount);
    else if (name == "Trace")
        Effect_Trace(b, amount);
    else if (name == "Solorize")
        Effect_Solorize(b, amount);
    else if (name == "Posterize")
        Effect_Posterize(b, amount);
    else
        ADD_FAILURE() << "no filter " << name;
}

} // namespace korbelt::effects::test

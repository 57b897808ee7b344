#pragma once
// Builds small GIF files byte by byte, so each test shows exactly the blocks it is about.
#include "document/Lzw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korbelt::test {

struct GifBuilder {
    std::vector<uint8_t> bytes;

    GifBuilder& Raw(std::initializer_list<int> v) {
        for (int b : v) bytes.push_back(uint8_t(b));
        return *this;
    }
    GifBuilder& Text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    GifBuilder& Word(int v) { return Raw({v & 0xFF, (v >> 8) & 0xFF}); }
    // Header and logical screen; `globalBits` 0 means no global table (entries are i*10 grays... see Palette).
    GifBuilder& Header(const std::string& sig = "GIF89a", int w = 4, int h = 2, int globalBits = 2, int background = 0) {
        Text(sig).Word(w).Word(h);
        Raw({globalBits ? 0x80 | ((globalBits - 1) << 4) | (globalBits - 1) : 0, background, 0});
        if (globalBits) Palette(globalBits);
        return *this;
    }
    // Entry i is (i*10, i*10+1, i*10+2): every entry distinct and recognisable.
    GifBuilder& Palette(int bits) {
        for (int i = 0; i < (1 << bits); ++i) Raw({(i * 10) & 0xFF, (i * 10 + 1) & 0xFF, (i * 10 + 2) & 0xFF});
        return *this;
    }
    GifBuilder& Control(int packed, int delay, int transparentIndex) {
        return Raw({0x21, 0xF9, 4, packed}).Word(delay).Raw({transparentIndex, 0});
    }
    GifBuilder& Comment(const std::vector<std::string>& lines) {
        Raw({0x21, 0xFE});
        for (const auto& l : lines) Raw({int(l.size())}).Text(l);
        return Raw({0});
    }
    GifBuilder& Loop(int count) {
        Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({3, 1}).Word(count);
        return Raw({0});
    }
    // An application block: an 11-byte identifier with its authentication code, then data sub-blocks.
    GifBuilder& App(const std::string& id, const std::vector<std::string>& subBlocks) {
        Raw({0x21, 0xFF, 11}).Text(id);
        for (const auto& b : subBlocks) Raw({int(b.size())}).Text(b);
        return Raw({0});
    }
    GifBuilder& PlainText() {
        Raw({0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0});
        return Raw({2, 'h', 'i', 0});
    }
    // An image whose pixels are `pixels` (top-down, one index per byte), encoded with `bits`-bit codes.
    GifBuilder& Image(int w, int h, const std::vector<uint8_t>& pixels, int packed = 0, int left = 0, int top = 0) {
        Raw({0x2C}).Word(left).Word(top).Word(w).Word(h).Raw({packed});
        if (packed & 0x80) Palette((packed & 7) + 1);
        int stride = (w + 3) & ~3;
        std::vector<uint8_t> dib(size_t(stride) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) dib[size_t(h - 1 - y) * size_t(stride) + size_t(x)] = pixels[size_t(y * w + x)];
        LzwEncode(dib.data(), w, h, stride, 8, (packed & 0x40) != 0, bytes);
        return *this;
    }
    GifBuilder& Trailer() { return Raw({0x3B}); }
};

// Noisy 2-bit pixels (100 x 100), so the image data span several sub-blocks.
inline std::vector<uint8_t> NoisyPixels() {
    std::vector<uint8_t> pixels(100 * 100);
    uint32_t seed = 12345;
    for (auto& p : pixels) p = uint8_t((seed = seed * 1103515245u + 12345u) >> 30);
    return pixels;
}

// A one-frame file of NoisyPixels() whose last 20 bytes are missing: the cut falls inside the last sub-block.
inline std::vector<uint8_t> CutNoisyFile() {
    auto full = GifBuilder().Header("GIF89a", 100, 100).Image(100, 100, NoisyPixels()).Trailer().bytes;
    return std::vector<uint8_t>(full.begin(), full.end() - 20);
}

} // namespace korbelt::test

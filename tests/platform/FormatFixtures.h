#pragma once
// The 7 x 5 patterns of tests/data/formats (see make_fixtures.py there) and helpers
// to compare a loaded picture against them.
#include "platform/picture/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace korbelt::fixtures {

constexpr int kWidth = 7, kHeight = 5;

inline std::string FixturePath(const std::string& name) { return "tests/data/formats/" + name; }

inline uint32_t Bgra(int r, int g, int b, int a = 255) {
    return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16) | (uint32_t(a) << 24);
}
inline uint8_t Alpha4(int x, int y) {
    static const uint8_t levels[4] = {0, 255, 100, 200};
    return levels[(x + y) % 4];
}
inline bool MaskedInIcon(int x, int y) { return (x + y) % 4 == 0; }

// Expected BGRA of each pattern at (x, y).
inline uint32_t Colour35(int x, int y) { return Bgra(20 + 35 * x, 15 + 55 * y, 200 - 25 * x + 10 * y); }
inline uint32_t Colour16(int x, int y) {
    int i = (x + 7 * y) % 16;
    return Colour35(i % 7, i / 7);
}
inline uint32_t Gray35(int x, int y) {
    int v = 5 + 7 * (x + 7 * y);
    return Bgra(v, v, v);
}
inline uint32_t Mono(int x, int y) { return (x + 2 * y) % 3 == 0 ? Bgra(0, 0, 0) : Bgra(255, 255, 255); }
inline uint32_t Colour35Alpha4(int x, int y) { return (Colour35(x, y) & 0xFFFFFFu) | (uint32_t(Alpha4(x, y)) << 24); }
inline uint32_t Colour35Masked(int x, int y) { return MaskedInIcon(x, y) ? 0 : Colour35(x, y); }
// Colour35 through a 6-bit VGA palette.
inline uint32_t Colour35Vga(int x, int y) {
    uint32_t c = Colour35(x, y);
    auto level = [](uint32_t v) { return int(((v >> 2) << 2) | ((v >> 2) >> 4)); };
    return Bgra(level((c >> 16) & 0xFF), level((c >> 8) & 0xFF), level(c & 0xFF));
}

using Pattern = uint32_t (*)(int x, int y);

// Compares every pixel with the pattern: colour channels within `tolerance`, alpha exactly when
// `withAlpha`. Under full transparency the colour carries no meaning and is not compared.
inline void ExpectPixels(const TBitmap& image, Pattern expected, int tolerance, bool withAlpha) {
    ASSERT_EQ(image.Width(), kWidth);
    ASSERT_EQ(image.Height(), kHeight);
    std::vector<uint32_t> row(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        image.ReadRowBGRA(y, 0, kWidth, row.data());
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t want = expected(x, y), got = row[size_t(x)];
            const int wantAlpha = withAlpha ? int(want >> 24) : 255;
            EXPECT_EQ(int(got >> 24), wantAlpha) << "alpha at " << x << "," << y;
            if (wantAlpha == 0) continue;
            for (int shift : {0, 8, 16})
                EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), tolerance)
                    << "channel " << shift / 8 << " at " << x << "," << y << std::hex << ": got 0x" << got
                    << ", want 0x" << want;
        }
    }
}

// A private directory for files a test writes, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("korbelt-formats-" + std::to_string(::getpid()) + "-" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace korbelt::fixtures

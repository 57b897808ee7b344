// Icons: choice of image, mask and alpha, drawing through the mask, and damaged files.
#include "FormatFixtures.h"

#include "platform/Errors.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/Icon.h"
#include "platform/picture/Picture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korbelt;
using namespace korbelt::fixtures;

namespace {

// Load failures are not caught here, so a damaged fixture fails the calling test with the loader's
// exception.
TIcon LoadIcon(const std::string& name) {
    TIcon icon;
    icon.LoadFromFile(FixturePath(name));
    return icon;
}

// Reads a little-endian 32-bit value at `at`, which needs `at + 3` inside `b`. The top byte is
// widened to uint32_t first so that shifting it by 24 cannot overflow an int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
// Overwrites four bytes in place, lowest first, so `b` must already hold `at + 3`.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

// The canvas stays visible wherever the icon's mask (or alpha below one half) says so.
TEST(Icon, DrawnOnACanvasLeavesTheCanvasVisibleThroughTheMask) {
    struct Case {
        const char* file;
        std::function<bool(int, int)> see_through;
    };
    const Case cases[] = {
        {"masked-8.ico", [](int x, int y) { return MaskedInIcon(x, y); }},
        {"alpha-32.ico", [](int x, int y) { return Alpha4(x, y) < 128; }},
        {"png-entry.ico", [](int x, int y) { return Alpha4(x, y) < 128; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TIcon icon = LoadIcon(c.file);
        // The target is one pixel larger on every side than the icon, which is drawn at (1, 1), so
        // a fuchsia border must stay around it.
        TBitmap target(kWidth + 2, kHeight + 2, PixelFormat::pf24bit);
        TBitmapCanvas canvas(target);
        canvas.BrushColor = clFuchsia;
        canvas.FillRect({0, 0, target.Width(), target.Height()});
        canvas.Draw(1, 1, icon);
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x) {
                // Canvas (x, y) maps to icon (x - 1, y - 1). For example, canvas (1, 1) is icon
                // (0, 0), where MaskedInIcon is true, so masked-8.ico must show fuchsia there.
                const bool inside = x >= 1 && y >= 1 && x <= kWidth && y <= kHeight;
                uint32_t c35 = inside ? Colour35(x - 1, y - 1) : 0;
                // Colour35 returns BGRA with red in bits 16..23, so the channels are unpacked in
                // that order for RGB.
                TColor want = !inside || c.see_through(x - 1, y - 1)
                                  ? clFuchsia
                                  : RGB(uint8_t(c35 >> 16), uint8_t(c35 >> 8), uint8_t(c35));
                EXPECT_EQ(target.Pixel(x, y), want) << x << "," << y;
            }
    }
}

TEST(Icon, BitmapAssignRefusesSoCallersDrawItOntoTheirOwnBackground) {
    TIcon icon = LoadIcon("masked-8.ico");
    TBitmap bitmap;
    try {
        bitmap.Assign(&icon);
        FAIL() << "an icon was assigned to a bitmap";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TIcon to a TBitmap");
    }
    EXPECT_TRUE(bitmap.Empty());
    // The general copy falls back to drawing: the mask shows the white it draws on.
    TBitmap drawn = CopyToBitmap(icon);
    // Icon (0, 0) is masked, so the white background shows. Icon (1, 0) is Colour35(1, 0) =
    // Bgra(20 + 35, 15, 200 - 25), which is RGB(55, 15, 175).
    EXPECT_EQ(drawn.Pixel(0, 0), clWhite);
    EXPECT_EQ(drawn.Pixel(1, 0), RGB(55, 15, 175));
}

TEST(Icon, SavesTheFileItWasReadFromAndCopiesShareIt) {
    TIcon icon = LoadIcon("several.ico");
    std::vector<uint8_t> saved;
    icon.SaveToBytes(saved);
    EXPECT_EQ(saved, ReadWholeFile(FixturePath("several.ico")));

    int changes = 0;
    TIcon other;
    other.OnChange = [&](TGraphic&) { ++changes; };
    // Assigning fires the target's OnChange exactly once and leaves it shared with the source's
    // pixels.
    other.Assign(&icon);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(other.Image().SharesPixelsWith(icon.Image()));
    EXPECT_TRUE(static_cast<bool>(other.OnChange)); // the handler stays with its own object
    EXPECT_THROW(TIcon().SaveToBytes(saved), EInvalidGraphic);
}

// Each damage is made to a good file, so the test shows which check catches it.
TEST(Icon, DamagedFilesAreInvalidIcons) {
    const auto good = ReadWholeFile(FixturePath("masked-8.ico"));
    // The icon header takes 6 bytes, so the first directory entry starts at 6. Its image length
    // sits at +8 and its image offset at +12, and `dib` is that offset.
    const size_t dir = 6, dib = Le32(good, dir + 12);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"cursor type", [](auto& b) { b[2] = 2; }},
        {"no images", [](auto& b) { b[4] = 0; }},
        {"directory longer than the file", [](auto& b) { b[4] = 200; }},
        {"image beyond the end", [&](auto& b) { Put32(b, dir + 12, uint32_t(b.size())); }},
        {"image length beyond the end", [&](auto& b) { Put32(b, dir + 8, uint32_t(b.size())); }},
        {"height claiming far more rows than the data",
         [&](auto& b) { Put32(b, dib + 8, 2 * 60000); }},
        {"mask cut off",
         [&](auto& b) {
             // Each mask row of 7 one-bit pixels pads to 4 bytes, 20 bytes in all. Shrinking the
             // entry's stated length by the same amount keeps the directory consistent, so only
             // the missing mask remains to be caught.
             b.resize(b.size() - 4 * kHeight);
             Put32(b, dir + 8, Le32(b, dir + 8) - 4 * kHeight);
         }},
        {"unknown depth", [&](auto& b) { b[dib + 14] = 7; }},
        {"run-length packed image", [&](auto& b) { Put32(b, dib + 16, 1); }},
        {"PNG entry with broken data",
         [&](auto& b) {
             // A PNG signature and an IHDR chunk, then four bytes and nothing more.
             static const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                           0, 0, 0, 7, 0, 0, 0, 5, 8, 6, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF};
             // The directory still points at `dib`, so the loader meets these bytes where the DIB
             // header was.
             std::copy(std::begin(png), std::end(png), b.begin() + long(dib));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so damages never add up.
        auto bytes = good;
        c.damage(bytes);
        TIcon icon;
        try {
            icon.LoadFromBytes(bytes.data(), bytes.size());
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Icon image is not valid");
        }
        // A refused load must leave the icon empty as well as throw.
        EXPECT_TRUE(icon.Empty());
    }
}

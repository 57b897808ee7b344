/*
 * Helpers shared by the transformation tests: named colours, a FrameSpec describing a solid frame
 * with its playback properties, BuildFrames to append such frames to a document, and ComposedRows
 * to render every frame through TFrameComposer from frame 0 into comparable pixel vectors. Tests
 * build a document with BuildFrames, transform it, and compare what ComposedRows shows before and
 * after.
 */
#pragma once
// Small animations for the transformation tests, built from solid pictures,
// and the composed pictures a player shows for them.
#include "document/GIFImage.h"
#include "playback/FrameComposer.h"
#include "platform/picture/Canvas.h"

#include <string>
#include <vector>

namespace korbelt::test {

constexpr TColor clGreen = RGB(0, 128, 0);
constexpr TColor clYellow = RGB(255, 255, 0);
constexpr TColor clNavy = RGB(0, 0, 128);
constexpr TColor clMaroon = RGB(128, 0, 0);
constexpr TColor clOlive = RGB(128, 128, 0);
constexpr TColor clTeal = RGB(0, 128, 128);

// Tests fill the fields by position; those after the colour default to an opaque frame at the
// origin with disposal 0, a 100 ms delay, no comment and no hole.
struct FrameSpec {
    int width, height;
    TColor color;
    int left = 0, top = 0;
    uint8_t disposal = 0;
    TColor transparency = clNone;
    uint16_t delay = 100;
    std::string comment = {};
    TColor hole = clNone; // a square of this colour in the middle
};

inline TBitmap SolidPicture(const FrameSpec& f) {
    TBitmap b(f.width, f.height, PixelFormat::pf24bit);
    TBitmapCanvas canvas(b);
    canvas.BrushColor = f.color;
    canvas.FillRect({0, 0, f.width, f.height});
    if (f.hole != clNone) {
        canvas.BrushColor = f.hole;
        // The hole starts a quarter in from each side: for 8x6 it is the rectangle from (2, 1) to
        // (6, 5).
        canvas.FillRect({f.width / 4, f.height / 4, f.width - f.width / 4, f.height - f.height / 4});
    }
    return b;
}

inline void BuildFrames(TGIFImage& doc, const std::vector<FrameSpec>& frames) {
    for (const FrameSpec& f : frames) {
        const TBitmap b = SolidPicture(f);
        // AppendFrame returns the new frame's index; the properties are set on the frame after
        // appending.
        TGIFFrame& frame = doc.FrameAt(doc.AppendFrame(&b));
        frame.SetLeftTop(f.left, f.top);
        frame.SetDisposalMode(f.disposal);
        frame.SetTransparencyColor(f.transparency);
        frame.SetDelayMs(f.delay);
        // An empty comment leaves the frame's comment lines as AppendFrame left them.
        if (!f.comment.empty()) frame.SetCommentLines({f.comment});
    }
}

// Every composed picture as the player shows it playing from frame 0, as
// 32-bit rows with the key colour's pixels made 0 (transparent).
inline std::vector<std::vector<uint32_t>> ComposedRows(const TGIFImage& source) {
    // Works on a copy so the const source keeps its current index.
    TGIFImage doc(source);
    doc.SetCurrentIndex(0);
    TFrameComposer composer;
    std::vector<std::vector<uint32_t>> out;
    for (int i = 0; i < doc.FrameCount(); ++i) {
        const TBitmap& b = composer.Compose(doc, i, true);
        const TColor k = composer.KeyColor();
        // Without a key colour the key is 0xFFFFFFFF, which no 24-bit value equals, so no pixel is
        // zeroed; otherwise the key is packed as R << 16 | G << 8 | B to compare with a row's low
        // 24 bits.
        const uint32_t key = k == clNone ? 0xFFFFFFFFu
                                         : (uint32_t(GetRValue(k)) << 16) | (uint32_t(GetGValue(k)) << 8) | GetBValue(k);
        std::vector<uint32_t> pixels;
        pixels.reserve(size_t(b.Width()) * size_t(b.Height()));
        for (int y = 0; y < b.Height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(b.ConstScanLine(y));
            // Kept pixels get 0xFF in the top byte, so an opaque black pixel stays distinct from a
            // transparent 0.
            for (int x = 0; x < b.Width(); ++x) pixels.push_back((row[x] & 0xFFFFFFu) == key ? 0u : row[x] | 0xFF000000u);
        }
        out.push_back(std::move(pixels));
    }
    return out;
}

} // namespace korbelt::test

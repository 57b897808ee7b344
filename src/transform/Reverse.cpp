#include "Reverse.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace korbelt {

bool FramesAreIndependent(const TGIFImage& doc) {
    const int w = doc.LogicalWidth(), h = doc.LogicalHeight();
    for (int i = 0; i < doc.FrameCount(); ++i) {
        const TGIFFrame& f = doc.FrameAt(i);
        if (f.TransparencyColor() != clNone || f.LeftTop() != TPoint{0, 0}) return false;
        if (f.PixelWidth() != w || f.PixelHeight() != h) return false;
    }
    return true;
}

void MoveFramesReversed(TGIFImage& doc) {
    const int n = doc.FrameCount();
    doc.ReverseFrameOrder();
    doc.SetCurrentIndex(n - 1);
}

namespace {

constexpr uint32_t kRgb = 0xFFFFFFu;

// The smallest rectangle where two pictures of the same size differ (empty when none).
TRect ChangedRect(const TBitmap& a, const TBitmap& b) {
    const int w = a.Width(), h = a.Height();
    int left = w, right = 0, top = h, bottom = 0;
    for (int y = 0; y < h; ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(a.ConstScanLine(y));
        const auto* rb = reinterpret_cast<const uint32_t*>(b.ConstScanLine(y));
        int x = 0;
        while (x < w && ((ra[x] ^ rb[x]) & kRgb) == 0) ++x;
        if (x == w) continue;
        int x2 = w - 1;
        while (((ra[x2] ^ rb[x2]) & kRgb) == 0) --x2;
        left = std::min(left, x);
        right = std::max(right, x2 + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (right <= left) return {};
    return {left, top, right, bottom};
}

// The rectangle `r` of a 32-bit picture as a new bitmap: 8 bits with the
// exact colours when there are at most 256 (so encoding loses nothing), else
// 32 bits for the document's colour mapping.
TBitmap CutOut(const TBitmap& picture, const TRect& r) {
    const int w = r.Width(), h = r.Height();
    std::vector<uint32_t> colors;
    colors.reserve(256);
    TBitmap indexed(w, h, PixelFormat::pf8bit);
    bool fits = true;
    uint32_t lastColor = 0xFFFFFFFFu;
    uint8_t lastIndex = 0;
    for (int y = 0; y < h && fits; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(picture.ConstScanLine(r.top + y)) + r.left;
        uint8_t* out = indexed.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = in[x] & kRgb;
            if (c != lastColor) {
                auto it = std::find(colors.begin(), colors.end(), c);
                if (it == colors.end()) {
                    if (colors.size() == 256) {
                        fits = false;
                        break;
                    }
                    colors.push_back(c);
                    it = colors.end() - 1;
                }
                lastColor = c;
                lastIndex = uint8_t(it - colors.begin());
            }
            out[x] = lastIndex;
        }
    }
    if (fits) {
        std::vector<RGBQuad> palette(256);
        for (size_t i = 0; i < colors.size(); ++i)
            palette[i] = {uint8_t(colors[i]), uint8_t(colors[i] >> 8), uint8_t(colors[i] >> 16), 0};
        // Unused entries repeat the first colour, so no entry invents a colour.
        for (size_t i = colors.size(); i < palette.size(); ++i) palette[i] = palette[0];
        indexed.SetPalette(std::move(palette));
        return indexed;
    }
    TBitmap full(w, h, PixelFormat::pf32bit);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(picture.ConstScanLine(r.top + y)) + r.left;
        std::copy(in, in + w, reinterpret_cast<uint32_t*>(full.ScanLine(y)));
    }
    return full;
}

struct NewFrame {
    TBitmap picture;
    TPoint at;
};

} // namespace

void ReverseComposed(TGIFImage& doc, const ComposedPictures& composed, const std::function<void(int)>& progress) {
    const int n = doc.FrameCount();
    if (n < 1) return;
    // made[j] is the frame that shows composed picture j, to be drawn over picture j + 1.
    std::vector<NewFrame> made(static_cast<size_t>(n));
    TBitmap previous; // composed picture j - 1, kept as its own copy
    TColor key = clNone;
    for (int j = 0; j < n; ++j) {
        const ComposedPicture c = composed(j);
        const TBitmap& current = *c.picture;
        if (j == 0) key = c.key;
        if (j > 0) {
            NewFrame& f = made[size_t(j - 1)];
            const TRect whole{0, 0, current.Width(), current.Height()};
            TRect r = key != clNone ? whole : ChangedRect(previous, current);
            if (r.IsEmpty()) r = {0, 0, 1, 1}; // nothing changed: one pixel keeps the frame and its delay
            f = {CutOut(previous, r), {r.left, r.top}};
        }
        previous = current;
        previous.SetPixelFormat(PixelFormat::pf32bit); // an own copy: the composer draws on in its picture
        if (progress) progress(int(std::lround(90.0 * (j + 1) / n)));
    }
    made[size_t(n - 1)] = {CutOut(previous, {0, 0, previous.Width(), previous.Height()}), {0, 0}};

    // New frames go behind the old ones, which then make room.
    for (int i = 0; i < n; ++i) {
        const int j = n - 1 - i;
        const TGIFFrame& source = doc.FrameAt(j);
        const uint16_t delay = source.DelayMs();
        TextLines comment;
        if (const TextLines* lines = source.Comment()) comment = *lines;
        const int k = doc.AppendFrame(&made[size_t(j)].picture);
        made[size_t(j)].picture = TBitmap();
        TGIFFrame& f = doc.FrameAt(k);
        f.SetDelayMs(delay);
        f.SetLeftTop(made[size_t(j)].at.x, made[size_t(j)].at.y);
        f.SetCommentLines(comment);
        // With a key colour every picture is whole and cleared before the next one,
        // so that what becomes transparent going backwards does.
        f.SetTransparencyColor(key);
        f.SetDisposalMode(key != clNone ? Disposal::RestoreBackground : Disposal::Leave);
    }
    doc.RemoveFrames(0, n);
    doc.SetCurrentIndex(n - 1);
    doc.FitScreen();
    if (progress) progress(100);
}

void TurnOrder(TGIFImage& doc, const ComposedPictures& composed, const std::function<void(int)>& progress) {
    if (FramesAreIndependent(doc)) MoveFramesReversed(doc);
    else ReverseComposed(doc, composed, progress);
}

} // namespace korbelt

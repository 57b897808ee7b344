#include "FrameComposer.h"

#include "platform/Errors.h"

#include <algorithm>

namespace korbelt {

namespace {

constexpr uint32_t Bgrx(TColor c) {
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// A frame covers the whole screen when it starts at its corner and has its size.
bool CoversScreen(const TGIFFrame& f, int width, int height) {
    return f.LeftTop() == TPoint{0, 0} && f.PixelWidth() == width && f.PixelHeight() == height;
}

TRect FrameRect(const TGIFFrame& f) {
    return Bounds(f.LeftTop().x, f.LeftTop().y, f.PixelWidth(), f.PixelHeight());
}

// The palette index whose pixels `frame` leaves out, when `picture` (its
// decoded picture) holds the indices that index belongs to; -1 otherwise.
int LeftOutIndex(const TGIFFrame& frame, const TBitmap& picture) {
    const int index = frame.TransparentIndex();
    if (index < 0 || !picture.IsIndexedStorage()) return -1;
    const auto& palette = picture.IndexPalette();
    if (size_t(index) >= palette.size() || ColorOf(palette[size_t(index)]) != ColorToRGB(frame.TransparencyColor()))
        return -1;
    return index;
}

TRect Clip(const TRect& r, int width, int height) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}

} // namespace

ComposeStart ComposeStartOf(const TGIFImage& doc) {
    const int current = doc.CurrentIndex();
    if (current >= 0 && current < doc.FrameCount()) {
        const TColor t = doc.FrameAt(current).TransparencyColor();
        // A 32-bit picture shows every colour exactly: the nearest is the colour itself.
        if (t != clNone) return {ColorToRGB(t), ColorToRGB(t)};
    }
    if (doc.BackgroundColor() != clNone && doc.Transparent()) return {ColorToRGB(doc.BackgroundColor()), clNone};
    return {ColorToRGB(SystemColorValue(SystemColor::Window)), clNone};
}

int ComposeStartFrame(const TGIFImage& doc, int a) {
    const int w = doc.LogicalWidth(), h = doc.LogicalHeight();
    for (int i = a; i >= 1; --i) {
        const TGIFFrame& f = doc.FrameAt(i);
        if (!CoversScreen(f, w, h)) continue;
        const bool opaque = f.TransparencyColor() == clNone;
        if (i == a) {
            if (opaque) return i;
            continue;
        }
        // A frame before `a` counts by what its disposal leaves: a cleared
        // screen hides everything, a restored one is the picture from before
        // the frame, which the frames before it still make.
        switch (f.DisposalMethod()) {
        case Disposal::RestoreBackground: return i;
        case Disposal::RestorePrevious: continue;
        default:
            if (opaque) return i;
        }
    }
    return 0;
}

TRect TFrameComposer::TakeChangedRect() {
    const TRect r = changed_;
    changed_ = {};
    return r;
}

void TFrameComposer::AddChanged(const TRect& r) {
    if (r.IsEmpty()) return;
    if (changed_.IsEmpty()) {
        changed_ = r;
        return;
    }
    changed_ = {std::min(changed_.left, r.left), std::min(changed_.top, r.top), std::max(changed_.right, r.right),
                std::max(changed_.bottom, r.bottom)};
}

void TFrameComposer::Reset() {
    bitmap_.Clear();
    cachedIndex_ = -1;
    key_ = clNone;
    continued_ = false;
    changed_ = {};
}

void TFrameComposer::FillBackground(const TRect& rect) {
    const TRect r = Clip(rect, bitmap_.Width(), bitmap_.Height());
    if (r.IsEmpty()) return;
    // The key colour stands for "nothing drawn here": its pixels carry no
    // alpha, so that a drawn pixel of the same colour stays told apart.
    const uint32_t v = key_ != clNone ? Bgrx(background_) & 0xFFFFFFu : Bgrx(background_);
    for (int y = r.top; y < r.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap_.ScanLine(y));
        std::fill(row + r.left, row + r.right, v);
    }
    AddChanged(r);
}

// The frame at its own position and size, its transparent pixels left out:
// those of its transparent index where the picture keeps the indices it was
// read or encoded with (another entry of the same colour is opaque), else
// those of its transparency colour.
void TFrameComposer::DrawFrame(const TGIFFrame& frame) {
    const TBitmap& source = frame.DecodedBitmap();
    if (source.Empty()) return;
    const TPoint at = frame.LeftTop();
    const TRect r = Clip(Bounds(at.x, at.y, source.Width(), source.Height()), bitmap_.Width(), bitmap_.Height());
    if (r.IsEmpty()) return;
    const int count = r.Width();
    if (row_.size() < size_t(count)) row_.resize(size_t(count));
    const TColor t = frame.TransparencyColor();
    const int leftOut = LeftOutIndex(frame, source);
    if (leftOut >= 0 && indices_.size() < size_t(count)) indices_.resize(size_t(count));
    const bool keyed = t != clNone;
    const uint32_t key = Bgrx(ColorToRGB(t)) & 0xFFFFFFu;
    for (int y = r.top; y < r.bottom; ++y) {
        source.ReadRowBGRA(y - at.y, r.left - at.x, count, row_.data());
        auto* out = reinterpret_cast<uint32_t*>(bitmap_.ScanLine(y)) + r.left;
        const uint32_t* in = row_.data();
        if (leftOut >= 0) {
            source.ReadRowIndices(y - at.y, r.left - at.x, count, indices_.data());
            for (int x = 0; x < count; ++x)
                if (indices_[size_t(x)] != leftOut) out[x] = in[x] | 0xFF000000u;
        } else if (!keyed) {
            for (int x = 0; x < count; ++x) out[x] = in[x] | 0xFF000000u;
        } else {
            for (int x = 0; x < count; ++x)
                if ((in[x] & 0xFFFFFFu) != key) out[x] = in[x] | 0xFF000000u;
        }
    }
    AddChanged(r);
}

bool ScreenFitsComposition(const TGIFImage& doc) {
    return int64_t(doc.LogicalWidth()) * doc.LogicalHeight() <= kMaxComposedPixels;
}

std::string ScreenTooLargeText(const TGIFImage& doc) {
    return "The logical screen, " + std::to_string(doc.LogicalWidth()) + " x " + std::to_string(doc.LogicalHeight()) +
           ", is larger than the " + std::to_string(kMaxComposedPixels) + " pixels that are composed";
}

const TBitmap& TFrameComposer::Compose(const TGIFImage& doc, int a, bool transparent) {
    if (!ScreenFitsComposition(doc)) throw EOutOfResources(ScreenTooLargeText(doc));
    a = std::min(a, doc.FrameCount() - 1);
    const int c = cachedIndex_;
    // Painting the same frame again (an exposed window, a stopped player) takes the picture as it is.
    if (!bitmap_.Empty() && c >= 0 && a == c) {
        continued_ = true;
        return bitmap_;
    }
    const bool continuing = !bitmap_.Empty() && c >= 0 && a == c + 1 && c < doc.FrameCount() &&
                            doc.FrameAt(c).DisposalMethod() != Disposal::RestorePrevious;
    try {
        if (continuing) {
            continued_ = true;
            const TGIFFrame& previous = doc.FrameAt(c);
            if (previous.DisposalMethod() == Disposal::RestoreBackground) FillBackground(FrameRect(previous));
        } else {
            continued_ = false;
            cachedIndex_ = -1;
            const ComposeStart start = ComposeStartOf(doc);
            background_ = start.background;
            key_ = start.key;
            bitmap_ = TBitmap(doc.LogicalWidth(), doc.LogicalHeight(), PixelFormat::pfDevice);
            changed_ = {};
            FillBackground({0, 0, bitmap_.Width(), bitmap_.Height()});
            const int s = ComposeStartFrame(doc, a);
            for (int i = s; i < a; ++i) {
                const TGIFFrame& f = doc.FrameAt(i);
                // As stepping sees it: a frame stays unless it clears or restores
                // (the reserved disposal values stay too).
                const Disposal mode = f.DisposalMethod();
                if (mode == Disposal::RestoreBackground) {
                    if (i > s) FillBackground(FrameRect(f));
                } else if (mode != Disposal::RestorePrevious) {
                    DrawFrame(f);
                }
            }
        }
        DrawFrame(doc.FrameAt(a));
        if (!continuing && key_ != clNone && transparent) {
            bitmap_.SetTransparentColor(key_);
            bitmap_.SetTransparent(true);
        }
        cachedIndex_ = a;
    } catch (...) {
        // A picture drawn half way must not be continued.
        Reset();
        throw;
    }
    return bitmap_;
}

void ComposedPixels(TFrameComposer& composer, const TGIFImage& doc, int index, std::vector<uint32_t>& argb) {
    const TBitmap& picture = composer.Compose(doc, index, true);
    // The key the picture was started with; asking the document again would
    // look at every frame for every frame.
    const bool keyed = composer.KeyColor() != clNone;
    const int width = picture.Width(), height = picture.Height();
    argb.resize(size_t(width) * size_t(height));
    // The composer leaves the alpha off where nothing is drawn: that, not the
    // colour, tells the transparent pixels.
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(picture.ConstScanLine(y));
        uint32_t* out = argb.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) out[x] = keyed && (in[x] >> 24) == 0 ? 0u : in[x] | 0xFF000000u;
    }
}

} // namespace korbelt

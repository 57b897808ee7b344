#include "ThumbnailCache.h"

#include "document/GIFImage.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/QtImage.h"

#include <exception>
#include <unordered_set>

namespace korbelt {

namespace {
constexpr int kCheckerCell = 4; // small enough to read as "nothing here" in a thumbnail
constexpr uint32_t kCheckerLight = 0xFFFFFFFFu, kCheckerDark = 0xFFD0D0D0u;
} // namespace

void PaintCheckerboard(TBitmap& bitmap, int cell) {
    std::vector<uint32_t> rows[2];
    for (int parity = 0; parity < 2; ++parity) {
        rows[parity].resize(size_t(bitmap.Width()));
        for (int x = 0; x < bitmap.Width(); ++x)
            rows[parity][size_t(x)] = ((x / cell + parity) % 2) ? kCheckerDark : kCheckerLight;
    }
    for (int y = 0; y < bitmap.Height(); ++y) bitmap.WriteRowBGRA(y, 0, bitmap.Width(), rows[(y / cell) % 2].data());
}

void ThumbnailCache::SetSeeThroughShown(bool on) {
    if (on == seeThrough_) return;
    seeThrough_ = on;
    entries_.clear();
}

const QImage& ThumbnailCache::Get(TGIFFrame& frame, QSize size) {
    constexpr size_t kSizesPerFrame = 2;
    std::vector<Entry>& kept = entries_[frame.Revision()];
    for (const Entry& e : kept)
        if (e.size == size) return e.image;
    if (kept.size() >= kSizesPerFrame) kept.erase(kept.begin());
    Entry& entry = kept.emplace_back(Entry{size, {}});
    ++renders_;
    if (size.isEmpty()) return entry.image;
    try {
        TBitmap scaled(size.width(), size.height(), PixelFormat::pf32bit);
        const bool keyed = seeThrough_ && frame.TransparencyColor() != clNone;
        if (keyed) PaintCheckerboard(scaled, kCheckerCell);
        TBitmapCanvas canvas(scaled);
        frame.PaintTo(canvas, Bounds(0, 0, size.width(), size.height()), keyed);
        entry.image = ToQImage(scaled).convertToFormat(QImage::Format_RGB32);
    } catch (const std::exception&) {
        // A frame that cannot be decoded shows an empty cell; painting must not
        // raise an error box on every repaint.
        entry.image = QImage();
    }
    return entry.image;
}

void ThumbnailCache::Invalidate(const TGIFFrame* frame) {
    if (frame) entries_.erase(frame->Revision());
}

// A frame's earlier revisions are dropped here, not when it is drawn anew:
// nothing tells which frame an old revision was.
void ThumbnailCache::Prune(const TGIFImage& document) {
    if (entries_.empty()) return;
    std::unordered_set<uint64_t> live;
    live.reserve(size_t(document.FrameCount()));
    for (int i = 0; i < document.FrameCount(); ++i) live.insert(document.FrameAt(i).Revision());
    std::erase_if(entries_, [&live](const auto& entry) { return !live.contains(entry.first); });
}

} // namespace korbelt

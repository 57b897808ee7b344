#include "ThumbnailCache.h"

#include "document/GIFImage.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/QtImage.h"

#include <exception>

namespace korbelt {

const QImage& ThumbnailCache::Get(TGIFFrame& frame, QSize size) {
    constexpr size_t kSizesPerFrame = 2;
    const void* picture = frame.SharedItem().get();
    std::vector<Entry>& kept = entries_[&frame];
    for (const Entry& e : kept)
        if (e.picture == picture && e.size == size) return e.image;
    std::erase_if(kept, [picture](const Entry& e) { return e.picture != picture; });
    if (kept.size() >= kSizesPerFrame) kept.erase(kept.begin());
    Entry& entry = kept.emplace_back(Entry{picture, size, {}});
    ++renders_;
    if (size.isEmpty()) return entry.image;
    try {
        TBitmap scaled(size.width(), size.height(), PixelFormat::pf32bit);
        TBitmapCanvas canvas(scaled);
        frame.PaintTo(canvas, Bounds(0, 0, size.width(), size.height()), false);
        entry.image = ToQImage(scaled).convertToFormat(QImage::Format_RGB32);
    } catch (const std::exception&) {
        // A frame that cannot be decoded shows an empty cell; painting must not
        // raise an error box on every repaint.
        entry.image = QImage();
    }
    return entry.image;
}

void ThumbnailCache::Prune(const TGIFImage& document) {
    if (entries_.empty()) return;
    std::unordered_map<const TGIFFrame*, const void*> live;
    live.reserve(size_t(document.FrameCount()));
    for (int i = 0; i < document.FrameCount(); ++i) {
        const TGIFFrame& f = document.FrameAt(i);
        live.emplace(&f, f.SharedItem().get());
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto found = live.find(it->first);
        if (found != live.end())
            std::erase_if(it->second, [&](const Entry& e) { return e.picture != found->second; });
        if (found == live.end() || it->second.empty()) it = entries_.erase(it);
        else ++it;
    }
}

} // namespace korbelt

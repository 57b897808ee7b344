#pragma once
// Thumbnails of the strip, scaled once per frame and kept, so scrolling
// never decodes or scales a frame again. An entry belongs to one revision of
// one frame (TGIFFrame::Revision): a frame that gets a new picture, or leaves
// the document, loses its entry. The last cell of the strip can be a few
// pixels taller than the others, so a frame keeps up to two sizes.
// See-through pixels (the frame's transparent colour) are drawn over a light
// checkerboard unless that is switched off; then they show in their colour.
#include <QImage>
#include <QSize>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace korbelt {

class TGIFFrame;
class TGIFImage;
class TBitmap;

class ThumbnailCache {
public:
    // The frame drawn at `size`, opaque. A frame that cannot be drawn gives a
    // null image, and is not tried again at that size.
    const QImage& Get(TGIFFrame& frame, QSize size);
    // Switching drops every thumbnail: they were drawn the other way.
    void SetSeeThroughShown(bool on);
    bool SeeThroughShown() const { return seeThrough_; }
    void Invalidate(const TGIFFrame* frame);
    void Clear() { entries_.clear(); }
    // Drops the entries of frames that are no longer in `document`, or whose picture was replaced.
    void Prune(const TGIFImage& document);

    // How many thumbnails have been scaled so far, and how many are kept.
    int RenderCount() const { return renders_; }
    int Size() const { return int(entries_.size()); } // frames with a thumbnail

private:
    struct Entry {
        QSize size;
        QImage image;
    };
    std::unordered_map<uint64_t, std::vector<Entry>> entries_; // by revision, newest last
    int renders_ = 0;
    bool seeThrough_ = true;
};

// The ground see-through pixels are drawn on: light squares of `cell` pixels,
// the top-left one white.
void PaintCheckerboard(TBitmap& bitmap, int cell);

} // namespace korbelt

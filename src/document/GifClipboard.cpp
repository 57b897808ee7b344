// The document on the clipboard: "GIF Image" carries the exact frames between
// instances of the editor; the plain bitmap is there for every other program.
#include "GIFImage.h"
#include "platform/Errors.h"
#include "platform/picture/BmpFormat.h"

#include <algorithm>
#include <utility>

namespace korbelt {

void TGIFImage::SaveToClipboardFormat(ClipboardData& clip) const {
    if (frames_.empty()) return;
    std::vector<uint8_t> bitmap = WriteBmp(std::as_const(*frames_[0]).DecodedBitmap());
    // Only frames that need no encoding go on the clipboard as GIF data; the
    // writer's other steps run on a clone, so this document stays as it is.
    if (std::all_of(frames_.begin(), frames_.end(), [](const auto& f) { return f->HasEncodedData(); }))
        clip.Set(kGifClipboardFormat, TGIFImage(*this).WriteGifWithLength());
    clip.Set(kBitmapClipboardFormat, std::move(bitmap));
}

bool TGIFImage::CanLoadClipboardFormat(const ClipboardData& clip) const {
    return clip.Find(kGifClipboardFormat) || clip.Find(kBitmapClipboardFormat);
}

void TGIFImage::LoadFromClipboardFormat(const ClipboardData& clip) {
    const auto* bitmapBytes = clip.Find(kBitmapClipboardFormat);
    if (const auto* gif = clip.Find(kGifClipboardFormat)) {
        ReadGifWithLength(gif->data(), gif->size(), false);
        if (!frames_.empty()) {
            currentIndex_ = 0;
            if (bitmapBytes) frames_[0]->bitmap_ = ReadBmp(bitmapBytes->data(), bitmapBytes->size());
        }
        return;
    }
    if (!bitmapBytes) throw EInvalidGraphic("Unsupported clipboard format");
    TBitmap b = ReadBmp(bitmapBytes->data(), bitmapBytes->size());
    CopyFrom(&b);
}

} // namespace korbelt

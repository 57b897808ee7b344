// The document on the clipboard: "GIF Image" carries the exact frames between
// instances of the editor; "image/gif" and the plain bitmap are there for
// every other program.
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
    if (std::all_of(frames_.begin(), frames_.end(), [](const auto& f) { return f->HasEncodedData(); })) {
        std::vector<uint8_t> withLength = TGIFImage(*this).WriteGifWithLength();
        std::vector<uint8_t> plain(withLength.begin() + 4, withLength.end());
        clip.Set(kGifClipboardFormat, std::move(withLength));
        clip.Set(kGifFileClipboardFormat, std::move(plain));
    }
    clip.Set(kBitmapClipboardFormat, std::move(bitmap));
}

bool TGIFImage::CanLoadClipboardFormat(const ClipboardData& clip) const {
    return clip.Find(kGifClipboardFormat) || clip.Find(kGifFileClipboardFormat) || clip.Find(kBitmapClipboardFormat);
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
    if (const auto* file = clip.Find(kGifFileClipboardFormat)) {
        // A GIF another program offers: the whole file, first frame current.
        ReadGif(file->data(), file->size());
        if (!frames_.empty()) currentIndex_ = 0;
        return;
    }
    if (!bitmapBytes) throw EInvalidGraphic("Unsupported clipboard format");
    TBitmap b = ReadBmp(bitmapBytes->data(), bitmapBytes->size());
    CopyFrom(&b);
}

} // namespace korbelt

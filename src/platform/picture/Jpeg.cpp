#include "Jpeg.h"

#include "Canvas.h"
#include "../Errors.h"

namespace korbelt {

// TODO(formats): JPEG decoding is being written; until then loading reports it plainly.
void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const {
    if (!image_.Empty()) canvas.StretchDrawBitmap(rect, image_);
}
void TJPEGImage::Assign(const TGraphic* source) {
    if (auto j = dynamic_cast<const TJPEGImage*>(source)) {
        *this = *j;
        return;
    }
    TGraphic::Assign(source);
}
void TJPEGImage::AssignTo(TGraphic& dest) const {
    if (auto b = dynamic_cast<TBitmap*>(&dest)) {
        *b = image_;
        return;
    }
    TGraphic::AssignTo(dest);
}
void TJPEGImage::LoadFromBytes(const uint8_t*, size_t) { throw EInvalidGraphic("JPEG error"); }
void TJPEGImage::SaveToBytes(std::vector<uint8_t>& out) const { out = fileBytes_; }

} // namespace korbelt

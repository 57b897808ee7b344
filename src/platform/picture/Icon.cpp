#include "Icon.h"

#include "Canvas.h"
#include "../Errors.h"

namespace korbelt {

// TODO(formats): icon decoding is being written; until then loading reports it plainly.
void TIcon::Draw(TCanvas& canvas, const TRect& rect) const {
    if (!image_.Empty()) canvas.StretchDrawBitmap(rect, image_);
}
void TIcon::Assign(const TGraphic* source) {
    if (auto i = dynamic_cast<const TIcon*>(source)) {
        *this = *i;
        return;
    }
    TGraphic::Assign(source);
}
void TIcon::LoadFromBytes(const uint8_t*, size_t) { throw EInvalidGraphic("Icon image is not valid"); }
void TIcon::SaveToBytes(std::vector<uint8_t>& out) const { out = fileBytes_; }

} // namespace korbelt

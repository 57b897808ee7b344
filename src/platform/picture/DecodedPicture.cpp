/*
 * Holds a decoded bitmap together with the file bytes it came from. Drawing stretches the bitmap,
 * and assignment between pictures of the same type copies both. Saving writes the stored bytes
 * back, and SetPicture sets both together.
 */
#include "DecodedPicture.h"

#include "Canvas.h"
#include "../Errors.h"

#include <typeinfo>

namespace korbelt {

void TDecodedPicture::Draw(TCanvas& canvas, const TRect& rect) const {
    if (!image_.Empty()) canvas.StretchDrawBitmap(rect, image_);
}

void TDecodedPicture::Assign(const TGraphic* source) {
    // The exact dynamic types must match. A different subclass goes through the general TGraphic
    // path.
    if (source && typeid(*source) == typeid(*this)) {
        CopyPicture(static_cast<const TDecodedPicture&>(*source));
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TDecodedPicture::CopyPicture(const TDecodedPicture& other) {
    image_ = other.image_;
    // Copying the shared_ptr shares the file bytes instead of duplicating them.
    fileBytes_ = other.fileBytes_;
    transparent_ = other.transparent_;
}

void TDecodedPicture::SaveToBytes(std::vector<uint8_t>& out) const {
    // Saving throws when nothing was loaded.
    if (!fileBytes_) NothingToSave();
    out = *fileBytes_;
}

void TDecodedPicture::NothingToSave() const {
    throw EInvalidGraphicOperation(Format("Cannot save a %s", ClassName()));
}

void TDecodedPicture::CopyImageTo(TGraphic& dest) const {
    if (auto b = dynamic_cast<TBitmap*>(&dest)) {
        *b = image_;
        return;
    }
    TGraphic::AssignTo(dest);
}

void TDecodedPicture::SetPicture(TBitmap image, const uint8_t* fileData, size_t fileSize) {
    image_ = std::move(image);
    // The file bytes are copied once into shared, unmodifiable storage.
    fileBytes_ = std::make_shared<const std::vector<uint8_t>>(fileData, fileData + fileSize);
}

} // namespace korbelt

#pragma once
// JPEG pictures, decoded with libjpeg into a 24-bit bitmap.
#include "DecodedPicture.h"

namespace korbelt {

class TJPEGImage : public TDecodedPicture {
public:
    const char* ClassName() const override { return "TJPEGImage"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    // Assign takes another JPEG picture; other kinds fail with "Cannot assign a %s to a TJPEGImage".
    void AssignTo(TGraphic& dest) const override { CopyImageTo(dest); }
    // Colour, grayscale and CMYK files; a file libjpeg cannot read raises EInvalidGraphic with libjpeg's message.
    void LoadFromBytes(const uint8_t* data, size_t size) override;

protected:
    [[noreturn]] void NothingToSave() const override;
};

} // namespace korbelt

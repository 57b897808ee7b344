#pragma once
// A picture read by the extended image-format library (PNG, TIFF, Targa ...).
#include "DecodedPicture.h"

#include <string>

namespace korbelt {

struct ExtendedFormat;

class TExtendedImage : public TDecodedPicture {
public:
    // `expected`: the format the file is meant to be (the one registered for its extension),
    // which lets formats recognised only by extension be read from bytes alone.
    explicit TExtendedImage(const ExtendedFormat* expected = nullptr) : expected_(expected) {}

    const char* ClassName() const override { return "TExtendedImage"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TExtendedImage>(*this); }
    void AssignTo(TGraphic& dest) const override { CopyImageTo(dest); }
    // The content decides the format; a file whose content is no allowed raster format is refused.
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    // As the general load, but the file's extension enables the formats recognised by
    // extension and the file's name appears in the messages.
    void LoadFromFile(const std::string& path) override;

    // The format the picture was read as; nullptr while empty.
    const ExtendedFormat* PictureFormat() const { return format_; }
    // Image(): 24-bit, or 32-bit with AlphaDefined for pictures with alpha.

protected:
    void CopyPicture(const TDecodedPicture& other) override;

private:
    void Load(const uint8_t* data, size_t size, const std::string& path);

    const ExtendedFormat* expected_ = nullptr;
    const ExtendedFormat* format_ = nullptr;
};

} // namespace korbelt

#pragma once
// JPEG pictures, decoded with libjpeg into a 24-bit bitmap.
#include "Bitmap.h"

#include <memory>
#include <vector>

namespace korbelt {

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;
    // Copies share the pixels and the file bytes; the handlers stay with their object.
    TJPEGImage(const TJPEGImage& other);
    TJPEGImage& operator=(const TJPEGImage& other);

    const char* ClassName() const override { return "TJPEGImage"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return image_.Empty(); }
    int Width() const override { return image_.Width(); }
    int Height() const override { return image_.Height(); }
    // Takes another JPEG picture; other kinds fail with "Cannot assign a %s to a TJPEGImage".
    void Assign(const TGraphic* source) override;
    void AssignTo(TGraphic& dest) const override;
    // Colour, grayscale and CMYK files; a file libjpeg cannot read raises EInvalidGraphic with libjpeg's message.
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    // The bytes the picture was read from, unchanged.
    void SaveToBytes(std::vector<uint8_t>& out) const override;
    const TBitmap& Image() const { return image_; }

private:
    TBitmap image_;
    std::shared_ptr<const std::vector<uint8_t>> fileBytes_;
};

} // namespace korbelt

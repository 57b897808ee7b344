#pragma once
// JPEG pictures, decoded with libjpeg into a 24-bit bitmap.
#include "Bitmap.h"

namespace korbelt {

class TJPEGImage : public TGraphic {
public:
    const char* ClassName() const override { return "TJPEGImage"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return image_.Empty(); }
    int Width() const override { return image_.Width(); }
    int Height() const override { return image_.Height(); }
    void Assign(const TGraphic* source) override;
    void AssignTo(TGraphic& dest) const override;
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    void SaveToBytes(std::vector<uint8_t>& out) const override;
    const TBitmap& Image() const { return image_; }

private:
    TBitmap image_;
    std::vector<uint8_t> fileBytes_;
};

} // namespace korbelt

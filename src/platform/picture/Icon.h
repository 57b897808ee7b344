#pragma once
// Windows icon files: the largest, deepest image of the file, with its mask as alpha.
#include "Bitmap.h"

namespace korbelt {

class TIcon : public TGraphic {
public:
    const char* ClassName() const override { return "TIcon"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return image_.Empty(); }
    int Width() const override { return image_.Width(); }
    int Height() const override { return image_.Height(); }
    // Icons are always drawn through their mask.
    bool Transparent() const override { return true; }
    void Assign(const TGraphic* source) override;
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    void SaveToBytes(std::vector<uint8_t>& out) const override;
    // The icon's pixels as 32-bit with alpha.
    const TBitmap& Image() const { return image_; }

private:
    TBitmap image_;
    std::vector<uint8_t> fileBytes_;
};

} // namespace korbelt

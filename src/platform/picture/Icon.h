#pragma once
// Windows icon files: the largest, deepest image of the file, with its mask as alpha.
#include "Bitmap.h"

#include <memory>
#include <vector>

namespace korbelt {

class TIcon : public TGraphic {
public:
    TIcon() = default;
    // Copies share the pixels and the file bytes; the handlers stay with their object.
    TIcon(const TIcon& other);
    TIcon& operator=(const TIcon& other);

    const char* ClassName() const override { return "TIcon"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return image_.Empty(); }
    int Width() const override { return image_.Width(); }
    int Height() const override { return image_.Height(); }
    // Icons are always drawn through their mask.
    bool Transparent() const override { return true; }
    // Copies another icon. An icon deliberately has no conversion into a bitmap: whoever
    // needs its pixels draws it onto a background of their choice.
    void Assign(const TGraphic* source) override;
    // Reads an .ico file; anything it cannot read is "Icon image is not valid".
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    // Writes the file the icon was read from.
    void SaveToBytes(std::vector<uint8_t>& out) const override;
    // The icon's pixels as 32-bit with alpha: 0 where the mask leaves the background visible.
    const TBitmap& Image() const { return image_; }

private:
    TBitmap image_;
    std::shared_ptr<const std::vector<uint8_t>> fileBytes_;
};

} // namespace korbelt

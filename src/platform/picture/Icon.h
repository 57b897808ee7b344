#pragma once
// Windows icon files: the largest, deepest image of the file, with its mask as alpha.
#include "DecodedPicture.h"

namespace korbelt {

class TIcon : public TDecodedPicture {
public:
    const char* ClassName() const override { return "TIcon"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }
    // Icons are always drawn through their mask.
    bool Transparent() const override { return true; }
    // An icon deliberately has no conversion into a bitmap: whoever needs its
    // pixels draws it onto a background of their choice.
    // Reads an .ico file; anything it cannot read is "Icon image is not valid".
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    // Image(): the icon's pixels as 32-bit with alpha, 0 where the mask leaves the background visible.

protected:
    [[noreturn]] void NothingToSave() const override;
};

} // namespace korbelt

#pragma once
// Pictures read from a file format into a bitmap (icons, JPEG, the extended
// library's formats): they draw their bitmap and save the bytes they were read from.
#include "Bitmap.h"

#include <memory>
#include <vector>

namespace korbelt {

// Pictures decoded from a file (JPEG, the extended library's formats) larger than this are
// refused before their pixels are allocated: a header of a few bytes can claim 65500 x 65500
// pixels. 64 megapixels are 192 MB at 24 bits, and every copy the editor makes of a frame
// costs as much again.
constexpr int64_t kMaxDecodedPixels = int64_t(1) << 26;

class TDecodedPicture : public TGraphic {
public:
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return image_.Empty(); }
    int Width() const override { return image_.Width(); }
    int Height() const override { return image_.Height(); }
    // Copies a picture of the same kind; other kinds as the picture family does.
    void Assign(const TGraphic* source) override;
    // Writes the bytes the picture was read from, unchanged.
    void SaveToBytes(std::vector<uint8_t>& out) const override;
    const TBitmap& Image() const { return image_; }

protected:
    TDecodedPicture() = default;
    // Copies share the pixels and the file bytes; the handlers stay with their object.
    TDecodedPicture(const TDecodedPicture& other) : TGraphic() { CopyPicture(other); }
    TDecodedPicture& operator=(const TDecodedPicture& other) {
        CopyPicture(other);
        return *this;
    }
    virtual void CopyPicture(const TDecodedPicture& other);
    // Saving before anything was loaded.
    [[noreturn]] virtual void NothingToSave() const;
    // The conversion into a bitmap that JPEG and the extended formats offer.
    void CopyImageTo(TGraphic& dest) const;
    void SetPicture(TBitmap image, const uint8_t* fileData, size_t fileSize);

    TBitmap image_;
    std::shared_ptr<const std::vector<uint8_t>> fileBytes_;
};

} // namespace korbelt

#pragma once
// A picture read by the extended image-format library (PNG, TIFF, Targa ...).
#include "Bitmap.h"

#include <memory>
#include <string>
#include <vector>

namespace korbelt {

struct ExtendedFormat;

class TExtendedImage : public TGraphic {
public:
    // `expected`: the format the file is meant to be (the one registered for its extension),
    // which lets formats recognised only by extension be read from bytes alone.
    explicit TExtendedImage(const ExtendedFormat* expected = nullptr) : expected_(expected) {}
    // Copies share the pixels and the file bytes; the handlers stay with their object.
    TExtendedImage(const TExtendedImage& other);
    TExtendedImage& operator=(const TExtendedImage& other);

    const char* ClassName() const override { return "TExtendedImage"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TExtendedImage>(*this); }
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return image_.Empty(); }
    int Width() const override { return image_.Width(); }
    int Height() const override { return image_.Height(); }
    void Assign(const TGraphic* source) override;
    void AssignTo(TGraphic& dest) const override;
    // The content decides the format; a file whose content is no allowed raster format is refused.
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    // As the general load, but the file's extension enables the formats recognised by
    // extension and the file's name appears in the messages.
    void LoadFromFile(const std::string& path) override;
    // Writes the bytes the picture was read from.
    void SaveToBytes(std::vector<uint8_t>& out) const override;

    // The format the picture was read as; nullptr while empty.
    const ExtendedFormat* PictureFormat() const { return format_; }
    // 24-bit, or 32-bit with AlphaDefined for pictures with alpha.
    const TBitmap& Image() const { return image_; }

private:
    void Load(const uint8_t* data, size_t size, const std::string& path);

    const ExtendedFormat* expected_ = nullptr;
    const ExtendedFormat* format_ = nullptr;
    TBitmap image_;
    std::shared_ptr<const std::vector<uint8_t>> fileBytes_;
};

} // namespace korbelt

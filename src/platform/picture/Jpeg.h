#pragma once
// JPEG pictures, decoded with libjpeg into a 24-bit bitmap.
#include "DecodedPicture.h"

namespace korbelt {

// Pixels one byte of a file may stand for. The header chooses the picture's size, and
// libjpeg fills whatever the data do not cover with gray, so a 150-byte file can ask for
// half a gigabyte of pixels. Coded data cannot be that dense: every 8 x 8 block costs at
// least two bits in a baseline file (a difference and an end of block) and one bit in a
// progressive one, at most 512 pixels a byte. Twice that leaves room for every real file,
// cut-off ones included, while a file too short for its size is refused before any pixel
// exists. Past it, or past kMaxDecodedPixels, loading fails with EInvalidGraphic.
constexpr int64_t kMaxJpegPixelsPerByte = 1024;

// Scans of a progressive file. Each scan is a pass over every block of the picture, and a
// file can repeat one a few bytes at a time. Encoders write around ten (libjpeg's own
// progression for colour pictures has ten).
constexpr int kMaxJpegScans = 100;

class TJPEGImage : public TDecodedPicture {
public:
    const char* ClassName() const override { return "TJPEGImage"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    // Assign takes another JPEG picture; other kinds fail with "Cannot assign a %s to a TJPEGImage".
    void AssignTo(TGraphic& dest) const override { CopyImageTo(dest); }
    // Colour, grayscale and CMYK files; a file libjpeg cannot read raises EInvalidGraphic with libjpeg's message,
    // one past the limits above with a message of its own.
    void LoadFromBytes(const uint8_t* data, size_t size) override;

protected:
    [[noreturn]] void NothingToSave() const override;
};

} // namespace korbelt

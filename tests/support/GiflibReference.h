#pragma once
// giflib, the reference decoder the codec's pixels are compared with.
#include "platform/picture/Bitmap.h"
#include "platform/picture/Color.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace korbelt::test {

struct GiflibImage {
    int width = 0, height = 0;
    std::vector<uint8_t> indices; // top-down, width per row, as giflib gives them
    std::vector<TColor> table;    // the local colour table, else the global one; may be empty
    // The colour of pixel i, or clNone where its index has no table entry.
    TColor ColorAt(size_t i) const { return indices[i] < table.size() ? table[indices[i]] : clNone; }
};

struct GiflibResult {
    bool ok = false; // giflib read the whole file
    std::vector<GiflibImage> images;
};

GiflibResult DecodeWithGiflib(const std::filesystem::path& path);

// The pixels of a decoded picture whose colour differs from giflib's; pixels
// whose index has no table entry are not compared. -1 when the sizes differ.
long PixelsDifferingFrom(const TBitmap& bitmap, const GiflibImage& ref);

} // namespace korbelt::test

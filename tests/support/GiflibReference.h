#pragma once
// giflib, the reference decoder the codec's pixels are compared with.
#include "platform/picture/Bitmap.h"
#include "platform/picture/Color.h"

#include <cstdint>
#include <filesystem>
#include <string>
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

// The image data block (minimum code size byte, sub-blocks, terminator) that
// giflib's encoder writes for top-down indices with the minimum code size
// `minCodeSize` (2..8); rows go in the interlace order when `interlaced`.
std::vector<uint8_t> GiflibImageData(const std::vector<uint8_t>& indices, int width, int height, int minCodeSize,
                                     bool interlaced);

// What an animation shows and for how long, worked out with giflib from the
// format's rules alone: a canvas of the logical screen, see-through at first;
// each image drawn at its position (clipped to the screen) except where its
// pixels are its transparent index; an index past its colour table draws
// opaque black; after an image's delay its disposal applies (2: its area
// becomes see-through again, 3: the canvas goes back to what it was before
// it, any other value leaves it). Consecutive identical pictures are joined
// and their delays summed.
struct GiflibTimeline {
    bool ok = false;     // giflib read the whole file
    int loopCount = -1;  // from the first looping block; -1 without one
    int width = 0, height = 0;
    struct Shown {
        std::vector<uint32_t> rgba; // 0 where nothing is drawn, else 0xFF000000 | RGB
        int delay = 0;              // hundredths of a second
    };
    std::vector<Shown> shown;
};
GiflibTimeline GiflibTimelineOf(const std::vector<uint8_t>& gifData);

// Empty when both timelines show the same pictures for the same times with the
// same looping, else what differs. A timeline of one picture shows it for ever
// whatever its delay and looping say, so those are not compared then.
std::string TimelineDifference(const GiflibTimeline& before, const GiflibTimeline& after);

// The pixels of a decoded picture whose colour differs from giflib's; pixels
// whose index has no table entry are not compared. -1 when the sizes differ.
long PixelsDifferingFrom(const TBitmap& bitmap, const GiflibImage& ref);

} // namespace korbelt::test

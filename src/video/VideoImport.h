#pragma once
// A video's frames as the frames of an animation: each picture mapped to 8
// bits as it arrives (the document never holds 32-bit frames of a clip), each
// delay from the stream's frame rate or from the time stamps.
#include "VideoBackend.h"
#include "document/ColorMapping.h"
#include "document/GIFImage.h"

#include <functional>
#include <string>

namespace korbelt::video {

struct ImportChoice {
    double start = 0; // seconds
    double end = -1;  // seconds; below 0: to the end
    int fps = 0;      // 0: every frame; else frames per second to keep (delays follow)
    int width = 0;    // 0: as the video is; else the height keeps the proportions
};

struct ImportResult {
    int frames = 0;
    // Stopped before the end: by the user (`progress` said so) or because the
    // frames would pass the decoded-size limit; the frames read so far stay.
    bool stopped = false;
    bool limitReached = false;
};

// The most bytes of 8-bit pixels an import may put into a document.
inline constexpr size_t kMaxImportBytes = size_t(1) << 30;

// Appends the frames of `reader` to `doc` (mapped with `mapping`). `progress`
// gets 0..100 and returns true to stop. No more than `limitBytes` of 8-bit
// pixels are added.
ImportResult ImportFrames(Reader& reader, const ImportChoice& choice, ColorMapping mapping, TGIFImage& doc,
                          const std::function<bool(int percent)>& progress, size_t limitBytes = kMaxImportBytes);

} // namespace korbelt::video

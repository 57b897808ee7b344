#pragma once
// An animation as a video: AVI through the writer at 10 frames per second
// (a frame of delay d ms lasts d div 100 + 1 video frames), or MP4, WebM,
// animated PNG and WebP with every frame's own display time.
#include "AviWriter.h"
#include "document/GIFImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korbelt::video {

// The animation as the player shows it, frame by frame; the video
// subsystem composes nothing itself.
struct AnimationFrames {
    int count = 0;
    int width = 0, height = 0;
    // Frame `index` on the logical screen, 0xAARRGGBB, 0 where nothing is drawn.
    std::function<void(int index, std::vector<uint32_t>& argb)> compose;
    std::function<int(int index)> delayMs;
    uint32_t background = 0xFFFFFF; // RGB of the screen where nothing is drawn, in formats without transparency
    int loopCount = 0;              // 0 for ever; -1 plays once
};

struct ExportResult {
    std::string path;
    int frames = 0;     // video frames written
    int durationMs = 0;
};

// The frames of an animation document: its frames, size, delays, looping and
// background colour, each picture from `compose` (the player's composition).
AnimationFrames AnimationFramesOf(const TGIFImage& doc,
                                  std::function<void(int index, std::vector<uint32_t>& argb)> compose);

// Video frames of a delay at 10 frames per second.
inline int VideoFramesFor(int delayMs) { return delayMs / 100 + 1; }
// How long the player shows a frame: 50..10000 ms (0 plays as 50).
int DisplayMs(int delayMs);

// The format a file name asks for: .mp4, .webm, .png, .apng, .webp; AVI otherwise.
Format FormatOfName(const std::string& path);
// The AVI file of a chosen name: its extension becomes ".AVI".
std::string AviName(const std::string& path);

// `progress` gets 0..100 and returns true to stop; a stopped export leaves
// no file (EAbort).
using ExportProgress = std::function<bool(int percent)>;

// Writes the frames through a writer the caller set up (size, pixel format,
// compressor, quality, on the fly); frame time 100 ms; Stretch on.
ExportResult ExportAvi(TAviWriter& writer, const AnimationFrames& frames, const ExportProgress& progress);

// MP4 (H.264), WebM (VP9), animated PNG (lossless) or animated WebP, every
// frame for its own display time; transparency kept in PNG and WebP.
ExportResult ExportTimed(const Backend& backend, Format format, const std::string& path, int quality,
                         const AnimationFrames& frames, const ExportProgress& progress);

} // namespace korbelt::video

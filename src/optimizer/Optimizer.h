#pragma once
// The file optimiser: makes a GIF file smaller without changing what it shows
// or how long it shows it. It reads the file into its own block model
// (GifModel.h), simplifies the images there, encodes the result and keeps it
// when it is smaller. No colour is ever reduced.
#include "GifModel.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korbelt::gifmodel {

// What OptimizeImages does, as a bit set.
enum OptimizeOption : unsigned {
    ooCrop = 1,     // trim see-through borders; drop images nothing is left of
    ooMerge = 2,    // pixels that show what the previous image shows become see-through
    ooCleanup = 4,  // unused transparency, needless disposal, extensions and empty images go
    ooColorMap = 8, // colour tables ordered by use and cut after the last used entry
};
using OptimizeOptions = unsigned;
inline constexpr OptimizeOptions kOptimizeSetA = ooCrop | ooCleanup | ooColorMap;
inline constexpr OptimizeOptions kOptimizeSetB = kOptimizeSetA | ooMerge;

// The progress text of OptimizeImages; the editor shows it in its own language.
inline constexpr const char* kOptimizingText = "Optimizing...";

// Runs the chosen passes in a fixed order: colour tables, clean-up of
// transparency and disposal, merge, crop, clean-up of extensions and empty
// images. Reports `progress` over 6 x images steps (EAbort from it stops).
void OptimizeImages(TGIFImage& image, OptimizeOptions options, const ProgressHandler& progress = {});

} // namespace korbelt::gifmodel

namespace korbelt::optimizer {

struct OptimizeResult {
    size_t oldSize = 0;
    size_t newSize = 0;       // of the chosen result; 0 when nothing could be encoded
    bool damaged = false;     // the data could not be read whole: never written back
    bool encodeFailed = false; // no result could be encoded
    bool written = false;     // the result replaced the file
    std::vector<uint8_t> bytes; // the chosen result's file

    // (old - new) * 100 / old, rounded; negative when the result is larger.
    int ReductionPercent() const;
    // The result may replace the file: it was read whole, encoded, and is smaller.
    bool Worthwhile() const { return !damaged && !encodeFailed && newSize < oldSize; }
};

// How hard the optimiser tries: the fixed passes alone, or also every image
// written each way EncodeThoroughly tries (Thorough.h), whichever is smaller.
enum class Effort { Standard, Thorough };

// Optimises GIF data held in memory. An animation is optimised twice, with
// and without merging, and the smaller result is kept. EAbort from `progress`
// propagates; reading and encoding errors only show in the result.
OptimizeResult OptimizeGifData(std::span<const uint8_t> data, const ProgressHandler& progress = {},
                               Effort effort = Effort::Standard);

// Reads the file (EReadError when it cannot), optimises it and, with
// `writeBack`, replaces it in one step when the result is worthwhile
// (EWriteError when that fails; the old file is then untouched).
OptimizeResult OptimizeGifFile(const std::string& path, bool writeBack, const ProgressHandler& progress = {},
                               Effort effort = Effort::Standard);

} // namespace korbelt::optimizer

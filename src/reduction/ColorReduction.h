#pragma once
// Reducing a picture of any colour depth to an 8-bit indexed picture of at most
// 256 colours: a fixed or octree palette, a colour lookup and one of seven
// dither engines, run row by row. The colour reduction dialog, korbelt-tool and
// the file optimiser share this one implementation.
#include "platform/picture/Bitmap.h"
#include "platform/picture/Graphic.h"

#include <cstdint>
#include <vector>

namespace korbelt::reduction {

enum ReductionMethod : uint8_t {
    rdNone, rdSystem20, rdHalftone, rdSystemGray, rdMonochrome, rdGrayScale, rdWeb, rdOctree, rdOctreeSystem, rdCustom
};
enum DitherMethod : uint8_t {
    dtNearest, dtFloydSteinberg, dtStucki, dtSierra, dtJarvisJudiceNinke, dtStevensonArce, dtBurkes
};

// The settings a new reduction copies. The editor owns one set (the dialog
// writes it) and passes it in; nothing here keeps process-wide state.
struct ReductionSettings {
    ReductionMethod method = rdWeb;
    int reductionBits = 8; // rdOctree: 2^bits colours
    DitherMethod dither = dtNearest;
    bool ditherWhileDrawing = true;
};

struct ReduceOptions {
    // Pixels of exactly this colour (clNone: none) are transparent: they stay
    // out of the octree and the dither, and all map to palette entry 0, which
    // holds this colour; the picture's own colours follow it.
    TColor transparentColor = clNone;
    // Hears the stages of a picture import (Starting "Converting...", Running
    // with the percentage, Ending); throwing EAbort stops the work.
    ProgressHandler progress;
};

// A new picture: 24-bit for rdNone, else 8-bit indexed whose palette holds the
// palette built for the method (entries beyond it unused). `customPalette`
// matters only for rdCustom, `reductionBits` only for rdOctree.
TBitmap ReduceColorDepth(const TBitmap& source, ReductionMethod method, DitherMethod dither,
                         const std::vector<RGBQuad>* customPalette, int reductionBits,
                         const ReduceOptions& options = {});

// The picture import of the reduction image: pixel indices and the colour map
// they index. Pictures of 1, 4 or 8 bits per pixel are taken over unchanged;
// others go through ReduceColorDepth with the settings; rdNone collects the
// distinct colours ("Color table overflow" past 256).
struct TGIFSubImage {
    int width = 0, height = 0;
    std::vector<uint8_t> indices; // top row first, `width` bytes a row
    std::vector<RGBQuad> colorMap;
    // An 8-bit bitmap of these indices whose palette is the colour map, so a
    // frame made from it is written with the smallest table that holds it.
    TBitmap ToBitmap() const;
};
TGIFSubImage ImportPicture(const TGraphic& picture, const ReductionSettings& settings,
                           const ReduceOptions& options = {});

} // namespace korbelt::reduction

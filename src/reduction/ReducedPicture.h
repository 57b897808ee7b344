#pragma once
// ReduceColorDepth with the size of the palette it made, for callers that
// write the smallest colour table (the picture import, the command line).
#include "ColorReduction.h"

namespace korbelt::reduction {

struct TReducedPicture {
    TBitmap bitmap;       // empty when the method or dither code names none
    int paletteCount = 0; // palette entries in use (transparent entry included); 0 for rdNone
};

TReducedPicture ReduceToPalette(const TBitmap& source, ReductionMethod method, DitherMethod dither,
                                const std::vector<RGBQuad>* customPalette, int reductionBits,
                                const ReduceOptions& options = {});

} // namespace korbelt::reduction

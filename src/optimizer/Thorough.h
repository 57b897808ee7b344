#pragma once
// The thorough file optimiser: after the passes of Optimizer.h, every image is
// written the smallest way found by encoding the alternatives — which pixels
// that repeat the picture under them stay see-through, the smallest colour
// table and code size for the colours it uses, and whether the LZW table is
// cleared as soon as it fills or kept while it still compresses well. What
// the animation shows, and for how long, stays exactly the same.
#include "GifModel.h"

namespace korbelt::gifmodel {

// Chooses, for every image of `set`, its pixels, rectangle, colour table,
// see-through index and encoded data (TGIFSubImage::encoded); the global table
// is cut to the colours in use. Images are tried on every core. `progress`
// hears "Optimizing..." percentages and may stop the work (EAbort); `set` is
// then only partly changed and must be thrown away, as after a GIFException
// (a set this cannot rewrite).
void EncodeThoroughly(TGIFImage& set, const ProgressHandler& progress = {});

} // namespace korbelt::gifmodel

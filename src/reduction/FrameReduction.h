#pragma once
// Reducing the picture of an animation frame: the one way the reduction
// dialog's preview, the editor's "all frames" and korbelt-tool reduce a frame.
#include "ColorReduction.h"
#include "document/GIFImage.h"

#include <cstdint>

namespace korbelt::reduction {

// Whether a two-colour picture is reduced like any other.
enum class TwoColourPictures : uint8_t {
    // The editor: a two-colour picture is taken over with its own two colours
    // whatever palette is chosen.
    Kept,
    // korbelt-tool: every picture ends up in the chosen palette, two-colour
    // frames too.
    Reduced,
};

// The form in which a picture is reduced. Pictures of 4 or 8 bits go as true
// colour, so that a frame reduced once (an 8-bit picture until it is saved and
// read again) can be reduced further, as a frame read from a file can; the
// import would take them over unchanged. Two-colour pictures go as they are,
// or as true colour when they are `Reduced`.
TBitmap PictureToReduce(const TBitmap& picture, TwoColourPictures twoColour = TwoColourPictures::Kept);

// `picture` reduced with `settings`: an 8-bit picture whose palette holds only
// the colours its indices may use, so that the frame made from it is written
// with the smallest table. Pixels of `transparent` (clNone: none) keep that
// colour, on palette entry 0, and take no part in the palette or the dither.
// Throws GIFException ("Color table overflow" for rdNone past 256 colours,
// "Invalid image dimensions" for a picture without pixels); `progress` hears
// the import's stages and may stop it with EAbort.
TBitmap ReducePicture(const TBitmap& picture, TColor transparent, const ReductionSettings& settings,
                      const ProgressHandler& progress = {}, TwoColourPictures twoColour = TwoColourPictures::Kept);

// The frame's picture reduced, its transparent pixels kept transparent.
TBitmap ReduceFrame(const TGIFFrame& frame, const ReductionSettings& settings, const ProgressHandler& progress = {},
                    TwoColourPictures twoColour = TwoColourPictures::Kept);

} // namespace korbelt::reduction

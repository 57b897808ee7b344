/*
 * Routes a frame or picture through the shared reduction. ReduceFrame passes the frame's decoded
 * pixels and transparent colour to ReducePicture. ReducePicture puts that colour and the progress
 * handler into the import options. PictureToReduce decides whether the picture is widened to 24
 * bits before ImportPicture runs.
 */
#include "FrameReduction.h"

namespace korbelt::reduction {

TBitmap PictureToReduce(const TBitmap& picture, TwoColourPictures twoColour) {
    const PixelFormat format = picture.GetPixelFormat();
    // A 1-bit picture counts as indexed only when two-colour pictures are Reduced; with Kept it
    // passes through unchanged.
    const bool indexed = format == PixelFormat::pf4bit || format == PixelFormat::pf8bit ||
                         (format == PixelFormat::pf1bit && twoColour == TwoColourPictures::Reduced);
    if (!indexed) return picture;
    TBitmap trueColour(picture);
    trueColour.SetPixelFormat(PixelFormat::pf24bit);
    return trueColour;
}

TBitmap ReducePicture(const TBitmap& picture, TColor transparent, const ReductionSettings& settings,
                      const ProgressHandler& progress, TwoColourPictures twoColour) {
    ReduceOptions options;
    options.transparentColor = transparent;
    options.progress = progress;
    return ImportPicture(PictureToReduce(picture, twoColour), settings, options).ToBitmap();
}

TBitmap ReduceFrame(const TGIFFrame& frame, const ReductionSettings& settings, const ProgressHandler& progress,
                    TwoColourPictures twoColour) {
    return ReducePicture(frame.DecodedBitmap(), frame.TransparencyColor(), settings, progress, twoColour);
}

} // namespace korbelt::reduction

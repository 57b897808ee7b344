#pragma once
// What the colour reduction dialog asks of the editor when OK is pressed:
// plain data, so the editor's command needs nothing of the dialog.
#include "ColorReduction.h"
#include "platform/picture/Bitmap.h"

namespace korbelt {

struct ReductionRequest {
    enum class Target { CurrentFrame, AllFrames };
    Target target = Target::CurrentFrame;
    int frameIndex = -1;                   // CurrentFrame: where the frame the picture came from stands
    TBitmap picture;                       // CurrentFrame: its reduced picture, as After shows it
    reduction::ReductionSettings settings; // AllFrames: how every frame is reduced
};

} // namespace korbelt

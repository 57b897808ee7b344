#pragma once
// Turning the order of an animation's frames round so that it plays backwards.
#include "document/GIFImage.h"
#include "platform/picture/Bitmap.h"

#include <functional>

namespace korbelt {

// True when every frame covers the whole logical screen and has no
// transparent colour: each frame then shows the same picture whatever came
// before it, and moving the frames is enough to play backwards.
bool FramesAreIndependent(const TGIFImage& doc);

// Moves the frames into the opposite order; every frame keeps its encoded
// data byte for byte and all its properties. The former first frame is current.
void MoveFramesReversed(TGIFImage& doc);

// A picture as the player shows it for one frame, and its key colour (the
// colour that stands for "nothing shown", or none).
struct ComposedPicture {
    const TBitmap* picture;
    TColor key;
};
// Gives the composed picture of frame i; asked for i = 0, 1, 2, ... in that
// order, so a composer may continue its last picture.
using ComposedPictures = std::function<ComposedPicture(int)>;

// Replaces the frames by pictures that play the composed pictures backwards:
// the first new frame is the last composed picture, each following one only
// the rectangle that changed (whole pictures when there is a key colour, each
// cleared away before the next). Frame i of the result takes the delay and
// comment of frame n - 1 - i. The animation's settings stay. The last frame
// is current. `progress` (may be empty) gets 1..100.
void ReverseComposed(TGIFImage& doc, const ComposedPictures& composed, const std::function<void(int)>& progress = {});

// Frames independent: MoveFramesReversed; else ReverseComposed.
void TurnOrder(TGIFImage& doc, const ComposedPictures& composed, const std::function<void(int)>& progress = {});

} // namespace korbelt

#pragma once
// Stretching frames to a new size. Nearest neighbour only: rows and columns
// are dropped or repeated, never averaged, so a frame keeps exactly the
// colours it had (and its transparent colour keeps meaning "transparent").
#include "document/GIFImage.h"
#include "platform/picture/Bitmap.h"

#include <functional>
#include <vector>

namespace korbelt {

// A new 32-bit picture of width x height from `source`. An empty source or a
// size of 0 gives an empty picture.
TBitmap StretchPicture(const TBitmap& source, int width, int height);

// Frame k stretched to width x height in place of the old one; the frame keeps
// its place, delay, position, comment, transparent colour and disposal.
void ResizeFrame(TGIFImage& doc, int k, int width, int height);

// Every frame scaled by width / LogicalWidth and height / LogicalHeight, its
// position too, so that an animation of patches still fits together and looks
// the same, smaller or larger. `progress` (may be empty) gets 1..100.
// Returns the frames whose data were damaged (cut short) as they were decoded:
// their new pictures no longer carry that mark, and each frame is decoded only
// when its turn comes, so nobody else learns it.
std::vector<int> ResizeAnimation(TGIFImage& doc, int width, int height,
                                 const std::function<void(int)>& progress = {});


} // namespace korbelt

#pragma once
// Appending the frames of another animation.
#include "document/GIFImage.h"

#include <string>

namespace korbelt {

// Appends every frame of `source` to `doc` in order. The frames keep their
// encoded data (a frame that used the source's global colour table takes it
// as its own table), so nothing is decoded or encoded again; they keep their
// delay, position, comment, transparent colour and disposal. The last
// appended frame is current; the animation's own settings stay.
void AppendFramesOf(TGIFImage& doc, const TGIFImage& source);

// Reads the GIF file at `path` (with `doc`'s progress handler) and appends its
// frames. A file that cannot be read throws the reader's error before
// anything is appended.
void MergeGifFile(TGIFImage& doc, const std::string& path);

} // namespace korbelt

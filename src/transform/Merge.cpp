/*
 * Appends another animation's frames to a document, optionally reading that animation from a GIF
 * file first.
 */
#include "Merge.h"

namespace korbelt {

void AppendFramesOf(TGIFImage& doc, const TGIFImage& source) {
    for (int j = 0; j < source.FrameCount(); ++j) {
        // Each new frame goes at the end, then takes source frame j's contents, so the source
        // order is kept.
        const int k = doc.AppendFrame(nullptr);
        doc.FrameAt(k).CopyFrom(&source.FrameAt(j));
    }
}

void MergeGifFile(TGIFImage& doc, const std::string& path) {
    TGIFImage source;
    source.OnProgress = doc.OnProgress;
    source.ReadGifFile(path);
    source.OnProgress = nullptr;
    AppendFramesOf(doc, source);
}

} // namespace korbelt

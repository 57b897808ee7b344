#include "VideoImport.h"

#include <cmath>

namespace korbelt::video {

ImportResult ImportFrames(Reader& reader, const ImportChoice& choice, ColorMapping mapping, TGIFImage& doc,
                          const std::function<bool(int percent)>& progress, size_t limitBytes) {
    const VideoInfo& info = reader.Info();
    const bool everyFrame = choice.fps <= 0;
    const double end = choice.end >= 0 ? choice.end : (info.durationSeconds > 0 ? info.durationSeconds : 0);
    const size_t frameBytes = size_t(reader.Width()) * size_t(reader.Height());
    ImportResult result;
    std::vector<uint32_t> argb;
    TBitmap picture(reader.Width(), reader.Height(), PixelFormat::pf32bit);
    // A frame's delay is known once the next one's time is: the frame waits.
    bool holding = false;
    double heldTime = 0;
    int lastAppended = -1;
    auto delayUntil = [&](double nextTime) {
        // With every frame of a steady stream, the stream's own rule; else from the time stamps,
        // rounded at both ends so that the sum keeps the duration.
        if (everyFrame && info.delayHundredths > 0) return info.delayHundredths;
        return int(std::lround(nextTime * 100) - std::lround(heldTime * 100));
    };
    double nextWanted = choice.start;
    double seconds = 0;
    for (;;) {
        if (!reader.Next(seconds)) break;
        if (seconds + 1e-6 < choice.start) continue;
        if (choice.end >= 0 && seconds >= choice.end) break;
        if (!everyFrame) {
            if (seconds + 1e-6 < nextWanted) continue;
            nextWanted += 1.0 / choice.fps;
            while (nextWanted <= seconds) nextWanted += 1.0 / choice.fps;
        }
        if (holding) doc.FrameAt(lastAppended).SetDelayMs(uint16_t(std::clamp(delayUntil(seconds), 0, 6553) * 10));
        if ((size_t(result.frames) + 1) * frameBytes > limitBytes) {
            result.stopped = result.limitReached = true;
            break;
        }
        reader.Picture(argb);
        for (int y = 0; y < reader.Height(); ++y)
            std::copy_n(argb.data() + size_t(y) * size_t(reader.Width()), reader.Width(),
                        reinterpret_cast<uint32_t*>(picture.ScanLine(y)));
        const MappedPicture mapped = MapTo8Bit(picture, mapping);
        lastAppended = doc.AppendFrame(&mapped.bitmap);
        if (result.frames == 0) {
            doc.SetLoopOn(true);
            doc.SetLoopCount(0);
        }
        ++result.frames;
        holding = true;
        heldTime = seconds;
        doc.FrameAt(lastAppended).SetDelayMs(uint16_t(std::max(info.delayHundredths, 1) * 10));
        const double span = end > choice.start ? end - choice.start : 0;
        const int percent = span > 0 ? int(std::clamp((seconds - choice.start) * 100 / span, 0.0, 100.0))
                                     : (info.frameCount > 0 ? int(std::min<int64_t>(100, result.frames * 100 / info.frameCount)) : 0);
        if (progress && progress(percent)) {
            result.stopped = true;
            break;
        }
    }
    // The last frame lasts until the end of the clip (or the stream's frame time).
    if (holding && !everyFrame) {
        const double until = end > heldTime ? std::min(end, heldTime + 1.0 / choice.fps) : heldTime + 1.0 / choice.fps;
        doc.FrameAt(lastAppended).SetDelayMs(uint16_t(std::clamp(delayUntil(until), 1, 6553) * 10));
    }
    return result;
}

} // namespace korbelt::video

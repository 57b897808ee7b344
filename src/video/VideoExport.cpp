/*
 * Exports an animated document as video. AnimationFramesOf captures the frame count, size,
 * background and loop setting, along with a per-frame delay and composer. ExportAvi feeds these to
 * a TAviWriter as fixed 100 ms frames, repeating each picture. ExportTimed hands each picture,
 * with its own clamped duration, to a backend stream written beside the target and renamed over it
 * when complete.
 */
#include "VideoExport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace korbelt::video {

namespace {

std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Through unsigned char, since tolower needs a non-negative value; the result keeps its dot,
    // so ".MP4" becomes ".mp4".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Formats without transparency show the background where nothing is drawn.
void Opaque(std::vector<uint32_t>& argb, uint32_t background) {
    for (uint32_t& p : argb)
        if ((p >> 24) == 0) p = 0xFF000000u | (background & 0xFFFFFFu);
}

} // namespace

// Example: a delay of 0 becomes 50 ms, and one of 20000 becomes 10000.
int DisplayMs(int delayMs) { return std::clamp(delayMs, 50, 10000); }

AnimationFrames AnimationFramesOf(const TGIFImage& doc,
                                  std::function<void(int index, std::vector<uint32_t>& argb)> compose) {
    AnimationFrames frames;
    frames.count = doc.FrameCount();
    frames.width = doc.LogicalWidth();
    frames.height = doc.LogicalHeight();
    frames.compose = std::move(compose);
    // Reads the document when called, so the document must outlive the returned frames.
    frames.delayMs = [&doc](int i) { return int(doc.FrameAt(i).DelayMs()); };
    // The document's colours are 0x00BBGGRR; the frames' 0xRRGGBB. Without one, white.
    const TColor bg = doc.BackgroundColor();
    frames.background =
        bg == clNone ? 0xFFFFFFu : uint32_t(bg & 0xFF) << 16 | uint32_t(bg & 0xFF00) | uint32_t((bg >> 16) & 0xFF);
    frames.loopCount = doc.LoopOn() ? int(doc.LoopCount()) : -1;
    return frames;
}

Format FormatOfName(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == ".mp4") return Format::Mp4;
    if (ext == ".webm") return Format::WebM;
    if (ext == ".png" || ext == ".apng") return Format::Apng;
    if (ext == ".webp") return Format::WebP;
    // Any other extension, or none, compared without case, is taken as AVI.
    return Format::Avi;
}

std::string AviName(const std::string& path) {
    return std::filesystem::path(path).replace_extension(".AVI").string();
}

ExportResult ExportAvi(TAviWriter& writer, const AnimationFrames& frames, const ExportProgress& progress) {
    // Every video frame lasts 100 ms, so an animation frame lasts as many video frames as
    // VideoFramesFor gives for its delay.
    writer.FrameTime = 100;
    writer.Stretch = true;
    writer.Width = frames.width;
    writer.Height = frames.height;
    int total = 0;
    // The total of video frames is the progress scale; max(total, 1) keeps an empty animation from
    // dividing by zero.
    for (int i = 0; i < frames.count; ++i) total += VideoFramesFor(frames.delayMs(i));
    writer.StartWriting();
    std::vector<uint32_t> picture;
    ExportResult result;
    result.path = writer.filename;
    try {
        for (int i = 0; i < frames.count && !writer.Aborted(); ++i) {
            frames.compose(i, picture);
            Opaque(picture, frames.background);
            for (int k = VideoFramesFor(frames.delayMs(i)); k > 0; --k) {
                writer.PutFrame(picture.data(), frames.width, frames.height);
                ++result.frames;
            }
            // A stop asked for by the caller throws EAbort, which the handler below turns into
            // Abort before rethrowing.
            if (progress && progress(result.frames * 100 / std::max(total, 1))) throw EAbort();
        }
        writer.StopWriting();
        writer.CompleteFile();
    } catch (...) {
        writer.Abort(); // leaves nothing behind
        throw;
    }
    // A stop asked for through the writer's own OnProgress ends the loop quietly, is cleaned up by
    // CompleteFile, and is reported here.
    if (writer.Aborted()) throw EAbort();
    result.durationMs = result.frames * writer.FrameTime;
    return result;
}

ExportResult ExportTimed(const Backend& backend, Format format, const std::string& path, int quality,
                         const AnimationFrames& frames, const ExportProgress& progress) {
    StreamSettings settings;
    // Written beside the file and renamed over it when complete: a failure
    // or a stop leaves the old file as it was.
    settings.path = PartialBeside(path);
    settings.format = format;
    settings.width = frames.width;
    settings.height = frames.height;
    settings.quality = quality;
    settings.loopCount = frames.loopCount;
    struct Partial {
        std::string path;
        ~Partial() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove(path, ignored);
        }
    } partial{settings.path};
    std::unique_ptr<Stream> stream = backend.Open(settings);
    // Only animated PNG and WebP keep transparency.
    const bool alpha = format == Format::Apng || format == Format::WebP;
    std::vector<uint32_t> picture;
    ExportResult result;
    result.path = path;
    for (int i = 0; i < frames.count; ++i) {
        frames.compose(i, picture);
        if (!alpha) Opaque(picture, frames.background);
        const int ms = DisplayMs(frames.delayMs(i));
        stream->Put({picture.data(), ms});
        ++result.frames;
        result.durationMs += ms;
        // frames.count is at least 1 inside the loop, so this cannot divide by zero.
        if (progress && progress((i + 1) * 100 / frames.count)) throw EAbort();
    }
    stream->Finish();
    std::error_code error;
    std::filesystem::rename(partial.path, path, error);
    if (error) throw EVideoError("Unable to write output file " + path + ": " + error.message());
    // Cleared after the rename so Partial no longer deletes the finished file.
    partial.path.clear();
    return result;
}

} // namespace korbelt::video

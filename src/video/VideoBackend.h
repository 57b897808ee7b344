#pragma once
// What the video writer asks of a video library: the compressors a container
// can hold, a compressor's own settings, and a stream that takes frames and
// writes a file. The FFmpeg libraries do it in a module of their own
// (ffmpeg/FfmpegBackend.cpp), loaded only when a video is written
// (VideoModule.h), so nothing else pays for loading them.
#include "platform/Errors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korbelt::video {

// A failure of the video writer or its library; the message is what the user reads.
class EVideoError : public Exception {
public:
    using Exception::Exception;
};

// Reading a video failed at one of its stages; `key` is the interface text of
// that stage (136 open the file, 137 find a video stream, 138 its header, 139
// and 140 its format, 141 start reading, 142 a decompressor, 143 a frame).
class EVideoReadError : public EVideoError {
public:
    EVideoReadError(int key, const std::string& message) : EVideoError(message), key_(key) {}
    int Key() const { return key_; }

private:
    int key_;
};

enum class Format : uint8_t { Avi, Mp4, WebM, Apng, WebP };

// What a video file holds, as its first video stream says.
struct VideoInfo {
    int width = 0, height = 0;
    double frameRate = 0;       // frames per second (0: unknown)
    double durationSeconds = 0; // 0: unknown
    int64_t frameCount = 0;     // as the file declares it, else estimated; 0: unknown
    // Hundredths of a second per frame: round(scale x 100 / rate) of the AVI
    // stream header (scale div 100 with rate 0); 1 / the frame rate elsewhere.
    int delayHundredths = 0;
    bool palettised = false;
};

// The frames of the first video stream, decoded in order.
class Reader {
public:
    virtual ~Reader() = default;
    virtual const VideoInfo& Info() const = 0;
    // Decodes the next frame and gives its time in seconds; false after the
    // last one. EVideoReadError (key 143) when a frame cannot be decoded.
    virtual bool Next(double& seconds) = 0;
    // The frame Next decoded, scaled to the size of the Open call, as
    // 0xAARRGGBB pixels. Frames that are skipped are never converted.
    virtual void Picture(std::vector<uint32_t>& argb) = 0;
    // The size frames come out at.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// One compressor the AVI container can hold.
struct CodecEntry {
    std::string fourcc;    // the four-character code (fewer characters are padded with blanks in lists)
    std::string shortName; // at most 16 characters
    std::string encoder;   // the library's name of the encoder
};

// One setting of an encoder, as the library lists it.
struct EncoderOption {
    enum class Kind : uint8_t { Integer, Number, Text, Flag, Choice };
    std::string name, help;
    Kind kind = Kind::Text;
    std::string value; // its default
    double minimum = 0, maximum = 0;
    std::vector<std::string> choices; // for Choice
};

struct StreamSettings {
    std::string path;
    Format format = Format::Avi;
    int width = 0, height = 0;
    // AVI: the encoder's name, empty for raw frames; other formats choose their own.
    std::string encoder;
    int quality = 5000;     // 0..10000, mapped onto the encoder's own scale
    int bitsPerPixel = 32;  // AVI: 1, 4, 8, 24 or 32
    int frameTimeMs = 100;  // AVI: every video frame lasts this long; others: each frame's own duration
    int loopCount = 0;      // animated PNG and WebP: 0 plays for ever
    std::vector<std::pair<std::string, std::string>> options; // the encoder's own settings
};

// A picture of the stream's size: rows top down, each pixel 0xAARRGGBB.
struct Frame {
    const uint32_t* pixels = nullptr;
    int durationMs = 0; // formats with their own timing
};

class Stream {
public:
    virtual ~Stream() = default;
    // Compresses and writes one frame (EVideoError on failure).
    virtual void Put(const Frame& frame) = 0;
    // Writes what is left and closes the file.
    virtual void Finish() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // The encoders the AVI container can hold, in a fixed order.
    virtual std::vector<CodecEntry> AviCodecs() const = 0;
    // The encoder's private settings; empty for one without any or an unknown name.
    virtual std::vector<EncoderOption> EncoderOptions(const std::string& encoder) const = 0;
    // True when an encoder of that name exists.
    virtual bool HasEncoder(const std::string& encoder) const = 0;
    virtual std::unique_ptr<Stream> Open(const StreamSettings& settings) const = 0;
    // Opens a video file for reading; frames come `width` wide (0: as they
    // are), the height keeping the proportions. EVideoReadError at the stage that fails.
    virtual std::unique_ptr<Reader> OpenReader(const std::string& path, int width) const = 0;
    // File name extensions of the containers the library reads (without dots).
    virtual std::vector<std::string> ReadableExtensions() const = 0;
};

} // namespace korbelt::video

// The module's one entry point: a backend that lives as long as the process.
extern "C" korbelt::video::Backend* KorbeltVideoBackend();

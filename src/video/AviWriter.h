#pragma once
// The AVI writer: pictures in, a video file out, one strict sequence per file
// (StartWriting, PutFrame..., StopWriting, CompleteFile). The compression is
// the video backend's (VideoBackend.h); what is written under `filename`
// appears there only when the file is complete, so a failed or stopped
// export never leaves half a file under the chosen name.
#include "VideoBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korbelt::video {

// A new empty file beside `path`, named so that nobody else has it: a video
// is written there and renamed over `path` once it is complete.
std::string PartialBeside(const std::string& path);

class TAviWriter {
public:
    // The backend compresses and writes; the writer does not own it.
    explicit TAviWriter(const Backend& backend);
    ~TAviWriter();

    int Width = 0, Height = 0; // of every video frame
    int FrameTime = 1000;      // milliseconds of one video frame
    bool Stretch = true;       // a picture of another size fills the frame; else it is centred on black
    int PixelFormat = 24;      // bits per pixel handed to the encoder: 1, 4, 8, 24 or 32
    std::string filename;
    std::string WavFileName;   // no audio is ever added
    // Called with the frames written so far; setting `abort` stops the writer.
    std::function<void(int frameCount, bool& abort)> OnProgress;

    std::string CodecFourCC;          // empty: no compression
    int CompressionQuality = 5000;    // 0..10000
    bool CompressOnTheFly = true;     // else frames go raw into TempFileName and are compressed at the end
    std::string TempFileName;
    // The encoder's own settings ("Configurate"), by the library's names.
    std::vector<std::pair<std::string, std::string>> CodecOptions;

    // "No Compression", then "FOURCC name" for every compressor the AVI container can hold.
    std::vector<std::string> FillCodecList() const;
    // Keeps at most the first four characters; empty clears the choice.
    // EVideoError "No compressor for CODE available" when none has that code.
    void ChooseCodec(const std::string& code);
    void SetQuality(int value) { CompressionQuality = value; }
    // The library's name of the chosen compressor; empty for none.
    std::string CodecEncoder() const;
    // The chosen compressor's own settings as the library lists them (with their defaults).
    std::vector<EncoderOption> CodecSettings() const;

    void StartWriting();
    void PutFrame(const uint32_t* argb, int width, int height);
    void StopWriting();
    void CompleteFile();

    // Stops for good: nothing written so far stays (the output, the temporary file).
    void Abort();
    bool Aborted() const { return aborted_; }
    int FramesWritten() const { return frameCount_; }

private:
    void Release();
    StreamSettings SettingsFor(const std::string& path, bool compressed) const;

    const Backend& backend_;
    std::unique_ptr<Stream> stream_;
    std::string partial_; // where the stream writes until the file is complete
    std::vector<uint32_t> frame_;
    int frameCount_ = 0;
    bool writing_ = false, finished_ = false, aborted_ = false;
};

} // namespace korbelt::video

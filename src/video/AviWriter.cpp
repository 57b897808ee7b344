/*
 * Turns a run of ARGB pictures into an AVI file through a video backend. It writes either straight
 * into a compressed stream or first into a raw temporary file that CompleteFile compresses.
 * StartWriting checks the settings and opens the destination. PutFrame scales or centres each
 * picture into one Width x Height buffer of opaque pixels and passes it on, and StopWriting marks
 * the run finished. CompleteFile then finishes the stream and renames the hidden file beside the
 * output over it. Release, Abort and the destructor remove whatever partial or temporary file is
 * left.
 */
#include "AviWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace korbelt::video {

namespace fs = std::filesystem;

// A new empty file beside `path` that nobody else can have taken.
std::string PartialBeside(const std::string& path) {
    const fs::path target(path);
    // The hidden name stays in the output's folder, so the final rename does not cross file
    // systems. mkstemp replaces the six X characters and creates the file only if that name is
    // free.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw EVideoError("Failed to create AVI video file. Err: $" + std::to_string(errno));
    // mkstemp makes it private; the finished file gets the permissions any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return pattern;
}

// Only a reference is kept, so the backend must outlive the writer.
TAviWriter::TAviWriter(const Backend& backend) : backend_(backend) {}

TAviWriter::~TAviWriter() {
    Release();
    std::error_code ignored;
    if (!TempFileName.empty()) fs::remove(TempFileName, ignored);
}

std::vector<std::string> TAviWriter::FillCodecList() const {
    std::vector<std::string> items = {"No Compression"};
    // Each entry is the code, a blank, and at most 16 characters of the short name.
    for (const CodecEntry& c : backend_.AviCodecs()) items.push_back(c.fourcc + " " + c.shortName.substr(0, 16));
    return items;
}

void TAviWriter::ChooseCodec(const std::string& code) {
    // A list entry is cut to its code, which must then match a backend codec exactly.
    const std::string fourcc = code.substr(0, 4);
    if (fourcc.empty()) {
        CodecFourCC.clear();
        return;
    }
    for (const CodecEntry& c : backend_.AviCodecs())
        if (c.fourcc == fourcc) {
            CodecFourCC = fourcc;
            return;
        }
    throw EVideoError("No compressor for " + fourcc + " available");
}

std::string TAviWriter::CodecEncoder() const {
    // The code is looked up anew on each call, so one the backend no longer lists gives empty,
    // which the stream settings treat as raw frames.
    if (CodecFourCC.empty()) return {};
    for (const CodecEntry& c : backend_.AviCodecs())
        if (c.fourcc == CodecFourCC) return c.encoder;
    return {};
}

std::vector<EncoderOption> TAviWriter::CodecSettings() const {
    const std::string encoder = CodecEncoder();
    return encoder.empty() ? std::vector<EncoderOption>{} : backend_.EncoderOptions(encoder);
}

StreamSettings TAviWriter::SettingsFor(const std::string& path, bool compressed) const {
    StreamSettings settings;
    settings.path = path;
    settings.format = Format::Avi;
    settings.width = Width;
    settings.height = Height;
    // Even with `compressed`, an empty choice gives an empty encoder, that is raw frames; options
    // go only with compression.
    settings.encoder = compressed ? CodecEncoder() : std::string();
    settings.quality = CompressionQuality;
    settings.bitsPerPixel = PixelFormat;
    settings.frameTimeMs = FrameTime;
    if (compressed) settings.options = CodecOptions;
    return settings;
}

void TAviWriter::StartWriting() {
    aborted_ = false;
    // Settings are checked before Release, so a rejected call leaves an earlier run's stream and
    // files untouched.
    if (PixelFormat != 1 && PixelFormat != 4 && PixelFormat != 8 && PixelFormat != 24 && PixelFormat != 32)
        throw EVideoError("Pixelformat not supported");
    if (Width <= 0 || Height <= 0) throw EVideoError("Failed to create AVI video stream");
    Release();
    // Opaque black is the ground that centred mode needs; this size fixes every later frame and
    // the raw file's frame length.
    frame_.assign(size_t(Width) * size_t(Height), 0xFF000000u);
    frameCount_ = 0;
    if (CompressOnTheFly) {
        partial_ = PartialBeside(filename);
        stream_ = backend_.Open(SettingsFor(partial_, true));
    } else {
        std::error_code error;
        if (fs::exists(TempFileName) && !fs::remove(TempFileName, error))
            throw EVideoError("Could not delete " + TempFileName +
                              " file might be in use. Try to close the folder if it's open in Explorer");
        // The temporary object creates the file empty and closes it at once; frames are appended
        // later, with one open per frame.
        std::ofstream(TempFileName, std::ios::binary | std::ios::trunc);
        if (!fs::exists(TempFileName)) throw EVideoError("Failed to create AVI video file. Err: $" + TempFileName);
    }
    // Set only once everything above has succeeded, so after a throw PutFrame refuses.
    writing_ = true;
    finished_ = false;
}

void TAviWriter::PutFrame(const uint32_t* argb, int width, int height) {
    // After a stop requested through OnProgress, further frames are dropped without error.
    if (aborted_) return;
    if (!writing_) throw EVideoError("Video must be initialized.");
    // The picture on the frame: stretched over all of it, or centred on black.
    // Video frames have no transparency: every pixel is opaque.
    if (Stretch) {
        for (int y = 0; y < Height; ++y) {
            // Nearest neighbour, in 64-bit so y * height cannot overflow: with height 100 and
            // Height 200, row 199 reads source row 99.
            const uint32_t* src = argb + size_t(int64_t(y) * height / Height) * size_t(width);
            uint32_t* dst = frame_.data() + size_t(y) * size_t(Width);
            for (int x = 0; x < Width; ++x) dst[x] = src[int64_t(x) * width / Width] | 0xFF000000u;
        }
    } else {
        std::fill(frame_.begin(), frame_.end(), 0xFF000000u);
        // A larger picture gives a negative offset and is cropped evenly: Width 100 and width 120
        // give dx = -10, so columns 10 to 109 are shown.
        const int dx = (Width - width) / 2, dy = (Height - height) / 2;
        for (int y = std::max(0, dy); y < std::min(Height, dy + height); ++y)
            for (int x = std::max(0, dx); x < std::min(Width, dx + width); ++x)
                frame_[size_t(y) * size_t(Width) + size_t(x)] =
                    argb[size_t(y - dy) * size_t(width) + size_t(x - dx)] | 0xFF000000u;
    }
    if (CompressOnTheFly) {
        stream_->Put({frame_.data(), FrameTime});
    } else {
        std::ofstream temp(TempFileName, std::ios::binary | std::ios::app);
        temp.write(reinterpret_cast<const char*>(frame_.data()), std::streamsize(frame_.size() * 4));
        if (!temp) throw EVideoError("Failed to add Frame. Err: " + TempFileName);
    }
    ++frameCount_;
    // Progress is reported every 20 frames here, but on every frame during the later compression
    // of the raw file.
    if (frameCount_ % 20 == 0 && OnProgress) {
        bool abort = false;
        OnProgress(frameCount_, abort);
        if (abort) aborted_ = true;
    }
}

void TAviWriter::StopWriting() {
    writing_ = false;
    finished_ = true;
}

void TAviWriter::CompleteFile() {
    // An aborted run that was stopped returns quietly, while one that was never stopped throws
    // after cleaning up. Either way nothing reaches `filename`.
    if (aborted_ || !finished_) {
        Release();
        std::error_code ignored;
        if (!TempFileName.empty()) fs::remove(TempFileName, ignored);
        if (!finished_) throw EVideoError("Video must be finalized");
        finished_ = false;
        return;
    }
    if (!CompressOnTheFly) {
        // The raw frames of the temporary file, compressed into the output.
        partial_ = PartialBeside(filename);
        stream_ = backend_.Open(SettingsFor(partial_, true));
        std::ifstream temp(TempFileName, std::ios::binary);
        for (int i = 0; i < frameCount_; ++i) {
            // Each read must yield exactly one Width x Height frame, and the count is frameCount_,
            // so the file must hold every frame PutFrame wrote.
            temp.read(reinterpret_cast<char*>(frame_.data()), std::streamsize(frame_.size() * 4));
            if (!temp) throw EVideoError("Unable to write output file. Error " + TempFileName);
            stream_->Put({frame_.data(), FrameTime});
            if (OnProgress) {
                bool abort = false;
                OnProgress(i + 1, abort);
                // Release deletes the half-written partial file; the raw temporary file remains
                // until Abort, a later CompleteFile or the destructor removes it.
                if (abort) {
                    aborted_ = true;
                    Release();
                    finished_ = false;
                    return;
                }
            }
        }
    }
    // The stream is finished and dropped before the rename.
    stream_->Finish();
    stream_.reset();
    std::error_code error;
    // The rename replaces an existing output; on failure the finished partial file is deleted, so
    // only the old output remains.
    fs::rename(partial_, filename, error);
    if (error) {
        fs::remove(partial_, error);
        partial_.clear();
        throw EVideoError("File " + filename + " could not be deleted. It could be in use by another application.");
    }
    partial_.clear();
    if (!TempFileName.empty()) fs::remove(TempFileName, error);
    // Reset, so a second CompleteFile without a new run throws.
    finished_ = false;
}

void TAviWriter::Abort() {
    aborted_ = true;
    finished_ = false;
    Release();
    std::error_code ignored;
    if (!TempFileName.empty()) fs::remove(TempFileName, ignored);
}

// An unfinished stream removes what it wrote; so does an unfinished file beside the output.
void TAviWriter::Release() {
    stream_.reset();
    if (!partial_.empty()) {
        std::error_code ignored;
        fs::remove(partial_, ignored);
        partial_.clear();
    }
    writing_ = false;
}

} // namespace korbelt::video

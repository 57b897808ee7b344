/*
 * Runs each decoding and encoding job once per call, through our LZW codec, the editor's document
 * or giflib, and returns a number built from the result. The decoders take a BenchFile from
 * LoadGif: ours uses its pre-cut frame blocks, while giflib and the document read its whole bytes.
 * PrepareEncodeInput must run before the encoders and CheckAgreement, since it decodes every frame
 * into the two layouts they take. Peak memory comes from a forked child that re-executes the
 * running binary with --peak-child arguments, so the child side is RunPeakChild.
 */
#include "Contenders.h"

#include "document/GIFImage.h"

#include "document/Lzw.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korbelt::bench {

uint64_t DecodeOurs(const BenchFile& file) {
    size_t largest = 0;
    // One buffer sized for the largest frame serves every frame; frames of 10 x 10 and 20 x 5 give
    // 100 bytes, reused for both.
    for (const BenchFrame& f : file.frames) largest = std::max(largest, size_t(f.width) * size_t(f.height));
    std::vector<uint8_t> rows(largest);
    uint64_t sum = 0;
    for (const BenchFrame& f : file.frames) {
        // Only the first n bytes are cleared and written, so bytes past n left over from a larger
        // earlier frame are never read.
        const size_t n = size_t(f.width) * size_t(f.height);
        std::memset(rows.data(), 0, n); // the caller's part of the contract
        // Rows go width bytes apart, so the indices lie packed top to bottom with no padding.
        LzwDecode(f.data.data(), f.data.size(), f.bits, f.width, f.height, f.interlaced, rows.data(),
                  size_t(f.width));
        // Only the frame's last index feeds the sum; an empty frame adds 0 instead of reading
        // before the buffer.
        sum += n ? rows[n - 1] : 0;
    }
    return sum;
}

uint64_t DecodeDocument(const BenchFile& file) {
    TGIFImage doc;
    doc.ReadGif(file.bytes.data(), file.bytes.size());
    doc.DecodeFrames();
    // Each frame's decoded bitmap width is summed, so every frame's result is touched after
    // DecodeFrames.
    uint64_t sum = 0;
    for (int i = 0; i < doc.FrameCount(); ++i) sum += uint64_t(doc.FrameAt(i).DecodedBitmap().Width());
    return sum;
}

namespace {

// Cursor over the file's bytes that giflib reaches through UserData; pos only grows and stays at
// or below size.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buf, int len) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    // A negative len copies nothing, and a request past the end is cut short: with 10 bytes left
    // and len 16, 10 are copied and 10 returned.
    const size_t n = std::min(size_t(std::max(len, 0)), r->size - r->pos);
    std::memcpy(buf, r->data + r->pos, n);
    r->pos += n;
    return int(n);
}

// Appends whatever giflib writes to the vector in UserData and always reports the full len as
// written.
int WriteToMemory(GifFileType* gif, const GifByteType* buf, int len) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), buf, buf + len);
    return len;
}

} // namespace

uint64_t DecodeGiflib(const BenchFile& file) {
    MemoryReader reader{file.bytes.data(), file.bytes.size()};
    int error = 0;
    // reader lives in this frame and must outlive gif, which is closed on every path before return
    // or throw.
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif) throw std::runtime_error("giflib cannot open " + file.name);
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        throw std::runtime_error("giflib cannot decode " + file.name);
    }
    uint64_t sum = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& img = gif->SavedImages[i];
        const size_t n = size_t(img.ImageDesc.Width) * size_t(img.ImageDesc.Height);
        // RasterBits holds Width x Height indices row by row; only the last one is summed, and an
        // empty image adds 0.
        sum += n ? img.RasterBits[n - 1] : 0;
    }
    DGifCloseFile(gif, &error);
    return sum;
}

uint64_t DecodeGiflibLines(const BenchFile& file) {
    MemoryReader reader{file.bytes.data(), file.bytes.size()};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif) throw std::runtime_error("giflib cannot open " + file.name);
    std::vector<GifPixelType> rows;
    uint64_t sum = 0;
    bool ok = true;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    // Records are pulled one at a time until the terminator; a failed call clears ok, ends the
    // loop, and becomes an exception after the handle is closed.
    while (ok && type != TERMINATE_RECORD_TYPE) {
        ok = DGifGetRecordType(gif, &type) == GIF_OK;
        if (!ok) break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            ok = DGifGetImageDesc(gif) == GIF_OK;
            const int w = gif->Image.Width, h = gif->Image.Height;
            // The buffer only grows, so it ends up sized for the largest image seen.
            if (rows.size() < size_t(w) * size_t(h)) rows.resize(size_t(w) * size_t(h));
            if (gif->Image.Interlace) {
                // The four interlace passes, each row stored at y * w so the buffer ends up in
                // display order; for h = 5 rows arrive as 0, 4, 2, 1, 3.
                static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
                for (int pass = 0; ok && pass < 4; ++pass)
                    for (int y = start[pass]; ok && y < h; y += step[pass])
                        ok = DGifGetLine(gif, rows.data() + size_t(y) * w, w) == GIF_OK;
            } else {
                // A plain image is read as one run of w * h pixels; ok is tested first so a failed
                // descriptor skips the read.
                ok = ok && DGifGetLine(gif, rows.data(), w * h) == GIF_OK;
            }
            sum += (w && h) ? rows[size_t(w) * h - 1] : 0;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            // The extension's contents are unused, but its sub-blocks are consumed until ext comes
            // back null so the next record type can be read.
            ok = DGifGetExtension(gif, &code, &ext) == GIF_OK;
            while (ok && ext) ok = DGifGetExtensionNext(gif, &ext) == GIF_OK;
        }
    }
    DGifCloseFile(gif, &error);
    if (!ok) throw std::runtime_error("giflib cannot decode " + file.name);
    return sum;
}

EncodeInput PrepareEncodeInput(const BenchFile& file) {
    EncodeInput input;
    for (const BenchFrame& f : file.frames) {
        EncodeInput::Frame frame;
        frame.width = f.width;
        frame.height = f.height;
        frame.topDown.assign(size_t(f.width) * size_t(f.height), 0);
        LzwDecode(f.data.data(), f.data.size(), f.bits, f.width, f.height, f.interlaced, frame.topDown.data(),
                  size_t(f.width));
        // Rows rounded up to a multiple of 4 bytes: width 10 gives stride 12, width 12 stays 12;
        // the padding stays 0.
        frame.stride = (f.width + 3) & ~3;
        frame.bottomUp.assign(size_t(frame.stride) * size_t(f.height), 0);
        // Row y of the top-down copy goes to row height - 1 - y, so for height 3 rows 0, 1, 2 land
        // at 2, 1, 0.
        for (int y = 0; y < f.height; ++y)
            std::memcpy(frame.bottomUp.data() + size_t(f.height - 1 - y) * frame.stride,
                        frame.topDown.data() + size_t(y) * f.width, size_t(f.width));
        // The screen is the largest width and the largest height over all frames, which need not
        // belong to one frame.
        input.screenWidth = std::max(input.screenWidth, f.width);
        input.screenHeight = std::max(input.screenHeight, f.height);
        input.frames.push_back(std::move(frame));
    }
    return input;
}

uint64_t EncodeOurs(const EncodeInput& input, std::vector<uint8_t>& out) {
    out.clear();
    for (const EncodeInput::Frame& f : input.frames)
        LzwEncode(f.bottomUp.data(), f.width, f.height, f.stride, 8, false, out);
    return out.size();
}

// input is not const because EGifPutLine takes a non-const pixel pointer and is given topDown rows
// directly.
uint64_t EncodeGiflib(EncodeInput& input, std::vector<uint8_t>& out) {
    out.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
    if (!gif) throw std::runtime_error("giflib cannot start encoding");
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    // A 256-entry grey ramp, index i as (i, i, i), so every 8-bit index has an entry.
    for (int i = 0; i < 256; ++i) map->Colors[i] = GifColorType{GifByteType(i), GifByteType(i), GifByteType(i)};
    bool ok = EGifPutScreenDesc(gif, input.screenWidth, input.screenHeight, 8, 0, map) == GIF_OK;
    for (EncodeInput::Frame& f : input.frames) {
        if (!ok) break;
        ok = EGifPutImageDesc(gif, 0, 0, f.width, f.height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < f.height; ++y)
            ok = EGifPutLine(gif, f.topDown.data() + size_t(y) * f.width, f.width) == GIF_OK;
    }
    // The handle is closed even after a failure, before the map is freed and the error thrown.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("giflib failed to encode");
    return out.size();
}

// The first difference wins: frame count, then each frame's size and indices against giflib, then
// our round trip; later checks run only while problem is empty.
std::string CheckAgreement(const BenchFile& file, const EncodeInput& input) {
    MemoryReader reader{file.bytes.data(), file.bytes.size()};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        if (gif) DGifCloseFile(gif, &error);
        return "giflib cannot read the file";
    }
    std::string problem;
    if (size_t(gif->ImageCount) != input.frames.size()) problem = "frame counts differ";
    for (size_t i = 0; problem.empty() && i < input.frames.size(); ++i) {
        const SavedImage& theirs = gif->SavedImages[i];
        const EncodeInput::Frame& ours = input.frames[i];
        if (theirs.ImageDesc.Width != ours.width || theirs.ImageDesc.Height != ours.height ||
            !std::equal(ours.topDown.begin(), ours.topDown.end(), theirs.RasterBits))
            problem = "decoded indices differ in frame " + std::to_string(i);
    }
    DGifCloseFile(gif, &error);
    for (size_t i = 0; problem.empty() && i < input.frames.size(); ++i) {
        const EncodeInput::Frame& f = input.frames[i];
        std::vector<uint8_t> block;
        // Encoded from the bottom-up layout and decoded into a top-down buffer, so the round trip
        // also checks the row flip; a true result from LzwDecode or any differing byte marks the
        // frame.
        LzwEncode(f.bottomUp.data(), f.width, f.height, f.stride, 8, false, block);
        std::vector<uint8_t> back(f.topDown.size(), 0);
        const bool damaged = LzwDecode(block.data(), block.size(), 8, f.width, f.height, false, back.data(),
                                       size_t(f.width));
        if (damaged || back != f.topDown) problem = "our encoding of frame " + std::to_string(i) + " does not decode back";
    }
    return problem;
}

namespace {

long ChildPeakKb(const std::string& mode, const std::string& path) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The child becomes the running binary again; if exec fails, _exit(127) leaves without
        // running exit handlers and the parent sees a failure.
        execl("/proc/self/exe", "korbelt-bench", "--peak-child", mode.c_str(), path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the child's own resource use; death by signal or any nonzero exit status gives
    // -1, and ru_maxrss is in kilobytes on Linux.
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

} // namespace

long PeakOpenKb(const std::string& path) { return ChildPeakKb("open", path); }

long PeakDecodeKb(const std::string& mode, const std::string& path) {
    // The none child only loads the file, so subtracting it leaves the decode's share: base 6000
    // and peak 9500 give 3500, and a peak below base gives 0.
    const long base = ChildPeakKb("none", path);
    const long peak = ChildPeakKb(mode, path);
    return (base < 0 || peak < 0) ? -1 : std::max(0L, peak - base);
}

// Exit status 0 on success, 1 on any exception or a document with no frames, 2 for an unknown
// mode.
int RunPeakChild(const std::string& mode, const std::string& path) {
    try {
        if (mode == "open") {
            TGIFImage doc;
            doc.ReadGifFile(path);
            doc.DecodeFrames();
            return doc.FrameCount() > 0 ? 0 : 1;
        }
        // Every mode but open loads the file this way first, so that cost also sits in the none
        // baseline.
        const BenchFile file = LoadGif(path);
        if (mode == "document")
            DecodeDocument(file);
        else if (mode == "ours")
            DecodeOurs(file);
        else if (mode == "giflib")
            DecodeGiflib(file);
        else if (mode != "none")
            return 2;
        return 0;
    } catch (...) {
        return 1;
    }
}

} // namespace korbelt::bench

#pragma once
// The two sides of every measurement: our codec and giflib doing the same job.
// Each call does the whole job for one file once and returns a value derived
// from its result, so the work cannot be optimised away.
#include "GifFrames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korbelt::bench {

// Decoding a file's images to one byte per pixel.
//
// Ours: the LZW data of every frame (cut out of the file beforehand) decoded
// into a reused index buffer. This is the hook for measuring the document as a
// whole: to time reading the GIF (file.bytes) into a document and decoding
// every frame's bitmap, replace the body of DecodeOurs; the bench relies on
// nothing else, and the peak memory column (PeakDecodeKb) follows it.
uint64_t DecodeOurs(const BenchFile& file);
// The editor's whole path: the file's bytes read into an animation document and
// every frame's bitmap decoded (what opening a file costs, short of the disk).
uint64_t DecodeDocument(const BenchFile& file);
// giflib: DGifOpen on the file in memory, DGifSlurp, DGifCloseFile. Slurping
// keeps every frame, so large animations also pay for fresh memory.
uint64_t DecodeGiflib(const BenchFile& file);
// giflib without that cost: the records walked one by one, each image read with
// DGifGetLine into one reused buffer, as DecodeOurs does.
uint64_t DecodeGiflibLines(const BenchFile& file);

// The same indices in the layout each encoder takes.
struct EncodeInput {
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> topDown;  // width bytes per row, first row on top (giflib)
        std::vector<uint8_t> bottomUp; // 8-bit rows padded to 4 bytes, bottom row first (ours)
        int stride = 0;
    };
    std::vector<Frame> frames;
    int screenWidth = 0;
    int screenHeight = 0;
};
EncodeInput PrepareEncodeInput(const BenchFile& file);

// Encoding every frame as 8-bit, not interlaced. Both return the number of
// bytes written; `out` keeps the result (for ours: the image data blocks one
// after another; for giflib: a whole GIF file).
uint64_t EncodeOurs(const EncodeInput& input, std::vector<uint8_t>& out);
uint64_t EncodeGiflib(EncodeInput& input, std::vector<uint8_t>& out);

// Outside the timing: whether both decoders give the same indices and whether
// our encoder's output decodes back to them. Empty when all agree.
std::string CheckAgreement(const BenchFile& file, const EncodeInput& input);

// Peak memory of decoding a file once, measured in a fresh process so that
// nothing the bench itself allocated before counts: the bench runs itself
// again with `--peak-child MODE FILE`, where MODE is "ours", "giflib", "document"
// or "none" (load the file and stop), and reads the child's peak resident set. Returns
// the peak of MODE minus that of "none", in KB, or -1 when a child failed.
long PeakDecodeKb(const std::string& mode, const std::string& path);
// Whole peak resident set of opening the file from disk into a document and
// decoding every frame, in a fresh process (MODE "open"), in KB; -1 on failure.
long PeakOpenKb(const std::string& path);
// The child's side of PeakDecodeKb and PeakOpenKb; returns the process exit status.
int RunPeakChild(const std::string& mode, const std::string& path);

} // namespace korbelt::bench

/*
 * Times colour reduction of true-colour pictures to 256 colours, done in this process and by
 * ImageMagick's convert command, and scores each result by PSNR against the decoded source.
 * ReportColorReduction takes its list from Pictures and loads each source once for scoring. For
 * each dither method it runs reps repetitions; each repetition times our decode and ReduceOurs
 * apart and, while convert works, times the whole convert command. The medians of those times fill
 * one table row. Convert writes into a temporary directory named after the process, ReadGifPicture
 * decodes that output for IM's PSNR, and the directory is removed at the end.
 */
#include "ReductionBench.h"

#include "document/GIFImage.h"
#include "platform/picture/ExtendedFormats.h"
#include "platform/picture/Picture.h"
#include "reduction/ReducedPicture.h"
#include "reduction/RowAccess.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace korbelt::bench {

namespace {

// Checked with access(X_OK) before use; when it is not executable every IM column prints "-".
const char* const kConvert = "/usr/bin/convert";

// Takes the vector by value so the sort leaves the caller's samples alone; an even count averages
// the two middle values, e.g. {3,1,4,2} sorts to 1,2,3,4 and gives (2+3)/2 = 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Wall-clock seconds on the steady clock, so system clock changes cannot skew a run.
double Seconds(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Single-quotes a path for the shell; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so a'b becomes 'a'\''b'.
std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// convert's error output is discarded; only a zero result from std::system counts as success, so a
// failing command or a shell that cannot start reads as false.
bool Run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// Needs the picture formats registered first, as ReportColorReduction does; exceptions reach the
// caller, which reports the file as unreadable.
TBitmap LoadPicture(const std::string& path) {
    TPicture picture;
    LoadPictureFile(picture, path);
    return CopyToBitmap(*picture.Graphic());
}

// PSNR of `picture` against `source` over the three channels, in dB.
double Psnr(const TBitmap& source, const TBitmap& picture) {
    // Compares the first 3 × width bytes of each row, three channel bytes per pixel; differing
    // sizes return 0 dB instead of a score.
    const reduction::TDIBReader a(source), b(picture);
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 0;
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y) {
        const uint8_t* p = a.RowAt(y);
        const uint8_t* q = b.RowAt(y);
        int64_t row = 0;
        for (int i = 0; i < 3 * a.Width(); ++i) {
            const int d = int(p[i]) - int(q[i]);
            row += d * d;
        }
        sum += double(row);
    }
    // Worked case: mse 65.025 gives 10·log10(65025 / 65.025) = 30 dB; identical pictures (mse 0)
    // report 99 dB in place of infinity.
    const double mse = sum / (3.0 * a.Width() * a.Height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Our whole job in the process: the PNG decoded, reduced, and written as a GIF in memory.
struct OurRun {
    // Kept so the last repetition's result can be scored; gifBytes is the size of the GIF written
    // in memory.
    TBitmap reduced;
    size_t gifBytes = 0;
};
OurRun ReduceOurs(const TBitmap& source, reduction::DitherMethod dither) {
    OurRun run;
    // Only the bitmap of the reduction result is kept; the octree reducer does the work with the
    // method's dither.
    run.reduced = reduction::ReduceToPalette(source, reduction::rdOctree, dither, nullptr, 8).bitmap;
    TGIFImage doc;
    // Encoding and writing a one-frame GIF are part of the timed work, so the net figure covers
    // the whole job except the PNG decode.
    doc.AppendFrame(&run.reduced);
    doc.EncodeFrames();
    run.gifBytes = doc.WriteGif().size();
    return run;
}

TBitmap ReadGifPicture(const std::string& path) {
    TGIFImage doc;
    doc.ReadGifFile(path);
    doc.DecodeFrames();
    // Only the first frame is scored; a GIF with no frames yields an empty bitmap, which Psnr
    // scores 0 because the sizes differ.
    return doc.FrameCount() ? doc.FrameAt(0).DecodedBitmap() : TBitmap();
}

std::vector<std::string> Pictures() {
    std::vector<std::string> files;
    const fs::path dir = fs::path(KORBELT_SOURCE_DIR) / "tests" / "data" / "truecolour";
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".png") files.push_back(e.path().string());
    // Sorted before the environment entries are added, so those follow in the order given.
    std::sort(files.begin(), files.end());
    if (const char* more = std::getenv("KORBELT_BENCH_PICTURES")) {
        std::string list = more;
        // Splits on ':'; running while start <= size handles the piece after the last colon, and
        // end > start skips empty pieces: "a::b" yields "a", skips the empty piece, then "b", and
        // start reaches 5 and stops.
        for (size_t start = 0; start <= list.size();) {
            const size_t end = std::min(list.find(':', start), list.size());
            if (end > start) files.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    return files;
}

} // namespace

void ReportColorReduction(int reps) {
    // LoadPicture decodes through these registrations, so they must come first.
    RegisterStandardPictureFormats();
    RegisterExtendedFormats();
    const std::vector<std::string> files = Pictures();
    if (files.empty()) {
        std::printf("\nColour reduction: no pictures in tests/data/truecolour\n");
        return;
    }
    const bool haveConvert = access(kConvert, X_OK) == 0;
    // The process id in the name keeps concurrent runs from sharing the output file.
    const fs::path work = fs::temp_directory_path() / ("korbelt-bench-reduce-" + std::to_string(getpid()));
    fs::create_directories(work);
    std::printf("\nColour reduction to 256 colours, median of %d runs, milliseconds; PSNR in dB against the source.\n"
                "ours = in this process: PNG decoded, octree256 + the dither, GIF written in memory;\n"
                "IM = the whole `convert IN [-dither FloydSteinberg | +dither] -colors 256 OUT.gif` command.\n"
                "net: ours without the PNG decode (timed apart in each run); IM minus `convert IN null:` (start-up\n"
                "and PNG decode). IM may use both cores; ours runs on one.\n"
                "ratio = IM / ours (above 1: ours is faster).\n\n",
                reps);
    std::printf("%-30s %9s %-16s %8s %8s %7s | %8s %8s %7s | %8s %8s\n", "file", "size", "method", "our ms",
                "IM ms", "ratio", "net ours", "net IM", "ratio", "our PSNR", "IM PSNR");
    for (const std::string& path : files) {
        const std::string name = fs::path(path).filename().string();
        TBitmap source;
        try {
            source = LoadPicture(path);
        } catch (const std::exception& e) {
            std::printf("%-30s cannot be read: %s\n", name.c_str(), e.what());
            continue;
        }
        const std::string size = std::to_string(source.Width()) + "x" + std::to_string(source.Height());
        // Every convert run overwrites this one file; it is read back only after the last
        // repetition of a method.
        const std::string out = (work / "im.gif").string();
        std::vector<double> baseline;
        // The baseline is timed once per file for both methods; its result is not checked, and its
        // median is subtracted from IM's median.
        if (haveConvert)
            for (int i = 0; i < reps; ++i)
                baseline.push_back(Seconds([&] { Run(std::string(kConvert) + " " + Quoted(path) + " null:"); }));
        const struct {
            const char* label;
            reduction::DitherMethod dither;
            const char* imOption;
        } methods[] = {{"floyd-steinberg", reduction::dtFloydSteinberg, "-dither FloydSteinberg"},
                       {"nearest", reduction::dtNearest, "+dither"}};
        for (const auto& m : methods) {
            std::vector<double> ours, oursNet, im;
            OurRun last;
            // Starts as convert's availability and turns false at the first failed run; later
            // repetitions then skip convert and the row prints dashes.
            bool imOk = haveConvert;
            const std::string command =
                std::string(kConvert) + " " + Quoted(path) + " " + m.imOption + " -colors 256 " + Quoted(out);
            for (int i = 0; i < reps; ++i) {
                // The decode and the rest timed apiece, in the same run.
                TBitmap decoded;
                // The source is decoded afresh in every repetition so decode and reduction are
                // timed in the same run; "ours" is their sum.
                const double decode = Seconds([&] { decoded = LoadPicture(path); });
                const double net = Seconds([&] { last = ReduceOurs(decoded, m.dither); });
                ours.push_back(decode + net);
                oursNet.push_back(net);
                if (imOk) im.push_back(Seconds([&] { imOk = Run(command); }));
            }
            const double oursMs = Median(ours) * 1000, netOurs = Median(oursNet) * 1000;
            const double ourPsnr = Psnr(source, last.reduced);
            if (!imOk) {
                std::printf("%-30s %9s %-16s %8.1f %8s %7s | %8.1f %8s %7s | %8.2f %8s\n", name.c_str(), size.c_str(),
                            m.label, oursMs, "-", "-", netOurs, "-", "-", ourPsnr, "-");
                continue;
            }
            const double imMs = Median(im) * 1000, baseMs = Median(baseline) * 1000;
            // Scores the GIF left by the last convert run of this method.
            const double imPsnr = Psnr(source, ReadGifPicture(out));
            const double netIm = imMs - baseMs;
            std::printf("%-30s %9s %-16s %8.1f %8.1f %6.2fx | %8.1f %8.1f %6.2fx | %8.2f %8.2f\n", name.c_str(),
                        size.c_str(), m.label, oursMs, imMs, imMs / oursMs, netOurs, netIm, netIm / netOurs, ourPsnr,
                        imPsnr);
            std::fflush(stdout);
        }
    }
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

} // namespace korbelt::bench

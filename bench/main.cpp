// korbelt-bench: our LZW codec against giflib on the large test animations,
// and the cost of the editor's undo snapshot on them; then colour reduction of
// true-colour pictures against ImageMagick (ReductionBench.h).
// All contenders run in the same process, taking turns, and the table shows the
// median of several runs in megapixels per second, with the ratio ours/giflib.
//
//   korbelt-bench [--reps N] [--no-memory] [FILE.gif | DIR]...
//   korbelt-bench [--reps N] --reduction      (colour reduction alone)
//   korbelt-bench --effects      (the effect filters against ImageMagick alone)
//
// Without paths it measures every GIF in build/bench-data, which
// korbelt-bench-data fills (`make bench` runs it first).
#include "Contenders.h"
#include "EffectsBench.h"
#include "GifFrames.h"
#include "ReductionBench.h"
#include "UndoBench.h"

#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace korbelt::bench;
namespace fs = std::filesystem;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs every contender `reps` times, taking turns so that drift of the machine
// hits all alike, and returns their median times in seconds.
std::vector<double> MedianTimes(int reps, const std::vector<std::function<uint64_t()>>& contenders) {
    std::vector<std::vector<double>> times(contenders.size());
    for (int i = 0; i < reps; ++i)
        for (size_t c = 0; c < contenders.size(); ++c) {
            const auto t0 = std::chrono::steady_clock::now();
            volatile uint64_t sink = contenders[c]();
            (void)sink;
            times[c].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    std::vector<double> medians;
    for (auto& t : times) medians.push_back(Median(t));
    return medians;
}

std::vector<std::string> GifsIn(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (fs::is_directory(a)) {
            std::vector<std::string> here;
            for (const auto& e : fs::directory_iterator(a))
                if (e.is_regular_file() && e.path().extension() == ".gif") here.push_back(e.path().string());
            std::sort(here.begin(), here.end());
            files.insert(files.end(), here.begin(), here.end());
        } else {
            files.push_back(a);
        }
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--peak-child") == 0) return RunPeakChild(argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "--effects") == 0) return ReportEffectFilters(3);

    int reps = 5;
    bool memory = true;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--no-memory") == 0)
            memory = false;
        else if (std::strcmp(argv[i], "--reduction") == 0) // colour reduction alone
            return ReportColorReduction(reps), 0;
        else
            args.push_back(argv[i]);
    }
    const bool defaultData = args.empty();
    if (defaultData) args.push_back(KORBELT_BENCH_DATA_DIR);
    const std::vector<std::string> files =
        defaultData && !fs::is_directory(KORBELT_BENCH_DATA_DIR) ? std::vector<std::string>{} : GifsIn(args);
    if (files.empty()) {
        if (defaultData)
            std::fprintf(stderr,
                         "korbelt-bench: no GIF files in %s; `make bench` or korbelt-bench-data writes them\n",
                         KORBELT_BENCH_DATA_DIR);
        else
            std::fprintf(stderr, "korbelt-bench: no GIF files found\n");
        return 1;
    }

    std::printf("LZW codec, ours against giflib %d.%d.%d: median of %d runs, megapixels per second.\n"
                "Decoding: ours = the LZW data alone, doc = reading the whole file into a document and\n"
                "decoding every frame's bitmap; giflib both slurping (all frames kept) and line by line\n"
                "into one buffer; the ratios are against the faster of the two.\n"
                "Encoding: 8-bit, giflib through EGifPutLine.\n\n",
                GIFLIB_MAJOR, GIFLIB_MINOR, GIFLIB_RELEASE, reps);
    std::printf("%-30s %6s %7s | %-50s | %-25s\n", "", "", "", "                      decode", "         encode");
    std::printf("%-30s %6s %7s | %7s %7s %7s %7s %8s %8s | %7s %7s %8s | %s\n", "file", "frames", "Mpx", "ours",
                "doc", "slurp", "lines", "ratio", "doc/gif", "ours", "giflib", "ratio", "size ours/giflib");
    // Memory first, while this process is still small: a child's peak counts
    // the pages it shares with its parent at fork.
    struct MemoryRow {
        std::string name;
        long ours, giflib;
    };
    std::vector<MemoryRow> memoryRows;
    struct OpenRow {
        std::string name;
        long peakKb;
        double pixels;
    };
    std::vector<OpenRow> openRows;
    if (memory)
        for (const std::string& path : files) {
            memoryRows.push_back({fs::path(path).filename().string(), PeakDecodeKb("ours", path),
                                  PeakDecodeKb("giflib", path)});
            const BenchFile file = LoadGif(path);
            openRows.push_back({file.name, PeakOpenKb(path), double(file.Pixels())});
        }
    int status = 0;
    for (const std::string& path : files) {
        const BenchFile file = LoadGif(path);
        if (file.frames.empty()) {
            std::printf("%-30s no images\n", file.name.c_str());
            continue;
        }
        EncodeInput input = PrepareEncodeInput(file);
        const std::string problem = CheckAgreement(file, input);
        if (!problem.empty()) {
            std::printf("%-30s %s\n", file.name.c_str(), problem.c_str());
            status = 1;
            continue;
        }
        const double mpx = double(file.Pixels()) / 1e6;
        const std::vector<double> decode = MedianTimes(reps, {[&] { return DecodeOurs(file); },
                                                              [&] { return DecodeDocument(file); },
                                                              [&] { return DecodeGiflib(file); },
                                                              [&] { return DecodeGiflibLines(file); }});
        std::vector<uint8_t> oursOut, giflibOut;
        const std::vector<double> encode = MedianTimes(
            reps, {[&] { return EncodeOurs(input, oursOut); }, [&] { return EncodeGiflib(input, giflibOut); }});
        // giflib writes a whole file: leave out header, screen, colour table,
        // trailer and the image descriptors.
        const double giflibData = double(giflibOut.size() - 6 - 7 - 768 - 1 - 10 * input.frames.size());
        const double giflibBest = std::min(decode[2], decode[3]);
        std::printf("%-30s %6zu %7.1f | %7.1f %7.1f %7.1f %7.1f %7.2fx %7.2fx | %7.1f %7.1f %7.2fx | %.4f\n",
                    file.name.c_str(), file.frames.size(), mpx, mpx / decode[0], mpx / decode[1], mpx / decode[2],
                    mpx / decode[3], giflibBest / decode[0], giflibBest / decode[1], mpx / encode[0],
                    mpx / encode[1], encode[1] / encode[0], double(oursOut.size()) / giflibData);
        std::fflush(stdout);
    }
    if (!memoryRows.empty()) {
        std::printf("\nPeak memory added by decoding the whole file once, MB, each in a fresh process\n"
                    "(ours: DecodeOurs; giflib: DGifSlurp, which keeps every frame)\n");
        std::printf("%-30s %8s %8s\n", "file", "ours", "giflib");
        for (const MemoryRow& r : memoryRows)
            std::printf("%-30s %8.1f %8.1f\n", r.name.c_str(), r.ours / 1024.0, r.giflib / 1024.0);
        std::printf("\nWhole peak of opening the file from disk and decoding every frame (the editor's path),\n"
                    "against a budget of 1.5 bytes per decoded pixel + 50 MB\n");
        std::printf("%-30s %9s %9s %10s\n", "file", "peak MB", "budget MB", "bytes/px");
        for (const OpenRow& r : openRows) {
            const double budget = (1.5 * r.pixels + 50e6) / (1024.0 * 1024.0);
            std::printf("%-30s %9.1f %9.1f %10.2f%s\n", r.name.c_str(), r.peakKb / 1024.0, budget,
                        r.peakKb * 1024.0 / r.pixels, r.peakKb / 1024.0 > budget ? "  OVER BUDGET" : "");
        }
    }
    ReportUndoSnapshots(files, reps);
    ReportUndoHistory(files);
    ReportColorReduction(reps);
    ReportEffectFilters(std::min(reps, 3));
    return status;
}

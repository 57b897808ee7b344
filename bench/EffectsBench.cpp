#include "EffectsBench.h"

#include "effects/EffectImage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace korbelt::bench {

namespace {

namespace fs = std::filesystem;
using effects::EffectNames;
using effects::kEffectCount;
using effects::TEffectImage;
using effects::TNoiseRandom;

// The real program: /usr/local/bin/convert may be a stand-in.
constexpr const char* kConvert = "/usr/bin/convert";
constexpr int kSide = 2000;
constexpr int kStrength = 50;
constexpr double kLongCommand = 2.0; // seconds

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename F> double Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A smooth gradient with fine texture and a few flat squares, so that the
// blurs, the noise and the trace's borders all have something to work on.
TBitmap TestPicture(int side) {
    TBitmap b(side, side, PixelFormat::pf24bit);
    for (int y = 0; y < side; ++y) {
        uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < side; ++x, p += 3) {
            const int texture = ((x * 7) ^ (y * 13)) & 15;
            const bool square = (x / 250 + y / 250) % 5 == 0;
            p[0] = uint8_t(square ? 40 : std::min(255, x * 255 / side + texture));
            p[1] = uint8_t(square ? 200 : std::min(255, y * 255 / side + texture));
            p[2] = uint8_t(square ? 90 : std::min(255, (x + y) * 255 / (2 * side) + (texture ^ 5)));
        }
    }
    return b;
}

void WritePpm(const TBitmap& b, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
    std::vector<char> row(size_t(b.Width()) * 3);
    for (int y = 0; y < b.Height(); ++y) {
        const uint8_t* p = b.ConstScanLine(y);
        for (int x = 0; x < b.Width(); ++x) {
            row[size_t(x) * 3] = char(p[x * 3 + 2]);
            row[size_t(x) * 3 + 1] = char(p[x * 3 + 1]);
            row[size_t(x) * 3 + 2] = char(p[x * 3]);
        }
        out.write(row.data(), std::streamsize(row.size()));
    }
}

// The ImageMagick operation nearest to each filter at c = 50, as options between input and output.
struct Peer {
    const char* amount; // the filter's own amount at c = 50
    const char* options;
};
const Peer kPeers[kEffectCount] = {
    // 51 passes of a 4-tap average 3 pixels out: a Gaussian of about sigma 21.
    {"51 x split 3", "-blur 0x21"},
    // The average of four copies moved 50 pixels diagonally.
    {"50", "( -clone 0 -roll +50+50 ) ( -clone 0 -roll -50+50 ) ( -clone 0 -roll +50-50 ) "
           "( -clone 0 -roll -50-50 ) -delete 0 -evaluate-sequence mean"},
    {"150", "-attenuate 1 +noise Uniform"},
    {"150", "-attenuate 1 +noise Uniform"},
    // 50 passes of the four-neighbour average.
    {"50 passes", "-morphology Convolve:50 3x3:0,0.25,0,0.25,0,0.25,0,0.25,0"},
    {"150", "-level 18.5%,81.5%"},
    {"100", "+level 39.2%,100%"},
    {"100", "+level 0%,60.8%"},
    {"128", "-modulate 100,50"},
    {"25", "-sample 80x80 -sample 2000x2000"},
    {"101", "-swirl 360"},
    {"5", "-resize 400x400 -write mpr:tile +delete -size 2000x2000 tile:mpr:tile"},
    {"5", "-edge 1"},
    {"128", "-solarize 50%"},
    {"128", "-posterize 3"},
};

// Runs the command through the shell; its wall time in seconds, or -1 when it failed.
double CommandSeconds(const std::string& command) {
    int status = 0;
    const double s = Seconds([&] { status = std::system(command.c_str()); });
    return status == 0 ? s : -1;
}

std::string Quoted(const std::string& options) {
    // The parentheses of a sequence go to convert, not to the shell.
    std::string out;
    for (char ch : options) {
        if (ch == '(' || ch == ')') out += '\\';
        out += ch;
    }
    return out;
}

} // namespace

int ReportEffectFilters(int reps) {
    if (access(kConvert, X_OK) != 0) {
        std::fprintf(stderr, "korbelt-bench: %s is missing; the effect filters are not measured\n", kConvert);
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("korbelt-effects-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string in = (dir / "in.ppm").string(), out = (dir / "out.ppm").string();
    const TBitmap source = TestPicture(kSide);
    WritePpm(source, in);

    std::printf(
        "\nEffect filters at strength %d (the wizard's mapping) on a %d x %d picture: ours in-process\n"
        "(a 24-bit copy of the picture and the filter), median of %d runs, against %s as a whole\n"
        "command (once when it takes over 2 s); \"net\" leaves out convert's own reading and writing\n"
        "(`convert in.ppm out.ppm`). ImageMagick runs with its own threads (OpenMP), ours on one\n"
        "thread except the twist.\n"
        "Ratios are ImageMagick's time over ours: above 1 we are faster.\n\n",
        kStrength, kSide, kSide, reps, kConvert);
    std::vector<double> noop;
    for (int i = 0; i < reps; ++i)
        noop.push_back(CommandSeconds(std::string(kConvert) + " " + in + " " + out));
    const double noopMs = Median(noop) * 1000;
    std::printf("convert no-op: %.0f ms\n\n", noopMs);
    std::printf("%-16s %-14s %-58s %9s %9s %9s %7s %7s\n", "filter", "amount", "ImageMagick", "ours ms",
                "IM ms", "IM net", "raw", "net");
    TNoiseRandom noise;
    for (int index = 0; index < kEffectCount; ++index) {
        const Peer& peer = kPeers[index];
        const std::string command = std::string(kConvert) + " " + in + " " + Quoted(peer.options) + " " + out;
        std::vector<double> ours, theirs;
        for (int i = 0; i < reps; ++i) {
            TEffectImage image(noise);
            ours.push_back(Seconds([&] {
                image.SetPicture(source);
                image.EffectByIndex(index, kStrength);
            }));
            // A command that takes seconds varies little between runs: once is enough to keep the bench
            // short.
            if (theirs.empty() || theirs.front() < kLongCommand) theirs.push_back(CommandSeconds(command));
        }
        const double oursMs = Median(ours) * 1000, imMs = Median(theirs) * 1000;
        const double netMs = std::max(imMs - noopMs, 0.0);
        if (imMs < 0) {
            std::printf("%-16s %-14s %-58s %9.1f %9s\n", EffectNames()[size_t(index)], peer.amount,
                        peer.options, oursMs, "failed");
            continue;
        }
        std::printf("%-16s %-14s %-58.58s %9.1f %9.1f %9.1f %6.2fx %6.2fx\n", EffectNames()[size_t(index)],
                    peer.amount, peer.options, oursMs, imMs, netMs, imMs / oursMs, netMs / oursMs);
        std::fflush(stdout);
    }

    // The wizard's heaviest build: 100 frames of twist up to strength 100 on 640 x 480.
    const TBitmap frame = TestPicture(640);
    TBitmap picture(640, 480, PixelFormat::pf24bit);
    for (int y = 0; y < 480; ++y)
        std::copy_n(frame.ConstScanLine(y), 640 * 3, picture.ScanLine(y));
    TGIFImage animation;
    const double build = Seconds([&] {
        effects::BuildEffectFrames(picture, {10, 100, 100, 10, false}, noise, animation);
    });
    std::printf(
        "\nEffect wizard: 100 frames of twist (strengths 1 .. 100) on 640 x 480: %.2f s (%d frames)\n", build,
        animation.FrameCount());
    fs::remove_all(dir);
    return 0;
}

} // namespace korbelt::bench

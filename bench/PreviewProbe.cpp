// korbelt-preview-probe: plays an animation in the preview window for a while
// and tells what it cost and how closely the frames kept their delays.
//
//   korbelt-preview-probe [--seconds N] FILE.gif
//
// Prints the CPU time the process used while playing (as a share of one core),
// the steps taken, and for each step the time since the step before against
// the delay the frame before it asked for (clamped to 50..10000 ms): the mean
// and largest lateness, and the drift, the whole run's time against the sum of
// the delays. Run it under a real X server (Xvfb) for figures of the screen.
#include "document/GIFImage.h"
#include "playback/PlayerCore.h"
#include "playback/ui/GIFPlayer.h"
#include "playback/ui/PreviewForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace korbelt;

namespace {
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    double seconds = 20;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
        else file = argv[i];
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: korbelt-preview-probe [--seconds N] FILE.gif\n");
        return 64;
    }
    TGIFImage doc;
    try {
        doc.ReadGifFile(file);
        doc.DecodeFrames();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korbelt-preview-probe: %s\n", e.what());
        return 2;
    }

    // Composing alone, frame after frame, as the player steps.
    {
        TGIFImage copy;
        copy.CopyFrom(&doc);
        copy.SetCurrentIndex(0);
        TFrameComposer composer;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < copy.FrameCount(); ++i) composer.Compose(copy, i, true);
        const double s = double(t.nsecsElapsed()) / 1e9;
        std::printf("composing %d frames in sequence: %.1f ms, %.0f frames/s\n", copy.FrameCount(), s * 1e3,
                    copy.FrameCount() / s);
    }

    TPreviewForm form(nullptr, [&] { return &doc; });
    QElapsedTimer clock;
    struct Step {
        qint64 ns;
        int frame;
    };
    std::vector<Step> steps;
    steps.reserve(100000);
    QObject::connect(form.Image, &TGIFPlayer::frameChanged, [&] { steps.push_back({clock.nsecsElapsed(), form.Image->FrameIndex()}); });
    double cpuStart = 0;
    clock.start();
    form.show();
    // The window's first showing (mapping, first paints) is not playing.
    QTimer::singleShot(500, [&] {
        steps.clear();
        cpuStart = CpuSeconds();
        clock.restart();
    });
    QTimer::singleShot(int(500 + seconds * 1000), &app, &QApplication::quit);
    std::printf("window %d x %d at (%d, %d)\n", form.width(), form.height(), form.x(), form.y());
    std::fflush(stdout);
    app.exec();
    const double wall = double(clock.nsecsElapsed()) / 1e9, cpu = CpuSeconds() - cpuStart;
    std::printf("played %.1f s: %zu steps, CPU %.2f s = %.1f%% of one core\n", wall, steps.size(), cpu,
                100 * cpu / wall);

    // Step k shows frame f_k; the time since step k-1 should be the delay of f_{k-1}.
    double sumLate = 0, maxLate = 0, maxEarly = 0, expectedTotal = 0;
    for (size_t k = 1; k < steps.size(); ++k) {
        const double actual = double(steps[k].ns - steps[k - 1].ns) / 1e6;
        const int previous = steps[k].frame == 0 ? doc.FrameCount() - 1 : steps[k].frame - 1;
        const double expected = FrameDelay(doc, previous);
        expectedTotal += expected;
        const double late = actual - expected;
        sumLate += std::fabs(late);
        maxLate = std::max(maxLate, late);
        maxEarly = std::max(maxEarly, -late);
    }
    if (steps.size() > 1) {
        const double total = double(steps.back().ns - steps.front().ns) / 1e6;
        std::printf("intervals: mean |error| %.2f ms, latest +%.2f ms, earliest -%.2f ms; drift over %.1f s: %+.1f ms\n",
                    sumLate / double(steps.size() - 1), maxLate, maxEarly, total / 1e3, total - expectedTotal);
    }
    return 0;
}

#include "EveryFrame.h"

#include "CommandRunner.h"

#include <chrono>
#include <utility>

namespace korbelt {

namespace {

using Clock = std::chrono::steady_clock;
// Stepping after every small frame would cost more than the frames themselves.
constexpr auto kStepInterval = std::chrono::milliseconds(40);

// 100 x done / total, rounded to nearest with a half to the even neighbour.
int PercentDone(int done, int total) {
    const int v = 100 * done, q = v / total, rest = v % total;
    return 2 * rest > total || (2 * rest == total && (q & 1)) ? q + 1 : q;
}

} // namespace

void EditEveryFrame(CommandContext& c, const std::function<void(TGIFImage&, int, const FrameProgress&)>& work) {
    TGIFImage& doc = c.Document();
    if (doc.FrameCount() < 1) return;
    const WaitCursorGuard wait(c);
    try {
        // The window hears of the document at the steps below rather than at
        // every property a replacement copies; the codec's own progress would
        // move the bar back to zero for each frame.
        struct Quiet {
            CommandContext& c;
            TGIFImage& doc;
            std::function<void(TGraphic&)> onChange = std::exchange(doc.OnChange, nullptr);
            ~Quiet() {
                doc.OnChange = std::move(onChange);
                c.Session().SetCancellable(false);
            }
        } quiet{c, doc};
        const ProgressHandlerSwap noCodecProgress(doc, nullptr);
        c.Session().SetCancellable(true);
        auto lastStep = Clock::now();
        const int n = doc.FrameCount();
        for (int k = 0; k < n; ++k) {
            const FrameProgress within = [&](int percent) {
                if (Clock::now() - lastStep < kStepInterval) return;
                c.Work().StepProgress((100 * k + percent) / n);
                lastStep = Clock::now();
            };
            work(doc, k, within);
            if (k + 1 < n && Clock::now() - lastStep < kStepInterval) continue;
            c.Session().NotifyChanged();
            c.Work().StepProgress(PercentDone(k + 1, n));
            lastStep = Clock::now();
        }
    } catch (...) {
        // The command's transaction puts the document back as it was.
        c.Work().ShowProgress(ProgressStage::Ending, 0, {});
        throw;
    }
}

void EditEveryFrame(CommandContext& c, const std::function<void(TGIFImage&, int)>& work) {
    EditEveryFrame(c, [&work](TGIFImage& doc, int k, const FrameProgress&) { work(doc, k); });
}

} // namespace korbelt

// "Optimize palette": the colour reduction dialog, and its OK, which puts the
// reduced picture in place of the current frame or reduces every frame. Each
// frame keeps its place, timing and properties, and the animation its own
// (looping, background, closing comment), because frames get their new
// pictures in place.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "platform/Errors.h"
#include "reduction/ColorReduction.h"
#include "reduction/ui/Toptim2.h"
#include "transform/FrameTransforms.h"

#include <chrono>
#include <utility>

namespace korbelt {

namespace {

using Clock = std::chrono::steady_clock;
// The window repaints and hears Esc this often during the work over every frame.
constexpr auto kStepInterval = std::chrono::milliseconds(40);

// The reduced picture in place of frame k, encoded: its table is as large as
// its highest index needs, so sixteen colours are written as sixteen entries.
void PutReducedPicture(TGIFImage& doc, int k, const TBitmap& picture) {
    const bool globalTable = !doc.FrameAt(k).OwnPalette();
    ReplaceFramePicture(doc, k, picture);
    doc.EncodeFrame(k);
    TGIFFrame& fresh = doc.FrameAt(k);
    if (globalTable && fresh.Item().palette == doc.Header().globalPalette) fresh.SetOwnPalette(false);
}

// 100 x done / total, rounded to nearest with a half to the even neighbour.
int PercentDone(int done, int total) {
    const int v = 100 * done, q = v / total, rest = v % total;
    return 2 * rest > total || (2 * rest == total && (q & 1)) ? q + 1 : q;
}

void RestoreFromSnapshot(CommandContext& c) {
    TGIFImage& doc = c.Document();
    doc.ClearDocument();
    doc.CopyFrom(&c.UndoSnapshot());
    c.DocumentChanged();
    c.UpdateStatusBar();
}

// Every frame with the same settings, its transparent pixels kept apart so
// they stay transparent. Progress runs inside a frame as well, so one large
// frame moves the bar too; Esc or a failure puts the document back as it was.
void ReduceEveryFrame(CommandContext& c, const reduction::ReductionSettings& settings) {
    TGIFImage& doc = c.Document();
    const int current = doc.CurrentIndex();
    try {
        // The window hears of the document at the steps below, not at every
        // property a replacement copies; the codec's own progress would move
        // the bar back to zero for each frame.
        struct Quiet {
            CommandContext& c;
            TGIFImage& doc;
            std::function<void(TGraphic&)> onChange = std::exchange(doc.OnChange, nullptr);
            ~Quiet() {
                doc.OnChange = std::move(onChange);
                c.SetCancellable(false);
            }
        } quiet{c, doc};
        const ProgressHandlerSwap noCodecProgress(doc, nullptr);
        c.SetCancellable(true);
        auto lastStep = Clock::now();
        const int n = doc.FrameCount();
        for (int k = 0; k < n; ++k) {
            TGIFFrame& frame = doc.FrameAt(k);
            reduction::ReduceOptions options;
            options.transparentColor = frame.TransparencyColor();
            options.progress = [&](ProgressStage stage, int percent, const std::string&) {
                if (stage != ProgressStage::Running || Clock::now() - lastStep < kStepInterval) return;
                c.StepProgress((100 * k + percent) / n);
                lastStep = Clock::now();
            };
            const TBitmap reduced = reduction::ImportPicture(PictureToReduce(frame.DecodedBitmap()), settings, options).ToBitmap();
            PutReducedPicture(doc, k, reduced);
            if (k + 1 < n && Clock::now() - lastStep < kStepInterval) continue;
            c.DocumentChanged();
            c.StepProgress(PercentDone(k + 1, n));
            lastStep = Clock::now();
        }
        doc.SetCurrentIndex(current);
    } catch (...) {
        RestoreFromSnapshot(c);
        c.ShowProgress(ProgressStage::Ending, 0, {});
        throw;
    }
}

} // namespace

void ReducePaletteCommand(CommandContext& c) {
    const TGIFImage& doc = c.Document();
    if (doc.CurrentIndex() < 0 || doc.CurrentIndex() >= doc.FrameCount()) return;
    c.ShowReductionDialog();
}

// The undo snapshot is taken here, not when the dialog opens, because the
// editor stays usable while it is shown.
void ApplyReductionCommand(CommandContext& c, const ReductionRequest& request) {
    TGIFImage& doc = c.Document();
    const WaitCursorGuard wait(c);
    switch (request.target) {
    case ReductionRequest::Target::CurrentFrame: {
        const int k = request.frameIndex;
        if (k < 0 || k >= doc.FrameCount() || request.picture.Empty()) return;
        c.TakeUndoSnapshot();
        PutReducedPicture(doc, k, request.picture);
        doc.SetCurrentIndex(k);
        break;
    }
    case ReductionRequest::Target::AllFrames:
        if (doc.FrameCount() == 0) return;
        c.TakeUndoSnapshot();
        ReduceEveryFrame(c, request.settings);
        break;
    }
    c.SetModified(true);
    c.DocumentChanged();
    c.UpdateStatusBar();
    c.ShowIdleStatus();
}

} // namespace korbelt

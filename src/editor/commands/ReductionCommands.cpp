// "Optimize palette": the colour reduction dialog, and its OK, which puts the
// reduced picture in place of the current frame or reduces every frame. Each
// frame keeps its place, timing and properties, and the animation its own
// (looping, background, closing comment), because frames get their new
// pictures in place.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "EveryFrame.h"
#include "platform/Errors.h"
#include "reduction/FrameReduction.h"
#include "reduction/ReductionRequest.h"

namespace korbelt {

namespace {

// Every frame with the same settings, its transparent pixels kept apart so
// they stay transparent. Progress runs inside a frame as well, so one large
// frame moves the bar too.
void ReduceEveryFrame(CommandContext& c, const reduction::ReductionSettings& settings) {
    const int current = c.Document().CurrentIndex();
    EditEveryFrame(c, [&settings](TGIFImage& doc, int k, const FrameProgress& within) {
        const auto progress = [&within](ProgressStage stage, int percent, const std::string&) {
            if (stage == ProgressStage::Running) within(percent);
        };
        doc.PutFramePicture(k, reduction::ReduceFrame(doc.FrameAt(k), settings, progress));
    });
    c.Document().SetCurrentIndex(current);
}

} // namespace

void ReducePaletteCommand(CommandContext& c) {
    const TGIFImage& doc = c.Document();
    if (doc.CurrentIndex() < 0 || doc.CurrentIndex() >= doc.FrameCount()) return;
    c.Window().ShowDialog(DialogId::ColorReduction);
}

// The undo step starts here, not when the dialog opens, because the editor
// stays usable while it is shown.
void ApplyReductionCommand(CommandContext& c, const ReductionRequest& request) {
    TGIFImage& doc = c.Document();
    const WaitCursorGuard wait(c);
    switch (request.target) {
    case ReductionRequest::Target::CurrentFrame: {
        const int k = request.frameIndex;
        if (k < 0 || k >= doc.FrameCount() || request.picture.Empty()) return;
        c.Changing();
        doc.PutFramePicture(k, request.picture);
        doc.SetCurrentIndex(k);
        break;
    }
    case ReductionRequest::Target::AllFrames:
        if (doc.FrameCount() == 0) return;
        c.Changing();
        ReduceEveryFrame(c, request.settings);
        break;
    }
    // Frames reduced to a few colours carry tables of their own; a global
    // table none of them uses any more would only make the file larger.
    c.Document().ShrinkUnusedGlobalPalette();
    c.Work().ShowIdleStatus();
}

} // namespace korbelt

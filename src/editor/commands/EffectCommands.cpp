// The effect wizard: opening it, and the frames its OK appends.
#include "CommandContext.h"
#include "CommandHandlers.h"

namespace korbelt {

// Opening changes nothing: the undo step is the wizard's OK.
void EffectManagerCommand(CommandContext& c) {
    const TGIFImage& doc = c.Document();
    if (doc.CurrentIndex() < 0 || doc.CurrentIndex() >= doc.FrameCount()) return;
    c.Window().ShowDialog(DialogId::EffectWizard);
}

// Each frame comes as a picture does (at 0,0, no transparent colour, no
// disposal, no comment) with the display time the wizard gave it; they go
// after the last frame, whichever frame they were made from, and the last of
// them becomes the current frame. One Undo takes them all away.
void AppendEffectFramesCommand(CommandContext& c, const TGIFImage& frames) {
    if (frames.FrameCount() == 0) return;
    c.Changing();
    TGIFImage& doc = c.Document();
    for (int i = 0; i < frames.FrameCount(); ++i) {
        const TGIFFrame& made = frames.FrameAt(i);
        TGIFFrame& frame = doc.FrameAt(doc.AppendFrame(&made.DecodedBitmap()));
        frame.SetTransparencyColor(clNone);
        frame.SetDelayMs(made.DelayMs());
    }
    doc.SetCurrentIndex(doc.FrameCount() - 1);
}

} // namespace korbelt

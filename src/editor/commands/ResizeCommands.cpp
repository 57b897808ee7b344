// Resize, Turn order and Merge: whole-frame-list commands built on src/transform.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "editor/SaveName.h"
#include "editor/UiServices.h"
#include "playback/FrameComposer.h"
#include "transform/Merge.h"
#include "transform/Resize.h"
#include "transform/Reverse.h"

#include <QFile>

namespace korbelt {

// Frames that build on the picture before are reversed through the pictures
// the player composes, so the animation plays backwards rather than falling apart.
void TurnOrderCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    if (doc.FrameCount() < 1) return;
    const WaitCursorGuard wait(c);
    TGIFImage source(doc); // shares the frames; composition reads it while the document changes
    source.SetCurrentIndex(0);
    TFrameComposer composer;
    TurnOrder(
        doc,
        [&](int i) {
            const TBitmap& b = composer.Compose(source, i, true);
            return ComposedPicture{&b, composer.KeyColor()};
        },
        [&](int percent) { c.Work().ShowProgress(ProgressStage::Running, percent, {}); });
    c.Work().ShowIdleStatus();
}

void MergeCommand(CommandContext& c) {
    const QString path = c.Ui().AskOpenFileName(c.Window().DialogParent(), LastFolder(), GifFileFilter());
    if (path.isEmpty()) return;
    RememberFolderOf(path);
    c.Changing();
    struct IdleAtEnd {
        CommandContext& c;
        ~IdleAtEnd() { c.Work().ShowIdleStatus(); }
    } idle{c};
    const WaitCursorGuard wait(c);
    TGIFImage& doc = c.Document();
    const ProgressHandlerSwap progress(
        doc, [&c](ProgressStage stage, int percent, const std::string& message) {
            c.Work().ShowProgress(stage, percent, message);
        });
    MergeGifFile(doc, QFile::encodeName(path).toStdString());
}

} // namespace korbelt

namespace korbelt {

void ResizeFrameCommand(CommandContext& c) {
    const TGIFImage& doc = c.Document();
    if (doc.CurrentIndex() < 0 || doc.CurrentIndex() >= doc.FrameCount()) return;
    c.Window().ShowDialog(DialogId::ResizeFrame);
}

void ResizeAnimationCommand(CommandContext& c) {
    const TGIFImage& doc = c.Document();
    if (doc.FrameCount() == 0) return;
    c.Window().ShowDialog(DialogId::ResizeAnimation);
}

// OK of the resize dialog (its transaction declares the undo step on change):
// the step starts here, not when the dialog opens, because the editor stays
// usable while it is shown.
void ApplyResizeCommand(CommandContext& c, bool all, int width, int height) {
    TGIFImage& doc = c.Document();
    if (width <= 0 || height <= 0 || doc.FrameCount() == 0) return;
    if (!all && (doc.CurrentIndex() < 0 || doc.CurrentIndex() >= doc.FrameCount())) return;
    const WaitCursorGuard wait(c);
    c.Changing();
    if (all) {
        ResizeAnimation(doc, width, height,
                        [&](int percent) { c.Work().ShowProgress(ProgressStage::Running, percent, {}); });
    } else {
        const int k = doc.CurrentIndex();
        ResizeFrame(doc, k, width, height);
        doc.SetCurrentIndex(k);
    }
    c.Work().ShowIdleStatus();
}

} // namespace korbelt

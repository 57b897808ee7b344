// Turn order and Merge: whole-frame-list commands built on src/transform.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "editor/SaveName.h"
#include "editor/UiServices.h"
#include "playback/FrameComposer.h"
#include "transform/Merge.h"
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
        [&](int percent) { c.ShowProgress(ProgressStage::Running, percent, {}); });
    c.ShowIdleStatus();
}

void MergeCommand(CommandContext& c) {
    const QString path = c.Ui().AskOpenFileName(c.DialogParent(), LastFolder(), GifFileFilter());
    if (path.isEmpty()) return;
    RememberFolderOf(path);
    c.TakeUndoSnapshot();
    struct IdleAtEnd {
        CommandContext& c;
        ~IdleAtEnd() { c.ShowIdleStatus(); }
    } idle{c};
    const WaitCursorGuard wait(c);
    TGIFImage& doc = c.Document();
    const ProgressHandlerSwap progress(
        doc, [&c](ProgressStage stage, int percent, const std::string& message) { c.ShowProgress(stage, percent, message); });
    MergeGifFile(doc, QFile::encodeName(path).toStdString());
    c.SetModified(true);
    c.DocumentChanged();
}

} // namespace korbelt

// The Edit menu: frames travel through the system clipboard one at a time,
// and one level of undo gives back the document before the last undoable
// command.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "platform/SystemClipboard.h"
#include "platform/picture/Picture.h"

namespace korbelt {

namespace {

// Steps 3 to 5 of pasting: the clipboard's picture becomes the new last
// frame. The document class reads this program's own "GIF Image", so a
// pasted frame keeps its delay, disposal, position, transparency and comment.
void AppendClipboardPicture(CommandContext& c) {
    struct IdleAtEnd {
        CommandContext& c;
        ~IdleAtEnd() { c.ShowIdleStatus(); }
    } idle{c};
    TPicture picture;
    picture.LoadFromClipboard(ReadSystemClipboard());
    if (picture.Empty()) return;
    c.Document().AppendFrame(picture.Graphic());
    c.SetModified(true);
    c.DocumentChanged();
    const WaitCursorGuard wait(c);
    c.Document().EncodeFrames();
}

} // namespace

void CopyCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    if (doc.IsEmpty() || doc.CurrentIndex() < 0) return;
    TGIFImage single;
    single.CopyFrom(doc.FrameAt(doc.CurrentIndex()));
    ClipboardData clip;
    single.SaveToClipboardFormat(clip);
    WriteSystemClipboard(clip);
    c.RefreshClipboardState();
}

void CutCommand(CommandContext& c) {
    CopyCommand(c);
    DeleteFrameCommand(c);
}

void PasteCommand(CommandContext& c) {
    if (!c.ClipboardHasPicture()) return;
    c.TakeUndoSnapshot();
    AppendClipboardPicture(c);
}

void PasteAsNewCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    if (doc.FrameCount() > 0) {
        c.TakeUndoSnapshot();
        doc.ClearDocument();
        c.SetModified(true);
    }
    // The pasted animation is not the file the old one came from: a plain
    // Save must not replace that file with it.
    c.DetachFromFile();
    AppendClipboardPicture(c);
    c.RefreshClipboardState();
}

void ClearBufferCommand(CommandContext& c) {
    ClearSystemClipboard();
    c.RefreshClipboardState();
}

void UndoCommand(CommandContext& c) {
    if (!c.IsModified() || !c.HasUndoSnapshot()) return;
    const WaitCursorGuard wait(c);
    TGIFImage& doc = c.Document();
    doc.ClearDocument();
    doc.CopyFrom(&c.UndoSnapshot());
    c.DropUndoSnapshot();
    c.DocumentReplaced();
    c.DocumentChanged();
}

} // namespace korbelt

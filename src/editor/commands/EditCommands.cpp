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
        ~IdleAtEnd() { c.Work().ShowIdleStatus(); }
    } idle{c};
    TPicture picture;
    picture.LoadFromClipboard(ReadSystemClipboard());
    if (picture.Empty()) return;
    c.Document().AppendFrame(picture.Graphic());
    c.Session().SetModified(true);
    c.Session().NotifyChanged();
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
    c.Window().RefreshClipboardState();
}

void CutCommand(CommandContext& c) {
    CopyCommand(c);
    DeleteFrameCommand(c);
}

// The undo step is taken once the clipboard offers a picture; it stays even
// when the picture turns out empty or unreadable.
void PasteCommand(CommandContext& c) {
    if (!c.Window().ClipboardHasPicture()) return;
    c.Changing();
    AppendClipboardPicture(c);
}

void PasteAsNewCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    if (doc.FrameCount() > 0) {
        c.Changing();
        doc.ClearDocument();
        c.Session().SetModified(true);
    }
    // The pasted animation is not the file the old one came from: a plain
    // Save must not replace that file with it.
    c.Session().DetachFromFile();
    c.Session().NotifyReplaced();
    AppendClipboardPicture(c);
    c.Window().RefreshClipboardState();
}

void ClearBufferCommand(CommandContext& c) {
    ClearSystemClipboard();
    c.Window().RefreshClipboardState();
}

void UndoCommand(CommandContext& c) {
    const WaitCursorGuard wait(c);
    c.Session().Undo();
}

void RedoCommand(CommandContext& c) {
    const WaitCursorGuard wait(c);
    c.Session().Redo();
}

} // namespace korbelt

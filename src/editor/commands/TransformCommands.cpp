// The Tools menu's picture commands: turn, mirror, centre and gray the
// current frame or every frame. A frame gets its new picture in place
// (TGIFImage::PutFramePicture), so it keeps its place, timing and properties.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "EveryFrame.h"
#include "editor/InterfaceTexts.h"
#include "editor/UiServices.h"
#include "platform/Errors.h"
#include "transform/FrameTransforms.h"

#include <functional>
#include <optional>

namespace korbelt {

namespace {

bool HasCurrentFrame(const TGIFImage& doc) { return doc.CurrentIndex() >= 0 && doc.CurrentIndex() < doc.FrameCount(); }

void EditCurrentFrame(CommandContext& c, const std::function<void(TGIFImage&, int)>& work) {
    TGIFImage& doc = c.Document();
    if (!HasCurrentFrame(doc)) return;
    const WaitCursorGuard wait(c);
    work(doc, doc.CurrentIndex());
    c.Session().NotifyChanged();
}

std::function<void(TGIFImage&, int)> Edit(FrameEdit edit) {
    return [edit](TGIFImage& doc, int k) { ApplyFrameEdit(doc, k, edit); };
}

void Center(TGIFImage& doc, int k) { CenterFrame(doc, k); }

// The angle typed into the input box; nothing when it was cancelled.
std::optional<int> AskAngle(CommandContext& c) {
    const QString answer =
        c.Ui().AskText(c.Window().DialogParent(), c.Message(msgRotateTitle), c.Message(msgRotatePrompt), QString());
    if (answer.isNull()) return std::nullopt; // Cancel gives the null preset back; an emptied box is no number
    return c.IntegerAnswer(answer);
}

// The input box comes first: a cancelled or wrong answer leaves the document,
// its undo history and its modified flag as they were (the undo step starts after it).
void RotateByAskedAngle(CommandContext& c, bool everyFrame) {
    TGIFImage& doc = c.Document();
    if (everyFrame ? doc.FrameCount() < 1 : !HasCurrentFrame(doc)) return;
    const std::optional<int> angle = AskAngle(c);
    if (!angle) return;
    c.Changing();
    const auto work = Edit({PictureEdit::Turn, *angle});
    if (everyFrame) EditEveryFrame(c, work);
    else EditCurrentFrame(c, work);
}

} // namespace

void Rotate90Command(CommandContext& c) { EditCurrentFrame(c, Edit({PictureEdit::Turn, 90})); }
void Rotate90AllCommand(CommandContext& c) { EditEveryFrame(c, Edit({PictureEdit::Turn, 90})); }
void Rotate180Command(CommandContext& c) { EditCurrentFrame(c, Edit({PictureEdit::Turn, 180})); }
void Rotate180AllCommand(CommandContext& c) { EditEveryFrame(c, Edit({PictureEdit::Turn, 180})); }
void Rotate270Command(CommandContext& c) { EditCurrentFrame(c, Edit({PictureEdit::Turn, 270})); }
void Rotate270AllCommand(CommandContext& c) { EditEveryFrame(c, Edit({PictureEdit::Turn, 270})); }
void RotateOtherCommand(CommandContext& c) { RotateByAskedAngle(c, false); }
void RotateOtherAllCommand(CommandContext& c) { RotateByAskedAngle(c, true); }
void MirrorHorizontalCommand(CommandContext& c) { EditCurrentFrame(c, Edit({PictureEdit::MirrorLeftRight, 0})); }
void MirrorHorizontalAllCommand(CommandContext& c) { EditEveryFrame(c, Edit({PictureEdit::MirrorLeftRight, 0})); }
void MirrorVerticalCommand(CommandContext& c) { EditCurrentFrame(c, Edit({PictureEdit::MirrorTopBottom, 0})); }
void MirrorVerticalAllCommand(CommandContext& c) { EditEveryFrame(c, Edit({PictureEdit::MirrorTopBottom, 0})); }
void CenterCommand(CommandContext& c) { EditCurrentFrame(c, Center); }
void CenterAllCommand(CommandContext& c) { EditEveryFrame(c, Center); }
void GrayscaleCommand(CommandContext& c) { EditCurrentFrame(c, Edit({PictureEdit::Gray, 0})); }
void GrayscaleAllCommand(CommandContext& c) { EditEveryFrame(c, Edit({PictureEdit::Gray, 0})); }

} // namespace korbelt

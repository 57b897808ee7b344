// The Frames menu's commands that change the list of frames.
#include "CommandContext.h"
#include "CommandHandlers.h"

namespace korbelt {

void DeleteFrameCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    if (doc.CurrentIndex() < 0 || doc.CurrentIndex() >= doc.FrameCount()) return;
    doc.RemoveFrame(doc.CurrentIndex());
}

void EraseAllCommand(CommandContext& c) {
    if (c.Document().FrameCount() > 0) c.Document().ClearDocument();
}

namespace {

// Moves the current frame to `to` when that is another place; a move that
// changes nothing leaves the document unmodified.
void MoveCurrentFrame(CommandContext& c, int to) {
    TGIFImage& doc = c.Document();
    const int from = doc.CurrentIndex();
    if (from < 0 || from >= doc.FrameCount() || to < 0 || to >= doc.FrameCount() || to == from) return;
    doc.ShiftFrame(from, to);
    c.SetModified(true);
    c.DocumentChanged();
}

} // namespace

void FirstFrameCommand(CommandContext& c) { MoveCurrentFrame(c, 0); }
void UpFrameCommand(CommandContext& c) { MoveCurrentFrame(c, c.Document().CurrentIndex() - 1); }
void DownFrameCommand(CommandContext& c) { MoveCurrentFrame(c, c.Document().CurrentIndex() + 1); }
void LastFrameCommand(CommandContext& c) { MoveCurrentFrame(c, c.Document().FrameCount() - 1); }

} // namespace korbelt

#pragma once
// The shape every command over all frames shares: progress, Esc, and the
// document put back from the undo snapshot when the work stops half-way.
#include "CommandContext.h"

#include <functional>

namespace korbelt {

// Reports progress inside one frame (0..100 of that frame), for work that
// takes long on a single large frame.
using FrameProgress = std::function<void(int percentOfFrame)>;

// Runs `work` on every frame in turn with progress; the window repaints and
// hears Esc some 25 times a second. Esc, or a failure on any frame, puts the
// whole document back as it was before the command (its undo snapshot) and
// passes the exception on.
void EditEveryFrame(CommandContext& c, const std::function<void(TGIFImage&, int, const FrameProgress&)>& work);
void EditEveryFrame(CommandContext& c, const std::function<void(TGIFImage&, int)>& work);

} // namespace korbelt

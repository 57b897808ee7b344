#pragma once
// The shape every command over all frames shares: progress and Esc. When the
// work stops half-way, the exception passes on and the command's transaction
// puts the document back as it was.
#include "CommandContext.h"

#include <functional>

namespace korbelt {

// Reports progress inside one frame (0..100 of that frame), for work that
// takes long on a single large frame.
using FrameProgress = std::function<void(int percentOfFrame)>;

// Runs `work` on every frame in turn with progress; the window repaints and
// hears Esc some 25 times a second. Esc (EAbort) or a failure on any frame
// passes on to the transaction, which puts the whole document back.
void EditEveryFrame(CommandContext& c, const std::function<void(TGIFImage&, int, const FrameProgress&)>& work);
void EditEveryFrame(CommandContext& c, const std::function<void(TGIFImage&, int)>& work);

} // namespace korbelt

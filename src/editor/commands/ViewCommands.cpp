// The commands that show the animation: the preview window.
#include "CommandContext.h"
#include "CommandHandlers.h"

namespace korbelt {

void PreviewCommand(CommandContext& c) { c.Window().ShowDialog(DialogId::Preview); }

} // namespace korbelt

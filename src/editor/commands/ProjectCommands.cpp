// Commands of the Project menu that edit the animation as a whole.
#include "CommandContext.h"
#include "CommandHandlers.h"

namespace korbelt {

// What the dialog writes on OK can be undone as one step: the row's undo step
// is the document as it was when the dialog opened (Cancel keeps it).
void AnimationCommand(CommandContext& c) { c.Window().ShowDialog(DialogId::Animation); }

} // namespace korbelt

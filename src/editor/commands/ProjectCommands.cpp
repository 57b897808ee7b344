// Commands of the Project menu that edit the animation as a whole.
#include "CommandContext.h"
#include "CommandHandlers.h"

namespace korbelt {

// What the dialog writes on OK can be undone as one step; the snapshot is the
// document as it was when the dialog opened.
void AnimationCommand(CommandContext& c) {
    c.TakeUndoSnapshot();
    c.ShowAnimation();
}

} // namespace korbelt

// Commands that touch only the window: the View switches, Options and Exit.
#include "CommandContext.h"
#include "CommandHandlers.h"

namespace korbelt {

namespace {

void Toggle(CommandContext& c, WindowPart part) {
    c.Window().SetWindowPartVisible(part, !c.Window().IsWindowPartVisible(part));
}

} // namespace

void ViewStandardBarCommand(CommandContext& c) { Toggle(c, WindowPart::StandardBar); }
void ViewFrameBarCommand(CommandContext& c) { Toggle(c, WindowPart::FrameBar); }
void ViewInspectorCommand(CommandContext& c) { Toggle(c, WindowPart::Inspector); }
void ViewStatusBarCommand(CommandContext& c) { Toggle(c, WindowPart::StatusBar); }
void OptionsCommand(CommandContext& c) { c.Window().ShowDialog(DialogId::Options); }
void ExitCommand(CommandContext& c) { c.Window().CloseWindow(); }

} // namespace korbelt

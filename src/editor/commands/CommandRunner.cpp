#include "CommandRunner.h"

#include "platform/Errors.h"

#include <QApplication>

namespace korbelt {

CommandContext::~CommandContext() = default;

bool RunCommand(CommandContext& c, const CommandSpec& command) {
    if (!command.handler) return false;
    // A command chosen while an opening or another command pumps events for
    // its progress would change the document under it.
    if (c.IsBusy() && !(command.flags & kWindowOnly)) {
        QApplication::beep();
        return false;
    }
    const BusyGuard busy(c);
    if (command.flags & kUndoable) c.TakeUndoSnapshot();
    try {
        command.handler(c);
    } catch (const EAbort&) {
        return true; // the user stopped it (Cancel at the save question, Esc): silent, nothing more to do
    }
    if (command.flags & kMarksModified) {
        c.SetModified(true);
        c.DocumentChanged();
    }
    return true;
}

} // namespace korbelt

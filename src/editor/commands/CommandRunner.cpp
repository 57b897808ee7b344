#include "CommandRunner.h"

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
    if (command.flags & kUndoable) c.UndoSnapshot().CopyFrom(&c.Document());
    command.handler(c);
    if (command.flags & kMarksModified) {
        c.SetModified(true);
        c.DocumentChanged();
    }
    return true;
}

} // namespace korbelt

/*
 * Gives the command context its texts and number parsing, and runs every change in one shape.
 * RunCommand turns a table row's flags into ChangeRules through RulesOf and passes the handler to
 * Run; RunChange passes any work with rules it is given. Run beeps and refuses while the session
 * is busy. Otherwise it holds the session busy, opens a Transaction, and points the context's
 * running pointer at it so Changing() reaches it. The transaction commits when the work returns
 * and fails on any exception; EAbort is then swallowed and everything else rethrown.
 */
#include "CommandRunner.h"

#include "editor/InterfaceTexts.h"
#include "editor/UiServices.h"
#include "platform/Errors.h"

namespace korbelt {

WorkServices::~WorkServices() = default;
WindowServices::~WindowServices() = default;

QString CommandContext::Message(int key) const { return texts_.Text(key); }
QString CommandContext::ErrorText(int key, const char* english) const { return texts_.TextOr(key, english); }

// Blanks around the answer are trimmed first, so " 12 " gives 12. "12a" or an empty answer throws
// EConvertError, quoting the answer as it was typed.
int CommandContext::IntegerAnswer(const QString& answer) const {
    bool isNumber = false;
    const int number = answer.trimmed().toInt(&isNumber);
    if (!isNumber)
        throw EConvertError(ErrorText(msgNotInteger, "'%1' is not a valid integer value").arg(answer).toStdString());
    return number;
}

// Does nothing outside a running transaction, when running is null.
void CommandContext::Changing() {
    if (running) running->Changing();
}

// The three undo kinds exclude each other and are tested in this order, so a row with both
// kUndoable and kUndoableOnChange gets Snapshot. A row with none of them keeps the undo value
// ChangeRules starts with.
ChangeRules RulesOf(const CommandSpec& command) {
    ChangeRules rules;
    if (command.flags & kUndoable) rules.undo = UndoKind::Snapshot;
    else if (command.flags & kUndoableOnChange) rules.undo = UndoKind::SnapshotOnChange;
    else if (command.flags & kClearsHistory) rules.undo = UndoKind::ClearsHistory;
    rules.marksModified = command.flags & kMarksModified;
    rules.keepsDoneOnError = command.flags & kKeepsDoneOnError;
    return rules;
}

namespace {

bool Run(CommandContext& c, const ChangeRules& rules, bool windowOnly, const std::function<void()>& work) {
    // A change chosen while an opening or another command pumps events for
    // its progress would change the document under it.
    if (c.Session().IsBusy() && !windowOnly) {
        c.Ui().Beep();
        return false;
    }
    const BusyGuard busy(c.Session());
    Transaction transaction(c.Session(), rules);
    // The destructor gives back the pointer held before, on a normal return and on every exception
    // alike.
    struct Running {
        CommandContext& c;
        Transaction* outer;
        ~Running() { c.running = outer; }
    } running{c, std::exchange(c.running, &transaction)};
    try {
        work();
    } catch (const EAbort&) {
        transaction.Fail();
        return true; // the user stopped it (Cancel at the save question, Esc): silent
    } catch (...) {
        transaction.Fail();
        throw;
    }
    transaction.Commit();
    return true;
}

} // namespace

bool RunCommand(CommandContext& c, const CommandSpec& command) {
    if (!command.handler) return false;
    return Run(c, RulesOf(command), command.flags & kWindowOnly, [&] { command.handler(c); });
}

bool RunChange(CommandContext& c, const ChangeRules& rules, const std::function<void()>& work) {
    return Run(c, rules, false, work);
}

} // namespace korbelt

#pragma once
// One runner gives every change the shape they share: refused while another
// operation pumps events, one transaction around the work (undo step, put
// back on failure, modified flag and refresh on success). The guards below
// pair what must be undone on every way out, exceptions included.
#include "CommandContext.h"
#include "CommandTable.h"
#include "editor/session/Transaction.h"

#include <functional>

namespace korbelt {

// Runs the command as one change of the document (see session/Transaction.h)
// with the undo kind and marks its row declares; returns false when it was
// refused (another operation is running: a beep) or is not built. Exceptions
// of the work pass through after the document was put back (the event loop
// shows them); Esc and Cancel (EAbort) end it silently.
bool RunCommand(CommandContext& c, const CommandSpec& command);
// The same shape for changes that are no row of the table: dialog OKs, drops,
// inspector edits. `work` may call c.Changing() where its questions end.
bool RunChange(CommandContext& c, const ChangeRules& rules, const std::function<void()>& work);
ChangeRules RulesOf(const CommandSpec& command);

class WaitCursorGuard {
public:
    explicit WaitCursorGuard(CommandContext& c) : work_(c.Work()) { work_.PushWaitCursor(); }
    explicit WaitCursorGuard(WorkServices& work) : work_(work) { work_.PushWaitCursor(); }
    ~WaitCursorGuard() { work_.PopWaitCursor(); }
    WaitCursorGuard(const WaitCursorGuard&) = delete;
    WaitCursorGuard& operator=(const WaitCursorGuard&) = delete;

private:
    WorkServices& work_;
};

// Work the user may stop with Esc for the guard's life (StepProgress throws
// EAbort then); at its end the progress bar empties and the idle text shows.
class CancellableWork {
public:
    explicit CancellableWork(CommandContext& c) : c_(c) { c_.Session().SetCancellable(true); }
    ~CancellableWork() {
        c_.Session().SetCancellable(false);
        c_.Work().ShowProgress(ProgressStage::Ending, 0, {});
        c_.Work().ShowIdleStatus();
    }
    CancellableWork(const CancellableWork&) = delete;
    CancellableWork& operator=(const CancellableWork&) = delete;

private:
    CommandContext& c_;
};

// Sets a flag for the guard's life and restores the value it had.
class FlagGuard {
public:
    FlagGuard(bool& flag, bool value) : flag_(flag), was_(flag) { flag_ = value; }
    ~FlagGuard() { flag_ = was_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    bool was_;
};

// Gives a document another progress reaction for the guard's life.
class ProgressHandlerSwap {
public:
    ProgressHandlerSwap(TGIFImage& document, ProgressHandler handler)
        : document_(document), saved_(std::move(document.OnProgress)) {
        document_.OnProgress = std::move(handler);
    }
    ~ProgressHandlerSwap() { document_.OnProgress = std::move(saved_); }
    ProgressHandlerSwap(const ProgressHandlerSwap&) = delete;
    ProgressHandlerSwap& operator=(const ProgressHandlerSwap&) = delete;

private:
    TGIFImage& document_;
    ProgressHandler saved_;
};

} // namespace korbelt

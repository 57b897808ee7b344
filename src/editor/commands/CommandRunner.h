#pragma once
// One runner gives every command the shape they share: refused while another
// operation pumps events, the undo snapshot first where the command can be
// undone, the work, then the modified flag and the refresh. The guards below
// pair what must be undone on every way out, exceptions included.
#include "CommandContext.h"
#include "CommandTable.h"

#include <functional>

namespace korbelt {

// Runs the command; returns false when it was refused or is not built.
// Exceptions of the work pass through (the event loop shows them).
bool RunCommand(CommandContext& c, const CommandSpec& command);

class WaitCursorGuard {
public:
    explicit WaitCursorGuard(CommandContext& c) : c_(c) { c_.PushWaitCursor(); }
    ~WaitCursorGuard() { c_.PopWaitCursor(); }
    WaitCursorGuard(const WaitCursorGuard&) = delete;
    WaitCursorGuard& operator=(const WaitCursorGuard&) = delete;

private:
    CommandContext& c_;
};

// Marks the context busy for the guard's life; nests.
class BusyGuard {
public:
    explicit BusyGuard(CommandContext& c) : c_(c), was_(c.IsBusy()) { c_.SetBusy(true); }
    ~BusyGuard() { c_.SetBusy(was_); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    CommandContext& c_;
    bool was_;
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

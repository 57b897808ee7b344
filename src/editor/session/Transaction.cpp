/*
 * Each transaction ends once, guarded by ended_, and the destructor fails any that was never
 * ended. Commit records the snapshot as an undo step, with the earlier names only if they changed.
 * Fail puts the snapshot back, or commits instead when keepsDoneOnError is set.
 */
#include "Transaction.h"

#include "DocumentSession.h"

namespace korbelt {

Transaction::Transaction(DocumentSession& session, ChangeRules rules)
    : session_(session), rules_(rules), namesBefore_(session.Names()), wasModified_(session.IsModified()) {
    if (rules_.undo == UndoKind::Snapshot) TakeUndoSnapshot();
}

void Transaction::TakeUndoSnapshot() { before_ = session_.CloneDocument(); }

Transaction::~Transaction() {
    if (!ended_) Fail();
}

void Transaction::Changing() {
    if (rules_.undo == UndoKind::SnapshotOnChange && !before_) TakeUndoSnapshot();
}

void Transaction::Commit() {
    if (ended_) return;
    ended_ = true;
    if (rules_.undo == UndoKind::SnapshotOnChange && !before_) return; // it did nothing
    if (before_) {
        const bool renamed = session_.Names() != namesBefore_;
        session_.RecordUndoStep({std::move(before_), renamed ? std::optional(namesBefore_) : std::nullopt});
    }
    // A ClearsHistory transaction takes no snapshot, so no step is recorded and the history is
    // emptied.
    if (rules_.undo == UndoKind::ClearsHistory) session_.ClearHistory();
    if (rules_.marksModified) {
        session_.SetModified(true);
        session_.NotifyChanged();
    }
}

void Transaction::Fail() {
    if (ended_) return;
    if (rules_.keepsDoneOnError) {
        Commit();
        return;
    }
    ended_ = true;
    if (!before_) return;
    session_.SetNames(namesBefore_);
    // The names go back before PutInPlace emits replaced, so the caption follows.
    session_.PutInPlace(*before_);
    session_.SetModified(wasModified_);
    if (session_.History().Levels() == 1) session_.RecordUndoStep({std::move(before_)});
}

} // namespace korbelt

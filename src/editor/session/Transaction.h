#pragma once
// One change of the document, as every command, dialog OK, drop and
// inspector edit makes it: the undo step it declares, the document put back
// when the work fails or is stopped, the modified flag and the refresh when
// it succeeds. Only the runner (commands/CommandRunner.h) opens transactions.
#include "UndoHistory.h"

#include <cstdint>
#include <memory>

namespace korbelt {

class DocumentSession;
class TGIFImage;

enum class UndoKind : uint8_t {
    None,             // moves, inspector edits, drops, imports: no undo step
    Snapshot,         // the document as the work starts becomes the undo step
    SnapshotOnChange, // the same, taken where the work says it starts changing (after its questions);
                      // work that never says so did nothing and leaves history and flag alone
    ClearsHistory,    // the work starts afresh: nothing from before comes back with Undo
};

struct ChangeRules {
    UndoKind undo = UndoKind::None;
    bool marksModified = false;    // the document counts as modified afterwards and the window refreshes
    bool keepsDoneOnError = false; // what was done before a failure stays (and is one undo step)
};

class Transaction {
public:
    Transaction(DocumentSession& session, ChangeRules rules);
    ~Transaction(); // neither committed nor failed: fails
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The work is about to change the document; the first call takes the
    // undo snapshot of a SnapshotOnChange transaction.
    void Changing();
    void Commit();
    // The work threw or was stopped: the document, with its modified flag, is
    // put back as it was. With one undo level the snapshot stays as the undo
    // step, as it always did; with more, a step that changed nothing is not kept.
    void Fail();

private:
    // The document as it is now becomes what Undo gives back, once the
    // transaction ends with a change.
    void TakeUndoSnapshot();

    DocumentSession& session_;
    ChangeRules rules_;
    std::unique_ptr<TGIFImage> before_;
    FileNames namesBefore_;
    bool wasModified_;
    bool ended_ = false;
};

} // namespace korbelt

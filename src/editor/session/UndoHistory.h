#pragma once
// The states Undo and Redo give back. Each state is a clone of the document
// (TGIFImage's copy), which shares the header, the frames' encoded images and
// their pixels with the document it was taken from: a state costs one record
// per frame plus what later edits replaced.
#include "document/GIFImage.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

namespace korbelt {

// The file a document stands for, and the one Save as proposes.
struct FileNames {
    QString current, proposed;
    bool operator==(const FileNames&) const = default;
};

struct UndoStep {
    std::unique_ptr<TGIFImage> state;
    // The names the document had, when the step changed them (Paste as new
    // leaves its file): going back gives them back too.
    std::optional<FileNames> names{};
    // The step threw away edits of a document that now equals its file
    // (Return): it may be undone although the document is not modified.
    bool evenWhenUnmodified = false;
};

class UndoHistory {
public:
    static constexpr int kMaxLevels = 100;
    // What the states may hold of their own (pixels and encoded images that
    // the document no longer shares) before the oldest ones are dropped; the
    // newest state is always kept.
    static constexpr size_t kDefaultByteBudget = size_t(512) << 20;

    // How many steps Undo can go back, 1..kMaxLevels. One level is the classic
    // behaviour: a new step replaces the last, and there is no Redo.
    int Levels() const { return levels_; }
    void SetLevels(int levels);
    size_t ByteBudget() const { return budget_; }
    void SetByteBudget(size_t bytes) { budget_ = bytes; }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    int UndoCount() const { return int(undo_.size()); }
    // The state the next Undo gives back, or nullptr.
    const TGIFImage* Latest() const { return undo_.empty() ? nullptr : undo_.back().state.get(); }
    bool LatestUndoesUnmodified() const { return !undo_.empty() && undo_.back().evenWhenUnmodified; }

    // `step` becomes the newest undo step; the redo steps go. `current` is
    // the document as it is now, used to count what the states hold alone.
    void Record(UndoStep step, const TGIFImage& current);
    // The newest undo step, taken out (no state when there is none). With
    // more than one level the caller keeps what it replaces with KeepForRedo.
    UndoStep PopUndo();
    void KeepForRedo(UndoStep undone);
    // The newest redo step, taken out; the caller keeps what it replaces with
    // KeepForUndo, which leaves the other redo steps alone.
    UndoStep PopRedo();
    void KeepForUndo(UndoStep redone);
    void Clear();

    // Bytes of pixels and encoded images held by the states and not by `current`.
    size_t OwnBytes(const TGIFImage& current) const;

private:
    void Trim(const TGIFImage& current);

    int levels_ = 1;
    size_t budget_ = kDefaultByteBudget;
    std::deque<UndoStep> undo_; // oldest first
    std::deque<UndoStep> redo_; // newest undone last
};

} // namespace korbelt

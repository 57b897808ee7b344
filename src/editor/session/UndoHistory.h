#pragma once
// The states Undo and Redo give back. Each state is a clone of the document
// (TGIFImage's copy), which shares the header, the frames' encoded images and
// their pixels with the document it was taken from: a state costs one record
// per frame plus what later edits replaced.
#include "document/GIFImage.h"

#include <cstddef>
#include <deque>
#include <memory>

namespace korbelt {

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
    int RedoCount() const { return int(redo_.size()); }
    // The state the next Undo gives back, or nullptr.
    const TGIFImage* Latest() const { return undo_.empty() ? nullptr : undo_.back().get(); }

    // `before` becomes the newest undo step; the redo steps go. `current` is
    // the document as it is now, used to count what the states hold alone.
    void Record(std::unique_ptr<TGIFImage> before, const TGIFImage& current);
    // The newest undo step, taken out; null when there is none. With more
    // than one level the caller keeps the state it replaces with KeepForRedo.
    std::unique_ptr<TGIFImage> PopUndo();
    void KeepForRedo(std::unique_ptr<TGIFImage> undone);
    // The newest redo step, taken out; the caller keeps the state it replaces
    // with KeepForUndo, which leaves the other redo steps alone.
    std::unique_ptr<TGIFImage> PopRedo();
    void KeepForUndo(std::unique_ptr<TGIFImage> redone);
    void Clear();

    // Bytes of pixels and encoded images held by the states and not by `current`.
    size_t OwnBytes(const TGIFImage& current) const;

private:
    void Trim(const TGIFImage& current);

    int levels_ = 1;
    size_t budget_ = kDefaultByteBudget;
    std::deque<std::unique_ptr<TGIFImage>> undo_; // oldest first
    std::deque<std::unique_ptr<TGIFImage>> redo_; // newest undone last
};

} // namespace korbelt

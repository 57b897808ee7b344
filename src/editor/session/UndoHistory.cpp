#include "UndoHistory.h"

#include <algorithm>
#include <unordered_set>

namespace korbelt {

namespace {

using ItemSet = std::unordered_set<const TGIFItem*>;

void CollectItems(const TGIFImage& doc, ItemSet& items) {
    for (int i = 0; i < doc.FrameCount(); ++i) items.insert(doc.FrameAt(i).SharedItem().get());
}

// A frame's pixels travel with its encoded image: an edit that gives a frame
// a new picture also gives it a new image, so a frame whose image the
// document still has costs the states nothing of their own.
size_t BytesNotIn(const TGIFImage& state, const ItemSet& shared, ItemSet& counted) {
    size_t bytes = 0;
    for (int i = 0; i < state.FrameCount(); ++i) {
        const TGIFFrame& frame = state.FrameAt(i);
        const TGIFItem* item = frame.SharedItem().get();
        if (shared.contains(item) || !counted.insert(item).second) continue;
        bytes += item->data.size();
        if (frame.HasBitmap()) bytes += frame.DecodedBitmap().PixelBytes();
    }
    return bytes;
}

std::unique_ptr<TGIFImage> PopNewest(std::deque<std::unique_ptr<TGIFImage>>& states) {
    if (states.empty()) return nullptr;
    auto state = std::move(states.back());
    states.pop_back();
    return state;
}

} // namespace

void UndoHistory::SetLevels(int levels) {
    levels_ = std::clamp(levels, 1, kMaxLevels);
    while (int(undo_.size()) > levels_) undo_.pop_front();
    if (levels_ == 1) redo_.clear();
    while (int(redo_.size()) > levels_) redo_.pop_front();
}

void UndoHistory::Record(std::unique_ptr<TGIFImage> before, const TGIFImage& current) {
    redo_.clear();
    undo_.push_back(std::move(before));
    while (int(undo_.size()) > levels_) undo_.pop_front();
    Trim(current);
}

std::unique_ptr<TGIFImage> UndoHistory::PopUndo() { return PopNewest(undo_); }

void UndoHistory::KeepForRedo(std::unique_ptr<TGIFImage> undone) {
    if (levels_ == 1) return; // one level: the state before Undo is gone
    redo_.push_back(std::move(undone));
    while (int(redo_.size()) > levels_) redo_.pop_front();
}

std::unique_ptr<TGIFImage> UndoHistory::PopRedo() { return PopNewest(redo_); }

void UndoHistory::KeepForUndo(std::unique_ptr<TGIFImage> redone) {
    undo_.push_back(std::move(redone));
    while (int(undo_.size()) > levels_) undo_.pop_front();
}

void UndoHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

size_t UndoHistory::OwnBytes(const TGIFImage& current) const {
    ItemSet shared, counted;
    CollectItems(current, shared);
    size_t bytes = 0;
    for (const auto& state : undo_) bytes += BytesNotIn(*state, shared, counted);
    for (const auto& state : redo_) bytes += BytesNotIn(*state, shared, counted);
    return bytes;
}

void UndoHistory::Trim(const TGIFImage& current) {
    // Only worth counting once there is more than the newest state to drop.
    while (undo_.size() > 1 && OwnBytes(current) > budget_) undo_.pop_front();
}

} // namespace korbelt

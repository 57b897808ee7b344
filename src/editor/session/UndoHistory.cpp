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

UndoStep PopNewest(std::deque<UndoStep>& steps) {
    if (steps.empty()) return {};
    UndoStep step;
    std::swap(step, steps.back());
    steps.pop_back();
    return step;
}

} // namespace

void UndoHistory::SetLevels(int levels) {
    levels_ = std::clamp(levels, 1, kMaxLevels);
    while (int(undo_.size()) > levels_) undo_.pop_front();
    if (levels_ == 1) redo_.clear();
    while (int(redo_.size()) > levels_) redo_.pop_front();
}

void UndoHistory::Record(UndoStep step, const TGIFImage& current) {
    redo_.clear();
    undo_.push_back(std::move(step));
    while (int(undo_.size()) > levels_) undo_.pop_front();
    Trim(current);
}

UndoStep UndoHistory::PopUndo() { return PopNewest(undo_); }

void UndoHistory::KeepForRedo(UndoStep undone) {
    if (levels_ == 1) return; // one level: the state before Undo is gone
    redo_.push_back(std::move(undone));
    while (int(redo_.size()) > levels_) redo_.pop_front();
}

UndoStep UndoHistory::PopRedo() { return PopNewest(redo_); }

void UndoHistory::KeepForUndo(UndoStep redone) {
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
    for (const UndoStep& step : undo_) bytes += BytesNotIn(*step.state, shared, counted);
    for (const UndoStep& step : redo_) bytes += BytesNotIn(*step.state, shared, counted);
    return bytes;
}

void UndoHistory::Trim(const TGIFImage& current) {
    // Only worth counting once there is more than the newest state to drop.
    while (undo_.size() > 1 && OwnBytes(current) > budget_) undo_.pop_front();
}

} // namespace korbelt

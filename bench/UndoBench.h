#pragma once
// The editor's undo on large animations: taking the snapshot
// before an undoable command, and Undo putting it back.
#include <string>
#include <vector>

namespace korbelt::bench {

// Prints a table: per file, the median times of taking the snapshot and of
// Undo, against copying every decoded pixel once (what a snapshot that copied
// pixels would at least cost), and the heap the snapshot adds.
void ReportUndoSnapshots(const std::vector<std::string>& files, int reps);

} // namespace korbelt::bench

namespace korbelt::bench {

// The editor's undo history at 50 levels on the large animations: per kind of
// step (one frame's picture, every frame's delay, every frame's picture), how
// many steps it keeps, the bytes it holds alone by its own count and the heap
// it really adds, and the time a step costs.
void ReportUndoHistory(const std::vector<std::string>& files);

} // namespace korbelt::bench

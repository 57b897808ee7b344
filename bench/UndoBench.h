#pragma once
// The editor's one level of undo on large animations: taking the snapshot
// before an undoable command, and Undo putting it back.
#include <string>
#include <vector>

namespace korbelt::bench {

// Prints a table: per file, the median times of taking the snapshot and of
// Undo, against copying every decoded pixel once (what a snapshot that copied
// pixels would at least cost), and the heap the snapshot adds.
void ReportUndoSnapshots(const std::vector<std::string>& files, int reps);

} // namespace korbelt::bench

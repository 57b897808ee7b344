#pragma once
// The effect filters against the nearest ImageMagick operations.
namespace korbelt::bench {

// Prints a table: every filter at strength 50 (the wizard's mapping) on a
// 2000 x 2000 picture, ours in-process against `convert` as a whole command,
// raw and less convert's own reading and writing; then the wizard's heaviest
// build, 100 twisted frames of 640 x 480. Returns 0, or 1 when convert is missing.
int ReportEffectFilters(int reps);

} // namespace korbelt::bench

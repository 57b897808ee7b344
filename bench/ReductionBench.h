#pragma once
// Colour reduction of true-colour pictures to 256 colours: ours (octree and
// Floyd-Steinberg or nearest colour) against ImageMagick's convert, in time
// and in quality (PSNR against the source).
namespace korbelt::bench {

// Prints the table for the PNG pictures of tests/data/truecolour and those
// named in KORBELT_BENCH_PICTURES (paths separated by ':').
void ReportColorReduction(int reps);

} // namespace korbelt::bench

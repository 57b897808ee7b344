#pragma once
// Printing an animation: every frame in order, each with its number and
// delay under it, as many to a row and to a page as fit. Nothing goes
// through the clipboard.
#include "document/GIFImage.h"

#include <QString>

#include <functional>

class QPrinter;

namespace korbelt {

inline constexpr char kPrintJobTitle[] = "Korbelt by Tovarel software";

// Prints `doc` on `printer` (already set up by the print dialog). `caption`
// has %1 for the frame's number, %2 for the number of frames and %3 for its
// delay in milliseconds. `step` hears the percentage after each frame and
// may throw to stop. Copies the printer cannot make itself are printed one
// after another in the same job.
void PrintFrames(TGIFImage& doc, QPrinter& printer, const QString& caption, const std::function<void(int)>& step);

} // namespace korbelt

#pragma once
// The fixed palettes a reduction can aim at. Entries carry the flag byte in
// RGBQuad::reserved.
#include "platform/picture/Color.h"

#include <vector>

namespace korbelt::reduction {

using TPaletteEntries = std::vector<RGBQuad>;

// Grays 0, 128, 192, 255.
TPaletteEntries MakeFourGrayPalette();
// Black, white.
TPaletteEntries MakeBlackWhitePalette();
// Entry i = (i, i, i).
TPaletteEntries MakeGrayPalette();
// Entry r*36 + g*6 + b = (r*51, g*51, b*51), r, g, b in 0..5.
TPaletteEntries MakeWebPalette();
// The platform's 256-entry halftone palette.
TPaletteEntries MakeHalftonePalette();
// The stock default palette: 20 system colours.
TPaletteEntries MakeSystemPalette();

// A 256-entry palette made one entry shorter, so a transparent colour can take
// a slot: the first entry that repeats an earlier one goes (it could never be
// chosen anyway), else the last one.
TPaletteEntries DropOneEntry(TPaletteEntries palette);

} // namespace korbelt::reduction

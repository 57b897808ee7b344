#pragma once
// The desktop clipboard as the picture family sees it: named formats with bytes.
// Other programs also get a plain image, so a copied frame pastes anywhere.
#include "picture/Graphic.h"

namespace korbelt {

// Replaces the clipboard's contents with `data`.
void WriteSystemClipboard(const ClipboardData& data);
// The clipboard's formats that the picture family knows, in the order the clipboard offers them.
ClipboardData ReadSystemClipboard();

} // namespace korbelt

#pragma once
// The desktop clipboard as the picture family sees it: named formats with bytes.
// Other programs also get a plain image, so a copied frame pastes anywhere.
#include "picture/Graphic.h"

#include <string>

namespace korbelt {

// Replaces the clipboard's contents with `data`. A format whose name is a MIME
// type ("image/gif") is offered under that type, so other programs find it;
// other names travel as this program's own data. The bitmap format is also
// offered as an image in every form the desktop knows (PNG, ...).
void WriteSystemClipboard(const ClipboardData& data);
// The clipboard's formats that a registered picture kind reads, in the order
// the clipboard offers them. Any image another program offers arrives as the
// bitmap format.
ClipboardData ReadSystemClipboard();
// Whether the clipboard offers `name` (for the bitmap format: any image),
// without fetching the data: cheap enough for enabling commands.
bool SystemClipboardOffers(const std::string& name);
// Empties the clipboard, whatever program put its contents there.
void ClearSystemClipboard();

} // namespace korbelt

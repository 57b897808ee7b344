#pragma once
#include <QString>

namespace korbelt {

// The name Save as writes: the chosen name when its extension is GIF (any case),
// else the chosen name with ".gif" added ("anim.png" -> "anim.png.gif").
QString WithGifExtension(const QString& chosen);

// The filter of the open and save dialogs: the registered GIF kind only,
// "CompuServe GIF Image (*.gif)".
QString GifFileFilter();

} // namespace korbelt

#pragma once
// Opening ".gif" files with the editor from the desktop. On Linux: a desktop
// entry in $XDG_DATA_HOME/applications and the image/gif default in
// $XDG_CONFIG_HOME/mimeapps.list.
#include <QString>

namespace korbelt {

inline constexpr char kDesktopEntryName[] = "korbelt.desktop";

// Removes any image/gif default (also another program's), then, when `on`,
// makes the editor at `programPath` the default. Returns an error text, or
// empty on success.
QString RegisterGifAssociation(bool on, const QString& programPath);

} // namespace korbelt

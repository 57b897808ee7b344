#pragma once
// Opening ".gif" files with the editor from the desktop. On Linux: the
// image/gif default in $XDG_CONFIG_HOME/mimeapps.list, naming the installed
// desktop entry; a program run from its build tree writes its own entry into
// $XDG_DATA_HOME/applications first.
#include <QString>

namespace korbelt {

class InterfaceTexts;

inline constexpr char kDesktopEntryName[] = "org.korbelt.Korbelt.desktop";

// Removes any image/gif default (also another program's), then, when `on`,
// makes the editor at `programPath` the default. An installed editor leaves
// no entry of the user's that would shadow the installed one. Returns an
// error text worded by `texts` (English without them), or empty on success.
QString RegisterGifAssociation(bool on, const QString& programPath, const InterfaceTexts* texts = nullptr);

} // namespace korbelt

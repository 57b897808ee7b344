#pragma once
// Opening ".gif" files with the editor from the desktop. On Linux: the
// image/gif default in $XDG_CONFIG_HOME/mimeapps.list, naming the installed
// desktop entry; a program run from its build tree writes its own entry into
// $XDG_DATA_HOME/applications as well.
//
// The list is the user's and other programs' too ("Open with" choices,
// removed associations, other types): only what names the editor's entry is
// ever changed, every other byte of the file stays.
#include <QString>

namespace korbelt {

class InterfaceTexts;

inline constexpr char kDesktopEntryName[] = "org.korbelt.Korbelt.desktop";

// `on`: the editor's entry goes first in the image/gif default list of
// [Default Applications] (other ids listed there stay after it). Off: the
// editor's entry leaves the image/gif lists of [Default Applications] and
// [Added Associations], a key left empty goes; another program's default stays.
// An installed editor leaves no entry of the user's that would shadow the
// installed one. On failure nothing is changed and the result is an error
// text worded by `texts` (English without them); empty on success.
QString RegisterGifAssociation(bool on, const QString& programPath, const InterfaceTexts* texts = nullptr);

// The desktop id the desktop opens GIF files with: the first id of the
// image/gif default in the first mimeapps.list that has one, read in the
// freedesktop order ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, then the
// applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS). Empty when none names one.
QString GifDefaultApplication();

// True when that default is the editor's own entry.
bool GifOpensWithEditor();

} // namespace korbelt

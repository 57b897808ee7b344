#pragma once
// Where the program finds its read-only files and how the desktop knows it.
// A build tree keeps them beside the binaries; an installed program under
// <prefix>/share/korbelt, beside <prefix>/bin.
#include <QString>

namespace korbelt {

// The application id: the desktop entry, the icon and the AppStream file are named after it.
inline constexpr char kApplicationId[] = "org.korbelt.Korbelt";

// The path of the read-only file `name`: beside the program in `programFolder`,
// else in the install prefix's share/korbelt; the first when neither exists.
QString FindResourceFile(const QString& name, const QString& programFolder);
// True when the program in `programFolder` runs from an installed layout: its
// desktop entry is installed under the same prefix.
bool IsInstalledLayout(const QString& programFolder);

} // namespace korbelt

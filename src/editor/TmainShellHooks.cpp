// Places where the settings, recent-files, inspector and drop work plug into
// the window's life. They do nothing yet: the start-up and shut-down call
// them at the moments that work needs, so it only has to fill them in.
#include "Tmain.h"

namespace korbelt {

// Reads the stored settings (and, through the language code, the interface texts).
void Tmain::LoadSettings() {}
// Writes the settings back when the window closes.
void Tmain::SaveSettings() {}
// Builds the recent-files sub-menu from the stored list.
void Tmain::LoadRecentFiles() {}
// Stores the recent-files list when the window closes.
void Tmain::SaveRecentFiles() {}
// Puts a just-opened file at the top of the recent-files list.
void Tmain::AddRecentFile(const QString&) {}
// Fills the inspector and the animation dialog from the document.
void Tmain::UpdateInspector() {}
// Opens a dropped GIF, or adds dropped pictures as frames.
void Tmain::DropFiles(const QStringList&) {}

} // namespace korbelt

#pragma once
// The program's image list (38 pictures the commands refer to by index) and
// the alarm-clock picture of the thumbnail cells. A picture comes from the
// desktop's icon theme when the theme has it, else from the icons built into
// the program, so the window looks complete on any desktop.
#include <QIcon>
#include <QPixmap>

namespace korbelt {

inline constexpr int kImageListCount = 38;

// The icon of image-list entry `index` (0..37); a null icon outside that range.
QIcon ImageListIcon(int index);
// The icon built into the program for the entry, ignoring the theme.
QIcon BuiltInImageListIcon(int index);
// The alarm clock, drawn with a transparent background.
QPixmap AlarmClockPicture(int size);

} // namespace korbelt

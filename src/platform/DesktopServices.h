#pragma once
// What the editor asks of the desktop: open a file or an address with the
// program the user has for it, hand a file to the mail program, and find and
// start the user's picture editor on a file. On freedesktop systems these go
// through xdg-utils and desktop entries; programs are always started with an
// argument list, never through a shell, so no file name can change what runs.
#include <QString>
#include <QStringList>

#include <optional>

namespace korbelt::desktop {

// Opens a local file or an address (http:, mailto:, file:) with the program
// the desktop has for it, without waiting for it. False when no program
// could be started.
bool OpenWithDesktop(const QString& fileOrAddress);

// The mail program's compose window with `file` attached and nothing else
// filled in. False when the mail hand-over could not be started.
bool ComposeMailWithAttachment(const QString& file);

// A program and its arguments, ready to start without a shell.
struct CommandLine {
    QString program;
    QStringList arguments;
};

// `commandLine` read by the rules of a desktop entry's Exec key (words split
// at spaces, double quotes with \" \` \$ \\ inside), for opening `file`: %f,
// %F, %u and %U become the file, %% a percent sign, the other field codes
// go; with none of the file's codes the file is added as the last argument.
// Nothing when the line names no program or its quotes do not close.
std::optional<CommandLine> CommandLineFor(const QString& commandLine, const QString& file);

// The Exec line of the application the desktop would choose first for PNG
// pictures among those that are picture editors (desktop entry category
// RasterGraphics), looked for as xdg-mime does: the defaults and added
// associations of the mimeapps.list files, then every entry for image/png in
// the data folders. Empty when there is none.
QString DefaultPictureEditor();

} // namespace korbelt::desktop

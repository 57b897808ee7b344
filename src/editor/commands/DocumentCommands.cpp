// Document commands: New, Open, Save, Save as and Return. Saving writes the
// file atomically, with the modified flag and the caption following only a
// write that succeeded; opening replaces the document only with a file that
// could be read.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "editor/InterfaceTexts.h"
#include "editor/SaveName.h"
#include "editor/UiServices.h"
#include "platform/Errors.h"
#include "platform/picture/Picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace korbelt {

QString WithGifExtension(const QString& chosen) {
    const int dot = chosen.lastIndexOf('.');
    const int separator = std::max(chosen.lastIndexOf('/'), chosen.lastIndexOf('\\'));
    const bool hasExtension = dot >= 0 && dot > separator;
    if (hasExtension && chosen.mid(dot + 1).toUpper() == QLatin1String("GIF")) return chosen;
    return chosen + QLatin1String(".gif");
}

QString GifFileFilter() {
    // The description is the one the GIF kind was registered with, so the
    // dialogs name the format as the rest of the program does.
    const FileFormat* gif = PictureRegistry::Instance().FindExtension("gif");
    const QString description = gif ? QString::fromStdString(gif->description) : QStringLiteral("GIF");
    return description + QStringLiteral(" (*.gif)");
}

QString& LastFolder() {
    static QString folder;
    return folder;
}

void RememberFolderOf(const QString& path) { LastFolder() = QFileInfo(path).absolutePath(); }

namespace {

void WriteDocument(CommandContext& c, const QString& path) {
    const WaitCursorGuard wait(c);
    c.Document().WriteGifFile(QFile::encodeName(path).toStdString());
    c.Session().SetModified(false);
}

} // namespace

void AskSaveChanges(CommandContext& c) {
    if (!c.Session().IsModified()) return;
    switch (c.Ui().AskYesNoCancel(c.Window().DialogParent(), c.Message(msgSaveChanges))) {
    case UiServices::Answer::Yes:
        // The Save command's work itself: the runner would refuse it while
        // the command that asked is running. A failed write propagates.
        SaveCommand(c);
        // A save that did not happen (its dialog cancelled) must not let the
        // calling command discard the changes.
        if (c.Session().IsModified()) throw EAbort();
        return;
    case UiServices::Answer::No:
        return;
    case UiServices::Answer::Cancel:
        throw EAbort();
    }
}

// The editor starts empty with the dialog; the animation before it is only
// put aside, so Cancel of the dialog gives it back.
void NewCommand(CommandContext& c) {
    AskSaveChanges(c); // Cancel ends the command
    c.Session().BeginNewAnimation();
    c.Work().ShowIdleStatus();
    c.Window().ShowDialog(DialogId::NewAnimation);
}

void OpenCommand(CommandContext& c) {
    AskSaveChanges(c); // Cancel ends the command before the dialog
    const QString path = c.Ui().AskOpenFileName(c.Window().DialogParent(), LastFolder(), GifFileFilter());
    if (path.isEmpty()) return;
    RememberFolderOf(path);
    c.Window().OpenFile(path, DocumentSession::OpenStyle::Opening);
}

void SaveCommand(CommandContext& c) {
    if (c.Session().CurrentFileName().isEmpty()) {
        SaveAsCommand(c);
        return;
    }
    struct IdleAtEnd {
        CommandContext& c;
        ~IdleAtEnd() { c.Work().ShowIdleStatus(); } // also after a failed write
    } idle{c};
    WriteDocument(c, c.Session().CurrentFileName());
}

void SaveAsCommand(CommandContext& c) {
    if (c.Document().IsEmpty()) return;
    const QString proposed = c.Session().ProposedFileName();
    QWidget* parent = c.Window().DialogParent();
    const QString chosen = c.Ui().AskSaveFileName(parent, proposed.isEmpty() ? LastFolder() : proposed, GifFileFilter());
    if (chosen.isEmpty()) return;
    RememberFolderOf(chosen);
    const QString name = WithGifExtension(chosen);
    // The dialog could only ask about the name it showed; ".gif" may have been added since.
    if (QFile::exists(name) &&
        c.Ui().AskYesNoCancel(parent, c.Message(msgReplaceFile).arg(QDir::toNativeSeparators(name))) !=
            UiServices::Answer::Yes)
        return;
    WriteDocument(c, name);
    // The name changes only with a write that succeeded.
    c.Session().SetCurrentFileName(name);
    c.Session().NotifyReplaced();
    c.Work().ShowIdleStatus();
}

void ReturnCommand(CommandContext& c) {
    if (!c.Session().IsModified() || c.Session().CurrentFileName().isEmpty()) return;
    c.Window().OpenFile(c.Session().CurrentFileName(), DocumentSession::OpenStyle::Return);
}

} // namespace korbelt

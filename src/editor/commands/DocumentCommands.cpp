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
    c.SetModified(false);
}

} // namespace

void NewCommand(CommandContext& c) {
    c.AskSaveChanges(); // Cancel ends the command
    if (!c.Document().IsEmpty()) c.Document().ClearDocument();
    // Nothing from before the new animation may come back with Undo, even if
    // the dialog is cancelled and frames are dropped on the empty window.
    c.DropUndoSnapshot();
    c.SetCurrentFileName({});
    c.SetModified(false);
    c.DocumentReplaced();
    c.ShowIdleStatus();
    c.ShowNewDialog();
}

void OpenCommand(CommandContext& c) {
    c.AskSaveChanges(); // Cancel ends the command before the dialog
    const QString path = c.Ui().AskOpenFileName(c.DialogParent(), LastFolder(), GifFileFilter());
    if (path.isEmpty()) return;
    RememberFolderOf(path);
    c.OpenDocumentFile(path);
}

void SaveCommand(CommandContext& c) {
    if (c.CurrentFileName().isEmpty()) {
        SaveAsCommand(c);
        return;
    }
    struct IdleAtEnd {
        CommandContext& c;
        ~IdleAtEnd() { c.ShowIdleStatus(); } // also after a failed write
    } idle{c};
    WriteDocument(c, c.CurrentFileName());
}

void SaveAsCommand(CommandContext& c) {
    if (c.Document().IsEmpty()) return;
    const QString proposed = c.ProposedFileName();
    const QString chosen =
        c.Ui().AskSaveFileName(c.DialogParent(), proposed.isEmpty() ? LastFolder() : proposed, GifFileFilter());
    if (chosen.isEmpty()) return;
    RememberFolderOf(chosen);
    const QString name = WithGifExtension(chosen);
    // The dialog could only ask about the name it showed; ".gif" may have been added since.
    if (QFile::exists(name) &&
        c.Ui().AskYesNoCancel(c.DialogParent(), c.Message(msgReplaceFile).arg(QDir::toNativeSeparators(name))) !=
            UiServices::Answer::Yes)
        return;
    WriteDocument(c, name);
    // The name changes only with a write that succeeded.
    c.SetCurrentFileName(name);
    c.DocumentReplaced();
    c.ShowIdleStatus();
}

void ReturnCommand(CommandContext& c) {
    if (!c.IsModified() || c.CurrentFileName().isEmpty()) return;
    c.ReloadDocumentFile();
}

} // namespace korbelt

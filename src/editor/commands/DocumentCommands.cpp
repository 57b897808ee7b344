// Document commands: Open, Save and Save as. Saving writes the file
// atomically, with the modified flag and the caption following only a write
// that succeeded.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "editor/InterfaceTexts.h"
#include "editor/SaveName.h"
#include "editor/UiServices.h"

#include <QFile>

#include <algorithm>

namespace korbelt {

QString WithGifExtension(const QString& chosen) {
    const int dot = chosen.lastIndexOf('.');
    const int separator = std::max(chosen.lastIndexOf('/'), chosen.lastIndexOf('\\'));
    const bool hasExtension = dot >= 0 && dot > separator;
    if (hasExtension && chosen.mid(dot + 1).toUpper() == QLatin1String("GIF")) return chosen;
    return chosen + QLatin1String(".gif");
}

namespace {

void WriteDocument(CommandContext& c, const QString& path) {
    const WaitCursorGuard wait(c);
    c.Document().WriteGifFile(QFile::encodeName(path).toStdString());
    c.SetModified(false);
}

} // namespace

void OpenCommand(CommandContext& c) {
    c.AskSaveChanges(); // Cancel ends the command before the dialog
    const QString path = c.Ui().AskOpenFileName(c.DialogParent(), QStringLiteral("CompuServe GIF Image (*.gif)"));
    if (!path.isEmpty()) c.OpenDocumentFile(path);
}

void SaveCommand(CommandContext& c) {
    if (c.CurrentFileName().isEmpty()) {
        SaveAsCommand(c);
        return;
    }
    WriteDocument(c, c.CurrentFileName());
    c.ShowIdleStatus();
}

void SaveAsCommand(CommandContext& c) {
    if (c.Document().IsEmpty()) return;
    const QString chosen = c.Ui().AskSaveFileName(c.DialogParent(), c.ProposedFileName(),
                                                  QStringLiteral("CompuServe GIF Image (*.gif)"));
    if (chosen.isEmpty()) return;
    const QString name = WithGifExtension(chosen);
    // The dialog could only ask about the name it showed; ".gif" may have been added since.
    if (QFile::exists(name) &&
        c.Ui().AskYesNoCancel(c.DialogParent(), QStringLiteral("\"%1\" already exists. Replace it?").arg(name)) !=
            UiServices::Answer::Yes)
        return;
    WriteDocument(c, name);
    // The name changes only with a write that succeeded.
    c.SetCurrentFileName(name);
    c.DocumentReplaced();
    c.ShowIdleStatus();
}

} // namespace korbelt

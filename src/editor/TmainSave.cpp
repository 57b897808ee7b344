// Save and Save as: the document written to its file, atomically, with the
// modified flag and the caption following only a write that succeeded.
#include "SaveName.h"
#include "Tmain.h"

#include "UiServices.h"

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

void Tmain::savebtnClick() {
    if (CurrentFileName.isEmpty()) {
        saveasbtnClick();
        return;
    }
    PushWaitCursor();
    try {
        Document->WriteGifFile(QFile::encodeName(CurrentFileName).toStdString());
        IsModified = false;
    } catch (...) {
        PopWaitCursor();
        SetStatusText(0, Message(msgIdle));
        throw;
    }
    PopWaitCursor();
    SetStatusText(0, Message(msgIdle));
}

void Tmain::saveasbtnClick() {
    if (Document->IsEmpty()) return;
    const QString chosen = ui_.AskSaveFileName(this, CurrentFileName, QStringLiteral("CompuServe GIF Image (*.gif)"));
    if (chosen.isEmpty()) return;
    const QString name = WithGifExtension(chosen);
    // The dialog could only ask about the name it showed; ".gif" may have been added since.
    if (QFile::exists(name) &&
        ui_.AskYesNoCancel(this, QStringLiteral("\"%1\" already exists. Replace it?").arg(name)) != UiServices::Answer::Yes)
        return;
    CurrentFileName = name;
    Document->WriteGifFile(QFile::encodeName(name).toStdString());
    IsModified = false;
    UpdateTitle();
    SetStatusText(0, Message(msgIdle));
}

} // namespace korbelt

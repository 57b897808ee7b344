// The commands around the editing: a frame out to the picture editor and
// back, the animation in the browser, printing, mailing, and the help.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "editor/FrameEditing.h"
#include "editor/FramePrinting.h"
#include "editor/InterfaceTexts.h"
#include "editor/TestPages.h"
#include "editor/UiServices.h"
#include "platform/DesktopServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#ifndef KORBELT_HOME_PAGE
// An empty address makes HomePageCommand open the help index instead.
#define KORBELT_HOME_PAGE ""
#endif

namespace korbelt {

namespace {

// The picture's name in the editor's title: the animation's name and the frame's number.
QString EditedFileName(CommandContext& c, int index) {
    // completeBaseName drops only the last suffix: frame index 0 of "clip.v2.gif" gives
    // "clip.v2-frame1.png", and an unsaved animation gives "korbelt-frame1.png".
    const QString base = QFileInfo(c.Session().CurrentFileName()).completeBaseName();
    return QStringLiteral("%1-frame%2.png").arg(base.isEmpty() ? QStringLiteral("korbelt") : base).arg(index + 1);
}

// The help's folder for the interface language; English where there is none.
QString HelpIndex(CommandContext& c) {
    const QString language = c.Window().InterfaceLanguage();
    // "RUS" maps to "ru", "UA" to "uk", and any other language to "en".
    const QString folder = language == QLatin1String("RUS") ? QStringLiteral("ru")
                           : language == QLatin1String("UA") ? QStringLiteral("uk")
                                                              : QStringLiteral("en");
    const QString page = c.Window().ResourceFile(QStringLiteral("help/%1/index.html").arg(folder));
    // A language whose index page does not exist falls back to the English page.
    return QFileInfo::exists(page) ? page : c.Window().ResourceFile(QStringLiteral("help/en/index.html"));
}

void OpenOrSay(CommandContext& c, const QString& fileOrAddress) {
    // A failure to open is shown as a status note, not as a dialog.
    if (!desktop::OpenWithDesktop(fileOrAddress))
        c.Window().ShowStatusNote(c.ErrorText(msgNothingOpens, "No program could be started to open %1.")
                                      .arg(QDir::toNativeSeparators(fileOrAddress)));
}

} // namespace

void EditFrameCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    const int index = doc.CurrentIndex();
    if (index < 0 || index >= doc.FrameCount()) return;
    // Only one frame can be out in the picture editor at a time.
    if (c.Window().IsFrameEditOut()) {
        c.Window().ShowStatusNote(c.Message(msgFrameAlreadyOut));
        return;
    }
    const QString command = c.Window().PictureEditorCommand();
    QString error;
    // With no editor command configured, Start is never called, and the note shows "-" instead of
    // an error text.
    auto out = command.isEmpty() ? nullptr
                                 : TFrameEditOut::Start(doc.FrameAt(index), EditedFileName(c, index), command, &error);
    if (!out) {
        c.Window().ShowStatusNote(c.Message(msgNoPictureEditor).arg(command.isEmpty() ? QStringLiteral("-") : error));
        return;
    }
    // The window takes over the edit session, which is later passed back to PutEditedFrameBack.
    c.Window().AdoptFrameEdit(std::move(out));
    c.Window().ShowStatusNote(c.Message(msgFrameOut).arg(index + 1));
}

QString PutEditedFrameBack(CommandContext& c, const TFrameEditOut& edit) {
    const TBitmap picture = edit.EditedPicture(); // an unreadable picture changes nothing
    c.Changing();
    TGIFImage& doc = c.Document();
    // The frame is found by its identity, not by its old index, because frames may have been
    // moved, inserted or deleted while the editor was open.
    const int index = doc.IndexOfFrame(edit.FrameIdentity());
    if (index >= 0) {
        doc.PutFramePicture(index, picture);
        doc.SetCurrentIndex(index);
        return c.Message(msgFrameBack).arg(index + 1);
    }
    // The frame went meanwhile: the edit is not lost, it comes as the last frame.
    const int last = doc.AppendFrame(&picture);
    // The properties recorded when the frame went out are given to the appended frame, and then
    // the picture is put in place just as for a frame that still exists.
    edit.Properties().GiveTo(doc.FrameAt(last));
    doc.PutFramePicture(last, picture);
    doc.SetCurrentIndex(last);
    return c.Message(msgFrameBackAppended).arg(last + 1);
}

void TestPageCommand(CommandContext& c) {
    // The current animation is written as temp.gif into the prepared test folder, and the wait
    // cursor ends before the chosen page is opened.
    const QString folder = PrepareTestFolder(c.Window().ResourceFile(QStringLiteral("testpages")));
    const QString page = c.Ui().AskOpenFileName(c.Window().DialogParent(), folder, kTestPageFilter);
    if (page.isEmpty()) return;
    {
        const WaitCursorGuard wait(c);
        c.Document().WriteGifFile(QFile::encodeName(QDir(folder).filePath(QStringLiteral("temp.gif"))).toStdString());
    }
    OpenOrSay(c, page);
}

void PrintCommand(CommandContext& c) {
    QPrinter printer;
    printer.setDocName(QString::fromUtf8(kPrintJobTitle));
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer, c.Window().DialogParent());
    // This adds printing to a file as a choice in the print dialog.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (c.Ui().RunModal(dialog) != QDialog::Accepted) return;
    // Esc can stop the printing; the progress callback steps the window's bar for each percent
    // reported.
    const CancellableWork stoppable(c);
    const WaitCursorGuard wait(c);
    PrintFrames(c.Document(), printer, c.ErrorText(msgPrintedFrame, "Frame %1 of %2, %3 ms"),
                [&c](int percent) { c.Work().StepProgress(percent); });
}

void SendCommand(CommandContext& c) {
    SaveCommand(c);
    const QString file = c.Session().CurrentFileName();
    // SaveCommand may have been cancelled or may have failed: with no name, or with the document
    // still modified, there is no saved file to attach.
    if (file.isEmpty() || c.Session().IsModified()) return; // the save did not happen
    if (!desktop::ComposeMailWithAttachment(file))
        c.Window().ShowStatusNote(c.ErrorText(msgNoMailProgram, "No mail program could be started."));
}

void HelpCommand(CommandContext& c) { OpenOrSay(c, HelpIndex(c)); }

void HomePageCommand(CommandContext& c) {
    // An empty home-page address opens the help index instead.
    const QString address = QStringLiteral(KORBELT_HOME_PAGE);
    OpenOrSay(c, address.isEmpty() ? HelpIndex(c) : address);
}

void AboutCommand(CommandContext& c) { c.Window().ShowDialog(DialogId::About); }
void ThanksCommand(CommandContext& c) { c.Window().ShowDialog(DialogId::Thanks); }

} // namespace korbelt

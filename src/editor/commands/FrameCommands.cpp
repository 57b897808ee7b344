// The Frames menu's commands that change the list of frames.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "editor/InterfaceTexts.h"
#include "editor/UiServices.h"
#include "platform/Errors.h"
#include "platform/picture/ExtendedFormats.h"
#include "platform/picture/Picture.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace korbelt {

void DeleteFrameCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    if (doc.CurrentIndex() < 0 || doc.CurrentIndex() >= doc.FrameCount()) return;
    doc.RemoveFrame(doc.CurrentIndex());
}

void EraseAllCommand(CommandContext& c) {
    if (c.Document().FrameCount() > 0) c.Document().ClearDocument();
}

namespace {

// Moves the current frame to `to` when that is another place; a move that
// changes nothing leaves the document unmodified.
void MoveCurrentFrame(CommandContext& c, int to) {
    TGIFImage& doc = c.Document();
    const int from = doc.CurrentIndex();
    if (from < 0 || from >= doc.FrameCount() || to < 0 || to >= doc.FrameCount() || to == from) return;
    doc.ShiftFrame(from, to);
    c.Session().SetModified(true);
    c.Session().NotifyChanged();
}

} // namespace

void FirstFrameCommand(CommandContext& c) { MoveCurrentFrame(c, 0); }
void UpFrameCommand(CommandContext& c) { MoveCurrentFrame(c, c.Document().CurrentIndex() - 1); }
void DownFrameCommand(CommandContext& c) { MoveCurrentFrame(c, c.Document().CurrentIndex() + 1); }
void LastFrameCommand(CommandContext& c) { MoveCurrentFrame(c, c.Document().FrameCount() - 1); }

} // namespace korbelt

namespace korbelt {

namespace {

// The insert dialog's filter: every kind the command reads, together first,
// then one entry per kind, and any file last (the content decides).
QString InsertPictureFilter() {
    QStringList all{QStringLiteral("*.png"), QStringLiteral("*.gif"), QStringLiteral("*.jpg"),
                    QStringLiteral("*.jpeg"), QStringLiteral("*.bmp"), QStringLiteral("*.ico"),
                    QStringLiteral("*.emf"), QStringLiteral("*.wmf")};
    QStringList entries{QStringLiteral("Portable Network Graphics (*.png)"), QStringLiteral("GIF Image (*.gif)"),
                        QStringLiteral("CompuServe GIF Image (*.gif)"), QStringLiteral("JPEG Image File (*.jpg)"),
                        QStringLiteral("JPEG Image File (*.jpeg)"), QStringLiteral("Bitmaps (*.bmp)"),
                        QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
                        QStringLiteral("Metafiles (*.wmf)")};
    for (const ExtendedFormat& format : ExtendedFormats()) {
        if (!format.registersExtensions || format.extensions.front() == "png") continue;
        QStringList patterns;
        for (const std::string& ext : format.extensions) patterns << QStringLiteral("*.") + QString::fromStdString(ext);
        all << patterns;
        entries << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(format.name), patterns.join(u' '));
    }
    return QStringLiteral("All (%1);;%2;;All files (*)").arg(all.join(u' '), entries.join(QStringLiteral(";;")));
}

// Shows the status text of the idle window when the command ends, whichever way.
struct IdleAtEnd {
    CommandContext& c;
    ~IdleAtEnd() { c.Work().ShowIdleStatus(); }
};

} // namespace

void InsertFrameCommand(CommandContext& c) {
    const QStringList files = c.Ui().AskOpenFileNames(c.Window().DialogParent(), LastFolder(), InsertPictureFilter());
    if (files.isEmpty()) return;
    RememberFolderOf(files.first());
    c.Work().ProcessEvents(); // the dialog is gone from the screen before the work starts
    QStringList notes;
    {
        const WaitCursorGuard wait(c);
        const IdleAtEnd idle{c};
        // One undo step for the whole insertion: one Undo removes every frame it added.
        c.Changing();
        notes = c.Session().AppendPictureFiles(files);
    }
    if (!notes.isEmpty()) c.Window().ShowStatusNote(notes.join(u' '));
}

void FrameNumberCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    if (doc.FrameCount() == 0) return;
    const QString preset = QString::number(doc.CurrentIndex() + 1);
    const QString answer =
        c.Ui().AskText(c.Window().DialogParent(), c.Message(msgFrameNumberTitle), c.Message(msgFrameNumberPrompt), preset);
    // Cancel gives the preset back: the frame stays where it is, and so does the modified flag.
    if (answer.isEmpty() || answer == preset) return;
    const int number = c.IntegerAnswer(answer);
    if (number < 1 || number > doc.FrameCount())
        throw EListError(c.ErrorText(msgNoSuchFrame, "List index out of bounds (%1)").arg(number - 1).toStdString());
    c.Changing();
    doc.ShiftFrame(doc.CurrentIndex(), number - 1);
}

} // namespace korbelt

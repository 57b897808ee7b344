// Tools > Optimize file: "Start" makes the animation's file smaller in place
// and reads it again; "Test" only tells what that would gain. Both leave the
// work to the optimiser (optimizer/Optimizer.h), which never changes what the
// animation shows or how long it shows it.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "editor/InterfaceTexts.h"
#include "editor/UiServices.h"
#include "optimizer/Optimizer.h"
#include "platform/Errors.h"

#include <QFile>
#include <QTemporaryDir>

namespace korbelt {

namespace {

// Runs the optimiser with the window's progress bar and status text; Esc stops it.
optimizer::OptimizeResult Optimize(CommandContext& c, const QString& path, bool writeBack) {
    const WaitCursorGuard wait(c);
    const CancellableWork cancellable(c);
    const std::string status = c.Message(msgOptimizing).toStdString();
    const auto progress = [&](ProgressStage stage, int percent, const std::string&) {
        if (stage == ProgressStage::Running)
            c.Work().StepProgress(percent);
        else if (stage == ProgressStage::Starting)
            c.Work().ShowProgress(stage, percent, status);
    };
    return optimizer::OptimizeGifFile(QFile::encodeName(path).toStdString(), writeBack, progress,
                                      c.Window().OptimiseThoroughly() ? optimizer::Effort::Thorough
                                                                      : optimizer::Effort::Standard);
}

void ShowResult(CommandContext& c, const optimizer::OptimizeResult& r, bool writeBack) {
    QString text = c.Message(msgOldFileSize) + QString::number(r.oldSize) + c.Message(msgBytes) + u'\n' +
                   c.Message(msgNewFileSize) + QString::number(r.newSize) + c.Message(msgBytes) + u'\n' +
                   c.Message(msgReduction) + QString::number(r.ReductionPercent()) + u'%';
    if (writeBack && r.damaged)
        text += QStringLiteral("\n\n") + c.Message(msgOptimizeDamaged);
    else if (r.encodeFailed)
        text += QStringLiteral("\n\n") + c.Message(msgOptimizeNotEncoded);
    c.Ui().ShowMessage(c.Window().DialogParent(), text);
}

} // namespace

// The file as last saved is optimised; unsaved changes are saved first if the
// user wants, else they live on only in the undo step the reading leaves.
void OptimizeStartCommand(CommandContext& c) {
    if (c.Session().IsModified() && c.Ui().AskNoOrOk(c.Window().DialogParent(), c.Message(msgSaveToOptimize)))
        SaveCommand(c); // asks for a name when there is none; a failed save ends the command
    const QString path = c.Session().CurrentFileName();
    if (path.isEmpty()) return; // never saved: there is no file to optimise
    const optimizer::OptimizeResult result = Optimize(c, path, true);
    ShowResult(c, result, true);
    // Reading the file again keeps the animation it replaces as the undo step.
    c.Window().OpenFile(path, DocumentSession::OpenStyle::Return);
    c.Session().SetModified(true);
    c.Work().ShowIdleStatus();
}

// The animation as it is now, written to a private temporary folder that goes
// with everything in it, whatever happens.
void OptimizeTestCommand(CommandContext& c) {
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw EWriteError(c.Message(msgCannotWrite).arg(folder.path(), folder.errorString()).toStdString());
    const QString path = folder.filePath(QStringLiteral("temp.gif"));
    {
        const WaitCursorGuard wait(c);
        c.Document().WriteGifFile(QFile::encodeName(path).toStdString());
    }
    ShowResult(c, Optimize(c, path, false), false);
}

} // namespace korbelt

// File > Import: the frames of a video's first stream become the animation.
// The animation it replaces is asked about like Open does and stays as the
// undo step; a video that cannot be read changes nothing.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "editor/InterfaceTexts.h"
#include "editor/UiServices.h"
#include "platform/Errors.h"
#include "video/VideoImport.h"
#include "video/VideoModule.h"

#include <QFile>
#include <QStringList>

namespace korbelt {

namespace {

// Extensions of the common video containers, where the library reads them.
QString VideoFilter(const video::Backend& backend) {
    static const char* const kVideo[] = {"avi", "mp4", "m4v", "mov", "mkv", "webm", "flv", "wmv", "asf", "mpg",
                                         "mpeg", "ts", "m2ts", "mts", "3gp", "ogv", "vob", "mxf", "gif"};
    const std::vector<std::string> readable = backend.ReadableExtensions();
    QStringList patterns;
    for (const char* ext : kVideo)
        if (std::find(readable.begin(), readable.end(), std::string(ext)) != readable.end())
            patterns << QStringLiteral("*.") + QLatin1String(ext);
    return QStringLiteral("Windows Video File (*.avi);;Video files (%1)").arg(patterns.join(u' '));
}

} // namespace

void ImportCommand(CommandContext& c) {
    AskSaveChanges(c); // Cancel ends the command; unsaved changes are not lost without a question
    const video::Backend& backend = video::LoadVideoBackend();
    const QString path = c.Ui().AskOpenFileName(c.Window().DialogParent(), LastFolder(), VideoFilter(backend),
                                                QStringLiteral("Import animation from Video"));
    if (path.isEmpty()) return;
    RememberFolderOf(path);
    const std::string file = QFile::encodeName(path).toStdString();
    // The stage's text in the interface language; the old animation stays.
    auto readFailure = [&](const video::EVideoReadError& e) {
        return EReadError(c.Message(e.Key()).isEmpty() ? e.what() : c.Message(e.Key()).toStdString());
    };
    std::unique_ptr<video::Reader> reader0;
    try {
        reader0 = backend.OpenReader(file, 0);
    } catch (const video::EVideoReadError& e) {
        throw readFailure(e);
    }
    video::ImportChoice choice;
    if (!c.Window().RunImportDialog(reader0->Info(), choice)) return;
    if (choice.width > 0) {
        try {
            reader0 = backend.OpenReader(file, choice.width);
        } catch (const video::EVideoReadError& e) {
            throw readFailure(e);
        }
    }
    auto imported = std::make_unique<TGIFImage>();
    imported->SetDefaultColorMapping(c.Document().DefaultColorMapping());
    video::ImportResult result;
    {
        const WaitCursorGuard wait(c);
        const CancellableWork cancellable(c);
        c.Work().ShowProgress(ProgressStage::Starting, 0, c.Message(msgVideoWork).toStdString());
        std::unique_ptr<video::Reader> reader = std::move(reader0);
        // Esc keeps the frames read so far.
        const auto progress = [&](int percent) {
            try {
                c.Work().StepProgress(percent);
            } catch (const EAbort&) {
                return true;
            }
            return false;
        };
        try {
            result = video::ImportFrames(*reader, choice, imported->DefaultColorMapping(), *imported, progress);
        } catch (const video::EVideoReadError& e) {
            if (imported->FrameCount() == 0) throw readFailure(e);
            result.stopped = true; // a frame that cannot be decoded ends the frames read so far
        }
    }
    if (imported->FrameCount() == 0) throw EReadError(c.Message(143).isEmpty() ? "Cannot decode a video frame." : c.Message(143).toStdString());
    c.Session().PutImported(std::move(imported));
    c.Work().ShowIdleStatus();
    if (result.limitReached) c.Ui().ShowMessage(c.Window().DialogParent(), c.Message(msgImportTooLarge).arg(result.frames));
}

} // namespace korbelt

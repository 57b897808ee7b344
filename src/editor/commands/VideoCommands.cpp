// File > Export: the animation as the player shows it, as a video. AVI goes
// through the window's AVI writer and the Compression dialog; a typed .mp4,
// .webm, .png, .apng or .webp writes that format with every frame's own time.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "editor/InterfaceTexts.h"
#include "editor/UiServices.h"
#include "platform/Errors.h"
#include "playback/FrameComposer.h"
#include "video/VideoExport.h"
#include "video/VideoModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace korbelt {

namespace {

QString VideoFileFilter() {
    return QStringLiteral("Windows Video File (*.avi);;MP4 video, H.264 (*.mp4);;WebM video, VP9 (*.webm);;"
                          "Animated PNG (*.png *.apng);;Animated WebP (*.webp)");
}

} // namespace

void ExportCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    if (doc.FrameCount() < 1 || doc.LogicalWidth() < 1 || doc.LogicalHeight() < 1) return;
    QWidget* parent = c.Window().DialogParent();
    const QString chosen =
        c.Ui().AskSaveFileName(parent, LastFolder(), VideoFileFilter(), QStringLiteral("Export animation to Video"));
    if (chosen.isEmpty()) return;
    RememberFolderOf(chosen);
    const video::Format format = video::FormatOfName(QFile::encodeName(chosen).toStdString());
    // An AVI file's name ends in ".AVI", whatever was typed. The dialog does
    // not ask about replacing: the question is asked here, for the name written.
    const QString name = format == video::Format::Avi
                             ? QFile::decodeName(video::AviName(QFile::encodeName(chosen).toStdString()).c_str())
                             : chosen;
    if (QFile::exists(name) &&
        c.Ui().AskYesNoCancel(parent, c.Message(msgReplaceFile).arg(QDir::toNativeSeparators(name))) !=
            UiServices::Answer::Yes)
        return;

    // What the player shows, from the first frame on.
    TFrameComposer composer;
    const int current = doc.CurrentIndex();
    doc.SetCurrentIndex(0);
    struct Restore {
        TGIFImage& doc;
        int index;
        ~Restore() { doc.SetCurrentIndex(index); }
    } restore{doc, current};
    const video::AnimationFrames frames = video::AnimationFramesOf(
        doc, [&](int i, std::vector<uint32_t>& argb) { ComposedPixels(composer, doc, i, argb); });

    // Esc stops the export: StepProgress throws EAbort, and nothing is left behind.
    const auto progress = [&](int percent) {
        c.Work().StepProgress(percent);
        return false;
    };
    const std::string path = QFile::encodeName(name).toStdString();
    if (format != video::Format::Avi) {
        const video::Backend& backend = video::LoadVideoBackend();
        const WaitCursorGuard wait(c);
        const CancellableWork cancellable(c);
        c.Work().ShowProgress(ProgressStage::Starting, 0, c.Message(msgVideoWork).toStdString());
        video::ExportTimed(backend, format, path, 8000, frames, progress);
        return;
    }
    video::TAviWriter& writer = c.Window().AviWriter();
    writer.filename = path;
    writer.Width = frames.width;
    writer.Height = frames.height;
    writer.FrameTime = 100;
    writer.Stretch = true;
    writer.PixelFormat = 32; // each export starts at 32 bits; the dialog's list keeps its own choice
    // The raw frames of an export that compresses at the end wait in a folder of this user's own.
    const QTemporaryDir temp;
    writer.TempFileName = QFile::encodeName(temp.filePath(QStringLiteral("tempavi.avi"))).toStdString();
    if (!c.Window().RunCompressionDialog(writer)) return; // Cancel writes nothing
    const WaitCursorGuard wait(c);
    const CancellableWork cancellable(c);
    c.Work().ShowProgress(ProgressStage::Starting, 0, c.Message(msgVideoWork).toStdString());
    video::ExportAvi(writer, frames, progress);
}

} // namespace korbelt

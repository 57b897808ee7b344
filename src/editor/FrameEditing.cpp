/*
 * Hands a frame to an outside editor as a PNG in a private temporary folder, with the frame's
 * transparent colour made see-through, and reads the edited picture back with see-through pixels
 * turned into that colour again. FrameProperties records the frame's delay, position, comment,
 * transparency colour and disposal before the edit so they can be given to the replacement frame.
 * Start writes the file, connects the editor's signals and only then starts the editor.
 * EditedPicture is meant to be called once pictureSaved has been emitted.
 */
#include "FrameEditing.h"

#include "platform/Errors.h"
#include "platform/picture/QtImage.h"

#include <QDir>
#include <QImageReader>
#include <QSaveFile>

namespace korbelt {

namespace {
// TColor keeps red in its lowest byte, then green, then blue.
QRgb RgbOf(TColor c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
} // namespace

QImage SeeThroughImage(const TGIFFrame& frame) {
    QImage image = ToQImage(frame.DecodedBitmap()).convertToFormat(QImage::Format_ARGB32);
    const TColor key = frame.TransparencyColor();
    if (key == clNone) return image;
    // Alpha is masked off, so only the colour decides; each matching pixel becomes fully
    // transparent black.
    const QRgb keyed = RgbOf(key) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == keyed) row[x] = 0;
    }
    return image;
}

FrameProperties FrameProperties::Of(const TGIFFrame& frame) {
    FrameProperties p;
    p.delayMs = frame.DelayMs();
    p.leftTop = frame.LeftTop();
    if (const TextLines* lines = frame.Comment()) p.comment = *lines;
    p.transparency = frame.TransparencyColor();
    p.disposal = frame.DisposalMode();
    return p;
}

void FrameProperties::GiveTo(TGIFFrame& frame) const {
    frame.SetDelayMs(delayMs);
    frame.SetLeftTop(leftTop.x, leftTop.y);
    // An empty comment leaves the frame's own comment untouched.
    if (!comment.empty()) frame.SetCommentLines(comment);
    frame.SetTransparencyColor(transparency);
    frame.SetDisposalMode(disposal);
}

std::unique_ptr<TFrameEditOut> TFrameEditOut::Start(const TGIFFrame& frame, const QString& fileName,
                                                    const QString& commandLine, QString* error) {
    std::unique_ptr<TFrameEditOut> out(new TFrameEditOut);
    // A temporary folder that could not be made ends the start with its error text.
    if (!out->folder_.isValid()) {
        if (error) *error = out->folder_.errorString();
        return nullptr;
    }
    out->file_ = out->folder_.filePath(fileName);
    out->identity_ = frame.Identity();
    out->properties_ = FrameProperties::Of(frame);
    QSaveFile file(out->file_);
    if (!file.open(QIODevice::WriteOnly) || !SeeThroughImage(frame).save(&file, "PNG") || !file.commit()) {
        if (error) *error = file.errorString();
        return nullptr;
    }
    const auto command = desktop::CommandLineFor(commandLine, out->file_);
    // When no command can be built, the error text is the command line itself.
    if (!command) {
        if (error) *error = commandLine;
        return nullptr;
    }
    connect(&out->editor_, &desktop::TExternalEditor::handedOff, out.get(), &TFrameEditOut::handedOff);
    connect(&out->editor_, &desktop::TExternalEditor::finished, out.get(),
            [self = out.get()](desktop::TExternalEditor::Ending ending) {
                if (ending == desktop::TExternalEditor::Ending::Changed) emit self->pictureSaved();
                else emit self->endedUnchanged(ending == desktop::TExternalEditor::Ending::Failed);
            });
    if (!out->editor_.Start(*command, out->file_, error)) return nullptr;
    return out;
}

TFrameEditOut::~TFrameEditOut() = default; // the private folder goes with its picture

TBitmap TFrameEditOut::EditedPicture() const {
    QImageReader reader(file_);
    QImage image = reader.read();
    // An unreadable result throws, naming the file in native form and the reader's reason.
    if (image.isNull())
        throw EReadError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file_), reader.errorString()).toStdString());
    image = image.convertToFormat(QImage::Format_ARGB32);
    // See-through pixels come back in the frame's transparent colour; a frame
    // without one keeps the colours the editor left under them.
    const QRgb key = properties_.transparency == clNone ? 0 : RgbOf(properties_.transparency);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = (qAlpha(row[x]) < 128 && key) ? key : (row[x] | 0xFF000000u);
    }
    return FromQImage(image.convertToFormat(QImage::Format_RGB32));
}

} // namespace korbelt

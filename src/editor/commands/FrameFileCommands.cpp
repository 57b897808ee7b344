// File > Save frame as: the current frame's picture as a Windows bitmap, or
// as a PNG that keeps its see-through pixels.
#include "CommandContext.h"
#include "CommandHandlers.h"
#include "CommandRunner.h"
#include "document/FileReplace.h"
#include "editor/FrameEditing.h"
#include "editor/InterfaceTexts.h"
#include "editor/UiServices.h"
#include "platform/Errors.h"
#include "platform/picture/BmpFormat.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace korbelt {

namespace {

const QString kBmpFilter = QStringLiteral("Bitmap Files (*.bmp)");
const QString kPngFilter = QStringLiteral("PNG Picture, see-through pixels kept (*.png)");

} // namespace

void SaveFrameAsCommand(CommandContext& c) {
    TGIFImage& doc = c.Document();
    const int index = doc.CurrentIndex();
    if (index < 0 || index >= doc.FrameCount()) return;
    QWidget* parent = c.Window().DialogParent();
    const QString chosen =
        c.Ui().AskSaveFileName(parent, LastFolder(), kBmpFilter + QStringLiteral(";;") + kPngFilter);
    if (chosen.isEmpty()) return;
    RememberFolderOf(chosen);
    // A typed ".png" writes PNG; any other name not ending in ".bmp" gets it.
    const QString suffix = QFileInfo(chosen).suffix().toUpper();
    const bool png = suffix == QStringLiteral("PNG");
    const QString name = png || suffix == QStringLiteral("BMP") ? chosen : chosen + QStringLiteral(".bmp");
    // The dialog does not ask about replacing: the question is asked here, for the name written.
    if (QFile::exists(name) &&
        c.Ui().AskYesNoCancel(parent, c.Message(msgReplaceFile).arg(QDir::toNativeSeparators(name))) !=
            UiServices::Answer::Yes)
        return;
    const WaitCursorGuard wait(c);
    const TGIFFrame& frame = doc.FrameAt(index);
    std::vector<uint8_t> bytes;
    if (png) {
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (!SeeThroughImage(frame).save(&buffer, "PNG")) throw EWriteError("Cannot encode the frame as PNG");
        bytes.assign(encoded.begin(), encoded.end());
    } else {
        bytes = WriteBmp(frame.DecodedBitmap());
    }
    WriteFileReplacing(QFile::encodeName(name).toStdString(), bytes);
}

} // namespace korbelt

/*
 * Builds small GIF animations from frame descriptions in a temporary folder and starts a shown
 * main window for the tests. `WriteNumberedAnimation` turns a count into frame descriptions,
 * `WriteAnimation` turns descriptions into a document, and `WriteDocument` encodes and writes it.
 */
#include "TestSupport.h"

#include "document/GIFImage.h"
#include "platform/picture/Canvas.h"

#include <QFile>
#include <QTest>

namespace korbelt::test {

QString WriteAnimation(const QTemporaryDir& dir, const QString& name, const std::vector<FrameSpec>& frames) {
    TGIFImage doc;
    for (const FrameSpec& frame : frames) {
        // Each frame is a 24-bit bitmap filled with its colour; the delay and position are then
        // set on the index the append returned.
        TBitmap picture(frame.width, frame.height, PixelFormat::pf24bit);
        TBitmapCanvas canvas(picture);
        canvas.BrushColor = frame.color;
        canvas.FillRect(Bounds(0, 0, frame.width, frame.height));
        const int index = doc.AppendFrame(&picture);
        doc.FrameAt(index).SetDelayMs(frame.delayMs);
        doc.FrameAt(index).SetLeftTop(frame.left, frame.top);
    }
    return WriteDocument(dir, name, doc);
}

QString WriteDocument(const QTemporaryDir& dir, const QString& name, TGIFImage& doc) {
    doc.EncodeFrames();
    const QString path = dir.filePath(name);
    // `encodeName` turns the path into the local 8-bit file-name form that the `std::string` API
    // takes.
    doc.WriteGifFile(QFile::encodeName(path).toStdString());
    return path;
}

QString WriteNumberedAnimation(const QTemporaryDir& dir, const QString& name, int count) {
    std::vector<FrameSpec> frames;
    // Even frames are lime and odd ones blue; three frames get 10, 20 and 30 ms.
    for (int i = 0; i < count; ++i) frames.push_back({8, 8, i % 2 ? clBlue : clLime, uint16_t(10 * (i + 1))});
    return WriteAnimation(dir, name, frames);
}

std::unique_ptr<Tmain> StartWindow(const QStringList& arguments, ScriptedUi& ui) {
    auto window = std::make_unique<Tmain>(arguments, ui);
    // A fixed starting size gives the layout tests a known geometry.
    window->resize(560, 624);
    window->show();
    // Null after 10 s without start-up, so a test's `QVERIFY(w)` fails.
    if (!QTest::qWaitFor([&] { return window->IsStarted(); }, 10000)) return nullptr;
    return window;
}

QString WriteLanguageFile(const QTemporaryDir& dir, const QByteArray& content) {
    // The name is always the same, so a later call in the same folder replaces the earlier file.
    const QString path = dir.filePath(QStringLiteral("language.lng"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
    return path;
}

} // namespace korbelt::test

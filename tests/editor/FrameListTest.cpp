// Inserting frames from picture files and giving a frame a new number.
#include "TestSupport.h"
#include "document/GIFImage.h"

#include <QAction>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

namespace {

QList<int> Delays(const TGIFImage& doc) {
    QList<int> out;
    for (int i = 0; i < doc.FrameCount(); ++i) out << doc.FrameAt(i).DelayMs();
    return out;
}

QString WritePicture(const QTemporaryDir& dir, const QString& name, QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

QString Caught(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class FrameListTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void insertedFilesBecomeFramesInTheDialogsOrder() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("base.gif"), 2)}, ui);
        QVERIFY(w);
        w->NewFrameDelayMs = 100;
        w->NewFrameDisposal = 1;
        const QStringList files{WritePicture(dir_, QStringLiteral("a.png"), {5, 4}, Qt::red),
                                WritePicture(dir_, QStringLiteral("b.jpg"), {16, 8}, Qt::white),
                                WritePicture(dir_, QStringLiteral("c.bmp"), {3, 7}, Qt::blue)};
        ui.openManyNames << files;
        w->CommandAction(QStringLiteral("insertbtn"))->trigger();

        QCOMPARE(ui.openFilters.size(), 1);
        QVERIFY(ui.openFilters[0].startsWith(QStringLiteral("All (*.png *.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf")));
        QVERIFY(ui.openFilters[0].contains(QStringLiteral("*.tga")));
        QVERIFY(ui.openFilters[0].endsWith(QStringLiteral(";;All files (*)")));
        const TGIFImage& doc = *w->Document;
        QCOMPARE(doc.FrameCount(), 5);
        const QList<QSize> sizes{{5, 4}, {16, 8}, {3, 7}};
        for (int i = 0; i < 3; ++i) {
            TGIFFrame& f = doc.FrameAt(2 + i);
            QCOMPARE(QSize(f.DecodedBitmap().Width(), f.DecodedBitmap().Height()), sizes[i]);
            QCOMPARE(f.DelayMs(), uint16_t(100));
            QCOMPARE(f.DisposalMode(), uint8_t(1));
            QVERIFY(f.HasEncodedData());
        }
        QCOMPARE(doc.FrameAt(2).DecodedBitmap().Pixel(4, 3), clRed);
        QCOMPARE(doc.CurrentIndex(), 4);
        QVERIFY(w->IsModified);
        QCOMPARE(w->StatusPanelText(0), w->Texts.Text(msgIdle));
        // One Undo removes all three.
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(Delays(doc), (QList<int>{10, 20}));
        w->IsModified = false;
    }

    void anUnreadableFileStopsTheInsertionAndKeepsWhatCameBefore() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("base2.gif"), 2)}, ui);
        QVERIFY(w);
        const QString bad = dir_.filePath(QStringLiteral("broken.png"));
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is no picture at all");
        }
        ui.openManyNames << QStringList{WritePicture(dir_, QStringLiteral("first.png"), {4, 4}, Qt::green), bad,
                                        WritePicture(dir_, QStringLiteral("never.png"), {4, 4}, Qt::blue)};
        const QString error = Caught([&] { w->CommandAction(QStringLiteral("Insertframe1"))->trigger(); });
        QVERIFY2(error.contains(bad), qPrintable(error));
        QCOMPARE(w->Document->FrameCount(), 3);
        QCOMPARE(w->StatusPanelText(0), w->Texts.Text(msgIdle));
        w->CommandAction(QStringLiteral("undobtn"))->trigger();
        QCOMPARE(Delays(*w->Document), (QList<int>{10, 20}));

        // A cancelled dialog changes nothing and keeps no snapshot.
        w->IsModified = false;
        w->CommandAction(QStringLiteral("insertbtn"))->trigger();
        QCOMPARE(w->Document->FrameCount(), 2);
        QVERIFY(!w->IsModified);
        QVERIFY(!w->HasUndoSnapshot());
    }

    void anEmptiedAnimationTakesInsertedFrames() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("emptied.gif"), 2)}, ui);
        QVERIFY(w);
        w->CommandAction(QStringLiteral("clearbtn"))->trigger();
        QVERIFY(w->CommandAction(QStringLiteral("insertbtn"))->isEnabled());
        ui.openManyNames << QStringList{WriteNumberedAnimation(dir_, QStringLiteral("source.gif"), 3)};
        w->CommandAction(QStringLiteral("insertbtn"))->trigger();
        // A GIF gives its first frame.
        QCOMPARE(w->Document->FrameCount(), 1);
        QCOMPARE(w->Document->FrameAt(0).DecodedBitmap().Pixel(0, 0), clLime);
        w->IsModified = false;
    }

    void frameNumber_data() {
        QTest::addColumn<QString>("answer"); // empty: the box is cancelled
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("modified");
        QTest::newRow("to the front") << "1" << QList<int>{30, 10, 20, 40} << QString() << true;
        QTest::newRow("to the end") << " 4 " << QList<int>{10, 20, 40, 30} << QString() << true;
        QTest::newRow("cancelled") << QString() << QList<int>{10, 20, 30, 40} << QString() << false;
        QTest::newRow("the same place") << "3" << QList<int>{10, 20, 30, 40} << QString() << false;
        QTest::newRow("one past the end") << "5" << QList<int>{10, 20, 30, 40} << "List index out of bounds (4)"
                                          << false;
        QTest::newRow("zero") << "0" << QList<int>{10, 20, 30, 40} << "List index out of bounds (-1)" << false;
        QTest::newRow("not a number") << "two" << QList<int>{10, 20, 30, 40} << "'two' is not a valid integer value"
                                      << false;
    }
    void frameNumber() {
        QFETCH(QString, answer);
        QFETCH(QList<int>, after);
        QFETCH(QString, error);
        QFETCH(bool, modified);
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("four.gif"), 4)}, ui);
        QVERIFY(w);
        w->SelectFrame(2, false);
        if (!answer.isNull()) ui.texts << answer;
        QCOMPARE(Caught([&] { w->CommandAction(QStringLiteral("numbtn"))->trigger(); }), error);
        QCOMPARE(ui.prompts, QStringList{w->Texts.Text(msgFrameNumberTitle) + u'|' +
                                         w->Texts.Text(msgFrameNumberPrompt) + QStringLiteral("|3")});
        QCOMPARE(Delays(*w->Document), after);
        QCOMPARE(w->IsModified, modified);
        QCOMPARE(w->HasUndoSnapshot(), modified);
        if (modified) QCOMPARE(w->Document->CurrentIndex(), after.indexOf(30));
        w->IsModified = false;
    }
};

int RunFrameListTests(int argc, char** argv) {
    FrameListTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "FrameListTest.moc"

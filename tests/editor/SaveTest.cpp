// Open, Save and Save as from the window: the file opened, the names
// written, the question before replacing, and the save question of closing
// never losing changes; a GIF dropped on the window opens.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "editor/SaveName.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

// Qt Test object for the window's Open and Save commands. dir_ is one temporary folder shared by
// every slot here and removed with the object, so a slot that writes a fixed name removes that
// file before it relies on the file being absent.
class SaveTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // WithGifExtension adds ".gif" unless the name already ends in ".gif", in any case. Only a dot
    // after the last slash or backslash counts, so "my.dir/anim" becomes "my.dir/anim.gif" and
    // "anim.png" becomes "anim.png.gif".
    void saveAsNames_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "anim" << "anim.gif";
        QTest::newRow("upper-case GIF kept") << "anim.GIF" << "anim.GIF";
        QTest::newRow("other extension") << "anim.png" << "anim.png.gif";
        QTest::newRow("dot in a folder name") << "my.dir/anim" << "my.dir/anim.gif";
        QTest::newRow("dot in a Windows folder name") << "my.dir\\anim" << "my.dir\\anim.gif";
    }
    void saveAsNames() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(WithGifExtension(chosen), written);
    }

    // Open asks about unsaved changes before its dialog; Cancel there, or in
    // the dialog, leaves everything as it was.
    void openReplacesTheDocumentWithTheChosenFile_data() {
        // Each row gives the flag set before Open, the answer queued for the save question,
        // whether the scripted dialog returns a name, and whether the five-frame file ends up
        // open. A modified document answered No is opened without being saved.
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer"); // to the save question
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("opened");
        QTest::newRow("clean, chosen") << false << int(UiServices::Answer::No) << true << true;
        QTest::newRow("clean, dialog cancelled") << false << int(UiServices::Answer::No) << false << false;
        QTest::newRow("modified, No") << true << int(UiServices::Answer::No) << true << true;
        QTest::newRow("modified, Cancel") << true << int(UiServices::Answer::Cancel) << true << false;
    }
    void openReplacesTheDocumentWithTheChosenFile() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, chosen);
        QFETCH(bool, opened);
        // The files have two and five frames, so FrameCount alone tells which one is open after
        // the command.
        const QString first = WriteNumberedAnimation(dir_, QStringLiteral("first.gif"), 2);
        const QString second = WriteNumberedAnimation(dir_, QStringLiteral("second.gif"), 5);
        ScriptedUi ui;
        auto w = StartWindow({first}, ui);
        QVERIFY(w);
        w->Session().SetModified(modified);
        // The answer is queued for the clean rows too; when no question is asked it is simply
        // never used.
        ui.answers = {UiServices::Answer(answer)};
        // With no name queued, the scripted open dialog behaves as cancelled.
        if (chosen) ui.openNames << second;
        // The tool button's action is only checked for being enabled; the menu action "open1" is
        // the one triggered.
        QVERIFY(w->CommandAction(QStringLiteral("openbtn"))->isEnabled());
        w->CommandAction(QStringLiteral("open1"))->trigger();
        // Trace of "modified, Cancel": one question, no dialog, still two frames, still the first
        // file's name and the flag still set.
        QCOMPARE(ui.questions.size(), modified ? 1 : 0);
        QCOMPARE(ui.openDialogs, modified && answer == int(UiServices::Answer::Cancel) ? 0 : 1);
        QCOMPARE(w->Session().Document().FrameCount(), opened ? 5 : 2);
        QCOMPARE(w->Session().CurrentFileName(), opened ? second : first);
        QCOMPARE(w->Session().IsModified(), opened ? false : modified);
        QVERIFY(ui.errors.isEmpty());
        // Cleared so the window is destroyed with no unsaved changes to ask about.
        w->Session().SetModified(false);
    }

    // Save frame as: a name without ".bmp" gets it, ".BMP" stays as typed, a
    // typed ".png" writes a PNG whose transparent colour is see-through; an
    // existing file is asked about.
    void saveFrameAsWritesTheCurrentFrame_data() {
        // The same naming rule as for GIFs, but with ".bmp", except that a typed ".png" is kept
        // and selects PNG output.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("seeThrough");
        QTest::newRow("no extension") << "pic" << "pic.bmp" << false;
        QTest::newRow("upper-case BMP kept") << "pic.BMP" << "pic.BMP" << false;
        QTest::newRow("other extension") << "pic.gif" << "pic.gif.bmp" << false;
        QTest::newRow("PNG") << "pic.png" << "pic.png" << true;
    }
    void saveFrameAsWritesTheCurrentFrame() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, seeThrough);
        // Frame 1 is 5x4 blue and frame 0 is 8x6 red, so the size of the written image tells which
        // frame was saved.
        const QString gif = WriteAnimation(dir_, QStringLiteral("frames.gif"), {{8, 6, clRed, 100}, {5, 4, clBlue, 100}});
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);
        w->Session().Document().SetCurrentIndex(1);
        // Blue becomes frame 1's transparent colour. PNG must write it with alpha 0, while BMP
        // keeps it opaque, and the mask below checks it is pure blue 0x0000FF.
        w->Session().Document().FrameAt(1).SetTransparencyColor(clBlue);
        const QString path = dir_.filePath(written);
        // A file left by an earlier row would bring up the replace question, which this first save
        // does not script.
        QFile::remove(path);
        ui.saveNames << dir_.filePath(typed);
        w->CommandAction(QStringLiteral("Saveframeas1"))->trigger();
        QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(u'|')));
        const QImage image(path);
        QCOMPARE(image.size(), QSize(5, 4));
        QCOMPARE(qAlpha(image.pixel(2, 2)), seeThrough ? 0 : 255);
        if (!seeThrough) QCOMPARE(image.pixel(2, 2) & 0xFFFFFF, 0x0000FFu);

        // Written again: the question first; No keeps the file.
        const qint64 size = QFileInfo(path).size();
        // Frame 0 is 8x6, so a rewrite would change the image from 5x4. Together with the byte
        // size recorded above, this shows that No kept the file untouched.
        w->Session().Document().SetCurrentIndex(0);
        ui.saveNames << dir_.filePath(typed);
        ui.answers = {UiServices::Answer::No};
        w->CommandAction(QStringLiteral("Saveframeas1"))->trigger();
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(QImage(path).size(), QSize(5, 4));
        QCOMPARE(QFileInfo(path).size(), size);
        QFile::remove(path);
        w->Session().SetModified(false);
    }

    // The upper-case ".GIF" name checks that a drop is not limited to a lower-case extension.
    void aDroppedGifOpens() {
        const QString gif = WriteNumberedAnimation(dir_, QStringLiteral("dropped.GIF"), 4);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(gif)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &enter);
        // The drag must be accepted on entering; the drop is then sent as a separate event.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &drop);
        // QTRY_COMPARE polls until the count matches, so the file may open after sendEvent has
        // returned.
        QTRY_COMPARE(w->Session().Document().FrameCount(), 4);
        QCOMPARE(w->Session().CurrentFileName(), gif);
    }

    void saveOfANewAnimationAsksForANameAndWritesIt() {
        const QString source = WriteNumberedAnimation(dir_, QStringLiteral("source.gif"), 3);
        ScriptedUi ui;
        auto w = StartWindow({source}, ui);
        QVERIFY(w);
        w->Session().SetCurrentFileName({}); // as after New with frames added
        w->Session().SetModified(true);
        // The target has no extension, so Save must write "saved.gif" and take that as the
        // document's name.
        const QString target = dir_.filePath(QStringLiteral("saved"));
        ui.saveNames << target;
        w->savebtnClick();
        QCOMPARE(ui.saveDialogs.size(), 1);
        QCOMPARE(w->Session().CurrentFileName(), target + ".gif");
        QVERIFY(!w->Session().IsModified());
        QVERIFY(w->windowTitle().contains(QStringLiteral("saved.gif")));
        // Reading the written file back proves it holds all three frames, not merely that some
        // file exists.
        TGIFImage back;
        back.ReadGifFile(QFile::encodeName(target + ".gif").toStdString());
        QCOMPARE(back.FrameCount(), 3);
        // A second Save writes to the same file without asking.
        w->Session().SetModified(true);
        w->savebtnClick();
        // Still one dialog: now that a name is known, Save writes straight to it.
        QCOMPARE(ui.saveDialogs.size(), 1);
        QVERIFY(!w->Session().IsModified());
        w->Session().SetModified(false);
    }

    // The chosen "taken.png" becomes "taken.png.gif", which already exists. The dialog never saw
    // that name, so the editor asks before replacing it, and No must leave both the old bytes and
    // the document's name alone.
    void replacingAFileThatTheDialogDidNotNameIsAsked() {
        const QString source = WriteNumberedAnimation(dir_, QStringLiteral("two.gif"), 2);
        const QString existing = dir_.filePath(QStringLiteral("taken.png.gif"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The bytes are not a GIF, so any rewrite would show up in the content.
            f.write("keep me");
        }
        ScriptedUi ui;
        auto w = StartWindow({source}, ui);
        QVERIFY(w);
        ui.saveNames << dir_.filePath(QStringLiteral("taken.png"));
        ui.answers.push_back(UiServices::Answer::No);
        w->saveasbtnClick();
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(w->Session().CurrentFileName(), source);
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void closingWithChangesKeepsTheWindowWhenTheSaveIsCancelled() {
        const QString source = WriteNumberedAnimation(dir_, QStringLiteral("close.gif"), 2);
        ScriptedUi ui;
        auto w = StartWindow({source}, ui);
        QVERIFY(w);
        w->Session().SetCurrentFileName({});
        w->Session().SetModified(true);
        // Yes to the save question. No name is queued, so the save dialog that follows is
        // cancelled and close() returns false.
        ui.answers.push_back(UiServices::Answer::Yes); // save the changes ...
        QVERIFY(!w->close());                         // ... but the save dialog is cancelled
        QVERIFY(w->isVisible());
        QVERIFY(w->Session().IsModified());
        QCOMPARE(ui.saveDialogs.size(), 1);

        const QString target = dir_.filePath(QStringLiteral("closed.gif"));
        // Second attempt: Yes again, this time with a name queued, so the save succeeds and the
        // window closes.
        ui.answers.push_back(UiServices::Answer::Yes);
        ui.saveNames << target;
        QVERIFY(w->close());
        QVERIFY(QFile::exists(target));
    }
};

// Runs every slot of SaveTest with the given command-line arguments and returns QTest::qExec's
// result, which is zero when all pass.
int RunSaveTests(int argc, char** argv) {
    SaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SaveTest.moc"

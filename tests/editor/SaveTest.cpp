// Save and Save as from the window: the names written, the question before
// replacing, and the save question of closing never losing changes.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "editor/SaveName.h"

#include <QFile>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

class SaveTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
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

    void saveOfANewAnimationAsksForANameAndWritesIt() {
        const QString source = WriteNumberedAnimation(dir_, QStringLiteral("source.gif"), 3);
        ScriptedUi ui;
        auto w = StartWindow({source}, ui);
        QVERIFY(w);
        w->CurrentFileName.clear(); // as after New with frames added
        w->IsModified = true;
        const QString target = dir_.filePath(QStringLiteral("saved"));
        ui.saveNames << target;
        w->savebtnClick();
        QCOMPARE(ui.saveDialogs.size(), 1);
        QCOMPARE(w->CurrentFileName, target + ".gif");
        QVERIFY(!w->IsModified);
        QVERIFY(w->windowTitle().contains(QStringLiteral("saved.gif")));
        TGIFImage back;
        back.ReadGifFile(QFile::encodeName(target + ".gif").toStdString());
        QCOMPARE(back.FrameCount(), 3);
        // A second Save writes to the same file without asking.
        w->IsModified = true;
        w->savebtnClick();
        QCOMPARE(ui.saveDialogs.size(), 1);
        QVERIFY(!w->IsModified);
        w->IsModified = false;
    }

    void replacingAFileThatTheDialogDidNotNameIsAsked() {
        const QString source = WriteNumberedAnimation(dir_, QStringLiteral("two.gif"), 2);
        const QString existing = dir_.filePath(QStringLiteral("taken.png.gif"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        ScriptedUi ui;
        auto w = StartWindow({source}, ui);
        QVERIFY(w);
        ui.saveNames << dir_.filePath(QStringLiteral("taken.png"));
        ui.answers.push_back(UiServices::Answer::No);
        w->saveasbtnClick();
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(w->CurrentFileName, source);
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void closingWithChangesKeepsTheWindowWhenTheSaveIsCancelled() {
        const QString source = WriteNumberedAnimation(dir_, QStringLiteral("close.gif"), 2);
        ScriptedUi ui;
        auto w = StartWindow({source}, ui);
        QVERIFY(w);
        w->CurrentFileName.clear();
        w->IsModified = true;
        ui.answers.push_back(UiServices::Answer::Yes); // save the changes ...
        QVERIFY(!w->close());                         // ... but the save dialog is cancelled
        QVERIFY(w->isVisible());
        QVERIFY(w->IsModified);
        QCOMPARE(ui.saveDialogs.size(), 1);

        const QString target = dir_.filePath(QStringLiteral("closed.gif"));
        ui.answers.push_back(UiServices::Answer::Yes);
        ui.saveNames << target;
        QVERIFY(w->close());
        QVERIFY(QFile::exists(target));
    }
};

int RunSaveTests(int argc, char** argv) {
    SaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SaveTest.moc"

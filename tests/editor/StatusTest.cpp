// The status panels, the caption and the message texts.
#include <QFileInfo>
#include "TestSupport.h"
#include "editor/Tnewfrm.h"
#include "editor/Tpropdlg.h"
#include "editor/Tresfrm.h"

#include "editor/InterfaceTexts.h"

#include <QFile>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

// Test fixture for the status bar, caption and interface texts. `dir_` lives as long as the
// fixture, so every file a test writes stays until all tests have run. `WriteLanguageFile` always
// writes the same name in `dir_`, so each call replaces the language file of the call before it.
class StatusTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void panelsAndCaptionFollowTheDocument() {
        // Delays of 100, 250 and 1250 ms make the total and the per-cell times below differ from
        // frame to frame.
        const QString path = WriteAnimation(dir_, QStringLiteral("status.gif"),
                                            {{32, 24, clRed, 100}, {32, 24, clLime, 250}, {32, 24, clBlue, 1250}});
        // The assertions below show what these keys hold: 120 is the idle text, 121 the loading
        // text, and 200 and 201 the frame word and the seconds unit.
        const QString language = WriteLanguageFile(dir_, "[EN]\n120=Ready\n121=Loading...\n200=Frame\n201=s\n");
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // With no document open, the caption is the program name alone.
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3"));
        // Points the program folder at the folder that holds the language file just written,
        // before the EN texts are loaded.
        w->SetProgramFolder(QFileInfo(language).path());
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        QString loadingText;
        // Keeps the window's own progress handler so the wrapper can pass each report on to it; if
        // it did not, the window would never see the progress.
        auto show = w->Session().Document().OnProgress;
        // Panel 0 is read before each report is forwarded. `loadingText` therefore ends up holding
        // what the panel showed during the last report of the load.
        w->Session().Document().OnProgress = [&](ProgressStage stage, int percent, const std::string& message) {
            loadingText = w->StatusPanelText(0);
            show(stage, percent, message);
        };
        w->OpenDocumentFile(path);
        QCOMPARE(loadingText, QStringLiteral("Loading..."));
        QCOMPARE(w->StatusPanelText(0), QStringLiteral("Ready"));
        // All three frames are 32 x 24, so only this one size can be shown.
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("32x24"));
        QCOMPARE(w->StatusPanelText(2), QStringLiteral("1.6 s")); // 10 + 25 + 125 hundredths
        QCOMPARE(w->StatusPanelText(3), QStringLiteral("Frame 1/3"));
        QCOMPARE(w->StatusPanelText(4), QString());
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3 - status.gif"));
        // The per-cell time labels drop trailing zeros: 100 ms shows as "0.1 s" and 1250 ms as
        // "1.25 s".
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("time_l1"))->text(), QStringLiteral("0.1 s"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("time_l3"))->text(), QStringLiteral("1.25 s"));
        // Panel 3 is compared only after an explicit refresh, so this checks what the refresh
        // works out from the new current frame.
        w->SelectFrame(1, false);
        w->UpdateStatusBar();
        QCOMPARE(w->StatusPanelText(3), QStringLiteral("Frame 2/3"));

        // A change the window only hears of from the session: size and total time follow, then Undo.
        emit w->ResizeDialog()->resizeRequested(true, 64, 48);
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("64x48"));
        // Grayscale and then Undo bring back the state after the resize, so the size panel must
        // still read 64x48.
        w->CommandAction(QStringLiteral("AllFrames7"))->trigger(); // grayscale every frame
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("64x48"));
        // The delay is changed on the document directly and no refresh is called. 1000 + 250 +
        // 1250 ms = 2500 ms, which shows as "2.5 s".
        w->Session().Document().FrameAt(0).SetDelayMs(1000);
        QCOMPARE(w->StatusPanelText(2), QStringLiteral("2.5 s"));
        // Marks the session unmodified before the window is destroyed at the end of the scope.
        w->Session().SetModified(false);
    }

    // After every change the status bar describes the animation as it now is:
    // working the panels out again changes none of them.
    void panelsFollowEveryCommand_data() {
        // Each row is a list of action object names, run in order. "apply" and "new-ok" are not
        // actions: the loop below handles them itself.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("delete") << QStringList{"deletebtn"};
        QTest::newRow("cut") << QStringList{"cutbtn"};
        QTest::newRow("erase all") << QStringList{"clearbtn"};
        QTest::newRow("paste as new") << QStringList{"copybtn", "Pasteasnew1"};
        // Take the current frame's format, go to the last frame, and open the set-to-all dialog;
        // "apply" then clicks that dialog's Button1.
        QTest::newRow("set format to all") << QStringList{"Getformat1", "Lastbtn", "Setformattoall1", "apply"};
        // The new-animation dialog is confirmed with its Button2. The insert command then takes
        // its file list from `openManyNames`.
        QTest::newRow("insert into a new animation") << QStringList{"newbtn", "new-ok", "insertbtn"};
    }
    void panelsFollowEveryCommand() {
        QFETCH(QStringList, steps);
        const QString path = WriteAnimation(dir_, QStringLiteral("panels.gif"),
                                            {{32, 24, clRed, 100}, {16, 40, clLime, 250}, {8, 8, clBlue, 1250}});
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        w->SelectFrame(1, false);
        // Queues one answer for the several-files open dialog. Only the insert row asks for it.
        ui.openManyNames << QStringList{path};
        for (const QString& step : steps) {
            if (step == QLatin1String("apply")) {
                w->FrameFormatDialog()->Button1->click();
            } else if (step == QLatin1String("new-ok")) {
                w->NewDialog()->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
            } else {
                QAction* action = w->CommandAction(step);
                // A missing or disabled action ends the row at once, with the step's name as the
                // failure message.
                QVERIFY2(action && action->isEnabled(), qPrintable(step));
                action->trigger();
            }
        }
        // Panels 1 to 3 are recorded as the commands left them, then worked out again. Equal texts
        // mean the commands already brought them up to date.
        QStringList shown;
        for (int panel = 1; panel <= 3; ++panel) shown << w->StatusPanelText(panel);
        w->UpdateStatusBar();
        for (int panel = 1; panel <= 3; ++panel) QCOMPARE(shown[panel - 1], w->StatusPanelText(panel));
        QVERIFY(ui.errors.isEmpty());
        w->Session().SetModified(false);
        // Empties the clipboard so the copy and cut rows leave nothing behind for later tests.
        QGuiApplication::clipboard()->clear();
    }

    // The animation that was open stays, and the status bar keeps describing it.
    void failedOpenKeepsTheStatusOfTheOpenAnimation() {
        const QString good = WriteNumberedAnimation(dir_, QStringLiteral("good3.gif"), 3);
        // The file starts like a GIF but holds no valid image after that, so opening it fails
        // while it is being read.
        const QString bad = dir_.filePath(QStringLiteral("bad3.gif"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("GIF89a but not really");
        file.close();
        ScriptedUi ui;
        auto w = StartWindow({good}, ui);
        QVERIFY(w);
        // The language file holds only the frame word and the unit, so panel 3 reads "Frame 3/3".
        w->SetProgramFolder(QFileInfo(WriteLanguageFile(dir_, "[EN]\n200=Frame\n201=s\n")).path());
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        w->SelectFrame(2, false);
        w->UpdateStatusBar();
        QCOMPARE(w->StatusPanelText(3), QStringLiteral("Frame 3/3"));
        // Remembers the total time of the open animation, to compare after the failed open.
        const QString time = w->StatusPanelText(2);
        // The failure leaves `OpenDocumentFile` as an exception. The test expects that, and it
        // expects the open animation to stay shown.
        QVERIFY_THROWS_EXCEPTION(std::exception, w->OpenDocumentFile(bad));
        QCOMPARE(w->StatusPanelText(3), QStringLiteral("Frame 3/3"));
        QCOMPARE(w->StatusPanelText(2), time);
        // Panel 0 is back at the idle text, whatever that text resolves to with this language
        // file.
        QCOMPARE(w->StatusPanelText(0), w->Texts().Text(msgIdle));
    }

    void messageTexts_data() {
        // Each row gives the raw file bytes, the language code, the key and the expected text. An
        // empty expected text means the key was not found.
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("section name in any case") << QByteArray("[en]\n120=Ready\n") << "EN" << 120 << "Ready";
        // Key 120 exists only in the RUS section, so the EN lookup finds nothing.
        QTest::newRow("other sections are not read") << QByteArray("[RUS]\n120=X\n[EN]\n121=Y\n") << "EN" << 120 << "";
        QTest::newRow("missing key") << QByteArray("[EN]\n120=Ready\n") << "EN" << 132 << "";
        QTest::newRow("missing file") << QByteArray() << "EN" << 120 << "";
        QTest::newRow("no language code") << QByteArray("[EN]\n120=Ready\n") << "" << 120 << "";
        // The CRLF line end is removed, but the blanks before it stay part of the value.
        QTest::newRow("trailing blanks stay") << QByteArray("[EN]\r\n85=Left:  \r\n") << "EN" << 85 << "Left:  ";
        // The lower-case code "ua" still finds the [UA] section.
        QTest::newRow("UTF-8") << QByteArray("[UA]\n120=Готово\n") << "ua" << 120 << "Готово";
        // Per the row name, a line that is not UTF-8 is expected to be read in the Cyrillic code
        // page.
        QTest::newRow("Cyrillic code page") << QByteArray("[RUS]\n120=\xC3\xEE\xF2\xEE\xE2\n") << "RUS" << 120
                                            << "Готов";
        // Decided line by line: a stray byte elsewhere leaves the UTF-8 lines alone.
        QTest::newRow("stray byte in a comment") << QByteArray("; caf\xE9\n[RUS]\n120=Готово\n") << "RUS" << 120
                                                 << "Готово";
        // One section holds a UTF-8 line and a code-page line; each of the two rows below asks for
        // one of them.
        const QByteArray mixed("[UA]\n20=Файл\n120=\xC3\xEE\xF2\xEE\xE2\n");
        QTest::newRow("mixed, UTF-8 line") << mixed << "UA" << 20 << "Файл";
        QTest::newRow("mixed, code-page line") << mixed << "UA" << 120 << "Готов";
    }
    void messageTexts() {
        QFETCH(QByteArray, file);
        QFETCH(QString, code);
        QFETCH(int, key);
        QFETCH(QString, text);
        // Each row gets its own folder, so no row reads a language file that `dir_` or an earlier
        // row left behind.
        QTemporaryDir dir;
        // For the "missing file" row, the path names a file that is never written.
        const QString path = file.isEmpty() ? dir.filePath(QStringLiteral("none.lng")) : WriteLanguageFile(dir, file);
        InterfaceTexts texts;
        texts.Load(path, code);
        QCOMPARE(texts.Text(key), text);
    }
};

// Runs every test slot of the fixture. It returns `QTest::qExec`'s result, which is nonzero when
// any test failed.
int RunStatusTests(int argc, char** argv) {
    StatusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StatusTest.moc"

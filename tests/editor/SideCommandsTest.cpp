// The commands around the editing, each with stand-ins for the programs they
// hand over to: a picture editor (a script changing a pixel), the desktop's
// opener and mail hand-over (scripts on the PATH recording what they got),
// and printing to a PDF file turned back into pictures with pdftoppm.
#include "FakeContext.h"
#include "TestSupport.h"
#include "editor/Tadlg.h"
#include "editor/TestPages.h"
#include "editor/Topt.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/QtImage.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// TColor keeps red in the low byte and blue in the high one, the reverse of QRgb; the print test
// fills a frame with kRed and then looks for it as the QRgb 0xFF0000.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// Both pictures are converted to RGB32 so that QImage comparisons, which also compare the format,
// depend only on the pixels; the undo check compares two results of this function.
QImage FramePicture(TGIFFrame& frame) { return ToQImage(frame.DecodedBitmap()).convertToFormat(QImage::Format_RGB32); }

} // namespace

class SideCommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString bin_, oldPath_;

    // A program on the PATH that writes its arguments, one per line, into NAME.log.
    void StandIn(const QString& name, const QByteArray& extra = {}) {
        const QString path = QDir(bin_).filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script appends with >>, so each run adds its lines after the earlier ones; init()
        // deletes the logs before each test, so a log holds only that test's calls.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(Log(name)) + "'\n" + extra);
        f.close();
        // Without the owner-execute bit the program could not be started through PATH.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // Logs are kept in the temporary folder rather than in bin_, so they never appear as programs
    // on PATH.
    QString Log(const QString& name) const { return dir_.filePath(name + QStringLiteral(".log")); }
    QStringList Logged(const QString& name) const {
        QFile f(Log(name));
        if (!f.open(QIODevice::ReadOnly)) return {};
        // SkipEmptyParts drops the empty piece after the last newline, so two arguments give
        // exactly two entries.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // A stand-in picture editor: waits for the file GO, then paints pixel (1, 1) green.
    QString Editor(const QByteArray& body) {
        // Every call rewrites the same script, so a test has one editor at a time; the returned
        // path is used as the editor command.
        const QString path = dir_.filePath(QStringLiteral("picture-editor.sh"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // FiveFrames deletes this file, so each editor script waits until the test creates it.
    QString Go() const { return dir_.filePath(QStringLiteral("GO")); }
    QByteArray PaintsWhenGo() const {
        // Polling every 0.05 s keeps the frame out while the test changes the document; convert
        // then paints pixel (1, 1) of the file passed as $1 in place.
        return "while [ ! -e '" + QFile::encodeName(Go()) + "' ]; do sleep 0.05; done\n"
               "convert \"$1\" -fill '#00FF00' -draw 'point 1,1' \"$1\"";
    }

    // Five frames of 6 x 5; frame 3 has every property a new picture must keep.
    std::unique_ptr<Tmain> FiveFrames(ScriptedUi& ui, const QString& editor) {
        // Each entry gives width, height, colour and delay, so the delays are 10 to 50; the extra
        // 2, 1 on the third frame is the offset later expected as LeftTop {2, 1}.
        const QString gif = WriteAnimation(dir_, QStringLiteral("five.gif"),
                                           {{6, 5, clWhite, 10}, {6, 5, clBlack, 20}, {6, 5, kRed, 30, 2, 1},
                                            {6, 5, kBlue, 40}, {6, 5, TColor(0x00FFFF), 50}});
        // A null window is returned unchanged, so the caller's QVERIFY(w) fails.
        auto w = StartWindow({gif}, ui);
        if (!w) return w;
        TGIFFrame& third = w->Session().Document().FrameAt(2);
        // These properties are set after loading, so the edit test can check that a returned
        // picture keeps them.
        third.SetCommentLines({"kept"});
        third.SetTransparencyColor(kRed);
        third.SetDisposalMode(Disposal::RestoreBackground);
        // Clearing the flag lets the tests see whether sending out or bringing back a frame sets
        // it.
        w->Session().SetModified(false);
        // The field is looked up by object name; its text is the command line, for example a path
        // followed by %f.
        w->findChild<QLineEdit*>(QStringLiteral("PictureEditor"))->setText(editor);
        // With index 2 current, the edit command sends out the third frame.
        w->Session().Document().SetCurrentIndex(2);
        QFile::remove(Go());
        return w;
    }

private slots:
    // This runs once before all tests; ':' is the Unix PATH separator.
    void initTestCase() {
        bin_ = dir_.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin_);
        oldPath_ = qEnvironmentVariable("PATH");
        qputenv("PATH", (bin_ + u':' + oldPath_).toUtf8());
    }
    // Restores the PATH saved in initTestCase.
    void cleanupTestCase() { qputenv("PATH", oldPath_.toUtf8()); }
    // This runs before every test function and every data row, so each starts with no logs.
    void init() {
        for (const char* name : {"xdg-open", "xdg-email"}) QFile::remove(Log(QLatin1String(name)));
    }

    // ---- Edit frame ----

    void editedFrameGoesBackWhereItCameFrom_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("backAt");
        QTest::addColumn<QList<int>>("delays");
        QTest::newRow("nothing") << "" << 2 << QList<int>{10, 20, 30, 40, 50};
        QTest::newRow("another frame looked at") << "look" << 2 << QList<int>{10, 20, 30, 40, 50};
        // ShiftFrame(2, 0) moves the delay-30 frame to the front, so the order becomes 30, 10, 20,
        // 40, 50 and the frame comes back at index 0.
        QTest::newRow("moved to the front") << "move" << 0 << QList<int>{30, 10, 20, 40, 50};
        // A 2 x 2 frame with delay 0 is appended and moved to the front, which pushes the edited
        // frame from 2 to 3.
        QTest::newRow("frames inserted before") << "insert" << 3 << QList<int>{0, 10, 20, 30, 40, 50};
        // Once its place is gone, the frame comes back appended at the end, at index 4, after 10,
        // 20, 40, 50.
        QTest::newRow("deleted") << "delete" << 4 << QList<int>{10, 20, 40, 50, 30};
    }
    void editedFrameGoesBackWhereItCameFrom() {
        QFETCH(QString, meanwhile);
        QFETCH(int, backAt);
        QFETCH(QList<int>, delays);
        ScriptedUi ui;
        auto w = FiveFrames(ui, Editor(PaintsWhenGo()));
        QVERIFY(w);
        TGIFImage& doc = w->Session().Document();
        // Captured before sending, for the untouched-pixel check and for the undo comparison.
        const QImage before = FramePicture(doc.FrameAt(2));
        Choose(*w, "Edit2");
        QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(u'|')));
        // The status bar numbers frames from 1, so index 2 is shown as 3.
        QCOMPARE(w->StatusPanelText(0), w->Message(msgFrameOut).arg(3));
        QVERIFY(!w->Session().IsModified());

        if (meanwhile == QLatin1String("look")) doc.SetCurrentIndex(4);
        if (meanwhile == QLatin1String("move")) doc.ShiftFrame(2, 0);
        if (meanwhile == QLatin1String("insert")) {
            TBitmap small(2, 2, PixelFormat::pf24bit);
            doc.AppendFrame(&small);
            doc.ShiftFrame(5, 0);
        }
        if (meanwhile == QLatin1String("delete")) doc.RemoveFrame(2);
        // Cleared again, so the later IsModified check can only pass if bringing the frame back
        // sets the flag.
        w->Session().SetModified(false);
        // Creating GO releases the waiting script; the temporary QFile creates the file and closes
        // it at once.
        QFile(Go()).open(QIODevice::WriteOnly);

        // The editor runs on its own, so this waits up to 15 s for the out message to be replaced.
        QTRY_VERIFY_WITH_TIMEOUT(w->StatusPanelText(0) != w->Message(msgFrameOut).arg(3), 15000);
        QCOMPARE(w->StatusPanelText(0),
                 w->Message(meanwhile == QLatin1String("delete") ? msgFrameBackAppended : msgFrameBack).arg(backAt + 1));
        QCOMPARE(Delays(doc), delays);
        QCOMPARE(doc.CurrentIndex(), backAt);
        TGIFFrame& back = doc.FrameAt(backAt);
        const QImage after = FramePicture(back);
        QCOMPARE(after.size(), before.size());
        // The alpha byte is masked off, leaving only the green painted by the editor.
        QCOMPARE(after.pixel(1, 1) & 0xFFFFFF, 0x00FF00u);
        // A pixel the editor did not touch must be unchanged, so only the painted pixel differs.
        QCOMPARE(after.pixel(3, 3), before.pixel(3, 3));
        QCOMPARE(back.LeftTop(), (TPoint{2, 1}));
        QCOMPARE(back.TransparencyColor(), kRed);
        QCOMPARE(back.DisposalMethod(), Disposal::RestoreBackground);
        QVERIFY(back.Comment() && *back.Comment() == TextLines{"kept"});
        QVERIFY(w->Session().IsModified());

        // One undo step brings the old picture back.
        const uint64_t identity = back.Identity();
        Choose(*w, "Undo1");
        const int old = doc.IndexOfFrame(identity);
        // After a delete, the return added a frame; undoing it leaves the four frames that
        // remained.
        if (meanwhile == QLatin1String("delete")) {
            QCOMPARE(doc.FrameCount(), 4);
        } else {
            // In every other case the frame with that identity is still present and holds the
            // picture from before the edit.
            QVERIFY(old >= 0);
            QCOMPARE(FramePicture(doc.FrameAt(old)), before);
        }
        w->Session().SetModified(false);
    }

    void anEditThatBringsNothingBackChangesNothing_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("note");
        // "fails" runs a script that exits with status 3; "cannot start" points the command at a
        // program that does not exist.
        QTest::newRow("fails") << "exit 3" << int(msgFrameEditFailed);
        QTest::newRow("cannot start") << "" << int(msgNoPictureEditor);
    }
    void anEditThatBringsNothingBackChangesNothing() {
        QFETCH(QString, editor);
        QFETCH(int, note);
        ScriptedUi ui;
        auto w = FiveFrames(ui, editor.isEmpty() ? QStringLiteral("/nonexistent/editor %f")
                                                 : Editor(editor.toUtf8()));
        QVERIFY(w);
        const uint64_t revision = w->Session().Document().FrameAt(2).Revision();
        Choose(*w, "Edit2");
        // The no-editor message takes the program path without its %f argument; the other messages
        // take the frame number, 3.
        const QString expected = note == msgNoPictureEditor
                                     ? w->Message(msgNoPictureEditor).arg(QStringLiteral("/nonexistent/editor"))
                                     : w->Message(note).arg(3);
        // The result arrives asynchronously, so the check polls for up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(w->StatusPanelText(0), expected, 10000);
        // An unchanged Revision, a clear modified flag and no undo step together show that nothing
        // was applied.
        QCOMPARE(w->Session().Document().FrameAt(2).Revision(), revision);
        QVERIFY(!w->Session().IsModified());
        QVERIFY(!w->Session().CanUndo());
        QVERIFY(ui.errors.isEmpty());
    }

    void aSecondEditWaitsForTheFirst() {
        ScriptedUi ui;
        auto w = FiveFrames(ui, Editor(PaintsWhenGo()));
        QVERIFY(w);
        Choose(*w, "Edit2");
        // Another frame is made current, so the second request would send out the first frame.
        w->Session().Document().SetCurrentIndex(0);
        Choose(*w, "edit3");
        // The refusal is immediate and its message takes no frame number.
        QCOMPARE(w->StatusPanelText(0), w->Message(msgFrameAlreadyOut));
        QFile(Go()).open(QIODevice::WriteOnly);
        // The first request still completes, bringing frame 3 back.
        QTRY_COMPARE_WITH_TIMEOUT(w->StatusPanelText(0), w->Message(msgFrameBack).arg(3), 15000);
        // The first frame was never sent.
        QCOMPARE(FramePicture(w->Session().Document().FrameAt(0)).pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
        w->Session().SetModified(false);
    }

    // ---- Print ----

    void printingPutsEveryFrameOnPaperAndLeavesTheClipboard() {
        // A missing tool makes the test fail instead of being skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QFAIL("pdftoppm is missing: run scripts/install-deps");
        FakeContext f;
        TGIFImage& doc = f.session.Document();
        // Three solid 60 x 40 frames; FrameCount after each append is 1, 2, 3, so the delays are
        // 100, 200, 300.
        for (const TColor c : {kRed, kGreen, kBlue}) {
            TBitmap b(60, 40, PixelFormat::pf24bit);
            TBitmapCanvas canvas(b);
            canvas.BrushColor = c;
            canvas.FillRect(Bounds(0, 0, 60, 40));
            doc.AppendFrame(&b);
            doc.FrameAt(doc.FrameCount() - 1).SetDelayMs(uint16_t(100 * doc.FrameCount()));
        }
        // The text is set first so the test can check that printing leaves the clipboard
        // untouched.
        QGuiApplication::clipboard()->setText(QStringLiteral("what the user copied"));
        const QString pdf = dir_.filePath(QStringLiteral("frames.pdf"));
        QFile::remove(pdf);
        QString docName;
        // The scripted UI hands each modal dialog to this hook; dynamic_cast on a reference throws
        // if the dialog is not a print dialog. The output is redirected to a PDF file and the
        // dialog is accepted.
        f.ui.modal = [&](QDialog& dialog) {
            QPrinter* printer = dynamic_cast<QPrintDialog&>(dialog).printer();
            docName = printer->docName();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        };
        QVERIFY(f.Run(CommandId::Print));
        // One progress step per frame of three: 100 * 1 / 3 gives 33 and 100 * 2 / 3 = 66.7 rounds
        // to 67.
        QCOMPARE(f.work.steps, (QList<int>{33, 67, 100}));
        QCOMPARE(docName, QStringLiteral("Korbelt by Tovarel software"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("what the user copied"));

        const QString prefix = dir_.filePath(QStringLiteral("page"));
        // pdftoppm renders at 96 dpi to PNG files named prefix-1.png, prefix-2.png and so on, and
        // returns 0 on success.
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                                                QStringLiteral("-png"), pdf, prefix}),
                 0);
        const QImage page(prefix + QStringLiteral("-1.png"));
        QVERIFY(!page.isNull());
        // With no second page, all three frames must fit on one page.
        QVERIFY(!QFile::exists(prefix + QStringLiteral("-2.png")));
        // Each frame is there whole at its size on a 96 dpi screen, in order from the left.
        QHash<QRgb, int> area, left;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                // The PDF's colours come back within a step or two of the frames'.
                const QRgb v = page.pixel(x, y);
                // Channels above 240 count as 255 and below 16 as 0; anything between returns -1,
                // so blended edge pixels are skipped.
                const auto full = [](int c) { return c > 240 ? 0xFF : c < 16 ? 0 : -1; };
                const int r = full(qRed(v)), g = full(qGreen(v)), b = full(qBlue(v));
                if (r < 0 || g < 0 || b < 0) continue;
                const QRgb p = qRgb(r, g, b) & 0xFFFFFF;
                // Only the three pure primaries are counted, so white paper and other colours are
                // ignored.
                if (p != 0xFF0000 && p != 0x00FF00 && p != 0x0000FF) continue;
                ++area[p];
                // Tracks the leftmost column of each colour, for the order check.
                if (!left.contains(p) || x < left[p]) left[p] = x;
            }
        for (const QRgb c : {QRgb(0xFF0000), QRgb(0x00FF00), QRgb(0x0000FF)})
            QVERIFY2(std::abs(area.value(c) - 60 * 40) < 60 + 40 + 4, qPrintable(QString::number(area.value(c))));
        // Left edges increasing from red to green to blue means the frames are printed in order.
        QVERIFY(left.value(0xFF0000) < left.value(0x00FF00));
        QVERIFY(left.value(0x00FF00) < left.value(0x0000FF));
    }

    // No hook is set here, so the dialog is not accepted: exactly one dialog is shown and no
    // progress is reported.
    void printingIsCancelledWithTheDialog() {
        FakeContext f;
        TBitmap b(4, 4, PixelFormat::pf24bit);
        f.session.Document().AppendFrame(&b);
        QVERIFY(f.Run(CommandId::Print));
        QCOMPARE(f.ui.modalDialogs, 1);
        QVERIFY(f.work.steps.isEmpty());
    }

    // ---- Send ----

    void sendSavesAndAttachesExactlyTheFile() {
        StandIn(QStringLiteral("xdg-email"));
        FakeContext f;
        // The space in the file name checks that the path reaches the mail program as one
        // argument.
        const QString gif = WriteNumberedAnimation(dir_, QStringLiteral("send me.gif"), 3);
        f.session.Open(gif, DocumentSession::OpenStyle::Opening);
        // A changed delay and the modified flag mean Send has to save before attaching.
        f.session.Document().FrameAt(0).SetDelayMs(990);
        f.session.SetModified(true);
        // Each Send adds two lines, --attach and the path, so the log grows to 2 and then to 4.
        for (int time = 1; time <= 2; ++time) {
            QVERIFY(f.Run(CommandId::Send));
            QTRY_COMPARE(Logged(QStringLiteral("xdg-email")).size(), 2 * time);
        }
        QCOMPARE(Logged(QStringLiteral("xdg-email")), (QStringList{"--attach", gif, "--attach", gif}));
        QVERIFY(!f.session.IsModified());
        TGIFImage saved;
        saved.LoadFromFile(QFile::encodeName(gif).toStdString());
        // Reloading the file shows the changed delay was written to disk before sending.
        QCOMPARE(saved.FrameAt(0).DelayMs(), 990);
    }

    void sendOfAnUnnamedAnimationGoesThroughSaveAs() {
        StandIn(QStringLiteral("xdg-email"));
        FakeContext f;
        TBitmap b(4, 4, PixelFormat::pf24bit);
        f.session.Document().AppendFrame(&b);
        f.session.SetModified(true);
        // No save name is queued, so the save dialog gives nothing and nothing is sent.
        QVERIFY(f.Run(CommandId::Send)); // the save dialog is cancelled
        const QString named = dir_.filePath(QStringLiteral("named.gif"));
        QFile::remove(named);
        // The name has no extension; the test expects .gif to be added.
        f.ui.saveNames << dir_.filePath(QStringLiteral("named"));
        QVERIFY(f.Run(CommandId::Send));
        // A single attachment proves the cancelled first run sent nothing.
        QTRY_COMPARE(Logged(QStringLiteral("xdg-email")), (QStringList{"--attach", named}));
        QVERIFY(QFile::exists(named));
    }

    // ---- Test, Help, Home page ----

    void testWritesTheAnimationBesideThePagesAndOpensTheChosenOne() {
        StandIn(QStringLiteral("xdg-open"));
        FakeContext f;
        // Pages and help files are read from the source tree, so the test does not depend on an
        // installed copy.
        f.window.resourceFolder = QStringLiteral(KORBELT_SOURCE_DIR "/resources");
        const QString gif = WriteNumberedAnimation(dir_, QStringLiteral("tested.gif"), 4);
        f.session.Open(gif, DocumentSession::OpenStyle::Opening);
        // PrepareTestFolder copies the shipped pages into a folder under XDG_DATA_HOME and returns
        // that folder.
        const QString folder = PrepareTestFolder(f.window.ResourceFile(QStringLiteral("testpages")));
        QVERIFY(folder.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        // Deleting temp.gif first shows that the command writes it.
        QFile::remove(QDir(folder).filePath(QStringLiteral("temp.gif")));
        const QString page = QDir(folder).filePath(QStringLiteral("checker-2x.htm"));
        // The queued answer picks this page in the open dialog.
        f.ui.openNames << page;
        QVERIFY(f.Run(CommandId::TestPage));
        // The open dialog must start in the test folder with the test page filter.
        QCOMPARE(f.ui.openFolders.last(), folder);
        QCOMPARE(f.ui.filters.last(), kTestPageFilter);
        QTRY_COMPARE(Logged(QStringLiteral("xdg-open")), QStringList{page});
        TGIFImage written;
        written.LoadFromFile(QFile::encodeName(QDir(folder).filePath(QStringLiteral("temp.gif"))).toStdString());
        // The written copy keeps the animation's delays in order.
        QCOMPARE(Delays(written), (QList<int>{10, 20, 30, 40}));
        for (const char* shipped : {"white.htm", "black.htm", "checker.htm", "white-2x.htm", "index.htm", "pages.css"})
            QVERIFY2(QFile::exists(QDir(folder).filePath(QLatin1String(shipped))), shipped);
        // Cancelled: nothing written, nothing opened.
        QFile::remove(QDir(folder).filePath(QStringLiteral("temp.gif")));
        // The open name was used up by the first run, so this dialog is cancelled.
        QVERIFY(f.Run(CommandId::TestPage));
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("temp.gif"))));
        // The log is not cleared within a test, so one line means the second run opened nothing.
        QCOMPARE(Logged(QStringLiteral("xdg-open")).size(), 1);
    }

    void theTestFolderKeepsTheUsersPagesAndRenewsMissingOnes() {
        QTemporaryDir shipped;
        const auto write = [](const QString& path, const QByteArray& text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        write(shipped.filePath(QStringLiteral("a.htm")), "shipped a");
        write(shipped.filePath(QStringLiteral("b.htm")), "shipped b");
        // The first call copies both shipped pages; then the user's a is edited and b deleted.
        const QString folder = PrepareTestFolder(shipped.path());
        const QString a = QDir(folder).filePath(QStringLiteral("a.htm"));
        const QString b = QDir(folder).filePath(QStringLiteral("b.htm"));
        write(a, "the user's a");
        QFile::remove(b);
        // A second call keeps the edited a and restores the missing b from the shipped copy.
        PrepareTestFolder(shipped.path());
        const auto read = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(read(a), QByteArray("the user's a"));
        QCOMPARE(read(b), QByteArray("shipped b"));
        // A newer shipped page (an update of the program) replaces the old copy.
        QFile page(shipped.filePath(QStringLiteral("a.htm")));
        write(page.fileName(), "shipped a, new");
        QVERIFY(page.open(QIODevice::ReadWrite));
        // Setting the time 60 s ahead makes the shipped page clearly newer than the copy whatever
        // the file-system time resolution; the file is opened ReadWrite because setFileTime needs
        // an open file.
        QVERIFY(page.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        page.close();
        PrepareTestFolder(shipped.path());
        QCOMPARE(read(a), QByteArray("shipped a, new"));
    }

    void helpOpensThePageOfTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("folder");
        // Each interface language code maps to a help folder: EN to en, RUS to ru, UA to uk.
        QTest::newRow("English") << "EN" << "en";
        QTest::newRow("Russian") << "RUS" << "ru";
        QTest::newRow("Ukrainian") << "UA" << "uk";
    }
    void helpOpensThePageOfTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, folder);
        StandIn(QStringLiteral("xdg-open"));
        FakeContext f;
        f.window.resourceFolder = QStringLiteral(KORBELT_SOURCE_DIR "/resources");
        f.window.language = language;
        QVERIFY(f.Run(CommandId::Help));
        const QString page = f.window.resourceFolder + QStringLiteral("/help/%1/index.html").arg(folder);
        QVERIFY(QFile::exists(page));
        QTRY_COMPARE(Logged(QStringLiteral("xdg-open")), QStringList{page});
        // Without a home page address built in, Home page opens the same manual.
        QVERIFY(f.Run(CommandId::HomePage));
        // The log is appended to, so the second opening shows as a second identical line.
        QTRY_COMPARE(Logged(QStringLiteral("xdg-open")), (QStringList{page, page}));
    }

    void withoutAnOpenerTheStatusBarSaysSo() {
        FakeContext f;
        f.window.resourceFolder = QStringLiteral(KORBELT_SOURCE_DIR "/resources");
        const QString path = qEnvironmentVariable("PATH");
        // PATH points at a folder that was never created, so no opener can be found.
        qputenv("PATH", QFile::encodeName(dir_.filePath(QStringLiteral("empty"))));
        QVERIFY(f.Run(CommandId::Help));
        // PATH is restored before the checks, because a failing QCOMPARE returns at once and would
        // leave PATH broken for later tests.
        qputenv("PATH", path.toUtf8());
        QCOMPARE(f.window.notes.size(), 1);
        // The single note names the English help page, the one used when no language is set.
        QVERIFY(f.window.notes.front().contains(QStringLiteral("help/en/index.html")));
    }

    // ---- About and the thank-you window ----

    void aboutShowsTheMakerAndLeadsToTheThankYouWindow() {
        StandIn(QStringLiteral("xdg-open"));
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        Choose(*w, "About1");
        auto* about = w->findChild<Tadlg*>(QStringLiteral("adlg"));
        QVERIFY(about && about->isVisible());
        // The window stays on top but is not modal, so the main window remains usable while it is
        // open.
        QVERIFY(about->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!about->isModal());
        QStringList shown;
        // All label texts are joined so the checks do not depend on which label holds which text.
        for (const QLabel* label : about->findChildren<QLabel*>()) shown << label->text();
        const QString all = shown.join(u'\n');
        QVERIFY(all.contains(QStringLiteral("Tovarel software")));
        QVERIFY(all.contains(QStringLiteral("Korbelt 2.3")));
        // The button must carry the same text as the N13 command, since both open the thank-you
        // window.
        QCOMPARE(about->Button2->text(), w->CommandAction(QStringLiteral("N13"))->text());

        // Emitting the signal directly stands for a click on the link; the address has to reach
        // the opener unchanged.
        emit about->MailLink->linkActivated(QStringLiteral("mailto:korbelt@tovarel.example"));
        QTRY_COMPARE(Logged(QStringLiteral("xdg-open")), QStringList{"mailto:korbelt@tovarel.example"});

        QTest::mouseClick(about->Button2, Qt::LeftButton);
        // The thank-you window is found by its object name.
        auto* thanks = w->findChild<Tqfrm*>(QStringLiteral("qfrm"));
        QVERIFY(thanks && thanks->isVisible());
        QVERIFY(!thanks->Memo1->text().isEmpty());
        QTest::mouseClick(thanks->Button1, Qt::LeftButton);
        QVERIFY(!thanks->isVisible());
        QTest::mouseClick(about->Button1, Qt::LeftButton);
        QVERIFY(!about->isVisible());
        // N13 itself opens the thank-you window too.
        Choose(*w, "N13");
        // The pointer taken earlier is still valid and its window is shown again.
        QVERIFY(thanks->isVisible());
    }
};

// Runs every private slot of one test object with the command-line options QTest accepts; the
// result is 0 only when all tests pass.
int RunSideCommandsTests(int argc, char** argv) {
    SideCommandsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "SideCommandsTest.moc"

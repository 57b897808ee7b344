// Start-up, opening a file, progress and cancellation, the wait cursor, closing.
#include "TestSupport.h"

#include "editor/KorbeltApplication.h"
#include "document/gif/ErrorTexts.h"
#include "platform/Errors.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include "editor/ProgressBar.h"
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// Reads the file with a fresh TGIFImage that is not tied to any window and returns the reader's
// exception text. It returns an empty string when the read succeeds, so tests can append exactly
// what the reader itself reports.
QString ReaderError(const QString& path) {
    try {
        TGIFImage doc;
        doc.ReadGifFile(QFile::encodeName(path).toStdString());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// An idle window with nothing loading, no wait cursor and no file.
void VerifyCleanEmptyEditor(Tmain& w) {
    // Checks every part of the idle state at once: no load in progress, no cancel request pending,
    // the wait-cursor counter at zero, no file name, the bare title, no frames, no modified flag,
    // no visible frame (-1) and the first cell label hidden.
    QVERIFY(!w.Session().IsLoading());
    QVERIFY(!w.Session().CancelRequested());
    QCOMPARE(w.WaitCursorDepth(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(w.Session().CurrentFileName().isEmpty());
    QCOMPARE(w.windowTitle(), QStringLiteral("Korbelt v 2.3"));
    QCOMPARE(w.Session().Document().FrameCount(), 0);
    QVERIFY(!w.Session().IsModified());
    QCOMPARE(w.FirstVisibleFrame(), -1);
    QVERIFY(!w.findChild<QLabel*>(QStringLiteral("No1"))->isVisible());
}

// Lets a test throw from inside event delivery. A QEvent::User reaching event() calls thrower, so
// the exception leaves the handler and travels into the application's event loop. thrower must be
// set before such an event arrives.
class ThrowingObject : public QObject {
public:
    std::function<void()> thrower;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) thrower();
        return QObject::event(e);
    }
};

} // namespace

// Shares one temporary folder, dir_, across the tests that write their animations there. Tests
// that need their own folder or start folder create a local QTemporaryDir.
class StartupTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Six numbered frames are written, so the cell labels read their own one-based numbers, and no
    // error reaches the scripted UI.
    void opensTheFirstArgument() {
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("six.gif"), 6);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(w->Session().Document().FrameCount(), 6);
        QCOMPARE(w->Session().CurrentFileName(), path);
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3 - six.gif"));
        QVERIFY(!w->Session().IsModified());
        QVERIFY(!w->Session().IsLoading());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("No1"))->text(), QStringLiteral("1"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("No4"))->text(), QStringLiteral("4"));
        // The first frame (lime) is drawn in the first cell.
        const QImage cell = w->findChild<QWidget*>(QStringLiteral("PaintBox1"))->grab().toImage();
        // The grab samples a point near the top-left of the first cell, which must show the first
        // frame's colour.
        QCOMPARE(cell.pixelColor(6, 6), QColor(0, 255, 0));
    }

    // Only the first argument is opened. The second file, with 5 frames, must neither replace it
    // nor raise an error.
    void opensOnlyTheFirstOfTwoArguments() {
        const QString first = WriteNumberedAnimation(dir_, QStringLiteral("first.gif"), 3);
        const QString second = WriteNumberedAnimation(dir_, QStringLiteral("second.gif"), 5);
        ScriptedUi ui;
        auto w = StartWindow({first, second}, ui);
        QVERIFY(w);
        QCOMPARE(w->Session().CurrentFileName(), first);
        QCOMPARE(w->Session().Document().FrameCount(), 3);
        QVERIFY(ui.errors.isEmpty());
    }

    // The "absolute stays" row holds an empty string as a marker. The real absolute path exists
    // only once the test function has created its temporary start folder.
    void relativeArgumentIsStoredAsAnAbsolutePath_data() {
        QTest::addColumn<QString>("argument"); // relative to the start folder, which holds sub/
        QTest::newRow("bare name") << "rel.gif";
        QTest::newRow("dot") << "./rel.gif";
        QTest::newRow("up and down") << "sub/../rel.gif";
        QTest::newRow("absolute stays") << QString();
    }
    void relativeArgumentIsStoredAsAnAbsolutePath() {
        QFETCH(QString, argument);
        QTemporaryDir start;
        QDir().mkpath(start.filePath(QStringLiteral("sub")));
        const QString path = WriteNumberedAnimation(start, QStringLiteral("rel.gif"), 2);
        // Turns the empty marker into the absolute path of the file just written.
        if (argument.isEmpty()) argument = path;
        const QString before = QDir::currentPath();
        // The relative rows are resolved against the current folder, so it is switched to the
        // start folder just before the window starts.
        QVERIFY(QDir::setCurrent(start.path()));
        ScriptedUi ui;
        auto w = StartWindow({argument}, ui);
        // The program may work in another folder later; the stored names must still find the file.
        QDir::setCurrent(before);
        // The current folder is restored before any QVERIFY, because a failing check returns at
        // once and would leave later tests in the wrong folder.
        QVERIFY(w);
        QVERIFY(ui.errors.isEmpty());
        const QString stored = w->Session().CurrentFileName();
        // The stored name must be absolute and already clean, so for "sub/../rel.gif" the "sub/.."
        // part must have been folded away rather than kept.
        QVERIFY2(QFileInfo(stored).isAbsolute() && stored == QDir::cleanPath(stored), qPrintable(stored));
        QCOMPARE(QFileInfo(stored).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        // The recent-files menu records the same cleaned absolute name in the status tip of its
        // newest entry.
        const QList<QAction*> recent = w->findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions();
        QVERIFY(!recent.isEmpty());
        QCOMPARE(recent.first()->statusTip(), stored);
    }

    void openingErrorsNameTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // what the file holds
        // Kind 1 creates nothing, so the path is missing. Kind 2 creates a folder under a .gif
        // name.
        QTest::addColumn<int>("kind");           // 0 file as given, 1 missing, 2 folder
        QTest::addColumn<int>("key");            // the message naming the file
        QTest::addColumn<bool>("withReason");    // the reader's own text follows on the next line
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
        }
        QTest::newRow("missing") << "missing.gif" << QByteArray() << 1 << int(msgFileMissing) << false;
        QTest::newRow("folder") << "folder.gif" << QByteArray() << 2 << int(msgIsFolder) << false;
        QTest::newRow("PNG") << "photo.png" << png << 0 << int(msgNotGifFile) << false;
        QTest::newRow("PNG named .gif") << "photo.gif" << png << 0 << int(msgNotGifFile) << false;
        QTest::newRow("text") << "notes.gif" << QByteArray("this is not a picture") << 0 << int(msgNotGifFile)
                              << false;
        QTest::newRow("empty") << "empty.gif" << QByteArray() << 0 << int(msgNotGifFile) << false;
        QTest::newRow("unknown version") << "future.gif" << QByteArray("GIF90a\x01\x00\x01\x00\x00\x00\x00;") << 0
                                         << int(msgCannotOpenFile) << true;
        // The size is passed explicitly, so the whole literal, zero bytes included, ends up in the
        // file.
        QTest::newRow("unknown block")
            << "odd.gif" << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x99;", 15) << 0
            << int(msgCannotOpenFile) << true;
    }
    void openingErrorsNameTheFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QFETCH(int, key);
        QFETCH(bool, withReason);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Kind 0 writes the row's bytes; an empty array gives a zero-length file.
        if (kind == 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        } else if (kind == 2) {
            QVERIFY(QDir().mkpath(path));
        }
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        QVERIFY(!w->Texts().Text(key).isEmpty()); // the program's language file is read
        // The expected text fills the file-naming message with the path in native separators,
        // matching how the window shows paths.
        QString expected = w->Texts().Text(key).arg(QDir::toNativeSeparators(path));
        // The reader's text follows: in the interface language where the language file has it
        // (English here), else as the reader gives it.
        const QString reason = ReaderError(path);
        // Only the unknown-version reason has an English text in the language file. Any other
        // reader text is expected unchanged after the newline.
        const bool unknownVersion = reason == QString::fromUtf8(gif::text::kUnknownVersion);
        if (withReason) expected += u'\n' + (unknownVersion ? QStringLiteral("Unknown GIF image version") : reason);
        // Exactly one error is shown, so a failed start-up open must not also report a second
        // message.
        QCOMPARE(ui.errors, QStringList{expected});
        QVERIFY(ui.errors.first().contains(QDir::toNativeSeparators(path)));
        VerifyCleanEmptyEditor(*w);
        // A file that failed to open must not be added to the recent-files menu.
        for (QAction* entry : w->findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions())
            QVERIFY(entry->statusTip() != path);
        // The rest of the start-up still ran.
        QVERIFY(w->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        QCOMPARE(w->CommandAction(QStringLiteral("N13"))->text(), QStringLiteral("Help an author"));
        // In Russian the reader's texts stand exactly as the reader gives them.
        if (withReason && unknownVersion) {
            w->LoadInterfaceTexts(QStringLiteral("RUS"));
            QString shown;
            try {
                w->OpenDocumentFile(path);
            } catch (const std::exception& e) {
                shown = QString::fromUtf8(e.what());
            }
            QVERIFY2(shown.endsWith(u'\n' + reason), qPrintable(shown));
            // English is loaded back so that later checks and tests comparing English texts still
            // match.
            w->LoadInterfaceTexts(QStringLiteral("EN"));
        }
    }

    // The file is read aside: the animation that was open, its name, its
    // modified flag and its undo snapshot all stay when the new one fails.
    void unreadableFileAfterAGoodOneKeepsTheGoodOne() {
        // A good four-frame file is opened first. The bad file holds plain text, so reading it
        // fails with the not-a-GIF message.
        const QString good = WriteNumberedAnimation(dir_, QStringLiteral("good.gif"), 4);
        const QString bad = dir_.filePath(QStringLiteral("bad.gif"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a picture");
        file.close();
        ScriptedUi ui;
        auto w = StartWindow({good}, ui);
        QVERIFY(w);
        // The document's address is kept to prove later that the failed open did not swap in
        // another object.
        TGIFImage* before = &w->Session().Document();
        // The undo snapshot is taken before the delay is edited, so it keeps the pre-edit value
        // checked further down.
        HoldUndoStep(*w);
        w->Session().Document().FrameAt(1).SetDelayMs(990);
        w->Session().SetModified(true);
        bool threw = false;
        try {
            w->OpenDocumentFile(bad);
        } catch (const std::exception& e) {
            threw = true;
            // The thrown message names the path as passed to OpenDocumentFile, without separator
            // conversion.
            QCOMPARE(QString::fromUtf8(e.what()), w->Texts().Text(msgNotGifFile).arg(bad));
        }
        QVERIFY(threw);
        QVERIFY(!w->Session().IsLoading());
        QVERIFY(!w->Session().CancelRequested());
        QCOMPARE(w->WaitCursorDepth(), 0);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(&w->Session().Document(), before);
        QCOMPARE(w->Session().Document().FrameCount(), 4);
        QCOMPARE(w->Session().Document().FrameAt(1).DelayMs(), uint16_t(990));
        QCOMPARE(w->Session().CurrentFileName(), good);
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3 - good.gif"));
        QVERIFY(w->Session().IsModified());
        QVERIFY(w->Session().CanUndo());
        // The latest undo snapshot still holds frame 1's delay from before the 990 ms edit, so the
        // history survived the failed open.
        QCOMPARE(w->Session().History().Latest()->FrameAt(1).DelayMs(), uint16_t(20));
        QVERIFY(w->findChild<QScrollBar*>(QStringLiteral("ImageScroll"))->isEnabled());
        // The document still refreshes the window after the failed attempt.
        w->Session().Document().SetCurrentIndex(3);
        w->Session().Document().FrameAt(3).SetDelayMs(500);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("time_l4"))->text(), QStringLiteral("0.5 s"));
        // The modified flag is cleared before the window is destroyed at the end of the test.
        w->Session().SetModified(false);
    }

    void escDuringDecodingKeepsTheDecodedFramesAndMarksTheDocumentModified() {
        const int total = 40;
        // Forty identical frames give the load enough progress steps for a cancel in the middle to
        // leave a partial result.
        std::vector<FrameSpec> frames(size_t(total), FrameSpec{64, 64, clGray, 50});
        const QString path = WriteAnimation(dir_, QStringLiteral("long.gif"), frames);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // Esc reaches a control of the window while the tenth frame starts decoding.
        auto* control = w->findChild<QScrollBar*>(QStringLiteral("ImageScroll"));
        int starts = 0;
        // The handler the window installed is kept and called after the test's own step, so the
        // window still receives every progress report.
        auto show = w->Session().Document().OnProgress;
        w->Session().Document().OnProgress = [&](ProgressStage stage, int percent, const std::string& message) {
            if (stage == ProgressStage::Starting && ++starts == 10)
                QCoreApplication::postEvent(control, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            show(stage, percent, message);
        };
        w->OpenDocumentFile(path);

        const int kept = w->Session().Document().FrameCount();
        // Cancelling at the tenth frame start must keep some frames, but fewer than all 40.
        QVERIFY2(kept > 0 && kept < total, qPrintable(QString::number(kept)));
        for (int i = 0; i < kept; ++i) QVERIFY(w->Session().Document().FrameAt(i).HasBitmap());
        QVERIFY(w->Session().Document().HasDamage());
        QVERIFY(w->Session().IsModified());
        QVERIFY(!w->Session().IsLoading());
        QVERIFY(!w->Session().CancelRequested());
        QCOMPARE(w->WaitCursorDepth(), 0);
        QVERIFY(ui.errors.isEmpty());
        // The window says what happened, and no longer names the file the document does not match.
        QCOMPARE(w->StatusPanelText(0), QStringLiteral("%1 of %2 frames loaded; save under a new name").arg(kept).arg(total));
        QVERIFY(w->Session().CurrentFileName().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3"));
        QCOMPARE(w->Texts().Text(msgFramesLoaded).isEmpty(), false);
        // A plain Save (Ctrl+S) cannot replace the file with the frames that
        // were read: it goes through Save as, which proposes the file's name.
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(w->CommandAction(CommandId::Save)->isEnabled());
        w->CommandAction(CommandId::Save)->trigger();
        // Save turned into one save-as dialog that proposes the original path, and the file on
        // disk is unchanged.
        QCOMPARE(ui.saveDialogs, QStringList{path});
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);

        // Closing asks whether to save; Cancel keeps the window open.
        ui.answers = {UiServices::Answer::Cancel};
        QVERIFY(!w->close());
        QCOMPARE(ui.questions.size(), 1);
        QVERIFY(w->isVisible());
        QCOMPARE(w->Session().Document().FrameCount(), kept);
    }

    void escOnlyCancelsWhileLoading() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // With no load running, Esc leaves no cancel request, and the progress call below returns
        // without throwing.
        QCoreApplication::sendEvent(w.get(), &esc);
        QVERIFY(!w->Session().CancelRequested());
        w->ShowProgress(ProgressStage::Running, 50, {}); // no loading: nothing to abort

        // Marking the session as loading is what lets Esc set the cancel request.
        w->Session().SetLoading(true);
        QCoreApplication::sendEvent(w.get(), &esc);
        QVERIFY(w->Session().CancelRequested());
        bool aborted = false;
        try {
            // The first progress report after the request throws EAbort, which is how a cancel
            // stops a running load.
            w->ShowProgress(ProgressStage::Running, 60, {});
        } catch (const EAbort&) {
            aborted = true;
        }
        // Loading is switched off before the checks, so a failing QVERIFY does not leave the
        // session marked as loading.
        w->Session().SetLoading(false);
        QVERIFY(aborted);
        QVERIFY(!w->Session().CancelRequested());
    }

    void progressBarMovesByTenths_data() {
        // The bar column lists the bar's value after each step. A running value is shown only when
        // it falls into a different tenth than the value shown.
        QTest::addColumn<QList<int>>("steps"); // percent of a running step; -1 starts, -2 ends
        QTest::addColumn<QList<int>>("bar");
        // 3 and 7 stay in the same tenth as 0, so the bar stays at 0. 12 enters tenth 1 and is
        // shown. 21 enters tenth 2 and is shown, even though it is only 9 above 12.
        QTest::newRow("small steps are not shown") << QList<int>{3, 7, 12, 21} << QList<int>{0, 0, 12, 21};
        // Ending and Starting reset the bar to 0. After that, 5 stays in tenth 0 and is not shown,
        // while 10 reaches tenth 1 and is.
        QTest::newRow("start and end go back to 0") << QList<int>{40, -2, 5, -1, 10} << QList<int>{40, 0, 0, 0, 10};
    }
    void progressBarMovesByTenths() {
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, bar);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        auto* progress = w->findChild<TProgressBar*>(QStringLiteral("Progress"));
        for (int i = 0; i < steps.size(); ++i) {
            const int s = steps[i];
            const ProgressStage stage = s == -1 ? ProgressStage::Starting
                                        : s == -2 ? ProgressStage::Ending
                                                  : ProgressStage::Running;
            // Negative codes choose a stage, and the percent passed with them is clamped to 0.
            w->ShowProgress(stage, std::max(s, 0), {});
            QCOMPARE(progress->value(), bar[i]);
        }
    }

    void progressMessageGoesToTheFirstPanel() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        w->ShowProgress(ProgressStage::Running, 50, "Чтение");
        QCOMPARE(w->StatusPanelText(0), QStringLiteral("Чтение"));
        // An empty message leaves the panel's previous text in place.
        w->ShowProgress(ProgressStage::Running, 70, {});
        QCOMPARE(w->StatusPanelText(0), QStringLiteral("Чтение"));
    }

    void waitCursorNests() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // Each push adds a level. The override cursor remains while any level is left and is
        // removed by the pop that reaches zero.
        w->PushWaitCursor();
        w->PushWaitCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        w->PopWaitCursor();
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        w->PopWaitCursor();
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // A pop at zero is ignored, and the counter stays at 0 instead of going negative.
        w->PopWaitCursor(); // at 0: nothing
        QCOMPARE(w->WaitCursorDepth(), 0);
        // After the extra pop, one push still sets the cursor, so the counter was not driven below
        // zero.
        w->PushWaitCursor();
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        w->PopWaitCursor();
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void closing_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer"); // -1: no scripted answer
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("questions");
        QTest::newRow("unchanged closes without a question") << false << -1 << true << 0;
        QTest::newRow("changed, Cancel keeps the window") << true << int(UiServices::Answer::Cancel) << false << 1;
        QTest::newRow("changed, No closes") << true << int(UiServices::Answer::No) << true << 1;
    }
    void closing() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, questions);
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("close.gif"), 2);
        ScriptedUi ui;
        // With no scripted answer, the row expects no question at all.
        ui.answers.clear();
        if (answer >= 0) ui.answers.push_back(UiServices::Answer(answer));
        // This test keeps the window in the w_ member and releases it explicitly at the end.
        w_ = StartWindow({path}, ui);
        QVERIFY(w_);
        w_->Session().SetModified(modified);
        QCOMPARE(w_->close(), closes);
        QCOMPARE(ui.questions.size(), questions);
        QCOMPARE(w_->isVisible(), !closes);
        // Closing leaves the modified flag and all 2 frames unchanged, whether or not the window
        // closed.
        QCOMPARE(w_->Session().IsModified(), modified);
        QCOMPARE(w_->Session().Document().FrameCount(), 2);
        // The flag is cleared before the window is released.
        w_->Session().SetModified(false);
        w_.reset();
    }

    void helpAnAuthorBlinks() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        auto* timer = w->findChild<QTimer*>(QStringLiteral("Timer1"));
        // The timer is started with a one-second interval. The wait below allows up to three
        // seconds for at least one tick.
        QCOMPARE(timer->interval(), 1000);
        auto* n13 = w->CommandAction(QStringLiteral("N13"));
        const bool bold = n13->font().bold();
        QSignalSpy ticks(timer, &QTimer::timeout);
        QVERIFY(ticks.wait(3000));
        // One tick flips the bold state of the "Help an author" item.
        QCOMPARE(n13->font().bold(), !bold);

        // What the bar shows follows: the title is drawn bold, then plain, in the same place.
        auto* bar = w->menuBar();
        // Sets the item's font, lets the menu bar process pending events and re-lay itself out,
        // then returns the item's place together with a picture of that place.
        auto grabItem = [&](bool on) {
            QFont font = n13->font();
            font.setBold(on);
            n13->setFont(font);
            QCoreApplication::processEvents();
            return std::make_pair(bar->actionGeometry(n13), bar->grab(bar->actionGeometry(n13)).toImage());
        };
        const auto [boldPlace, boldPicture] = grabItem(true);
        const auto [plainPlace, plainPicture] = grabItem(false);
        // Bold and plain text take the same place in the bar, yet draw different pixels.
        QCOMPARE(boldPlace, plainPlace);
        QVERIFY(boldPicture != plainPicture);
    }

    void errorsReachingTheEventLoopAreShown_data() {
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("error") << false << QStringList{QStringLiteral("Ошибка чтения")};
        QTest::newRow("silent abort") << true << QStringList{};
    }
    void errorsReachingTheEventLoopAreShown() {
        QFETCH(bool, abort);
        QFETCH(QStringList, shown);
        ScriptedUi ui;
        auto* app = static_cast<KorbeltApplication*>(QCoreApplication::instance());
        // The scripted UI is installed on the application, so errors caught by the event loop are
        // recorded in ui.errors.
        app->SetUiServices(&ui);
        ThrowingObject target;
        target.thrower = [abort] {
            if (abort) throw EAbort();
            throw EReadError("Ошибка чтения");
        };
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        // Processing events delivers the posted User event, and the exception thrown there reaches
        // the application.
        QCoreApplication::processEvents();
        // The pointer is removed before the check, so a failing QCOMPARE cannot leave the
        // application holding the destroyed local UI.
        app->SetUiServices(nullptr);
        // A read error shows its own text, while EAbort shows nothing.
        QCOMPARE(ui.errors, shown);
    }

private:
    // Holds the window for the closing test, which releases it itself.
    std::unique_ptr<Tmain> w_;
};

// Runs every private slot of StartupTest, including each data row. The result is nonzero when any
// test fails.
int RunStartupTests(int argc, char** argv) {
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupTest.moc"

// The Edit menu and the frame-list commands undo relies on: frames through
// the clipboard, one level of undo, delete, erase and the moves, and the
// edit keys going to text fields when they have the focus.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "document/gif/ErrorTexts.h"
#include "platform/SystemClipboard.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

// Qt Test runs each private slot as a test, calling init() before each one, and feeds every
// xxx_data() row to the slot of the same name. The tests that change the document clear the
// modified flag at the end, so the window is destroyed with no unsaved changes.
class EditTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Writes a numbered animation of the given length and opens a window on it; judging by the
    // undo rows, frame i gets a delay of 10*(i+1), so four frames read back as 10, 20, 30, 40.
    std::unique_ptr<Tmain> Open(ScriptedUi& ui, int frames, const QString& name = QStringLiteral("anim.gif")) {
        return StartWindow({WriteNumberedAnimation(dir_, name, frames)}, ui);
    }

private slots:
    // A frame or picture left on the clipboard by an earlier test would enable the paste commands;
    // the first test's check that Paste1 starts disabled depends on this.
    void init() { QGuiApplication::clipboard()->clear(); }

    void copyThenPasteAppendsTheFrameWithItsProperties() {
        ScriptedUi ui;
        // The middle frame is 4x3 blue with a 250 ms delay at (2,5), which is what the pasted
        // frame is later checked against.
        const QString path = WriteAnimation(dir_, QStringLiteral("rich.gif"),
                                            {{8, 8, clLime, 10}, {4, 3, clBlue, 250, 2, 5}, {8, 8, clRed, 30}});
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        TGIFFrame& source = w->Session().Document().FrameAt(1);
        // Disposal and comment are set in memory only, so the paste is shown to carry the live
        // frame state and not what the file held.
        source.SetDisposalMode(2);
        source.SetCommentLines({"copied", "frame"});
        w->SelectFrame(1, false);
        // Cleared so the next check proves that Copy alone does not mark the document modified.
        w->Session().SetModified(false);
        QVERIFY(!w->CommandAction(QStringLiteral("Paste1"))->isEnabled());

        Choose(*w, "Copy1");
        QVERIFY(!w->Session().IsModified());
        QVERIFY2(w->CommandAction(QStringLiteral("Paste1"))->isEnabled(), "copying enables pasting");
        QVERIFY(w->CommandAction(QStringLiteral("pastebtn"))->isEnabled());
        Choose(*w, "Paste1");

        const TGIFImage& doc = w->Session().Document();
        // The paste goes after the last frame, so the copy of frame 1's 250 ms delay lands at
        // index 3 and becomes current.
        QCOMPARE(Delays(doc), (QList<int>{10, 250, 30, 250}));
        QCOMPARE(doc.CurrentIndex(), 3);
        TGIFFrame& pasted = doc.FrameAt(3);
        QCOMPARE(pasted.DisposalMode(), uint8_t(2));
        QCOMPARE(pasted.LeftTop(), (TPoint{2, 5}));
        QCOMPARE(pasted.CommentLines(), (TextLines{"copied", "frame"}));
        QCOMPARE(pasted.DecodedBitmap().Width(), 4);
        QCOMPARE(pasted.DecodedBitmap().Pixel(3, 2), clBlue);
        // Besides the decoded pixels, the encoded bytes are identical to the source frame's.
        QCOMPARE(pasted.Item().data, doc.FrameAt(1).Item().data);
        QVERIFY(w->Session().IsModified());
        // After the paste the first status panel is back to the idle text.
        QCOMPARE(w->StatusPanelText(0), w->Texts().Text(msgIdle));
        // One Undo takes the paste back.
        Choose(*w, "Undo1");
        // A single Undo drops the appended fourth frame.
        QCOMPARE(Delays(doc), (QList<int>{10, 250, 30}));
        w->Session().SetModified(false);
    }

    void aPictureFromAnotherProgramPastesAsANewLastFrame() {
        ScriptedUi ui;
        auto w = Open(ui, 2);
        QVERIFY(w);
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(QColor(200, 100, 50));
        QGuiApplication::clipboard()->setImage(picture);
        // A QImage set by another program counts as a picture the window can paste.
        QVERIFY(w->ClipboardHasPicture());
        Choose(*w, "pastebtn");
        QCOMPARE(w->Session().Document().FrameCount(), 3);
        TGIFFrame& pasted = w->Session().Document().FrameAt(2);
        QCOMPARE(pasted.DelayMs(), uint16_t(0)); // a new frame's defaults, not the New dialog's
        QVERIFY(pasted.HasEncodedData());
        QCOMPARE(pasted.DecodedBitmap().Width(), 6);
        // (5,3) is the bottom-right pixel of the 6x4 picture.
        QCOMPARE(pasted.DecodedBitmap().Pixel(5, 3), RGB(200, 100, 50));
        w->Session().SetModified(false);
    }

    void malformedClipboardDataShowTheReadersErrorAndChangeNothing() {
        ScriptedUi ui;
        auto w = Open(ui, 3);
        QVERIFY(w);
        w->Session().SetModified(true);
        Choose(*w, "Deleteframe1"); // something to undo before the failed paste
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        ClipboardData bad;
        // A few bytes under the GIF clipboard format that the reader cannot parse; the contents
        // matter only in that they fail.
        bad.Set(kGifClipboardFormat, {200, 0, 0, 0, 'G', 'I', 'F'});
        WriteSystemClipboard(bad);
        // ErrorShownBy runs the command and returns the error text the scripted UI received, which
        // must be the reader's stream-read text unchanged.
        QCOMPARE(ErrorShownBy(ui, [&] { Choose(*w, "pastebtn"); }), QString::fromUtf8(gif::text::kStreamRead));
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        QCOMPARE(w->StatusPanelText(0), w->Texts().Text(msgIdle));
        // The paste took its snapshot before it failed: Undo gives the document as it was before the paste.
        Choose(*w, "Undo1");
        // Still two frames, so the failed paste's snapshot replaced the one Delete took. Had the
        // paste taken none, this Undo would have brought back the deleted frame and left three.
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        w->Session().SetModified(false);
    }

    // Undo cases: each row runs some commands, then Undo, and names the frames left.
    void undo_data() {
        // current is the frame selected before the commands run; after is the list of delays once
        // they have all run; modified is the flag expected at the end.
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("modified");
        // Deleting frame 1 (20) and undoing gives back all four frames, but the document stays
        // modified.
        QTest::newRow("delete, undo") << 1 << QStringList{"deletebtn", "Undo1"} << QList<int>{10, 20, 30, 40} << true;
        // There is only one snapshot, the one taken before the delete, so the move down is lost
        // with it.
        QTest::newRow("delete, move, undo: the move is lost")
            << 1 << QStringList{"deletebtn", "downbtn", "Undo1"} << QList<int>{10, 20, 30, 40} << true;
        // The first Undo restores 10 at the front; Lastbtn then moves it to the end, and the
        // second Undo finds no snapshot, so 20, 30, 40, 10 remain.
        QTest::newRow("undo twice: the second does nothing")
            << 0 << QStringList{"Deleteframe1", "Undo1", "Lastbtn", "Undo1"} << QList<int>{20, 30, 40, 10} << true;
        QTest::newRow("erase all, undo") << 2 << QStringList{"clearbtn", "Undo1"} << QList<int>{10, 20, 30, 40} << true;
        QTest::newRow("cut, undo") << 3 << QStringList{"cutbtn", "Undo1"} << QList<int>{10, 20, 30, 40} << true;
        // With no snapshot taken, the document and the modified flag stay as they were when the
        // file was opened.
        QTest::newRow("undo right after opening") << 0 << QStringList{"undobtn"} << QList<int>{10, 20, 30, 40} << false;
        // Lastbtn moves frame 0 (10) to the end and marks the document modified, yet Undo has
        // nothing to restore.
        QTest::newRow("moves take no snapshot")
            << 0 << QStringList{"Lastbtn", "Undo1"} << QList<int>{20, 30, 40, 10} << true;
    }
    void undo() {
        QFETCH(int, current);
        QFETCH(QStringList, commands);
        QFETCH(QList<int>, after);
        QFETCH(bool, modified);
        ScriptedUi ui;
        auto w = Open(ui, 4);
        QVERIFY(w);
        // Recorded so the test can check that no command in a row changes the file the window
        // stands for.
        const QString name = w->Session().CurrentFileName();
        w->SelectFrame(current, false);
        for (const QString& command : commands) {
            QAction* action = w->CommandAction(command);
            // Each command must exist and be enabled, and a failure names the command.
            QVERIFY2(action && action->isEnabled(), qPrintable(command));
            action->trigger();
        }
        QCOMPARE(Delays(w->Session().Document()), after);
        QCOMPARE(w->Session().IsModified(), modified);
        QCOMPARE(w->Session().CurrentFileName(), name);
        // Undo holds only one level: after every row it has been used up or was never filled.
        QVERIFY(!w->Session().CanUndo());
        QVERIFY(ui.errors.isEmpty());
        w->Session().SetModified(false);
    }

    void deleteAndEraseAll() {
        ScriptedUi ui;
        auto w = Open(ui, 3);
        QVERIFY(w);
        w->SelectFrame(2, false);
        // Deleting the last frame (index 2, delay 30) makes the frame before it current.
        Choose(*w, "Deleteframe2");
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{10, 20}));
        QCOMPARE(w->Session().Document().CurrentIndex(), 1); // the new last frame is current
        w->SelectFrame(0, false);
        Choose(*w, "deletebtn");
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{20}));
        QCOMPARE(w->Session().Document().CurrentIndex(), 0); // the next frame is current
        Choose(*w, "deletebtn");
        QCOMPARE(w->Session().Document().FrameCount(), 0);
        // An empty animation reports -1 as its current index, and Delete is disabled.
        QCOMPARE(w->Session().Document().CurrentIndex(), -1);
        QVERIFY(w->Session().IsModified());
        QVERIFY(!w->CommandAction(QStringLiteral("deletebtn"))->isEnabled());
        // Undo gives back the frame the last Delete took.
        Choose(*w, "undobtn");
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{20}));

        w->Session().SetModified(false);
        // Looping is turned on first so the test can see that Erase resets it.
        w->Session().Document().SetLoopOn(true);
        Choose(*w, "Erase2");
        QCOMPARE(w->Session().Document().FrameCount(), 0);
        QVERIFY2(!w->Session().Document().LoopOn(), "erasing resets the animation's properties");
        QVERIFY2(ui.questions.isEmpty(), "no question is asked");
        QVERIFY(w->Session().IsModified());
        w->Session().SetModified(false);
    }

    // Each move from each place; a move that goes nowhere leaves the document unmodified.
    void moves_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("currentAfter");
        // Frame 2 (30) swaps with frame 1 (20) and stays current, now at index 1.
        QTest::newRow("up") << "Up1" << 2 << QList<int>{10, 30, 20, 40} << 1;
        QTest::newRow("up the first") << "Up1" << 0 << QList<int>{10, 20, 30, 40} << 0;
        QTest::newRow("down") << "Movedown1" << 1 << QList<int>{10, 30, 20, 40} << 2;
        QTest::newRow("down the last") << "Down1" << 3 << QList<int>{10, 20, 30, 40} << 3;
        // Frame 2 (30) goes to the front, and 10 and 20 move one place right.
        QTest::newRow("to the front") << "Firstframe1" << 2 << QList<int>{30, 10, 20, 40} << 0;
        QTest::newRow("the first to the front") << "First1" << 0 << QList<int>{10, 20, 30, 40} << 0;
        // Frame 1 (20) goes to the end, and 30 and 40 move one place left.
        QTest::newRow("to the end") << "Lastframe1" << 1 << QList<int>{10, 30, 40, 20} << 3;
        QTest::newRow("the last to the end") << "Last1" << 3 << QList<int>{10, 20, 30, 40} << 3;
    }
    void moves() {
        QFETCH(QString, command);
        QFETCH(int, current);
        QFETCH(QList<int>, after);
        QFETCH(int, currentAfter);
        ScriptedUi ui;
        auto w = Open(ui, 4);
        QVERIFY(w);
        w->SelectFrame(current, false);
        w->CommandAction(command)->trigger();
        QCOMPARE(Delays(w->Session().Document()), after);
        QCOMPARE(w->Session().Document().CurrentIndex(), currentAfter);
        // The document is expected to be modified exactly when the order changed; the rows that go
        // nowhere end with the opened order.
        QCOMPARE(w->Session().IsModified(), after != (QList<int>{10, 20, 30, 40}));
        // Moves never take a snapshot, whether or not they changed anything.
        QVERIFY(!w->Session().CanUndo());
        w->Session().SetModified(false);
    }

    // An undoable command on an empty animation can be taken back to the empty one.
    void undoingTheFirstFramesOfANewAnimation() {
        ScriptedUi ui;
        // Passing no files starts the window with an empty animation.
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QImage picture(3, 3, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QGuiApplication::clipboard()->setImage(picture);
        Choose(*w, "pastebtn");
        QCOMPARE(w->Session().Document().FrameCount(), 1);
        Choose(*w, "undobtn");
        QCOMPARE(w->Session().Document().FrameCount(), 0);
        // Once the only snapshot has been used, Undo is disabled.
        QVERIFY(!w->CommandAction(QStringLiteral("undobtn"))->isEnabled());
        w->Session().SetModified(false);
    }

    void clearBufferEmptiesTheClipboardAndDisablesPaste() {
        ScriptedUi ui;
        auto w = Open(ui, 2);
        QVERIFY(w);
        Choose(*w, "copybtn");
        QVERIFY(w->CommandAction(QStringLiteral("pastebtn"))->isEnabled());
        // ClearBuffer empties the system clipboard, so all three paste commands become disabled.
        Choose(*w, "ClearBuffer1");
        QVERIFY(!w->CommandAction(QStringLiteral("pastebtn"))->isEnabled());
        QVERIFY(!w->CommandAction(QStringLiteral("Paste1"))->isEnabled());
        QVERIFY(!w->CommandAction(QStringLiteral("Pasteasnew1"))->isEnabled());
        // No bitmap is left on the system clipboard either.
        QVERIFY(!SystemClipboardOffers(kBitmapClipboardFormat));
        // Another program's picture is offered again.
        QGuiApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_RGB32));
        // The enabled state follows the system clipboard, so an external image enables pastebtn
        // again.
        QVERIFY(w->CommandAction(QStringLiteral("pastebtn"))->isEnabled());
    }

    // The pasted animation is not the file the old one came from: Save asks
    // for a name, proposing the old one, and the old file is left as it was.
    void pasteAsNewThenSaveAsksForAName() {
        ScriptedUi ui;
        auto w = Open(ui, 3, QStringLiteral("old.gif"));
        QVERIFY(w);
        const QString old = w->Session().CurrentFileName();
        w->SelectFrame(1, false);
        Choose(*w, "copybtn");
        // The animation is replaced by the copied frame alone (delay 20) and no longer has a file
        // name.
        Choose(*w, "Pasteasnew1");
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{20}));
        QVERIFY(w->Session().IsModified());
        QVERIFY(w->Session().CurrentFileName().isEmpty());
        QVERIFY(!w->windowTitle().contains(QStringLiteral("old.gif")));
        Choose(*w, "Save1"); // Ctrl+S asks for a name; the dialog is cancelled
        // The scripted UI records the name proposed by each save dialog: just one dialog,
        // proposing the old path.
        QCOMPARE(ui.saveDialogs, QStringList{old});
        TGIFImage onDisk;
        onDisk.ReadGifFile(QFile::encodeName(old).toStdString());
        // Reading the file again proves that the cancelled save wrote nothing to it.
        QCOMPARE(onDisk.FrameCount(), 3);
        // Undo gives back the old animation's frames and the file they stand for.
        Choose(*w, "Undo1");
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{10, 20, 30}));
        QCOMPARE(w->Session().CurrentFileName(), old);
        QVERIFY(w->windowTitle().contains(QStringLiteral("old.gif")));
        w->Session().SetModified(false);
    }

    // With the focus in the comment box or a number field, the edit keys edit
    // its text and leave the frames alone.
    void editKeysInATextFieldEditItsText() {
        ScriptedUi ui;
        auto w = Open(ui, 3);
        QVERIFY(w);
        // Field finds a named child widget of the window, or returns null.
        QPlainTextEdit* memo = Field<QPlainTextEdit>(*w, "FrameComment");
        QSpinBox* number = Field<QSpinBox>(*w, "DelayTime");
        QVERIFY(memo && number);
        w->activateWindow();
        // Key clicks reach a widget's shortcuts and focus only when the window is really active.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted text"));

        memo->setFocus();
        // Ctrl+V pastes the clipboard text into the box, not a frame into the animation.
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), QStringLiteral("pasted text"));
        QTest::keyClick(memo, Qt::Key_Home);
        QTest::keyClick(memo, Qt::Key_Delete);
        QCOMPARE(memo->toPlainText(), QStringLiteral("asted text"));
        // Ctrl+Z undoes the box's own delete, not the frame list's undo.
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), QStringLiteral("pasted text"));
        QCOMPARE(w->Session().Document().FrameAt(0).CommentLines(), (TextLines{"pasted text"})); // the box's own work
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), QString());
        // Cutting empties the box and puts the text back on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted text"));

        number->setFocus();
        number->selectAll();
        QTest::keyClick(number, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C with the spin box's text selected copies exactly that text.
        QCOMPARE(QGuiApplication::clipboard()->text(), number->text());
        QTest::keyClick(number, Qt::Key_Delete);
        QCOMPARE(number->text(), QString());

        QCOMPARE(w->Session().Document().FrameCount(), 3);
        // None of the keys reached a frame command: three frames and no snapshot.
        QVERIFY(!w->Session().CanUndo());

        // The same keys elsewhere in the window work on frames.
        w->setFocus();
        // With the focus on the window itself, Delete removes the current frame and takes a
        // snapshot that the next Ctrl+Z restores.
        QTest::keyClick(w.get(), Qt::Key_Delete);
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Session().Document().FrameCount(), 3);
        w->Session().SetModified(false);
    }
};

// Runs every test in the fixture with the given command-line arguments and returns non-zero if any
// test failed.
int RunEditTests(int argc, char** argv) {
    EditTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "EditTest.moc"

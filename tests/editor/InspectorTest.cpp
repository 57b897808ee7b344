// The frame property inspector, the Animation dialog and the palette picker:
// edits reach the frame and the screen, the guards, the pickers' choices and
// what a saved file keeps.
#include "TestSupport.h"

#include "document/GIFImage.h"
#include "editor/TPaletteForm.h"
#include "editor/Tanim.h"
#include "platform/picture/Canvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// Several tests depend on what this file holds, as their checks show: frames offset by ten pixels
// each, black as frame 0's transparent colour, and a 1000 ms delay with disposal 2 on frame 3.
const QString kTransparentFile =
    QStringLiteral(KORBELT_TESTDATA_DIR "/gif-test-suite/animated_transparent_frame_restorebackground_loop.gif");

// Replaces the field's text by typing, as a user does after selecting it.
void Retype(QSpinBox* box, const QString& keys) {
    box->selectAll();
    // Emptying the field before typing makes every retype pass through an empty field; the
    // position test relies on that state, and an empty key string leaves the field empty.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, keys);
}

// The label is found by object name, so a missing cell gives a null pointer here; the delay test
// reads cell 1 after editing frame 0.
QString TimeLabel(Tmain& w, int cell) { return w.findChild<QLabel*>(QStringLiteral("time_l%1").arg(cell))->text(); }

// The list is searched from its end, so the last remark block wins; a frame with no extension list
// or no remark gives empty lines, the same as an empty remark.
TextLines Comment(const TGIFFrame& frame) {
    if (const auto* extensions = frame.Extensions())
        for (auto it = extensions->rbegin(); it != extensions->rend(); ++it)
            if (it->kind == ekRemark) return it->DataLines;
    return {};
}

// One frame with a disposal method a file may carry but the list cannot show.
QString WriteFrameWithDisposal(const QTemporaryDir& dir, uint8_t mode) {
    // The file name carries the mode, so files for different modes in the same directory do not
    // overwrite one another.
    TGIFImage doc;
    TBitmap picture(4, 4, PixelFormat::pf24bit);
    TBitmapCanvas(picture).FillRect(Bounds(0, 0, 4, 4));
    doc.FrameAt(doc.AppendFrame(&picture)).SetDisposalMode(mode);
    doc.EncodeFrames();
    const QString path = dir.filePath(QStringLiteral("disposal%1.gif").arg(mode));
    doc.WriteGifFile(QFile::encodeName(path).toStdString());
    return path;
}

// Two 1 x 1 frames in a GIF87a file: no graphic control, no delay.
QString WriteGif87a(const QTemporaryDir& dir) {
    // The file is built from raw bytes, so no TGIFImage encoder writes it; the same frame record
    // is appended twice, so both frames are identical.
    const QByteArray frame = QByteArray::fromHex("2c0000000001000100000202440100");
    // The final ';' closes the stream after the second frame.
    const QByteArray bytes = "GIF87a" + QByteArray::fromHex("01000100800000000000ffffff") + frame + frame + ";";
    const QString path = dir.filePath(QStringLiteral("old.gif"));
    QFile file(path);
    // If the file cannot be opened nothing is written, but the path is still returned and the
    // window is then started on a missing file.
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

// The list order is kept, so the i-th colour given becomes palette entry i.
std::vector<RGBQuad> Palette(std::initializer_list<TColor> colors) {
    std::vector<RGBQuad> out;
    for (TColor c : colors) out.push_back(QuadOf(c));
    return out;
}

// A user in the picker: remembers what it preselected, presses keys in the grid, then OK or Cancel.
struct PickerScript {
    QList<int> keys;
    bool ok = true;
    int row = -1, col = -1, entries = -1;
    QString labelBefore, labelAfter;
    // Runs as the modal handler: the preselection is recorded before any key, each key goes to the
    // grid in order, and the label is read again before the button is pressed.
    int operator()(QDialog& dialog) {
        // A reference dynamic_cast throws std::bad_cast if any other kind of dialog reaches this
        // handler.
        auto& form = dynamic_cast<TPaletteForm&>(dialog);
        row = form.ColorGrid->Row();
        col = form.ColorGrid->Col();
        entries = form.EntryCount();
        labelBefore = form.Label1->text();
        for (int key : keys) QTest::keyClick(form.ColorGrid, Qt::Key(key));
        labelAfter = form.Label1->text();
        (ok ? form.OkBtn : form.CancelBtn)->click();
        // The value returned is the dialog's own result after the chosen button has closed it.
        return form.result();
    }
};

} // namespace

// dir_ is shared by every test in the class, so each test writes under its own file name.
class InspectorTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void typedDelayReachesFrameStripAndVersion_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("delayMs"); // 0: unchanged
        QTest::addColumn<QString>("label");
        // The field counts hundredths of a second: typing 10 gives 10 x 10 = 100 ms, shown as "0.1
        // s".
        QTest::newRow("ten hundredths") << "10" << 100 << "0.1 s";
        // 6553 hundredths is 65530 ms; the next key would go past it.
        QTest::newRow("the most a frame holds") << "6553" << 65530 << "65.53 s";
        // The field refuses the digit that would pass 6553, so what it shows is what the frame keeps.
        QTest::newRow("too long: the last digit is refused") << "7000" << 7000 << "7 s";
        // Letters are refused, so after the Backspace the field stays empty and the frame keeps
        // its 0 delay.
        QTest::newRow("not a number: nothing is typed") << "ab" << 0 << "0 s";
        QTest::newRow("emptied field changes nothing") << "" << 0 << "0 s";
    }
    void typedDelayReachesFrameStripAndVersion() {
        QFETCH(QString, keys);
        QFETCH(int, delayMs);
        QFETCH(QString, label);
        ScriptedUi ui;
        // A GIF87a file, so the test can see whether an edit raises the version.
        auto w = StartWindow({WriteGif87a(dir_)}, ui);
        QVERIFY(w);
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        QCOMPARE(w->Session().Document().Version(), ver87a);
        (void)w->grab();
        const int scaled = w->Thumbnails().RenderCount();
        Retype(Field<QSpinBox>(*w, "DelayTime"), keys);
        (void)w->grab();
        QCOMPARE(int(w->Session().Document().FrameAt(0).DelayMs()), delayMs);
        // Only the shown frame is edited; the other frame keeps its delay of 0.
        QCOMPARE(int(w->Session().Document().FrameAt(1).DelayMs()), 0);
        QCOMPARE(TimeLabel(*w, 1), label);
        QCOMPARE(w->StatusPanelText(2), label); // the total running time follows at once
        // Rows whose delay stays 0 write nothing, because the frame already held 0, so the
        // document stays unmodified.
        QCOMPARE(w->Session().IsModified(), delayMs != 0);
        // A delay can only be stored in 89a, so the version is raised only when a delay was
        // actually set.
        QCOMPARE(w->Session().Document().Version(), delayMs != 0 ? ver89a : ver87a);
        // No thumbnail is scaled again: the pictures did not change.
        QCOMPARE(w->Thumbnails().RenderCount(), scaled);
    }

    void positionGrowsTheScreenAndNeedsBothFields() {
        // Both frames come from the default entries; the screen checks below show it is 8 pixels
        // high and wide.
        const QString path = WriteAnimation(dir_, QStringLiteral("place.gif"), {{}, {}});
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        Retype(Field<QSpinBox>(*w, "ImageLeft"), QStringLiteral("20"));
        QCOMPARE(w->Session().Document().FrameAt(0).LeftTop(), (TPoint{20, 0}));
        // The screen grows to hold the moved frame: left 20 plus width 8 gives 28.
        QCOMPARE(w->Session().Document().LogicalWidth(), 28);
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("28x8"));
        QVERIFY(w->Session().IsModified());
        // While one field is being retyped (empty), the other changes nothing.
        Field<QSpinBox>(*w, "ImageTop")->selectAll();
        QTest::keyClick(Field<QSpinBox>(*w, "ImageTop"), Qt::Key_Backspace);
        Retype(Field<QSpinBox>(*w, "ImageLeft"), QStringLiteral("3"));
        // Left was typed as 3, but with Top empty the position is not written, so it stays (20,
        // 0).
        QCOMPARE(w->Session().Document().FrameAt(0).LeftTop(), (TPoint{20, 0}));
        QTest::keyClicks(Field<QSpinBox>(*w, "ImageTop"), QStringLiteral("4"));
        // Once Top has a value, both fields are written together: (3, 4).
        QCOMPARE(w->Session().Document().FrameAt(0).LeftTop(), (TPoint{3, 4}));
        // The other frame is untouched; selecting it shows its own values.
        w->SelectFrame(1, false);
        QCOMPARE(Field<QSpinBox>(*w, "ImageLeft")->value(), 0);
        QCOMPARE(Field<QSpinBox>(*w, "ImageTop")->value(), 0);
        QCOMPARE(w->Session().Document().FrameAt(1).LeftTop(), (TPoint{0, 0}));
    }

    void fillingAndLoadingWriteNothing() {
        ScriptedUi ui;
        auto w = StartWindow({kTransparentFile}, ui);
        QVERIFY(w);
        // Showing each frame fills every control; none of that counts as an edit.
        for (int i = 0; i < w->Session().Document().FrameCount(); ++i) w->SelectFrame(i, false);
        QVERIFY(!w->Session().IsModified());
        // Filled one field after the other, a frame would otherwise take the last frame's top with its own left.
        for (int i = 0; i < 4; ++i) QCOMPARE(w->Session().Document().FrameAt(i).LeftTop(), (TPoint{10 * i, 10 * i}));
        // The fields show frame 3, the last one selected: 100 hundredths is its 1000 ms, and 30 =
        // 10 x 3 is its left.
        QCOMPARE(Field<QSpinBox>(*w, "DelayTime")->value(), 100);
        QCOMPARE(Field<QComboBox>(*w, "DisposalCombo")->currentIndex(), 2);
        QCOMPARE(Field<QLabel>(*w, "wlabel")->text(), QStringLiteral("30"));
        QCOMPARE(Field<QSpinBox>(*w, "ImageLeft")->value(), 30);
        // Showing a frame without a comment gives it no comment block.
        const auto* extensions = w->Session().Document().FrameAt(3).Extensions();
        QVERIFY(!extensions || std::none_of(extensions->begin(), extensions->end(),
                                            [](const TExtension& e) { return e.kind == ekRemark; }));
        // While a file is being read, typing reaches no frame.
        w->Session().SetLoading(true);
        Retype(Field<QSpinBox>(*w, "DelayTime"), QStringLiteral("7"));
        Field<QComboBox>(*w, "DisposalCombo")->setCurrentIndex(1);
        // Outside loading, this click would clear the frame's transparent colour, as the next test
        // shows.
        Field<QCheckBox>(*w, "TransBox")->click();
        w->Session().SetLoading(false);
        QCOMPARE(int(w->Session().Document().FrameAt(3).DelayMs()), 1000);
        QCOMPARE(int(w->Session().Document().FrameAt(3).DisposalMode()), 2);
        QVERIFY(w->Session().Document().FrameAt(3).TransparencyColor() != clNone);
        QVERIFY(!w->Session().IsModified());
    }

    void transparencyBoxRemovesButNeverSetsAColour() {
        ScriptedUi ui;
        auto w = StartWindow({kTransparentFile}, ui);
        QVERIFY(w);
        TGIFFrame& frame = w->Session().Document().FrameAt(0);
        // The file gives frame 0 black as its transparent colour, so the box starts checked and
        // the colour field starts enabled.
        QCOMPARE(frame.TransparencyColor(), clBlack);
        QVERIFY(Field<QCheckBox>(*w, "TransBox")->isChecked() && Field<QLineEdit>(*w, "TransColor")->isEnabled());
        QCOMPARE(Field<QLineEdit>(*w, "TransColor")->text(), QStringLiteral("#000000"));
        // Unchecking clears the colour to clNone, disables the colour field and its label, and
        // empties the field.
        Field<QCheckBox>(*w, "TransBox")->click();
        QCOMPARE(frame.TransparencyColor(), clNone);
        QVERIFY(!Field<QLineEdit>(*w, "TransColor")->isEnabled() && !Field<QLabel>(*w, "TransColorLabel")->isEnabled());
        QVERIFY(Field<QLineEdit>(*w, "TransColor")->text().isEmpty());
        QVERIFY(w->Session().IsModified());
        // Checking the box again only enables the controls; the frame's colour stays clNone.
        Field<QCheckBox>(*w, "TransBox")->click();
        QVERIFY(Field<QLineEdit>(*w, "TransColor")->isEnabled() && Field<QLabel>(*w, "TransColorLabel")->isEnabled());
        QCOMPARE(frame.TransparencyColor(), clNone);
        // The next refresh shows the truth again: no colour, no check.
        Retype(Field<QSpinBox>(*w, "DelayTime"), QStringLiteral("50"));
        QVERIFY(!Field<QCheckBox>(*w, "TransBox")->isChecked());
        // Picking is what gives a colour: the nearest entry to none is the first one.
        PickerScript pick;
        // std::ref keeps this same object as the handler, so the fields it records can be read
        // here after the click; a copy would record into itself.
        ui.modal = std::ref(pick);
        // This main-window button opens the transparent-colour picker, the same one
        // PickTransparentColor and SpeedButton1Click open elsewhere.
        Field<QPushButton>(*w, "SpeedButton1")->click();
        QCOMPARE(pick.row, 0);
        QCOMPARE(pick.col, 0);
        QCOMPARE(frame.TransparencyColor(), ColorOf(DocumentPalette(w->Session().Document())[0]));
        QVERIFY(Field<QCheckBox>(*w, "TransBox")->isChecked());
    }

    void disposalAboveThreeIsKeptUntilAnotherIsPicked() {
        ScriptedUi ui;
        auto w = StartWindow({WriteFrameWithDisposal(dir_, 5)}, ui);
        QVERIFY(w);
        TGIFFrame& frame = w->Session().Document().FrameAt(0);
        // The file keeps mode 5, but the list has no entry for it, so the combo shows index 0
        // while the frame still holds 5.
        QCOMPARE(int(frame.DisposalMode()), 5);
        QCOMPARE(Field<QComboBox>(*w, "DisposalCombo")->currentIndex(), 0);
        QCOMPARE(Field<QComboBox>(*w, "DisposalCombo")->currentText(), QStringLiteral("Undefined"));
        // The refill sets the combo to 0 again, but that must not be written back over the 5.
        Retype(Field<QSpinBox>(*w, "DelayTime"), QStringLiteral("3")); // another edit refills the inspector
        QCOMPARE(int(frame.DisposalMode()), 5);
        Field<QComboBox>(*w, "DisposalCombo")->setCurrentIndex(3);
        QCOMPARE(int(frame.DisposalMode()), 3);
        // An index chosen by the user is written even when it is 0, so the 5 is lost only through
        // an explicit pick.
        Field<QComboBox>(*w, "DisposalCombo")->setCurrentIndex(0);
        QCOMPARE(int(frame.DisposalMode()), 0);
    }

    void editedCommentMarksModifiedSoClosingAsks() {
        const QString path = WriteAnimation(dir_, QStringLiteral("comment.gif"), {{}});
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        Field<QPlainTextEdit>(*w, "FrameComment")->setFocus();
        QTest::keyClicks(Field<QPlainTextEdit>(*w, "FrameComment"), QStringLiteral("made"));
        // Return starts a second line, so the remark holds two lines.
        QTest::keyClick(Field<QPlainTextEdit>(*w, "FrameComment"), Qt::Key_Return);
        QTest::keyClicks(Field<QPlainTextEdit>(*w, "FrameComment"), QStringLiteral("here"));
        QCOMPARE(Comment(w->Session().Document().FrameAt(0)), (TextLines{"made", "here"}));
        QVERIFY(w->Session().IsModified());
        // The scripted answer to the save question is Cancel, so close() returns false.
        QVERIFY(!w->close()); // Cancel at the question keeps the window and the comment
        // Exactly one question is asked, and it is the save-changes text.
        QCOMPARE(ui.questions, QStringList{w->Texts().Text(msgSaveChanges)});
        QCOMPARE(Comment(w->Session().Document().FrameAt(0)), (TextLines{"made", "here"}));
    }

    void editingKeysInTheFieldsStayThere() {
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("keys.gif"), 3);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        // Window-level key commands only fire in an active window; without this, the checks below
        // would pass even if the fields did not keep their keys.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Delete and Ctrl+X are also the frame commands' keys; inside a field they edit its text.
        Field<QPlainTextEdit>(*w, "FrameComment")->setFocus();
        QTest::keyClicks(Field<QPlainTextEdit>(*w, "FrameComment"), QStringLiteral("abc"));
        QTest::keyClick(Field<QPlainTextEdit>(*w, "FrameComment"), Qt::Key_Home);
        // Home then Delete removes the 'a', leaving "bc".
        QTest::keyClick(Field<QPlainTextEdit>(*w, "FrameComment"), Qt::Key_Delete);
        QTest::keyClick(Field<QSpinBox>(*w, "DelayTime"), Qt::Key_Delete);
        Field<QPlainTextEdit>(*w, "FrameComment")->selectAll();
        // Select all then Ctrl+X cuts the whole comment, which is checked empty below.
        QTest::keyClick(Field<QPlainTextEdit>(*w, "FrameComment"), Qt::Key_X, Qt::ControlModifier);
        // None of the Delete or Ctrl+X presses removed a frame.
        QCOMPARE(w->Session().Document().FrameCount(), 3);
        QVERIFY(Field<QPlainTextEdit>(*w, "FrameComment")->toPlainText().isEmpty());
        // The same key outside the fields is the command.
        auto* scroll = w->findChild<QWidget*>(QStringLiteral("ImageScroll"));
        scroll->setFocus();
        // With the picture area focused, Delete is the frame command and removes one frame: 3
        // becomes 2.
        QTest::keyClick(scroll, Qt::Key_Delete);
        QCOMPARE(w->Session().Document().FrameCount(), 2);
    }

    void longCommentLinesAreSplitNotCut() {
        const QString path = WriteAnimation(dir_, QStringLiteral("long.gif"), {{}});
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        // 300 characters of two bytes each: more than two data sub-blocks of 255 bytes.
        const QString line(300, QChar(0x0436));
        Field<QPlainTextEdit>(*w, "FrameComment")->setPlainText(line);
        const TextLines lines = Comment(w->Session().Document().FrameAt(0));
        QCOMPARE(lines.size(), size_t(3));
        std::string joined;
        for (const std::string& l : lines) {
            QVERIFY(l.size() <= 255);
            joined += l;
        }
        // Joining the pieces gives back the whole text only if no split fell inside a character.
        QCOMPARE(QString::fromStdString(joined), line);
    }

    void animationDialogWritesOnOkOnly() {
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("loop.gif"), 3);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        QVERIFY(!w->Session().CanUndo());
        w->CommandAction(QStringLiteral("anibtn"))->trigger();
        Tanim* anim = w->AnimationDialog();
        QVERIFY(anim->isVisible());
        // Opening the dialog already records an undo step, before anything is changed.
        QVERIFY(w->Session().CanUndo());
        // The screen is 8 wide and there are three frames; the file's version is 89a.
        QCOMPARE(anim->ScreenW->text(), QStringLiteral("8"));
        QCOMPARE(anim->ImageCount->text(), QStringLiteral("3"));
        QCOMPARE(anim->GIFVersion->text(), QStringLiteral("89a"));
        QVERIFY(!anim->LoopBox->isChecked());
        // Count and Forever stay disabled until looping is switched on.
        QVERIFY(!anim->RepeatCnt->isEnabled() && !anim->RepeatForever->isEnabled());

        anim->LoopBox->click();
        QVERIFY(anim->RepeatCnt->isEnabled() && anim->RepeatForever->isEnabled() && anim->LoopLbl->isEnabled());
        anim->RepeatForever->click();
        // Forever is stored as a count of 0.
        QCOMPARE(anim->RepeatCnt->value(), 0);
        Retype(anim->RepeatCnt, QStringLiteral("5"));
        // Typing a count unchecks Forever.
        QVERIFY(!anim->RepeatForever->isChecked());
        anim->TrailingComment->setPlainText(QStringLiteral("the end"));
        anim->BitBtn2->click(); // Cancel
        QVERIFY(!anim->isVisible());
        QVERIFY(!w->Session().Document().LoopOn());
        QVERIFY(w->Session().Document().ClosingComment().empty());
        QVERIFY(!w->Session().IsModified());
        // The undo step taken on opening stays even after Cancel.
        QVERIFY(w->Session().CanUndo());

        w->CommandAction(QStringLiteral("Animation1"))->trigger();
        // Reopening reloads the fields from the document, so the cancelled loop and comment are
        // not shown.
        QVERIFY(!anim->LoopBox->isChecked()); // the document's values again, not the cancelled ones
        QVERIFY(anim->TrailingComment->toPlainText().isEmpty());
        anim->LoopBox->click();
        Retype(anim->RepeatCnt, QStringLiteral("5"));
        anim->TrailingComment->setPlainText(QStringLiteral("the end"));
        // BitBtn1 is OK, which writes loop, count and closing comment together.
        anim->BitBtn1->click();
        QVERIFY(!anim->isVisible());
        QVERIFY(w->Session().Document().LoopOn());
        QCOMPARE(int(w->Session().Document().LoopCount()), 5);
        QCOMPARE(w->Session().Document().ClosingComment(), TextLines{"the end"});
        QVERIFY(w->Session().IsModified());
        // After OK the status panel shows the idle text again.
        QCOMPARE(w->StatusPanelText(0), w->Texts().Text(msgIdle));

        // Forever wins over any count; Undo gives back the document as it was when the dialog opened.
        w->CommandAction(QStringLiteral("Animation1"))->trigger();
        anim->RepeatForever->click();
        anim->BitBtn1->click();
        // Forever checked at OK gives count 0 and replaces the 5.
        QCOMPARE(int(w->Session().Document().LoopCount()), 0);
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        // The single undo restores the 5 held when the third opening took its step.
        QCOMPARE(int(w->Session().Document().LoopCount()), 5);
    }

    void repeatCountHasItsLimits() {
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("limits.gif"), 2);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        w->ShowAnimationDialog();
        Tanim* anim = w->AnimationDialog();
        anim->LoopBox->click();
        Retype(anim->RepeatCnt, QStringLiteral("300001")); // five characters at most, and 30000 at most
        // 3, 0, 0, 0, 0 reach 30000; the final 1 would make a sixth character and is dropped.
        QCOMPARE(anim->RepeatCnt->value(), 30000);
        anim->BitBtn1->click();
        QCOMPARE(int(w->Session().Document().LoopCount()), 30000);
    }

    void backgroundColourFromTheDialog() {
        ScriptedUi ui;
        auto w = StartWindow({kTransparentFile}, ui);
        QVERIFY(w);
        w->ShowAnimationDialog();
        Tanim* anim = w->AnimationDialog();
        const std::vector<RGBQuad> palette = DocumentPalette(w->Session().Document());
        // At least two entries are needed so that the Right key has an entry to move to.
        QVERIFY(palette.size() >= 2);
        PickerScript pick;
        pick.keys = {Qt::Key_Right};
        ui.modal = std::ref(pick);
        anim->SpeedButton1->click();
        // The grid is 16 columns wide and Right stops at column 15: preselected (0, 0) gives index
        // 0 x 16 + 1 = 1.
        const int index = pick.row * 16 + std::min(pick.col + 1, 15);
        // A cell past the end of the palette stands for black, as the picker test also checks.
        const TColor chosen = index < int(palette.size()) ? ColorOf(palette[size_t(index)]) : clBlack;
        QCOMPARE(w->Session().Document().BackgroundColor(), chosen);
        QVERIFY(w->Session().IsModified());
        QCOMPARE(anim->BackColor->text(), ColorToHtml(chosen));
        // Cancelled: nothing changes.
        w->Session().SetModified(false);
        pick.ok = false;
        anim->SpeedButton1->click();
        QCOMPARE(w->Session().Document().BackgroundColor(), chosen);
        QVERIFY(!w->Session().IsModified());
    }

    void pickerPreselectsTheNearestEntry_data() {
        QTest::addColumn<std::vector<RGBQuad>>("palette");
        QTest::addColumn<TColor>("color");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("cell"); // preselected
        QTest::addColumn<TColor>("result");
        // Five entries; 250 red stands in place of pure red, so red has only a nearest entry.
        const auto rgb = Palette({clBlack, clWhite, RGB(250, 0, 0), clLime, clBlue});
        // clLime is entry 3 exactly.
        QTest::newRow("exact entry") << rgb << clLime << QList<int>{} << true << 3 << clLime;
        // Only confirming still changes the colour: the nearest entry is what OK gives.
        QTest::newRow("nearest entry") << rgb << clRed << QList<int>{} << true << 2 << RGB(250, 0, 0);
        // Cancel returns the colour that was passed in, not the preselected entry.
        QTest::newRow("cancel keeps the colour") << rgb << clRed << QList<int>{} << false << 2 << clRed;
        // White is entry 1; two presses of Right reach entry 3, clLime.
        QTest::newRow("keys move the choice") << rgb << clWhite << QList<int>{Qt::Key_Right, Qt::Key_Right} << true
                                              << 1 << clLime;
        // Down from cell 0 reaches cell 16, past the five entries, so OK gives black.
        QTest::newRow("cells past the palette are black")
            << rgb << clBlack << QList<int>{Qt::Key_Down} << true << 0 << clBlack;
        QTest::newRow("none preselects the first cell") << rgb << clNone << QList<int>{} << true << 0 << clBlack;
        // Left and Up at cell 0 stay at cell 0 and produce no beep.
        QTest::newRow("grid edges hold") << rgb << clBlack << QList<int>{Qt::Key_Left, Qt::Key_Up} << true << 0
                                         << clBlack;
        std::vector<RGBQuad> large(300, QuadOf(clGray));
        large[299] = QuadOf(clFuchsia); // beyond what is shown
        // Only the first 256 entries are shown, so entry 255 is the nearest to fuchsia; entry 299
        // is never considered.
        large[255] = QuadOf(RGB(250, 0, 250));
        QTest::newRow("first 256 of a longer palette")
            << large << clFuchsia << QList<int>{} << true << 255 << RGB(250, 0, 250);
    }
    void pickerPreselectsTheNearestEntry() {
        QFETCH(std::vector<RGBQuad>, palette);
        QFETCH(TColor, color);
        QFETCH(QList<int>, keys);
        QFETCH(bool, ok);
        QFETCH(int, cell);
        QFETCH(TColor, result);
        ScriptedUi ui;
        PickerScript pick;
        pick.keys = keys;
        pick.ok = ok;
        ui.modal = std::ref(pick);
        // The picker runs without a parent window, as a modal dialog through the scripted UI.
        QCOMPARE(PickPaletteColor(nullptr, ui, palette, color), result);
        // The picker holds at most 256 entries, however long the palette.
        QCOMPARE(pick.entries, std::min<int>(int(palette.size()), 256));
        const TColor preselected = cell < int(palette.size()) ? ColorOf(palette[size_t(cell)]) : clBlack;
        QCOMPARE(pick.labelBefore, QStringLiteral("Color: ") + ColorToHtml(preselected));
        // With Cancel, the result is the colour passed in, so the label after the keys is compared
        // only when OK is pressed.
        if (!keys.isEmpty() && ok) QCOMPARE(pick.labelAfter, QStringLiteral("Color: ") + ColorToHtml(result));
        // The row and column are those recorded before any key, so they give the preselected cell
        // in the 16-column grid.
        QCOMPARE(pick.row * 16 + pick.col, cell);
        QCOMPARE(ui.beeps, 0);
    }

    void pickersWithoutAPaletteBeep() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // Each picker beeps and opens no dialog, so the two calls give two beeps.
        w->PickBackgroundColor(); // an empty document has no palette
        w->PickTransparentColor(); // nor a current frame
        QCOMPARE(ui.beeps, 2);
        QCOMPARE(ui.modalDialogs, 0);
        QCOMPARE(w->Session().Document().BackgroundColor(), clNone);
        // A picture that is not encoded yet and has no palette of its own.
        TBitmap truecolor(4, 4, PixelFormat::pf24bit);
        w->Session().Document().AppendFrame(&truecolor);
        // The frame was added to the document directly, so the window is told to refresh from it.
        w->DocumentChanged();
        // The mark is cleared so the check at the end shows that neither picker set it.
        w->Session().SetModified(false);
        Field<QPushButton>(*w, "SpeedButton1")->click();
        w->PickBackgroundColor();
        // The button and the background picker add two more beeps, four in all, and still no
        // dialog.
        QCOMPARE(ui.beeps, 4);
        QCOMPARE(ui.modalDialogs, 0);
        QCOMPARE(w->Session().Document().FrameAt(0).TransparencyColor(), clNone);
        QVERIFY(!w->Session().IsModified());
    }

    void colorToHtml_data() {
        QTest::addColumn<TColor>("color");
        QTest::addColumn<QString>("html");
        QTest::newRow("pure red") << clRed << "#FF0000";
        QTest::newRow("blue is the high byte") << clBlue << "#0000FF";
        // Each channel is two upper-case hex digits, with red first.
        QTest::newRow("two digits each, upper case") << RGB(0x0A, 0xB1, 0x03) << "#0AB103";
        QTest::newRow("system colour resolved")
            << SystemColorValue(SystemColor::WindowText) << ColorToHtml(ColorToRGB(SystemColorValue(SystemColor::WindowText)));
    }
    void colorToHtml() {
        QFETCH(TColor, color);
        QFETCH(QString, html);
        QCOMPARE(ColorToHtml(color), html);
    }

    // A comment in neither UTF-8 nor windows-1251 (Latin-1 "café") is shown
    // by a guess: what the user leaves alone keeps its bytes, in the frame's
    // comment and in the closing one, and a line changed is written as shown.
    void commentsKeepTheBytesOfWhatWasNotChanged() {
        const std::string cafe = "caf\xE9";
        TGIFImage doc;
        TBitmap picture(4, 4, PixelFormat::pf24bit);
        TBitmapCanvas(picture).FillRect(Bounds(0, 0, 4, 4));
        doc.FrameAt(doc.AppendFrame(&picture)).SetCommentLines({cafe, "second"});
        doc.SetClosingComment({cafe, "bye"});
        const QString path = WriteDocument(dir_, QStringLiteral("latin1.gif"), doc);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        QCOMPARE(Comment(w->Session().Document().FrameAt(0)), (TextLines{cafe, "second"}));
        const TextLines closing = w->Session().Document().ClosingComment();
        auto* memo = Field<QPlainTextEdit>(*w, "FrameComment");
        // The first line as the editor shows it after guessing an encoding; this is the text the
        // edited line is built from.
        const QString shownCafe = memo->toPlainText().section(u'\n', 0, 0);
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral("!"));
        // Only the second line changed; the first still holds its original bytes.
        QCOMPARE(Comment(w->Session().Document().FrameAt(0)), (TextLines{cafe, "second!"}));
        memo->moveCursor(QTextCursor::Start);
        memo->moveCursor(QTextCursor::EndOfLine);
        QTest::keyClicks(memo, QStringLiteral("s"));
        // The changed first line is written as the UTF-8 of the shown text plus 's', not in its
        // original bytes.
        const QByteArray changed = (shownCafe + u's').toUtf8();
        QCOMPARE(Comment(w->Session().Document().FrameAt(0)), (TextLines{changed.toStdString(), "second!"}));

        // The Animation dialog's OK writes an untouched closing comment back as it was.
        w->ShowAnimationDialog();
        Tanim* anim = w->AnimationDialog();
        // OK with the closing comment untouched gives back the lines exactly as loaded.
        anim->BitBtn1->click();
        QCOMPARE(w->Session().Document().ClosingComment(), closing);
        w->ShowAnimationDialog();
        anim->TrailingComment->setPlainText(anim->TrailingComment->toPlainText() + QStringLiteral("!"));
        anim->BitBtn1->click();
        // Only the edited last line changes; the untouched first line keeps its original byte.
        QCOMPARE(w->Session().Document().ClosingComment(), (TextLines{cafe, "bye!"}));
        // The mark is cleared so the test ends with no unsaved edits pending.
        w->Session().SetModified(false);
    }

    // A picker asked for by a dialog kept above the editor belongs to that
    // dialog and is kept above it too, or it opens behind it, out of reach;
    // the inspector's picker belongs to the main window.
    void pickersStayAboveWhatOpenedThem() {
        ScriptedUi ui;
        auto w = StartWindow({kTransparentFile}, ui);
        QVERIFY(w);
        QWidget* parent = nullptr;
        bool onTop = false;
        // The handler records the dialog's parent and stay-on-top flag, then rejects, so no colour
        // changes.
        ui.modal = [&](QDialog& dialog) {
            parent = dialog.parentWidget();
            onTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            return int(QDialog::Rejected);
        };
        w->ShowAnimationDialog();
        // This is the background picker opened from the Animation dialog.
        w->AnimationDialog()->SpeedButton1->click();
        QCOMPARE(parent, static_cast<QWidget*>(w->AnimationDialog()));
        QVERIFY(onTop);
        // The dialog is hidden before the main window's picker is opened.
        w->AnimationDialog()->hide();
        w->SpeedButton1Click();
        QCOMPARE(parent, static_cast<QWidget*>(w.get()));
        QVERIFY(!onTop);
    }

    void savedFileCarriesTheEdits() {
        const QString path = WriteAnimation(dir_, QStringLiteral("edits.gif"), {{}, {8, 8, clBlue}});
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        // 25 hundredths is saved as 250 ms.
        Retype(Field<QSpinBox>(*w, "DelayTime"), QStringLiteral("25"));
        // Moving frame 0 down by 2 makes the screen 8 + 2 = 10 high in the file read back.
        Retype(Field<QSpinBox>(*w, "ImageTop"), QStringLiteral("2"));
        // Index 2 in the list is saved as disposal mode 2.
        Field<QComboBox>(*w, "DisposalCombo")->setCurrentIndex(2);
        Field<QPlainTextEdit>(*w, "FrameComment")->setPlainText(QStringLiteral("first"));
        PickerScript pick; // no colour yet: the first entry
        ui.modal = std::ref(pick);
        w->PickTransparentColor();
        const TColor transparent = ColorOf(DocumentPalette(w->Session().Document())[0]);
        QCOMPARE(w->Session().Document().FrameAt(0).TransparencyColor(), transparent);
        w->ShowAnimationDialog();
        Tanim* anim = w->AnimationDialog();
        anim->LoopBox->click();
        Retype(anim->RepeatCnt, QStringLiteral("3"));
        anim->TrailingComment->setPlainText(QStringLiteral("bye"));
        anim->BitBtn1->click();
        const QString saved = dir_.filePath(QStringLiteral("edited.gif"));
        // The queued name answers the save dialog that Save As opens.
        ui.saveNames << saved;
        w->CommandAction(QStringLiteral("Saveas1"))->trigger();
        // A successful save clears the modified mark.
        QVERIFY(!w->Session().IsModified());

        TGIFImage back;
        // The saved file is read into a fresh image, so every check below looks at what was
        // written, not at the editor's memory.
        back.ReadGifFile(QFile::encodeName(saved).toStdString());
        const TGIFFrame& first = back.FrameAt(0);
        QCOMPARE(int(first.DelayMs()), 250);
        QCOMPARE(first.LeftTop(), (TPoint{0, 2}));
        QCOMPARE(back.LogicalHeight(), 10);
        QCOMPARE(int(first.DisposalMode()), 2);
        QCOMPARE(first.TransparencyColor(), transparent);
        QCOMPARE(Comment(first), TextLines{"first"});
        // The second frame keeps its delay of 0.
        QCOMPARE(int(back.FrameAt(1).DelayMs()), 0);
        QVERIFY(back.LoopOn());
        QCOMPARE(int(back.LoopCount()), 3);
        QCOMPARE(back.ClosingComment(), TextLines{"bye"});
    }

    void captionsFollowTheLanguage() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QTemporaryDir program;
        // Each value is distinctive, so a caption can match only if it was taken from this file.
        WriteLanguageFile(program, "[EN]\n87=Dauer\n100=Animation X\n106=Schleife\n123=Keine\n");
        w->SetProgramFolder(program.path());
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label12"))->text(), QStringLiteral("Dauer"));
        QCOMPARE(w->AnimationDialog()->windowTitle(), QStringLiteral("Animation X"));
        QCOMPARE(w->AnimationDialog()->LoopBox->text(), QStringLiteral("Schleife"));
        QCOMPARE(Field<QComboBox>(*w, "DisposalCombo")->itemText(0), QStringLiteral("Keine"));
        // The check box has no caption of its own here.
        QVERIFY(Field<QCheckBox>(*w, "TransBox")->text().isEmpty());
    }
};

// Runs every private slot of one test object and returns QTest's result, which is nonzero when any
// check fails.
int RunInspectorTests(int argc, char** argv) {
    InspectorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "InspectorTest.moc"

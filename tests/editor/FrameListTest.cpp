// Inserting frames from picture files and giving a frame a new number.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "editor/Tpropdlg.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// Saves a one-colour RGB32 picture in the format QImage picks from the file's suffix, so the same
// helper gives the PNG, JPEG and BMP inputs; an empty string comes back when saving fails.
QString WritePicture(const QTemporaryDir& dir, const QString& name, QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

// The only two entries of WriteTwoColourAnimation's tables; of these two, lime's nearest is green,
// which the transparency rows expect.
constexpr TColor kNavy = RGB(0, 0, 128), kGreen = RGB(0, 128, 0);

// Two 4 x 4 frames whose tables hold navy and green only; the pixels show
// both, or navy alone.
QString WriteTwoColourAnimation(const QTemporaryDir& dir, const QString& name, bool bothUsed) {
    TGIFImage doc;
    for (int k = 0; k < 2; ++k) {
        // A 1-bit picture: index 0 is navy, index 1 is green.
        TBitmap picture(4, 4, PixelFormat::pf1bit);
        picture.SetPalette({QuadOf(kNavy), QuadOf(kGreen)});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) picture.SetPixel(x, y, bothUsed && (x + y) % 2 ? kGreen : kNavy);
        doc.AppendFrame(&picture);
    }
    return WriteDocument(dir, name, doc);
}

} // namespace

// Each slot starts its own window on a fresh file in dir_; ScriptedUi supplies the file names and
// typed answers the commands ask for and records filters, prompts, errors and status text. Slots
// that leave the session modified clear the flag before they return.
class FrameListTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void insertedFilesBecomeFramesInTheDialogsOrder() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("base.gif"), 2)}, ui);
        QVERIFY(w);
        // Inserted frames take these settings, so each new frame must show a 100 ms delay and
        // disposal 1.
        w->Session().NewFrames().delayMs = 100;
        w->Session().NewFrames().disposal = 1;
        const QStringList files{WritePicture(dir_, QStringLiteral("a.png"), {5, 4}, Qt::red),
                                WritePicture(dir_, QStringLiteral("b.jpg"), {16, 8}, Qt::white),
                                WritePicture(dir_, QStringLiteral("c.bmp"), {3, 7}, Qt::blue)};
        // The three names are taken in this order, so the frames must appear as a.png, b.jpg,
        // c.bmp.
        ui.openManyNames << files;
        w->CommandAction(QStringLiteral("insertbtn"))->trigger();

        QCOMPARE(ui.openFilters.size(), 1);
        QVERIFY(ui.openFilters[0].startsWith(QStringLiteral("All (*.png *.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf")));
        QVERIFY(ui.openFilters[0].contains(QStringLiteral("*.tga")));
        QVERIFY(ui.openFilters[0].endsWith(QStringLiteral(";;All files (*)")));
        const TGIFImage& doc = w->Session().Document();
        // Two frames of base.gif plus the three inserted ones.
        QCOMPARE(doc.FrameCount(), 5);
        const QList<QSize> sizes{{5, 4}, {16, 8}, {3, 7}};
        for (int i = 0; i < 3; ++i) {
            TGIFFrame& f = doc.FrameAt(2 + i);
            QCOMPARE(QSize(f.DecodedBitmap().Width(), f.DecodedBitmap().Height()), sizes[i]);
            QCOMPARE(f.DelayMs(), uint16_t(100));
            QCOMPARE(f.DisposalMode(), uint8_t(1));
            QVERIFY(f.HasEncodedData());
        }
        // (4,3) is the bottom-right pixel of the 5 x 4 red picture, so the whole picture came
        // through.
        QCOMPARE(doc.FrameAt(2).DecodedBitmap().Pixel(4, 3), clRed);
        // The last inserted frame becomes current.
        QCOMPARE(doc.CurrentIndex(), 4);
        QVERIFY(w->Session().IsModified());
        QCOMPARE(w->StatusPanelText(0), w->Texts().Text(msgIdle));
        // One Undo removes all three.
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        // base.gif's delays are 10 and 20, so this shows all three inserted frames left with one
        // Undo.
        QCOMPARE(Delays(doc), (QList<int>{10, 20}));
        w->Session().SetModified(false);
    }

    void anUnreadableFileStopsTheInsertionAndKeepsWhatCameBefore() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("base2.gif"), 2)}, ui);
        QVERIFY(w);
        const QString bad = dir_.filePath(QStringLiteral("broken.png"));
        {
            // Text written under a .png name, so the reader fails on it rather than on a missing
            // file.
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is no picture at all");
        }
        ui.openManyNames << QStringList{WritePicture(dir_, QStringLiteral("first.png"), {4, 4}, Qt::green), bad,
                                        WritePicture(dir_, QStringLiteral("never.png"), {4, 4}, Qt::blue)};
        const QString error = ErrorShownBy(ui, [&] { w->CommandAction(QStringLiteral("Insertframe1"))->trigger(); });
        // The message names the file that failed, here the middle one of three.
        QVERIFY2(error.contains(bad), qPrintable(error));
        // first.png went in before the failure and stays; never.png after it is not read.
        QCOMPARE(w->Session().Document().FrameCount(), 3);
        QCOMPARE(w->StatusPanelText(0), w->Texts().Text(msgIdle));
        // One Undo removes what the failed insertion had already added.
        w->CommandAction(QStringLiteral("undobtn"))->trigger();
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{10, 20}));

        // A cancelled dialog changes nothing and keeps no snapshot.
        w->Session().SetModified(false);
        // No names are left queued, so the dialog answers as cancelled.
        w->CommandAction(QStringLiteral("insertbtn"))->trigger();
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        QVERIFY(!w->Session().IsModified());
        QVERIFY(!w->Session().CanUndo());
    }

    void anEmptiedAnimationTakesInsertedFrames() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("emptied.gif"), 2)}, ui);
        QVERIFY(w);
        w->CommandAction(QStringLiteral("clearbtn"))->trigger();
        // Inserting stays enabled on an animation with no frames.
        QVERIFY(w->CommandAction(QStringLiteral("insertbtn"))->isEnabled());
        ui.openManyNames << QStringList{WriteNumberedAnimation(dir_, QStringLiteral("source.gif"), 3)};
        w->CommandAction(QStringLiteral("insertbtn"))->trigger();
        // A GIF gives its first frame.
        QCOMPARE(w->Session().Document().FrameCount(), 1);
        QCOMPARE(w->Session().Document().FrameAt(0).DecodedBitmap().Pixel(0, 0), clLime);
        w->Session().SetModified(false);
    }

    // after lists the four delays (10, 20, 30, 40 before) once frame 3, whose delay is 30, has
    // been given the answer as its new number.
    void frameNumber_data() {
        QTest::addColumn<QString>("answer"); // empty: the box is cancelled
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("modified");
        QTest::newRow("to the front") << "1" << QList<int>{30, 10, 20, 40} << QString() << true;
        // The spaces around the number are ignored.
        QTest::newRow("to the end") << " 4 " << QList<int>{10, 20, 40, 30} << QString() << true;
        QTest::newRow("cancelled") << QString() << QList<int>{10, 20, 30, 40} << QString() << false;
        QTest::newRow("the same place") << "3" << QList<int>{10, 20, 30, 40} << QString() << false;
        // The number is taken as an index one lower, so 5 fails as index 4 and 0 below as index
        // -1.
        QTest::newRow("one past the end") << "5" << QList<int>{10, 20, 30, 40} << "List index out of bounds (4)"
                                          << false;
        QTest::newRow("zero") << "0" << QList<int>{10, 20, 30, 40} << "List index out of bounds (-1)" << false;
        QTest::newRow("not a number") << "two" << QList<int>{10, 20, 30, 40} << "'two' is not a valid integer value"
                                      << false;
    }
    // Frame index 2 (delay 30) is selected, so the prompt offers its 1-based number 3.
    void frameNumber() {
        QFETCH(QString, answer);
        QFETCH(QList<int>, after);
        QFETCH(QString, error);
        QFETCH(bool, modified);
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("four.gif"), 4)}, ui);
        QVERIFY(w);
        w->SelectFrame(2, false);
        // A null answer queues nothing, and the prompt then counts as cancelled; an empty string
        // would be queued as an answer.
        if (!answer.isNull()) ui.texts << answer;
        QCOMPARE(ErrorShownBy(ui, [&] { w->CommandAction(QStringLiteral("numbtn"))->trigger(); }), error);
        // Each prompt is recorded as title, prompt text and offered value joined by '|'.
        QCOMPARE(ui.prompts, QStringList{w->Texts().Text(msgFrameNumberTitle) + u'|' +
                                         w->Texts().Text(msgFrameNumberPrompt) + QStringLiteral("|3")});
        QCOMPARE(Delays(w->Session().Document()), after);
        QCOMPARE(w->Session().IsModified(), modified);
        // An Undo step exists exactly when the frame moved, so an unchanged order keeps no
        // snapshot.
        QCOMPARE(w->Session().CanUndo(), modified);
        // The moved frame stays current wherever it lands, e.g. index 0 for "1".
        if (modified) QCOMPARE(w->Session().Document().CurrentIndex(), after.indexOf(30));
        w->Session().SetModified(false);
    }

    // Get on frame 2, Set to all with only "Duration ": every frame gets frame 2's
    // delay and keeps everything else.
    void setFormatToAllWithOnlyTheDuration() {
        ScriptedUi ui;
        // Each entry gives width, height, colour, delay and the frame's left and top, as the
        // LeftTop checks below show.
        const QString path = WriteAnimation(dir_, QStringLiteral("format.gif"),
                                            {{8, 8, clLime, 10, 1, 2}, {8, 8, clBlue, 250, 3, 4}, {8, 8, clRed, 30, 5, 6}});
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        TGIFImage& doc = w->Session().Document();
        doc.FrameAt(0).SetCommentLines({"kept"});
        doc.FrameAt(2).SetTransparencyColor(clRed);
        w->SelectFrame(1, false);
        w->CommandAction(QStringLiteral("Getformat1"))->trigger();
        // Frame 2's left 3 and top 4 come first; its 250 ms delay is kept as 25, in hundredths of
        // a second.
        QCOMPARE(w->Session().FrameFormat().FormatValues,
                 (QStringList{"3", "4", "25", "0", "0", QString::number(uint32_t(clNone))}));
        QVERIFY(!w->Session().IsModified());

        w->CommandAction(QStringLiteral("Setformattoall1"))->trigger();
        auto* dialog = w->findChild<Tpropdlg*>(QStringLiteral("propdlg"));
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!w->Session().IsModified()); // showing the dialog changes nothing yet
        // Every box but CheckBox3 is cleared, leaving only the duration to be applied.
        for (QCheckBox* box : {dialog->CheckBox1, dialog->CheckBox2, dialog->CheckBox4, dialog->CheckBox5,
                               dialog->CheckBox6})
            box->setChecked(false);
        dialog->Button1->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(Delays(doc), (QList<int>{250, 250, 250}));
        // Positions, transparency and comments keep their own values; only the delay changed.
        QCOMPARE(doc.FrameAt(0).LeftTop(), (TPoint{1, 2}));
        QCOMPARE(doc.FrameAt(2).LeftTop(), (TPoint{5, 6}));
        QCOMPARE(doc.FrameAt(2).TransparencyColor(), clRed);
        QCOMPARE(doc.FrameAt(0).CommentLines(), (TextLines{"kept"}));
        // After Set to all the last frame is current.
        QCOMPARE(doc.CurrentIndex(), 2);
        QVERIFY(w->Session().IsModified());
        // The snapshot was taken when the dialog opened: one Undo takes the whole Apply back.
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(Delays(doc), (QList<int>{10, 250, 30}));

        // The choices stay for the run: the dialog opens with "Duration " alone checked.
        w->CommandAction(QStringLiteral("Setformat1"))->trigger();
        // The boxes keep the choice made before rather than being reset for each opening.
        QVERIFY(dialog->CheckBox3->isChecked() && !dialog->CheckBox1->isChecked());
        dialog->hide();
        w->Session().SetModified(false);
    }

    // Every property onto one frame; a format taken from one animation goes onto another.
    void setFrameFormatCarriesEveryPropertyAcrossAnimations() {
        ScriptedUi ui;
        const QString source = WriteAnimation(dir_, QStringLiteral("from.gif"), {{8, 8, clLime, 70, 3, 1}});
        auto w = StartWindow({source}, ui);
        QVERIFY(w);
        TGIFFrame& from = w->Session().Document().FrameAt(0);
        from.SetDisposalMode(2);
        from.SetTransparencyColor(clLime);
        from.SetCommentLines({"one", "two"});
        // The buffer is filled from from.gif and still holds the format after another file is
        // opened.
        w->CommandAction(QStringLiteral("GetFrameformat2"))->trigger();
        w->Session().SetModified(false);
        w->OpenDocumentFile(WriteNumberedAnimation(dir_, QStringLiteral("to.gif"), 3));
        w->SelectFrame(1, false);
        w->CommandAction(QStringLiteral("SetFrameformat2"))->trigger();
        auto* dialog = w->findChild<Tpropdlg*>(QStringLiteral("propdlg"));
        // Every box checked, so position, delay, disposal, transparency and comments all go
        // across.
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) box->setChecked(true);
        dialog->Button1->click();
        const TGIFFrame& to = w->Session().Document().FrameAt(1);
        QCOMPARE(to.LeftTop(), (TPoint{3, 1}));
        QCOMPARE(to.DelayMs(), uint16_t(70));
        QCOMPARE(to.DisposalMode(), uint8_t(2));
        QCOMPARE(to.TransparencyColor(), clLime);
        QCOMPARE(w->Session().Document().FrameAt(1).CommentLines(), (TextLines{"one", "two"}));
        // Only the selected frame changed; frames 0 and 2 keep 10 and 30.
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{10, 70, 30}));
        QCOMPARE(w->Session().Document().CurrentIndex(), 1);

        // Transparency off in the buffer removes the frame's transparent colour.
        w->Session().Document().FrameAt(0).SetTransparencyColor(clNone);
        w->SelectFrame(0, false);
        w->CommandAction(QStringLiteral("Getformat1"))->trigger();
        w->SelectFrame(1, false);
        w->CommandAction(QStringLiteral("Setformat1"))->trigger();
        dialog->Button1->click();
        QCOMPARE(w->Session().Document().FrameAt(1).TransparencyColor(), clNone);
        QCOMPARE(w->Session().Document().FrameAt(1).CommentLines(), TextLines{}); // the first frame has none
        w->Session().SetModified(false);
    }

    // A transparent colour a frame's table lacks would be shown but dropped
    // when saving: an entry no pixel uses takes it, else the frame takes its
    // table's nearest entry and the status bar says so.
    void aTransparentColourOutsideTheTableIsNeverDropped_data() {
        QTest::addColumn<bool>("toAll");
        QTest::addColumn<bool>("bothUsed"); // no entry of the tables is free
        QTest::addColumn<TColor>("given");
        // No pixel uses green, so the free entry is changed to lime and the frame keeps lime as
        // its transparent colour.
        QTest::newRow("the current frame, a free entry") << false << false << clLime;
        // Both entries are in use, so lime gives way to its nearest entry, green.
        QTest::newRow("the current frame, a full table") << false << true << kGreen;
        QTest::newRow("every frame, a full table") << true << true << kGreen;
    }
    void aTransparentColourOutsideTheTableIsNeverDropped() {
        QFETCH(bool, toAll);
        QFETCH(bool, bothUsed);
        QFETCH(TColor, given);
        ScriptedUi ui;
        // The buffer is loaded with lime as the transparent colour from another file, whose table
        // has a lime entry.
        auto w = StartWindow({WriteAnimation(dir_, QStringLiteral("lime.gif"), {{8, 8, clLime}})}, ui);
        QVERIFY(w);
        w->Session().Document().FrameAt(0).SetTransparencyColor(clLime);
        w->CommandAction(QStringLiteral("Getformat1"))->trigger();
        w->Session().SetModified(false);
        w->OpenDocumentFile(WriteTwoColourAnimation(dir_, QStringLiteral("navy-green.gif"), bothUsed));
        w->SelectFrame(1, false);
        // The status text from before the command, expected back when the colour fits without
        // change.
        const QString idle = w->StatusPanelText(0);
        w->CommandAction(QLatin1String(toAll ? "Setformattoall1" : "Setformat1"))->trigger();
        auto* dialog = w->findChild<Tpropdlg*>(QStringLiteral("propdlg"));
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) box->setChecked(true);
        dialog->Button1->click();

        TGIFImage& doc = w->Session().Document();
        QCOMPARE(doc.FrameAt(1).TransparencyColor(), given); // lime's nearest of navy and green is green
        QCOMPARE(doc.FrameAt(0).TransparencyColor(), toAll ? given : clNone);
        const QString lime = QStringLiteral("#00FF00");
        // The single-frame message names frame 2, lime and the green it was changed to; the
        // all-frames message names 2 and lime only.
        QCOMPARE(w->StatusPanelText(0), !bothUsed ? idle
                                        : toAll   ? w->Texts().Text(289).arg(2).arg(lime)
                                                  : w->Texts().Text(288).arg(2).arg(lime, QStringLiteral("#008000")));
        // Written and read again, the frame keeps the transparent colour it shows.
        const std::vector<uint8_t> written = doc.WriteGif();
        TGIFImage read;
        read.ReadGif(written.data(), written.size());
        QCOMPARE(read.FrameAt(1).TransparencyColor(), given);
        // (0,0) is navy in both patterns, so the picture itself is unchanged.
        QCOMPARE(read.FrameAt(1).DecodedBitmap().Pixel(0, 0), kNavy);
        w->Session().SetModified(false);
    }

    // A disposal the inspector cannot show is taken as its first item; Set before
    // any Get only hides the dialog.
    void unusualDisposalsAndAnEmptyBuffer() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("odd.gif"), 2)}, ui);
        QVERIFY(w);
        // Nothing has been taken into the buffer yet.
        w->CommandAction(QStringLiteral("Setformattoall1"))->trigger();
        auto* dialog = w->findChild<Tpropdlg*>(QStringLiteral("propdlg"));
        // With an empty buffer OK only hides the dialog: delays stay, nothing is marked modified.
        dialog->Button1->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{10, 20}));
        QVERIFY(!w->Session().IsModified());

        // 5 is outside the choices the dialog offers.
        w->Session().Document().FrameAt(0).SetDisposalMode(5);
        w->SelectFrame(0, false);
        w->CommandAction(QStringLiteral("Getformat1"))->trigger();
        // The disposal's place in the buffer, the fourth value, holds "0", the first item.
        QCOMPARE(w->Session().FrameFormat().FormatValues.value(3), QStringLiteral("0"));
        w->Session().SetModified(false);
    }

    // A drawing whose page is larger than a frame may be is drawn smaller, and
    // the status bar says so, naming the file and both sizes.
    void aHugeDrawingIsInsertedSmallerAndSaidSo() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("base.gif"), 1)}, ui);
        QVERIFY(w);
        // A placeable Windows metafile of 16383 x 8000 pixels (96 per inch) with no records.
        QByteArray wmf;
        // Appends the low byte of each 16-bit word first.
        const auto put16 = [&wmf](int v) { wmf.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        const int header[] = {0xCDD7, 0x9AC6, 0, 0, 0, 16383, 8000, 96, 0, 0};
        int sum = 0;
        // The checksum is the XOR of the ten header words, written as the eleventh word.
        for (int v : header) put16(v), sum ^= v;
        put16(sum);
        for (int v : {1, 9, 0x300, 12, 0, 4, 64, 0, 0, 3, 0, 0}) put16(v);
        const QString path = dir_.filePath(QStringLiteral("poster.wmf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(wmf);
        file.close();
        ui.openManyNames << QStringList{path};
        w->CommandAction(QStringLiteral("insertbtn"))->trigger();
        QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(u'|')));
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        TGIFFrame& frame = w->Session().Document().FrameAt(1);
        // The width is brought down to 4096 and the height in proportion: 8000 × 4096 / 16383 ≈
        // 2000.1, so 2000.
        QCOMPARE(QSize(frame.PixelWidth(), frame.PixelHeight()), QSize(4096, 2000));
        // The message takes the file name without its folder, then the drawing's size and the size
        // inserted.
        QCOMPARE(w->StatusPanelText(0), w->Message(msgDrawingScaledDown)
                                            .arg(QStringLiteral("poster.wmf"))
                                            .arg(16383)
                                            .arg(8000)
                                            .arg(4096)
                                            .arg(2000));
        w->Session().SetModified(false);
    }
};

// Runs every slot of FrameListTest with the given command line and returns QTest's result, nonzero
// when any test fails.
int RunFrameListTests(int argc, char** argv) {
    FrameListTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "FrameListTest.moc"

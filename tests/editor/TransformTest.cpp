// The Tools menu's turn, mirror, centre and gray commands through their menu
// items, the angle input of "Other", and stopping a command over every frame.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "editor/ProgressBar.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// Three frames: 6 x 4, 2 x 2 and 6 x 4, blue with a red top-left pixel,
// delays 10, 20, 30 ms.
QString WriteMarkedAnimation(const QTemporaryDir& dir) {
    // The document is built in memory and written to disk, so each test opens it through the
    // window exactly as a user would open a file.
    TGIFImage doc;
    const QSize sizes[] = {{6, 4}, {2, 2}, {6, 4}};
    for (int i = 0; i < 3; ++i) {
        TBitmap picture(sizes[i].width(), sizes[i].height(), PixelFormat::pf8bit);
        picture.SetPalette({QuadOf(clBlue), QuadOf(clRed)});
        // Row 0, column 0 gets palette index 1, which is red in the palette just set, so each
        // frame has exactly one marked corner whose new place shows how a command moved it.
        picture.ScanLine(0)[0] = 1;
        // AppendFrame returns the new frame's index, which is used to set that frame's delay: 10,
        // 20 and 30 ms for frames 0, 1 and 2.
        const int k = doc.AppendFrame(&picture);
        doc.FrameAt(k).SetDelayMs(uint16_t(10 * (i + 1)));
    }
    // Encoding comes after every frame and delay is in place, before the file is written.
    doc.EncodeFrames();
    const QString path = dir.filePath(QStringLiteral("marked.gif"));
    doc.WriteGifFile(QFile::encodeName(path).toStdString());
    return path;
}

// Describes one frame after a command: the decoded bitmap's size, where its red pixel is, and the
// frame's offset on the logical screen.
struct Shape {
    QSize size;
    QPoint red;
    QPoint leftTop;
};

// Scans every pixel in row order, so if a frame has more than one red pixel, the last one found
// wins; a frame with none reports red at -1,-1.
Shape ShapeOf(TGIFFrame& f) {
    const TBitmap& b = f.DecodedBitmap();
    QPoint red(-1, -1);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Pixel(x, y) == clRed) red = {x, y};
    return {{b.Width(), b.Height()}, red, {f.LeftTop().x, f.LeftTop().y}};
}

// A 4 x 6 frame with red at column 0, row 5 and no offset reads "4x6 red 0,5 at 0,0", the form the
// expected rows use.
QString Text(const Shape& s) {
    return QStringLiteral("%1x%2 red %3,%4 at %5,%6")
        .arg(s.size.width())
        .arg(s.size.height())
        .arg(s.red.x())
        .arg(s.red.y())
        .arg(s.leftTop.x())
        .arg(s.leftTop.y());
}

// One line per frame, in frame order, so a whole document compares as a single list.
QStringList Shapes(TGIFImage& doc) {
    QStringList out;
    for (int i = 0; i < doc.FrameCount(); ++i) out << Text(ShapeOf(doc.FrameAt(i)));
    return out;
}

// What WriteMarkedAnimation produces: each red pixel at 0,0 and no frame moved.
const QStringList kOriginal{"6x4 red 0,0 at 0,0", "2x2 red 0,0 at 0,0", "6x4 red 0,0 at 0,0"};

} // namespace

// dir_ is shared by every test function, and each test writes marked.gif into it afresh.
class TransformTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void eachCommandThroughItsItem_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("answer"); // for "Other"
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("current");
        // Frame 0 is current before each command.
        auto row = [](const char* item, const char* answer, QStringList after, int current) {
            QTest::newRow(item) << QString::fromLatin1(item) << QString::fromLatin1(answer) << after << current;
        };
        // Shorthand for frames a current-frame command must leave alone.
        const QString f1 = kOriginal[1], f2 = kOriginal[2];
        // 6 x 4 with red at 0,0 becomes 4 x 6 with red at 0,5: the sizes swap and the corner moves
        // from top-left to bottom-left. After a current-frame command the rows expect frame 1 to
        // be current, and after an all-frames command frame 2.
        row("Currentframe1", "", {"4x6 red 0,5 at 0,0", f1, f2}, 1);
        row("Currentframe9", "", {"4x6 red 0,5 at 0,0", f1, f2}, 1); // the pop-up's item
        row("AllFrames1", "", {"4x6 red 0,5 at 0,0", "2x2 red 0,1 at 0,0", "4x6 red 0,5 at 0,0"}, 2);
        // Size kept and red moved to 5,3: the marked corner goes to the opposite corner.
        row("Currentframe2", "", {"6x4 red 5,3 at 0,0", f1, f2}, 1);
        row("AllFrames10", "", {"6x4 red 5,3 at 0,0", "2x2 red 1,1 at 0,0", "6x4 red 5,3 at 0,0"}, 2);
        // The sizes swap and red lands at 3,0, the top-right corner: the other quarter turn from
        // the Currentframe1 row.
        row("Currentframe3", "", {"4x6 red 3,0 at 0,0", f1, f2}, 1);
        row("AllFrames3", "", {"4x6 red 3,0 at 0,0", "2x2 red 1,0 at 0,0", "4x6 red 3,0 at 0,0"}, 2);
        // An answer of -90 gives the same result as the Currentframe3 row.
        row("Currentframe4", "-90", {"4x6 red 3,0 at 0,0", f1, f2}, 1);
        // An answer of 450, that is 360 + 90, gives the same result as the AllFrames1 row.
        row("AllFrames4", "450", {"4x6 red 0,5 at 0,0", "2x2 red 0,1 at 0,0", "4x6 red 0,5 at 0,0"}, 2);
        // Red goes from 0,0 to 5,0 with the size kept: a left-right mirror.
        row("Currentframe5", "", {"6x4 red 5,0 at 0,0", f1, f2}, 1);
        row("AllFrames5", "", {"6x4 red 5,0 at 0,0", "2x2 red 1,0 at 0,0", "6x4 red 5,0 at 0,0"}, 2);
        // Red goes from 0,0 to 0,3: a top-bottom mirror.
        row("Currentframe6", "", {"6x4 red 0,3 at 0,0", f1, f2}, 1);
        row("AllFrames6", "", {"6x4 red 0,3 at 0,0", "2x2 red 0,1 at 0,0", "6x4 red 0,3 at 0,0"}, 2);
        // Centring keeps the current frame; only the small frame moves.
        row("AllFrames8", "", {kOriginal[0], "2x2 red 0,0 at 2,1", f2}, 0);
        // With frame 0 current, and frame 0 already filling the 6 x 4 screen, the expected shapes
        // equal kOriginal, yet the body still requires the session to be marked modified.
        row("centbtn", "", kOriginal, 0);
    }
    void eachCommandThroughItsItem() {
        QFETCH(QString, item);
        QFETCH(QString, answer);
        QFETCH(QStringList, after);
        QFETCH(int, current);
        ScriptedUi ui;
        auto w = StartWindow({WriteMarkedAnimation(dir_)}, ui);
        QVERIFY(w);
        TGIFImage& doc = w->Session().Document();
        QCOMPARE(Shapes(doc), kOriginal);
        // Every row assumes frame 0 is current before its command runs.
        w->SelectFrame(0, true);
        // Only the "Other" rows queue a typed answer; ScriptedUi hands it to the angle prompt.
        if (!answer.isEmpty()) ui.texts << answer;
        QAction* action = w->CommandAction(item);
        QVERIFY(action);
        // An action that is missing or disabled would make trigger() do nothing, so both are
        // checked first.
        QVERIFY(action->isEnabled());
        // The checks that follow run right after trigger() returns, so they assume the command has
        // finished by then.
        action->trigger();
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(Shapes(w->Session().Document()), after);
        QCOMPARE(w->Session().Document().CurrentIndex(), current);
        QCOMPARE(w->Session().IsModified(), true);
        // The status bar shows the new screen; the frames keep their delays.
        QCOMPARE(w->StatusPanelText(1),
                 QStringLiteral("%1x%2").arg(w->Session().Document().LogicalWidth()).arg(w->Session().Document().LogicalHeight()));
        // Commands that rebuild frames must carry over each frame's delay of 10 × (index + 1) ms.
        for (int i = 0; i < 3; ++i) QCOMPARE(int(w->Session().Document().FrameAt(i).DelayMs()), 10 * (i + 1));
        // One Undo gives back every frame.
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(Shapes(w->Session().Document()), kOriginal);
        // Cleared before the window is destroyed at the end of the function, so closing it finds
        // no unsaved changes to ask about.
        w->Session().SetModified(false);
    }

    void centringTheCurrentFrameAndGraying() {
        ScriptedUi ui;
        auto w = StartWindow({WriteMarkedAnimation(dir_)}, ui);
        QVERIFY(w);
        // Frame 1 is the 2 x 2 frame.
        w->SelectFrame(1, true);
        w->CommandAction(QStringLiteral("Currentframe15"))->trigger(); // the pop-up's centre item
        // On the 6 x 4 screen, the 2 x 2 frame moves to ((6 − 2) / 2, (4 − 2) / 2) = (2, 1), and
        // its pixels stay as they were.
        QCOMPARE(Shapes(w->Session().Document()), (QStringList{kOriginal[0], "2x2 red 0,0 at 2,1", kOriginal[2]}));
        QCOMPARE(w->Session().Document().CurrentIndex(), 1);

        // Blue becomes frame 2's transparent colour before graying, so the check can show that
        // graying skips it.
        w->Session().Document().FrameAt(2).SetTransparencyColor(clBlue);
        w->SelectFrame(2, true);
        w->CommandAction(QStringLiteral("Currentframe7"))->trigger();
        TGIFFrame& gray = w->Session().Document().FrameAt(2);
        // The red pixel turns into gray 76.
        QCOMPARE(gray.DecodedBitmap().Pixel(0, 0), RGB(76, 76, 76));
        QCOMPARE(gray.DecodedBitmap().Pixel(1, 0), clBlue); // the transparent colour stays
        QCOMPARE(gray.TransparencyColor(), clBlue);
        QCOMPARE(w->Session().Document().CurrentIndex(), 2); // the last frame stays current
        w->CommandAction(QStringLiteral("AllFrames7"))->trigger();
        // Frame 0 has no transparent colour, so its blue pixel turns gray (28), while frame 2's
        // transparent blue stays blue.
        QCOMPARE(w->Session().Document().FrameAt(0).DecodedBitmap().Pixel(1, 0), RGB(28, 28, 28));
        QCOMPARE(w->Session().Document().FrameAt(2).DecodedBitmap().Pixel(1, 0), clBlue);
        w->Session().SetModified(false);
    }

    // A null answer queues nothing, so the box counts as cancelled; an empty error means none may
    // be shown.
    void otherAngleAnswers_data() {
        QTest::addColumn<QString>("answer"); // null: the box is cancelled
        QTest::addColumn<QString>("error");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("not a number") << "abc" << "'abc' is not a valid integer value";
        QTest::newRow("a fraction") << "12.5" << "'12.5' is not a valid integer value";
        // QStringLiteral("") is empty but not null, unlike the "cancelled" row's QString(), so it
        // is queued as OK pressed on an empty box.
        QTest::newRow("OK on an empty box") << QStringLiteral("") << "'' is not a valid integer value";
    }
    void otherAngleAnswers() {
        QFETCH(QString, answer);
        QFETCH(QString, error);
        // Both items ask for an angle; each gets a fresh window so nothing carries over from the
        // other.
        for (const char* item : {"Currentframe4", "AllFrames12"}) {
            ScriptedUi ui;
            auto w = StartWindow({WriteMarkedAnimation(dir_)}, ui);
            QVERIFY(w);
            if (!answer.isNull()) ui.texts << answer;
            // ErrorShownBy returns the error text shown while the lambda runs.
            QCOMPARE(ErrorShownBy(ui, [&] { w->CommandAction(QString::fromLatin1(item))->trigger(); }), error);
            // Exactly one prompt is recorded, with the rotate title and prompt texts and nothing
            // after the last separator.
            QCOMPARE(ui.prompts, QStringList{w->Texts().Text(msgRotateTitle) + u'|' + w->Texts().Text(msgRotatePrompt) + u'|'});
            QCOMPARE(Shapes(w->Session().Document()), kOriginal);
            QVERIFY(!w->Session().IsModified());
            // A refused or cancelled angle must leave no Undo step behind.
            QVERIFY(!w->Session().CanUndo());
        }
    }

    // Esc while every frame turns: the animation comes back as it was, and a
    // click on the strip meanwhile is refused with a beep.
    void escStopsACommandOverEveryFrame() {
        ScriptedUi ui;
        auto w = StartWindow({WriteMarkedAnimation(dir_)}, ui);
        QVERIFY(w);
        w->SelectFrame(1, true);
        // The strip is found by its object name.
        QWidget* box = w->findChild<QWidget*>(QStringLiteral("PaintBox3"));
        QVERIFY(box);
        // Delivered while the first frame's step lets the window hear its input.
        QCoreApplication::postEvent(box, new QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 3), box->mapToGlobal(QPointF(3, 3)),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        // The Esc is posted after the click, so the queued events reach the window click first,
        // then Esc, once the command starts letting input through.
        QCoreApplication::postEvent(w.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        w->CommandAction(QStringLiteral("AllFrames1"))->trigger();
        QCOMPARE(Shapes(w->Session().Document()), kOriginal);
        // The Esc is posted after the click, so the queued events reach the window click first,
        // then Esc, once the command starts letting input through.
        QCOMPARE(w->Session().Document().CurrentIndex(), 1);
        QVERIFY(!w->Session().IsModified());
        QVERIFY(ui.errors.isEmpty());
        // The one beep is the refused click on the strip.
        QCOMPARE(ui.beeps, 1);
        // The stopped command leaves the progress bar at 0.
        QCOMPARE(w->findChild<TProgressBar*>(QStringLiteral("Progress"))->value(), 0);
        // After the stop the command is enabled again.
        QVERIFY(w->CommandAction(QStringLiteral("AllFrames1"))->isEnabled());
        // Without Esc the same command runs to the end, the bar left full.
        w->CommandAction(QStringLiteral("AllFrames1"))->trigger();
        // Frame 0 now reads 4 x 6 with red at 0,5, as in the AllFrames1 data row.
        QCOMPARE(Shapes(w->Session().Document())[0], QStringLiteral("4x6 red 0,5 at 0,0"));
        QCOMPARE(w->findChild<TProgressBar*>(QStringLiteral("Progress"))->value(), 100);
        // Esc outside such work does nothing to a later command.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        // This quarter turn undoes the AllFrames1 turn before it: 4 x 6 with red at 0,5 goes back
        // to 6 x 4 with red at 0,0, which shows the earlier Esc had no effect on it.
        w->CommandAction(QStringLiteral("AllFrames3"))->trigger();
        QCOMPARE(Shapes(w->Session().Document())[0], QStringLiteral("6x4 red 0,0 at 0,0"));
        w->Session().SetModified(false);
    }
};

// Runs every private slot of TransformTest; the result is nonzero when any test fails.
int RunTransformTests(int argc, char** argv) {
    TransformTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "TransformTest.moc"

// The thumbnail strip: selection and scrolling, thumbnail geometry and
// painting, the thumbnail cache, cell layout, mouse selection, View commands.
#include "TestSupport.h"

#include "editor/PaintBox.h"
#include "editor/ThumbnailGeometry.h"
#include "editor/Topt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include "editor/ProgressBar.h"
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// Returns the texts of the four number labels No1 to No4, with "-" for a hidden label; a hidden
// label is how a cell past the document's end shows. Visibility only counts once the window is
// shown.
QStringList CellNumbers(Tmain& w) {
    QStringList out;
    for (int n = 1; n <= 4; ++n) {
        auto* label = w.findChild<QLabel*>(QStringLiteral("No%1").arg(n));
        out << (label->isVisible() ? label->text() : QStringLiteral("-"));
    }
    return out;
}

// Null when there is no paint box with that number, as with `findChild`.
QWidget* Box(Tmain& w, int n) { return w.findChild<QWidget*>(QStringLiteral("PaintBox%1").arg(n)); }

// Paints the window now, so the thumbnails of the visible cells are drawn.
void PaintNow(Tmain& w) { (void)w.grab(); }

// The comparison is exact, alpha included.
bool IsColor(const QImage& image, QPoint p, QColor c) { return image.pixelColor(p) == c; }

// A right click as the desktop delivers it: the button press, then the context-menu request.
void RightClick(QWidget* box) {
    // Clicks the middle of the box. `QTest::mouseClick` sends no context-menu request, so one is
    // sent explicitly after the press, with the matching global position.
    const QPoint at(box->width() / 2, box->height() / 2);
    QTest::mouseClick(box, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QCoreApplication::sendEvent(box, &request);
}

} // namespace

// Test fixture for the thumbnail strip. Each test opens its own window, while the animation files
// collect in `dir_` for the life of the fixture.
class StripTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void emptyDocumentShowsFourEmptyCells() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // -1 marks a strip with no frame to show.
        QCOMPARE(w->FirstVisibleFrame(), -1);
        QVERIFY(!w->findChild<QScrollBar*>(QStringLiteral("ImageScroll"))->isEnabled());
        for (int n = 1; n <= 4; ++n) {
            QVERIFY(Box(*w, n));
            // The cells and their labels exist even with nothing open; they are only hidden.
            for (const char* pattern : {"Frame%1Lbl", "No%1", "img_l%1", "time_l%1"})
                QVERIFY(!w->findChild<QLabel*>(QString::fromLatin1(pattern).arg(n))->isVisible());
        }
    }

    void selectFrameScrollsAsLittleAsPossible() {
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("twelve.gif"), 12);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        QCOMPARE(CellNumbers(*w), (QStringList{"1", "2", "3", "4"}));
        // Frames 0 to 3 are visible. To bring frame 6 into view, the strip scrolls just far enough
        // that it lands in the last cell: first = 6 − 3 = 3.
        w->SelectFrame(6, false);
        QCOMPARE(w->FirstVisibleFrame(), 3);
        QCOMPARE(CellNumbers(*w), (QStringList{"4", "5", "6", "7"}));
        QCOMPARE(w->Session().Document().CurrentIndex(), 6);
        // The scroll bar follows the current frame (6), not the first visible frame (3).
        QCOMPARE(w->findChild<QScrollBar*>(QStringLiteral("ImageScroll"))->value(), 6);
        // Frame 1 lies before the visible 3 to 6, so the strip scrolls until frame 1 is the first
        // visible frame.
        w->SelectFrame(1, false);
        QCOMPARE(w->FirstVisibleFrame(), 1);
        QCOMPARE(CellNumbers(*w), (QStringList{"2", "3", "4", "5"}));
        // Selecting inside the visible cells does not scroll.
        w->SelectFrame(3, false);
        QCOMPARE(w->FirstVisibleFrame(), 1);
        // A short document leaves the cells past its end empty.
        const QString three = WriteNumberedAnimation(dir_, QStringLiteral("three.gif"), 3);
        // The same window opens a second document, and the strip starts over from it.
        w->OpenDocumentFile(three);
        QCOMPARE(CellNumbers(*w), (QStringList{"1", "2", "3", "-"}));
    }

    void scrollBarMovesTheCurrentFrame() {
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("scroll.gif"), 12);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        auto* scroll = w->findChild<QScrollBar*>(QStringLiteral("ImageScroll"));
        QVERIFY(scroll->isEnabled());
        // The maximum is the frame count minus one (12 − 1), and a page is the four cells.
        QCOMPARE(scroll->maximum(), 11);
        QCOMPARE(scroll->pageStep(), 4);
        // Setting 11 makes frame 11 current. It becomes the last cell, so the first visible frame
        // is 11 − 3 = 8.
        scroll->setValue(11);
        QCOMPARE(w->Session().Document().CurrentIndex(), 11);
        QCOMPARE(w->FirstVisibleFrame(), 8);
        QVERIFY(w->StatusPanelText(3).endsWith(QStringLiteral(" 12/12")));
        // One page back gives 11 − 4 = 7. Frame 7 lies before the first visible frame 8, so the
        // strip scrolls to put it first, and the 1-based labels read 8 to 11.
        scroll->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(w->Session().Document().CurrentIndex(), 7);
        QCOMPARE(CellNumbers(*w), (QStringList{"8", "9", "10", "11"}));
    }

    void wheelOverTheThumbnailsMovesOneFramePerNotch_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("start");
        // A notch is 120. A negative delta moves forward through the frames and a positive one
        // moves back.
        QTest::addColumn<QList<int>>("deltas"); // angle deltas of the wheel events, in eighths of a degree
        QTest::addColumn<int>("current");
        QTest::newRow("one notch towards the user") << 12 << 0 << QList<int>{-120} << 1;
        QTest::newRow("three notches") << 12 << 0 << QList<int>{-120, -120, -120} << 3;
        QTest::newRow("one notch away from the user") << 12 << 5 << QList<int>{120} << 4;
        // The deltas add up: 4 × −40 = −160 makes one notch, with −40 left over that moves
        // nothing.
        QTest::newRow("fine steps add up to a notch") << 12 << 0 << QList<int>{-40, -40, -40, -40} << 1;
        QTest::newRow("a large turn is several notches") << 12 << 0 << QList<int>{-600} << 5;
        // Starting at 4, −240 moves forward two frames to 6, then +120 moves back one to 5.
        QTest::newRow("there and back") << 12 << 4 << QList<int>{-240, 120} << 5;
        // 10 + 4 would be 14, but the current frame stops at the last index, 11.
        QTest::newRow("stops at the last frame") << 12 << 10 << QList<int>{-480} << 11;
        QTest::newRow("stops at the first frame") << 12 << 1 << QList<int>{480} << 0;
        QTest::newRow("one frame: nothing to scroll") << 1 << 0 << QList<int>{-120} << 0;
    }
    void wheelOverTheThumbnailsMovesOneFramePerNotch() {
        QFETCH(int, frames);
        QFETCH(int, start);
        QFETCH(QList<int>, deltas);
        QFETCH(int, current);
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("wheel%1.gif").arg(frames), frames);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        w->SelectFrame(start, false);
        // The events go to the second cell, to show that the wheel works over any thumbnail, not
        // only the current one.
        QWidget* box = Box(*w, 2);
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        for (int delta : deltas) {
            // No pixel delta is given, only a vertical angle delta, which is all the strip gets to
            // count notches from.
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(box, &wheel);
        }
        QCOMPARE(w->Session().Document().CurrentIndex(), current);
        QCOMPARE(w->findChild<QScrollBar*>(QStringLiteral("ImageScroll"))->value(), current);
        // After the wheel, the current frame is one of the four visible cells.
        QVERIFY(w->FirstVisibleFrame() <= current && current <= w->FirstVisibleFrame() + 3);
        QVERIFY(w->StatusPanelText(3).endsWith(QStringLiteral(" %1/%2").arg(current + 1).arg(frames)));
    }

    void mulDivRoundsHalfToEven_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("result");
        // Each row's name gives a·b/c before rounding: 0.5 rounds to 0, 1.5 to 2, 2.5 to 2, −1.5
        // to −2, and 0.67 to 1.
        QTest::newRow("1/2 -> 0") << 1 << 1 << 2 << 0;
        QTest::newRow("3/2 -> 2") << 3 << 1 << 2 << 2;
        QTest::newRow("5/2 -> 2") << 5 << 1 << 2 << 2;
        QTest::newRow("-3/2 -> -2") << -3 << 1 << 2 << -2;
        QTest::newRow("2/3 -> 1") << 2 << 1 << 3 << 1;
        // 60000 × 60000 = 3.6e9 is more than an int can hold, so the product needs a wider
        // intermediate. 3.6e9 / 70000 = 51428.57, which rounds to 51429.
        QTest::newRow("no overflow") << 60000 << 60000 << 70000 << 51429;
    }
    void mulDivRoundsHalfToEven() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, result);
        QCOMPARE(MulDivRound(a, b, c), result);
    }

    void thumbnailTarget_data() {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("reference");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("target");
        // A border of 3 pixels leaves 174 x 104. The width limits: 174 × 100 / 400 = 43.5, which
        // rounds half to even to 44.
        QTest::newRow("wide frame fitted to the width") << QSize(180, 110) << QSize(400, 100) << QPoint() << QSize(400, 100)
                                                       << QRect(3, 3, 174, 44);
        // Here the height limits: 104 × 100 / 400 = 26.
        QTest::newRow("tall frame fitted to the height") << QSize(180, 110) << QSize(100, 400) << QPoint()
                                                        << QSize(100, 400) << QRect(3, 3, 26, 104);
        // 100 x 100 is free for a 200 x 200 reference, a scale of 0.5. The offset 100 becomes 50 +
        // 3 = 53, and the 50-pixel frame becomes 25.
        QTest::newRow("frame at its position in the screen") << QSize(106, 106) << QSize(200, 200) << QPoint(100, 100)
                                                            << QSize(50, 50) << QRect(53, 53, 25, 25);
        // A frame smaller than the free space is not enlarged.
        QTest::newRow("small frame keeps its size") << QSize(180, 110) << QSize(50, 40) << QPoint() << QSize(50, 40)
                                                   << QRect(3, 3, 50, 40);
        // The 100 x 80 reference fits without scaling, so the offset is kept: 20 + 3 = 23 and 10 +
        // 3 = 13.
        QTest::newRow("small screen keeps the position") << QSize(180, 110) << QSize(100, 80) << QPoint(20, 10)
                                                        << QSize(30, 30) << QRect(23, 13, 30, 30);
    }
    void thumbnailTarget() {
        QFETCH(QSize, client);
        QFETCH(QSize, reference);
        QFETCH(QPoint, offset);
        QFETCH(QSize, frame);
        QFETCH(QRect, target);
        QCOMPARE(ThumbnailTarget(client, reference, offset, frame), target);
    }

    void paintedThumbnailFillsItsTarget() {
        const QString path =
            WriteAnimation(dir_, QStringLiteral("wide.gif"), {{400, 100, clRed}, {400, 100, clBlue}});
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        for (int n : {1, 2}) {
            QWidget* box = Box(*w, n);
            const QImage image = box->grab().toImage();
            // The target is worked out the same way the paint box does it, and then checked
            // against the pixels that were actually painted.
            const QRect t = ThumbnailTarget(box->size(), {400, 100}, {}, {400, 100});
            const QColor color = n == 1 ? QColor(255, 0, 0) : QColor(0, 0, 255);
            // The target must end at least one pixel inside the box, so the pixels just past its
            // corners can be read.
            QVERIFY(t.right() + 1 < box->width() && t.bottom() + 1 < box->height());
            QVERIFY(IsColor(image, t.topLeft(), color));
            QVERIFY(IsColor(image, t.bottomRight(), color));
            QVERIFY(!IsColor(image, t.bottomRight() + QPoint(1, 1), color));
            QVERIFY(!IsColor(image, t.topRight() + QPoint(1, 0), color));
            // Only the current frame's cell gets the highlight frame.
            const QColor highlight = box->palette().color(QPalette::Active, QPalette::Highlight);
            // The current frame's cell, cell 1 after opening, is the only one with the highlight
            // colour at (1, 1).
            QCOMPARE(IsColor(image, {1, 1}, highlight), n == 1);
        }
    }

    void thumbnailsCanShowTheFramePosition() {
        const QString path = WriteAnimation(dir_, QStringLiteral("placed.gif"),
                                            {{200, 200, clLime}, {50, 50, clRed, 0, 100, 100}});
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        QWidget* box = Box(*w, 2);
        QVERIFY(IsColor(box->grab().toImage(), {5, 5}, QColor(255, 0, 0))); // alone: fitted at the top-left
        w->SetThumbnailsReflectImagePosition(true);
        const QImage image = box->grab().toImage();
        const QRect t = ThumbnailTarget(box->size(), {200, 200}, {100, 100}, {50, 50});
        // With positions reflected, the frame moves off the top-left corner: its scaled offset is
        // about 50 pixels.
        QVERIFY(t.left() > 20 && t.top() > 20);
        QVERIFY(IsColor(image, t.center(), QColor(255, 0, 0)));
        QVERIFY(IsColor(image, t.topLeft(), QColor(255, 0, 0)));
        // Two pixels up and to the left of the target lie outside it, so the red must stop at the
        // target's corner.
        QVERIFY(!IsColor(image, t.topLeft() - QPoint(2, 2), QColor(255, 0, 0)));
        QVERIFY(!IsColor(image, {5, 5}, QColor(255, 0, 0)));
    }

    // See-through pixels show over a light checkerboard rather than in their
    // key colour; the Options choice repaints at once, both ways, so no
    // thumbnail drawn the other way is shown again.
    void seeThroughPixelsShowOverACheckerboard() {
        TGIFImage doc; // 16 x 16: the left half lime and see-through, the right half blue
        TBitmap picture(16, 16, PixelFormat::pf24bit);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) picture.SetPixel(x, y, x < 8 ? clLime : clBlue);
        // The appended frame's index is used to make lime its see-through colour.
        doc.FrameAt(doc.AppendFrame(&picture)).SetTransparencyColor(clLime);
        const QString path = WriteDocument(dir_, QStringLiteral("see-through.gif"), doc);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        QWidget* box = Box(*w, 1);
        const QRect t = ThumbnailTarget(box->size(), {16, 16}, {}, {16, 16});
        // A 16 x 16 frame fits the cell, so it is drawn at its own size.
        QCOMPARE(t.size(), QSize(16, 16)); // drawn at its own size
        // Each call grabs the box again, so every check sees a repaint made after the option last
        // changed.
        const auto shown = [&](QPoint p) { return box->grab().toImage().pixelColor(t.topLeft() + p); };
        const QColor white(255, 255, 255), gray(0xD0, 0xD0, 0xD0), lime(0, 255, 0), blue(0, 0, 255);
        QCheckBox* option = w->OptionsDialog()->SeeThroughBox;
        // The option is already on after start-up, and the window reports that the thumbnails use
        // it.
        QVERIFY(option->isChecked()); // on from the start
        QVERIFY(w->ThumbnailsShowSeeThrough());
        // Squares of four pixels, white at the top-left.
        QCOMPARE(shown({1, 1}), white);
        QCOMPARE(shown({5, 1}), gray);
        QCOMPARE(shown({1, 5}), gray);
        QCOMPARE(shown({5, 5}), white);
        // (12, 9) lies in the blue right half, which shows the same with the option on or off.
        QCOMPARE(shown({12, 9}), blue);
        option->setChecked(false);
        QCOMPARE(shown({1, 1}), lime);
        QCOMPARE(shown({5, 1}), lime);
        QCOMPARE(shown({12, 9}), blue);
        option->setChecked(true);
        QCOMPARE(shown({5, 1}), gray);
    }

    void thumbnailsAreScaledOncePerFrame() {
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("cache.gif"), 12);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        auto* scroll = w->findChild<QScrollBar*>(QStringLiteral("ImageScroll"));
        // One paint before scrolling, so the first visible cells are drawn.
        PaintNow(*w);
        for (int i = 0; i < 12; ++i) {
            scroll->setValue(i);
            PaintNow(*w);
        }
        // After every frame has been visible once, each of the 12 has a thumbnail in the cache.
        const int scaled = w->Thumbnails().RenderCount();
        QCOMPARE(w->Thumbnails().Size(), 12);
        for (int i = 11; i >= 0; --i) {
            scroll->setValue(i);
            PaintNow(*w);
        }
        // Scrolling back over the same frames scales nothing new.
        QCOMPARE(w->Thumbnails().RenderCount(), scaled);

        // A frame that leaves the document loses its thumbnail.
        w->Session().Document().RemoveFrame(11);
        // Removing the last frame takes the cache from 12 entries to 11.
        QCOMPARE(w->Thumbnails().Size(), 11);

        // A frame replaced by a new picture is drawn anew: frame 1 (lime) becomes red.
        scroll->setValue(0);
        TBitmap red(8, 8, PixelFormat::pf24bit);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) red.SetPixel(x, y, clRed);
        // The red frame is appended, moved to index 0, and the old frame 0 (now at index 1) is
        // removed. Index 0 now holds a different frame, and the lime thumbnail must not be reused
        // for it.
        const int added = w->Session().Document().AppendFrame(&red);
        w->Session().Document().ShiftFrame(added, 0);
        w->Session().Document().RemoveFrame(1);
        w->Session().Document().SetCurrentIndex(0);
        // The 8 x 8 frame is drawn at (3, 3) to (10, 10), so (6, 6) lies inside it.
        QVERIFY(IsColor(Box(*w, 1)->grab().toImage(), {6, 6}, QColor(255, 0, 0)));
    }

    void cellsShareTheStripHeight() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        for (QSize size : {QSize(560, 624), QSize(700, 803)}) {
            w->resize(size);
            // The short wait lets the new size reach the strip before its geometry is read.
            QTest::qWait(20);
            auto* ap1 = w->findChild<QWidget*>(QStringLiteral("ap1"));
            const int h = ap1->height(), width = ap1->width(), q = h / 4;
            for (int n = 1; n <= 4; ++n) {
                const QRect cell = w->findChild<QWidget*>(QStringLiteral("p%1").arg(n))->geometry();
                // Every cell is indented 4 and is 10 narrower than the strip. The last cell takes
                // the rounding remainder: for h = 403, q = 100 and the last cell is 103 high.
                QCOMPARE(cell, QRect(4, (n - 1) * q, width - 10, n < 4 ? q : h - 3 * q));
            }
        }
    }

    void mouseDownSelectsTheFrameOfItsCell() {
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("mouse.gif"), 6);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        // The window must be active before the click, or focus cannot move to the scroll bar.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::mouseClick(Box(*w, 3), Qt::LeftButton);
        // The strip is scrolled to the top, so the third cell shows frame 2.
        QCOMPARE(w->Session().Document().CurrentIndex(), 2);
        // After the click, the focus is on the scroll bar.
        QCOMPARE(QApplication::focusWidget(), w->findChild<QScrollBar*>(QStringLiteral("ImageScroll")));
        // A right click selects too, then opens the context menu on that frame.
        auto* popup = w->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        RightClick(Box(*w, 2));
        QCOMPARE(w->Session().Document().CurrentIndex(), 1);
        // The menu may appear only after further events are processed, so this waits for it.
        QTRY_VERIFY(popup->isVisible());
        // Closes the popup so it does not stay open after the test.
        popup->close();
    }

    void rightClickOnAnEmptyCellOnlyOpensTheMenu() {
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("two.gif"), 2);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        w->SelectFrame(1, false);
        auto* popup = w->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        // With two frames, cell 4 is empty: the menu opens, but the current frame stays 1.
        RightClick(Box(*w, 4));
        QCOMPARE(w->Session().Document().CurrentIndex(), 1);
        QTRY_VERIFY(popup->isVisible());
        popup->close();
    }

    void viewCommandsShowAndHideTheirPart_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("part");
        // Each row pairs a checkable View action with the object name of the part it shows and
        // hides.
        QTest::newRow("standard tool bar") << "Standart1" << "ToolBar1";
        QTest::newRow("frame tool bar") << "Frame5" << "ToolBar2";
        QTest::newRow("inspector") << "ObjectInspector1" << "gr2";
        QTest::newRow("status bar") << "Statusbar1" << "st1";
    }
    void viewCommandsShowAndHideTheirPart() {
        QFETCH(QString, command);
        QFETCH(QString, part);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        auto* action = w->CommandAction(command);
        auto* widget = w->findChild<QWidget*>(part);
        auto* ap1 = w->findChild<QWidget*>(QStringLiteral("ap1"));
        QVERIFY(action->isChecked() && widget->isVisible());
        action->trigger();
        QVERIFY(!action->isChecked());
        QVERIFY(!widget->isVisible());
        // The progress bar stays visible whichever part is hidden.
        QVERIFY(w->findChild<TProgressBar*>(QStringLiteral("Progress"))->isVisible());
        QTest::qWait(20);
        // The cells follow the new size of the strip.
        QCOMPARE(w->findChild<QWidget*>(QStringLiteral("p1"))->width(), ap1->width() - 10);
        action->trigger();
        QVERIFY(action->isChecked() && widget->isVisible());
        auto* bar1 = w->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        auto* bar2 = w->findChild<QToolBar*>(QStringLiteral("ToolBar2"));
        // After it is shown again, the standard tool bar is still above the frame tool bar.
        QVERIFY(bar1->geometry().top() < bar2->geometry().top());
    }
};

// Runs every test slot of the strip fixture. It returns `QTest::qExec`'s result, which is nonzero
// when any test failed.
int RunStripTests(int argc, char** argv) {
    StripTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StripTest.moc"

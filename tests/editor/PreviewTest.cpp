// The preview window and its player: the copy it plays, the buttons, the
// slider, the keys and its size; opened by the main window's preview command.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "platform/picture/Canvas.h"
#include "playback/ui/GIFPlayer.h"
#include "playback/ui/PreviewForm.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// `count` frames of `width` x `height`, frame 0 red, the others blue with a
// green transparency colour they do not have.
std::unique_ptr<TGIFImage> Animation(int count, bool loop, int width = 8, int height = 8) {
    auto doc = std::make_unique<TGIFImage>();
    for (int i = 0; i < count; ++i) {
        TBitmap b(width, height, PixelFormat::pf24bit);
        TBitmapCanvas canvas(b);
        canvas.BrushColor = i == 0 ? clRed : clBlue;
        canvas.FillRect({0, 0, width, height});
        doc->FrameAt(doc->AppendFrame(&b)).SetDelayMs(100);
    }
    doc->SetLoopOn(loop);
    return doc;
}

QString Buttons(const TPreviewForm& f) {
    QString s;
    for (QToolButton* b : {f.PlayBtn, f.StopBtn, f.RewindBtn, f.BackBtn, f.NextBtn, f.ForwardBtn})
        s += b->isEnabled() ? u'1' : u'0';
    return s;
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void oneFrameIsShownWithNothingToPlay() {
        auto doc = Animation(1, true);
        TPreviewForm f(nullptr, [&] { return doc.get(); });
        f.show();
        QCOMPARE(f.Image->Image().FrameCount(), 1);
        QVERIFY(!f.Image->Animate());
        QVERIFY(!f.PlayBtn->isEnabled());
        QVERIFY(!f.Slider->isEnabled());
        QVERIFY(!f.SpeedBar->isEnabled());
        QCOMPARE(f.FrameNo->text(), QStringLiteral("1"));
        QVERIFY(!f.Image->TimerStep());
        // Enter plays even then: started, but nothing to step to and no timer spinning.
        QTest::keyClick(&f, Qt::Key_Return);
        QVERIFY(f.Image->Animate());
        QVERIFY(!f.Image->TimerRunning());
        QCOMPARE(f.Image->FrameIndex(), 0);
    }

    // A looping animation plays from frame 0 at once, whatever frame was
    // current in the document; a non-looping one plays once and stops on 0.
    void showingPlaysFromFrameZero() {
        for (bool loop : {true, false}) {
            auto doc = Animation(3, loop);
            doc->SetCurrentIndex(2);
            TPreviewForm f(nullptr, [&] { return doc.get(); });
            f.show();
            QCOMPARE(f.Image->FrameIndex(), 0);
            QVERIFY(f.Image->Animate());
            QVERIFY(f.Image->TimerRunning());
            QCOMPARE(f.Image->Interval(), 100);
            QCOMPARE(Buttons(f), loop ? QStringLiteral("010111") : QStringLiteral("010011"));
            QList<int> shown;
            for (int i = 0; i < 4 && f.Image->Animate(); ++i) {
                QVERIFY(f.Image->TimerStep());
                shown << f.Image->FrameIndex();
            }
            QCOMPARE(shown, loop ? (QList<int>{1, 2, 0, 1}) : (QList<int>{1, 2, 0}));
            QCOMPARE(f.Image->Animate(), loop);
            QCOMPARE(f.Slider->value(), f.Image->FrameIndex());
            QCOMPARE(f.FrameNo->text(), QString::number(f.Image->FrameIndex() + 1));
            if (!loop) QCOMPARE(Buttons(f), QStringLiteral("100011"));
            // The document it was shown with is left as it was.
            QCOMPARE(doc->CurrentIndex(), 2);
        }
    }

    // The player's own timer plays a non-looping animation once through.
    void theTimerPlaysOnce() {
        auto doc = Animation(3, false);
        for (int i = 0; i < 3; ++i) doc->FrameAt(i).SetDelayMs(20);
        TPreviewForm f(nullptr, [&] { return doc.get(); });
        QList<int> shown;
        connect(f.Image, &TGIFPlayer::frameChanged, this, [&] { shown << f.Image->FrameIndex(); });
        f.show();
        QVERIFY(QTest::qWaitFor([&] { return !f.Image->Animate(); }, 10000));
        QCOMPARE(shown, (QList<int>{1, 2, 0}));
        QVERIFY(!f.Image->TimerRunning());
    }

    void stepButtonsAndTheSlider() {
        for (bool loop : {true, false}) {
            auto doc = Animation(4, loop);
            TPreviewForm f(nullptr, [&] { return doc.get(); });
            f.show();
            f.StopBtnClick();
            QCOMPARE(f.Image->FrameIndex(), 0);
            // Back on frame 0: round to the last frame, or nowhere.
            QCOMPARE(f.BackBtn->isEnabled(), loop);
            f.BackBtnClick();
            QCOMPARE(f.Image->FrameIndex(), loop ? 3 : 0);
            f.ForwardBtnClick();
            QCOMPARE(f.Image->FrameIndex(), 3);
            QCOMPARE(f.NextBtn->isEnabled(), loop);
            QVERIFY(!f.ForwardBtn->isEnabled());
            f.NextBtnClick();
            QCOMPARE(f.Image->FrameIndex(), loop ? 0 : 3);
            f.Slider->setValue(2);
            QCOMPARE(f.Image->FrameIndex(), 2);
            QCOMPARE(f.FrameNo->text(), QStringLiteral("3"));
            f.RewindBtnClick();
            QCOMPARE(f.Image->FrameIndex(), 0);
            QCOMPARE(f.Slider->value(), 0);
            QVERIFY(!f.RewindBtn->isEnabled());
        }
    }

    void windowSizeFollowsTheAnimation() {
        struct Case {
            int width, height;
            QSize client;
        } cases[] = {
            {100, 50, {282, 156}}, // 270 + 12, 70 + 12 + 31 + 43
            {400, 300, {416, 390}},
        };
        for (const Case& c : cases) {
            auto doc = Animation(2, true, c.width, c.height);
            TPreviewForm f(nullptr, [&] { return doc.get(); });
            f.show();
            QCOMPARE(f.size(), c.client);
            // The picture is centred in its panel.
            const QPoint centre = f.Image->mapTo(&f, f.Image->rect().center());
            QVERIFY(qAbs(centre.x() - f.ImagePanel->geometry().center().x()) <= 1);
        }
    }

    void keys() {
        auto doc = Animation(3, true);
        TPreviewForm f(nullptr, [&] { return doc.get(); });
        f.show();
        QVERIFY(f.Image->Animate());
        QTest::keyClick(f.Slider, Qt::Key_Escape);
        QVERIFY(!f.Image->Animate());
        QVERIFY(f.isVisible());
        QTest::keyClick(f.Slider, Qt::Key_F9);
        QVERIFY(f.Image->Animate());
        QTest::keyClick(&f, Qt::Key_Escape);
        QTest::keyClick(&f, Qt::Key_Return);
        QVERIFY(f.Image->Animate());
        QTest::keyClick(&f, Qt::Key_Escape);
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        // A hidden preview does not keep playing.
        QVERIFY(!f.Image->TimerEnabled());
    }

    // The picture shown: frame 0's transparency colour is left out, so the
    // parent shows through where no frame covers.
    void keyColourIsSeeThrough() {
        auto doc = std::make_unique<TGIFImage>();
        // Frame 0 covers 4 x 4 of the 10 x 10 screen that frame 1 fills.
        TBitmap small(4, 4, PixelFormat::pf24bit), large(10, 10, PixelFormat::pf24bit);
        TBitmapCanvas(small).FillRect({0, 0, 4, 4}); // white
        const TColor green = RGB(0, 200, 0);
        doc->FrameAt(doc->AppendFrame(&small)).SetTransparencyColor(green);
        doc->AppendFrame(&large);
        TPreviewForm f(nullptr, [&] { return doc.get(); });
        f.show();
        const QImage shown = f.Image->ShownImage();
        QCOMPARE(shown.size(), QSize(10, 10));
        QCOMPARE(qAlpha(shown.pixel(8, 1)), 0);
        QCOMPARE(shown.pixel(1, 1), qRgb(255, 255, 255));
        f.Image->SetTransparent(false);
        QCOMPARE(f.Image->ShownImage().pixel(8, 1), qRgb(0, 200, 0));
    }

    // Opened by the main window's command, not modal, with the window's texts
    // and its own copy: edits in the main window wait for the next showing.
    void previewCommandOpensACopy() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("five.gif"), 5)}, ui);
        QVERIFY(w);
        QVERIFY(w->CommandAction(QStringLiteral("previewbtn"))->isEnabled());
        w->CommandAction(QStringLiteral("Preview1"))->trigger();
        TPreviewForm* f = w->PreviewWindow();
        QVERIFY(f->isVisible());
        QVERIFY(!f->isModal());
        QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f->windowTitle(), QStringLiteral("Preview"));
        QCOMPARE(f->Label1->text(), QStringLiteral("Frame #"));
        QCOMPARE(f->PlayBtn->toolTip(), QStringLiteral("Play"));
        QCOMPARE(f->Image->Image().FrameCount(), 5);
        QVERIFY(f->Copy() != &w->Session().Document());
        w->Session().Document().RemoveFrame(0);
        w->Session().Document().RemoveFrame(0);
        QCOMPARE(f->Image->Image().FrameCount(), 5);
        QCOMPARE(f->Copy()->FrameCount(), 5);
        // Shown again while open: still the old copy; after closing, the new document.
        w->CommandAction(QStringLiteral("Preview1"))->trigger();
        QCOMPARE(f->Image->Image().FrameCount(), 5);
        f->close();
        w->CommandAction(QStringLiteral("Preview1"))->trigger();
        QCOMPARE(f->Image->Image().FrameCount(), 3);
        f->close();
        w->Session().SetModified(false);
    }
};

int RunPreviewTests(int argc, char** argv) {
    PreviewTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "PreviewTest.moc"

// The effect wizard: opened on the current frame by Effect manager, the
// frames its Play builds (strengths, order, display time), OK appending them
// as one undoable change, Cancel, and building that can be stopped while the
// windows stay usable.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "effects/ui/EffectWizard.h"
#include "effects/ui/SpinEdit.h"
#include "playback/ui/GIFPlayer.h"
#include "platform/picture/Canvas.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace korbelt;
using namespace korbelt::test;

namespace {

enum Effect { kLightness = 6, kSaturation = 8 };

// The colour of a frame's top-left pixel, "r,g,b".
QString Rgb(const TGIFFrame& frame) {
    const TColor c = frame.DecodedBitmap().Pixel(0, 0);
    return QStringLiteral("%1,%2,%3").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}

// Lightness with strength c lifts black to 2 x c in every channel: the
// strength of each frame made from a black picture.
QList<int> Strengths(const TGIFImage& animation) {
    QList<int> out;
    for (int i = 0; i < animation.FrameCount(); ++i) out << int(animation.FrameAt(i).DecodedBitmap().Pixel(0, 0) & 0xFF) / 2;
    return out;
}

template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QLatin1String(name));
    if (!child) qFatal("no child %s", name);
    return child;
}

// The wizard's settings, entered through its controls.
struct Choice {
    int effect = kLightness;
    int frames = 1, strength = 1, duration = 1;
    bool reverse = false;
};

void Enter(TForm1& f, const Choice& c) {
    auto* list = Child<QListWidget>(f, "list");
    if (c.effect < 0) list->clearSelection();
    else list->setCurrentRow(c.effect);
    Child<TSpinEdit>(f, "fc1")->setValue(c.frames);
    Child<TSpinEdit>(f, "ef1")->setValue(c.strength);
    Child<TSpinEdit>(f, "time1")->setValue(c.duration);
    Child<QCheckBox>(f, "invert1")->setChecked(c.reverse);
}

// Runs `f` from the event loop while the work started next pumps events.
void WhileBusy(QObject* context, std::function<void()> f) {
    QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

} // namespace

class EffectWizardTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Two frames: black, then orange (200,100,0); the given one is current.
    std::unique_ptr<Tmain> Start(ScriptedUi& ui, int current = 0) {
        auto w = StartWindow({WriteAnimation(dir_, QStringLiteral("two.gif"),
                                             {{6, 4, clBlack, 70}, {6, 4, TColor(200 + 100 * 256), 80}})},
                             ui);
        if (w) w->SelectFrame(current, true);
        return w;
    }

    TForm1& OpenWizard(Tmain& w) {
        w.CommandAction(QStringLiteral("efbtn"))->trigger();
        return *Child<TForm1>(w, "Form1");
    }

private slots:
    // Opening shows the current frame alone and changes nothing in the document.
    void openingShowsTheCurrentFrameAndTakesNoSnapshot() {
        ScriptedUi ui;
        auto w = Start(ui, 1);
        QVERIFY(w);
        QVERIFY(!Child<TForm1>(*w, "Form1")->isVisible()); // created hidden at start-up
        TForm1& f = OpenWizard(*w);
        QVERIFY(f.isVisible());
        // Not smaller than 400 x 200, nor than its controls need.
        QCOMPARE(f.minimumSize(), f.minimumSize().expandedTo(QSize(400, 200)).expandedTo(f.layout()->totalMinimumSize()));
        QVERIFY(!w->Session().CanUndo());
        QVERIFY(!w->Session().IsModified());
        QCOMPARE(f.windowTitle(), w->Texts().Text(150));
        QCOMPARE(Child<QListWidget>(f, "list")->count(), 15); // the empty sixteenth text shows no entry
        QCOMPARE(Child<QListWidget>(f, "list")->item(10)->text(), w->Texts().Text(170));
        TGIFPlayer* player = Child<TGIFPlayer>(f, "Image");
        QCOMPARE(player->Image().FrameCount(), 1);
        QCOMPARE(Rgb(player->Image().FrameAt(0)), QStringLiteral("200,100,0"));
        QCOMPARE(f.WizardSource().GetPixelFormat(), PixelFormat::pf24bit);
        // The document's frame keeps its own picture.
        QVERIFY(!w->Session().Document().FrameAt(1).DecodedBitmap().SharesPixelsWith(f.WizardSource()));
        QVERIFY(!Child<QToolButton>(f, "StopBtn")->isEnabled());
        QVERIFY(Child<QToolButton>(f, "PlayBtn")->isEnabled());
        // Play without a chosen effect builds nothing.
        Child<QToolButton>(f, "PlayBtn")->click();
        QCOMPARE(player->Image().FrameCount(), 1);
        QVERIFY(!player->Animate());
        f.BitBtn2Click();
    }

    // Each effect frame starts from the source with its own strength; the
    // source leads, or closes the animation when the order is reversed.
    void playBuildsFramesOfGrowingOrShrinkingStrength() {
        struct Case {
            const char* name;
            Choice choice;
            QList<int> strengths; // the source counts as 0
            int delayMs;
        };
        const Case cases[] = {
            {"five to 100", {kLightness, 5, 100, 1, false}, {0, 20, 40, 60, 80, 100}, 10},
            {"five to 100 reversed", {kLightness, 5, 100, 1, true}, {80, 60, 40, 20, 0, 0}, 10},
            {"three to 1, halves to even", {kLightness, 3, 1, 10, false}, {0, 0, 1, 1}, 100},
            {"longest duration", {kLightness, 1, 50, 2000, false}, {0, 50}, 20000},
        };
        ScriptedUi ui;
        auto w = Start(ui, 0);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        TGIFPlayer* player = Child<TGIFPlayer>(f, "Image");
        for (const Case& c : cases) {
            Enter(f, c.choice);
            Child<QToolButton>(f, "PlayBtn")->click();
            QVERIFY2(player->Animate(), c.name);
            QCOMPARE(Strengths(player->Image()), c.strengths);
            QCOMPARE(Delays(player->Image()), QList<int>(c.strengths.size(), c.delayMs));
            QVERIFY2(!Child<QToolButton>(f, "PlayBtn")->isEnabled() && Child<QToolButton>(f, "StopBtn")->isEnabled(), c.name);
            Child<QToolButton>(f, "StopBtn")->click();
            QVERIFY2(!player->Animate(), c.name);
        }
        QVERIFY(!w->Session().CanUndo());
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        f.BitBtn2Click();
    }

    // Numbers typed beyond a box's limit are taken as the limit, even when
    // Play is clicked before the entry is finished.
    void typedValuesAboveTheLimitsArePulledBack() {
        ScriptedUi ui;
        auto w = Start(ui, 0);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        Enter(f, {kLightness, 1, 1, 1, false});
        struct Typed {
            const char* box;
            const char* text;
        };
        for (const Typed& t : {Typed{"time1", "5000"}, Typed{"fc1", "250"}, Typed{"ef1", "999"}}) {
            auto* box = Child<TSpinEdit>(f, t.box);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(t.text));
            QCOMPARE(box->text(), QLatin1String(t.text)); // the keystrokes are not refused
        }
        Child<QToolButton>(f, "PlayBtn")->click();
        const TGIFImage& shown = Child<TGIFPlayer>(f, "Image")->Image();
        QCOMPARE(shown.FrameCount(), 101);
        QCOMPARE(shown.FrameAt(0).DelayMs(), 20000);
        QCOMPARE(Strengths(shown).last(), 100);
        QCOMPARE(Child<TSpinEdit>(f, "time1")->value(), 2000);
        f.BitBtn2Click();
    }

    // OK builds the frames again and appends them after the last frame,
    // whichever frame they come from; one Undo takes them all away.
    void okAppendsTheFramesAsOneUndoableChange() {
        ScriptedUi ui;
        auto w = Start(ui, 1);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        Enter(f, {kSaturation, 2, 100, 25, false});
        Child<QPushButton>(f, "BitBtn1")->click();
        QVERIFY(!f.isVisible());
        QVERIFY(!f.WizardAnimation());
        const TGIFImage& doc = w->Session().Document();
        QCOMPARE(doc.FrameCount(), 5);
        // The source, half its saturation (amount 128), then gray.
        QStringList colours;
        for (int i = 0; i < doc.FrameCount(); ++i) colours << Rgb(doc.FrameAt(i));
        QCOMPARE(colours, (QStringList{"0,0,0", "200,100,0", "200,100,0", "150,100,50", "100,100,100"}));
        QCOMPARE(Delays(doc), (QList<int>{70, 80, 250, 250, 250}));
        for (int i = 2; i < 5; ++i) {
            const TGIFFrame& frame = doc.FrameAt(i);
            QCOMPARE(frame.LeftTop().x + frame.LeftTop().y, 0);
            QCOMPARE(frame.TransparencyColor(), clNone);
            QCOMPARE(frame.DisposalMode(), 0);
        }
        QCOMPARE(doc.CurrentIndex(), 4);
        QVERIFY(w->Session().IsModified());
        QVERIFY(w->Session().CanUndo());
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{70, 80}));
        w->Session().SetModified(false);
    }

    // The wizard works on its own copy: the frame it was opened on may be
    // deleted meanwhile.
    void okWorksAfterTheSourceFrameWasDeleted() {
        ScriptedUi ui;
        auto w = Start(ui, 1);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        w->CommandAction(QStringLiteral("Deleteframe1"))->trigger();
        QCOMPARE(w->Session().Document().FrameCount(), 1);
        Enter(f, {kSaturation, 1, 100, 5, false});
        Child<QPushButton>(f, "BitBtn1")->click();
        QVERIFY(ui.errors.isEmpty());
        const TGIFImage& doc = w->Session().Document();
        QCOMPARE(doc.FrameCount(), 3);
        QCOMPARE(Rgb(doc.FrameAt(1)), QStringLiteral("200,100,0"));
        QCOMPARE(Rgb(doc.FrameAt(2)), QStringLiteral("100,100,100"));
        w->Session().SetModified(false);
    }

    // OK without a chosen effect and Cancel leave the document alone; the
    // first keeps the wizard open, the second closes it.
    void okWithoutAnEffectAndCancelChangeNothing() {
        ScriptedUi ui;
        auto w = Start(ui, 0);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        Enter(f, {-1, 3, 50, 10, false});
        Child<QPushButton>(f, "BitBtn1")->click();
        QVERIFY(f.isVisible());
        QVERIFY(f.WizardAnimation());
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        QVERIFY(!w->Session().CanUndo());
        QVERIFY(!w->Session().IsModified());

        Enter(f, {kLightness, 3, 50, 10, false});
        Child<QToolButton>(f, "PlayBtn")->click();
        Child<QPushButton>(f, "BitBtn2")->click();
        QVERIFY(!f.isVisible());
        QVERIFY(!f.WizardAnimation());
        QCOMPARE(Child<TGIFPlayer>(f, "Image")->Image().FrameCount(), 0);
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        QVERIFY(!w->Session().CanUndo());
        QVERIFY(!w->Session().IsModified());
    }

    // While another command runs and lets the window hear its input, OK is
    // refused with a beep.
    void okIsRefusedWhileAnotherCommandRuns() {
        ScriptedUi ui;
        auto w = Start(ui, 0);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        Enter(f, {kLightness, 2, 100, 10, false});
        WhileBusy(&f, [&] { Child<QPushButton>(f, "BitBtn1")->click(); });
        w->CommandAction(QStringLiteral("AllFrames1"))->trigger(); // turns every frame, step by step
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        QVERIFY(f.isVisible());
        // Afterwards the same OK goes through.
        Child<QPushButton>(f, "BitBtn1")->click();
        QCOMPARE(w->Session().Document().FrameCount(), 5);
        w->Session().SetModified(false);
    }

    // Building lets the windows run: Stop ends it with what was built shown
    // and not played, a second Play meanwhile is not taken, and closing the
    // wizard ends it and lets go of the frames.
    void buildingCanBeStoppedAndIsNotEnteredTwice() {
        ScriptedUi ui;
        auto w = Start(ui, 0);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        TGIFPlayer* player = Child<TGIFPlayer>(f, "Image");
        Enter(f, {kLightness, 100, 100, 1, false});
        bool buildingSeen = false, progressShown = false;
        WhileBusy(&f, [&] {
            buildingSeen = f.IsBuilding() && !Child<QToolButton>(f, "PlayBtn")->isEnabled() &&
                           !Child<QPushButton>(f, "BitBtn1")->isEnabled();
            progressShown = Child<QProgressBar>(f, "Progress")->isVisible();
            f.PlayBtnClick();                           // not entered again
            QTest::keyClick(&f, Qt::Key_Escape);        // Esc stops the build
        });
        Child<QToolButton>(f, "PlayBtn")->click();
        QVERIFY(buildingSeen);
        QVERIFY(progressShown);
        QVERIFY(!f.IsBuilding());
        QCOMPARE(player->Image().FrameCount(), 2); // the source and the one frame built before Esc
        QVERIFY(!player->Animate());
        QVERIFY(Child<QToolButton>(f, "PlayBtn")->isEnabled());
        QVERIFY(!Child<QProgressBar>(f, "Progress")->isVisible());

        WhileBusy(&f, [&] { Child<QPushButton>(f, "BitBtn2")->click(); });
        Child<QToolButton>(f, "PlayBtn")->click();
        QVERIFY(!f.isVisible());
        QVERIFY(!f.WizardAnimation());
        QCOMPARE(w->Session().Document().FrameCount(), 2);
    }

    // Effect manager on another frame while frames are built: the build
    // stops and the wizard starts over with the new frame; Cancel after that
    // opening wins over it.
    void openingAgainWhileBuildingStartsOver() {
        ScriptedUi ui;
        auto w = Start(ui, 1);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        TGIFPlayer* player = Child<TGIFPlayer>(f, "Image");
        Enter(f, {kLightness, 100, 100, 1, false});
        WhileBusy(&f, [&] {
            w->SelectFrame(0, true);
            w->CommandAction(QStringLiteral("Effects1"))->trigger();
        });
        Child<QToolButton>(f, "PlayBtn")->click();
        QVERIFY(f.isVisible());
        QVERIFY(!f.IsBuilding());
        QCOMPARE(f.WizardAnimation()->FrameCount(), 1);
        QCOMPARE(player->Image().FrameCount(), 1);
        QCOMPARE(Rgb(player->Image().FrameAt(0)), QStringLiteral("0,0,0"));
        QVERIFY(!player->Animate());

        WhileBusy(&f, [&] {
            w->CommandAction(QStringLiteral("Effects1"))->trigger();
            f.BitBtn2Click();
        });
        Child<QToolButton>(f, "PlayBtn")->click();
        QVERIFY(!f.isVisible());
        QVERIFY(!f.WizardAnimation());
    }

    // The form's own keys: F9 and Enter play, Esc stops.
    void keysPlayAndStop() {
        ScriptedUi ui;
        auto w = Start(ui, 0);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        TGIFPlayer* player = Child<TGIFPlayer>(f, "Image");
        Enter(f, {kLightness, 2, 10, 1, false});
        for (Qt::Key play : {Qt::Key_F9, Qt::Key_Return}) {
            QTest::keyClick(&f, play);
            QVERIFY(player->Animate());
            QCOMPARE(player->Image().FrameCount(), 3);
            QTest::keyClick(&f, Qt::Key_Escape);
            QVERIFY(!player->Animate());
            QCOMPARE(Child<QLabel>(f, "FrameNo")->text(), QString::number(player->FrameIndex() + 1));
        }
        f.BitBtn2Click();
    }

    // A language that names a sixteenth entry shows it; it applies no effect,
    // so its frames are plain copies of the source.
    void aSixteenthEntryOfTheLanguageCopiesTheSource() {
        ScriptedUi ui;
        auto w = Start(ui, 1);
        QVERIFY(w);
        QTemporaryDir program;
        WriteLanguageFile(program, "[EN]\n150=Effekte\n166=Heller\n176=Nichts\n");
        w->SetProgramFolder(program.path());
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        TForm1& f = OpenWizard(*w);
        QCOMPARE(f.windowTitle(), QStringLiteral("Effekte"));
        auto* list = Child<QListWidget>(f, "list");
        QCOMPARE(list->count(), 16);
        QCOMPARE(list->item(6)->text(), QStringLiteral("Heller"));
        QCOMPARE(list->item(15)->text(), QStringLiteral("Nichts"));
        Enter(f, {15, 2, 100, 1, false});
        Child<QToolButton>(f, "PlayBtn")->click();
        const TGIFImage& shown = Child<TGIFPlayer>(f, "Image")->Image();
        QCOMPARE(shown.FrameCount(), 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(Rgb(shown.FrameAt(i)), QStringLiteral("200,100,0"));
        f.BitBtn2Click();
    }

    // A frame larger than the player shows whole, scaled down with its
    // proportions and centred, not only its middle.
    void aLargeFrameIsScaledToFitThePlayer() {
        TGIFImage doc; // 1200 x 900: a red border 100 pixels wide around black
        TBitmap picture(1200, 900, PixelFormat::pf24bit);
        TBitmapCanvas canvas(picture);
        canvas.BrushColor = clRed;
        canvas.FillRect(Bounds(0, 0, 1200, 900));
        canvas.BrushColor = clBlack;
        canvas.FillRect(Bounds(100, 100, 1000, 700));
        doc.AppendFrame(&picture);
        const QString path = WriteDocument(dir_, QStringLiteral("large.gif"), doc);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Measured on the picture taken: the layout may still size the player as it is taken.
        const QImage shown = Child<TGIFPlayer>(f, "Image")->grab().toImage();
        QVERIFY(shown.width() < 1000 && shown.height() < 700); // the middle alone would be all black
        QRect area(QPoint(), QSize(1200, 900).scaled(shown.size(), Qt::KeepAspectRatio));
        area.moveCenter(shown.rect().center());
        const int y = area.center().y(), x = area.center().x();
        const QColor red(255, 0, 0), black(0, 0, 0);
        QCOMPARE(shown.pixelColor(area.left() + 2, y), red);
        QCOMPARE(shown.pixelColor(area.right() - 2, y), red);
        QCOMPARE(shown.pixelColor(x, area.top() + 2), red);
        QCOMPARE(shown.pixelColor(x, area.bottom() - 2), red);
        QCOMPARE(shown.pixelColor(x, y), black);
        f.BitBtn2Click();
    }

    // The steps through the built frames wrap around, as the player loops.
    void stepButtonsMoveThroughTheFrames() {
        ScriptedUi ui;
        auto w = Start(ui, 0);
        QVERIFY(w);
        TForm1& f = OpenWizard(*w);
        TGIFPlayer* player = Child<TGIFPlayer>(f, "Image");
        Enter(f, {kLightness, 3, 30, 1, false});
        Child<QToolButton>(f, "PlayBtn")->click();
        Child<QToolButton>(f, "StopBtn")->click();
        auto* frameNo = Child<QLabel>(f, "FrameNo");
        struct Step {
            const char* button;
            int frame; // 1-based, as FrameNo shows it
        };
        for (const Step& s : {Step{"RewindBtn", 1}, Step{"BackBtn", 4}, Step{"BackBtn", 3}, Step{"NextBtn", 4},
                              Step{"NextBtn", 1}, Step{"ForwardBtn", 4}}) {
            Child<QToolButton>(f, s.button)->click();
            QCOMPARE(player->FrameIndex() + 1, s.frame);
            QCOMPARE(frameNo->text(), QString::number(s.frame));
        }
        QVERIFY(!Child<QToolButton>(f, "ForwardBtn")->isEnabled());
        QVERIFY(Child<QToolButton>(f, "RewindBtn")->isEnabled());
        f.BitBtn2Click();
    }
};

int RunEffectWizardTests(int argc, char** argv) {
    EffectWizardTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "EffectWizardTest.moc"

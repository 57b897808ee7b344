// Drives the real main window outside the test runner:
//   korbelt-window-probe --screenshot OUT.png CODE FILE.gif
//     opens FILE.gif with the texts of section CODE ("EN", "RUS", "UA") of the
//     language file beside the probe and saves a picture of the window;
//   korbelt-window-probe --measure FILE.gif
//     times opening FILE.gif, counts the progress bar's moves, then opens it
//     again and presses Esc part-way through decoding.
//   korbelt-window-probe --inspector-screenshots OUTDIR CODE FILE.gif
//     pictures of the inspector with the second frame selected, of the
//     Animation dialog and of the palette picker, with their window frames
//     (run under an X server with a window manager);
//   korbelt-window-probe --dialog-screenshots OUTDIR CODE FILE.gif
//     the main window with each menu of its menu bar open, and every dialog of
//     the program, with their window frames, as <window>-<code>.png;
//   korbelt-window-probe --measure-delay FILE.gif
//     times a delay typed into the inspector until the strip is repainted.
//   korbelt-window-probe --measure-rotate FILE.gif
//     turns every frame, timing the work and the window's waits; again with Esc.
//   korbelt-window-probe --thumbnails-screenshot OUT.png on|off FIRST FILE.gif
//     the strip from frame FIRST (counted from 1) with "Show see-through pixels
//     in thumbnails" on or off;
//   korbelt-window-probe --picker-over-animation OUT.png FILE.gif
//     the screen while the palette picker of the Animation dialog's background
//     button is open (run under an X server with a window manager).
#include "document/GIFImage.h"
#include "editor/KorbeltApplication.h"
#include "editor/TPaletteForm.h"
#include "editor/Tanim.h"
#include "editor/Topt.h"
#include "editor/Tnewfrm.h"
#include "editor/Tpropdlg.h"
#include "editor/Tresfrm.h"
#include "video/AviWriter.h"
#include "video/VideoModule.h"
#include "video/ui/Tcfrm.h"
#include "video/ui/Tvidfrm.h"
#include "effects/ui/EffectWizard.h"
#include "playback/ui/PreviewForm.h"
#include "reduction/ui/Toptim2.h"
#include "editor/commands/CommandTable.h"
#include "editor/PaintBox.h"
#include "editor/Settings.h"
#include "editor/Tmain.h"
#include "editor/UiServices.h"
#include "platform/picture/Palettes.h"
#include "platform/picture/Picture.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QIcon>
#include <QTest>
#include <tuple>
#include "editor/ProgressBar.h"
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

using namespace korbelt;

namespace {

template <class T>
T* Field(QWidget& window, const char* name) {
    T* field = window.findChild<T*>(QLatin1String(name));
    if (!field) qFatal("no control named %s", name);
    return field;
}

} // namespace

namespace {

class SilentUi : public UiServices {
public:
    void ShowError(QWidget*, const QString& m) override { std::fprintf(stderr, "error: %s\n", qPrintable(m)); }
    void ShowMessage(QWidget*, const QString&) override {}
    Answer AskYesNoCancel(QWidget*, const QString&) override { return Answer::No; }
    bool AskNoOrOk(QWidget*, const QString&) override { return false; }
    QString AskSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString AskOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QColor> AskColor(QWidget*, const QColor&) override { return std::nullopt; }
    QStringList AskOpenFileNames(QWidget*, const QString&, const QString&) override { return {}; }
    QString AskText(QWidget*, const QString&, const QString&, const QString& preset) override { return preset; }
    void Beep() override {}
    int RunModal(QDialog&) override { return QDialog::Rejected; }
};

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void WaitForStart(Tmain& main) {
    while (!main.IsStarted()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Shown, started, and placed near the screen's corner at `size`.
void ShowPlaced(Tmain& main, QSize size) {
    main.show();
    WaitForStart(main);
    main.move(20, 20);
    main.resize(size);
}

int Screenshot(const QString& out, const QString& code, const QString& file) {
    // Stored as the user's choice, so the start-up itself speaks the language.
    OpenSettings()->setValue(QStringLiteral("Lang"), code);
    SilentUi ui;
    Tmain main({file}, ui);
    main.show();
    WaitForStart(main);
    main.resize(760, 640);
    main.SelectFrame(5, false);
    main.UpdateStatusBar();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool saved = main.grab().save(out);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(out));
    return saved ? 0 : 1;
}

int Measure(const QString& file) {
    SilentUi ui;
    Tmain main({}, ui);
    main.show();
    WaitForStart(main);
    auto* bar = main.findChild<TProgressBar*>(QStringLiteral("Progress"));
    int moves = 0, highest = 0;
    QObject::connect(bar, &TProgressBar::valueChanged, [&](int v) {
        ++moves;
        highest = std::max(highest, v);
    });
    const long before = PeakRssKiB();
    QElapsedTimer clock;
    clock.start();
    main.OpenDocumentFile(file);
    const qint64 openMs = clock.elapsed();
    std::printf("open: %lld ms, %d frames, progress bar moved %d times (highest %d%%)\n", openMs,
                main.Session().Document().FrameCount(), moves, highest);
    std::printf("peak RSS: %ld KiB before opening, %ld KiB after\n", before, PeakRssKiB());

    // Scrolling through the whole strip, then back: every thumbnail is scaled once.
    auto* scroll = main.findChild<QScrollBar*>(QStringLiteral("ImageScroll"));
    clock.restart();
    for (int i = 0; i <= scroll->maximum(); i += 4) {
        scroll->setValue(i);
        main.repaint();
    }
    const qint64 forwardMs = clock.elapsed();
    const int rendered = main.Thumbnails().RenderCount();
    clock.restart();
    for (int i = scroll->maximum(); i >= 0; i -= 4) {
        scroll->setValue(i);
        main.repaint();
    }
    std::printf("scroll through: %lld ms (%d thumbnails scaled), back: %lld ms (%d more scaled)\n", forwardMs,
                rendered, qint64(clock.elapsed()), main.Thumbnails().RenderCount() - rendered);
    // Every frame has now been shown in the last cell and in one of the others (the last may be taller).
    const int afterTwoPasses = main.Thumbnails().RenderCount();
    clock.restart();
    for (int i = 0; i <= scroll->maximum(); i += 4) {
        scroll->setValue(i);
        main.repaint();
    }
    for (int i = scroll->maximum(); i >= 0; i -= 4) {
        scroll->setValue(i);
        main.repaint();
    }
    std::printf("second pass both ways: %lld ms (%d scaled)\n", qint64(clock.elapsed()),
                main.Thumbnails().RenderCount() - afterTwoPasses);
    std::printf("peak RSS after scrolling: %ld KiB\n", PeakRssKiB());

    // Esc a quarter of the way through decoding.
    int starts = 0;
    const int total = main.Session().Document().FrameCount();
    auto show = main.Session().Document().OnProgress;
    main.Session().Document().OnProgress = [&](ProgressStage stage, int percent, const std::string& message) {
        if (stage == ProgressStage::Starting && ++starts == total / 4)
            QCoreApplication::postEvent(&main, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        show(stage, percent, message);
    };
    clock.restart();
    main.OpenDocumentFile(file);
    std::printf("Esc after %d frames: %d frames kept, modified %d, %lld ms\n", total / 4,
                main.Session().Document().FrameCount(), int(main.Session().IsModified()), qint64(clock.elapsed()));
    {
        // The document alone, without a window: what opening costs at least.
        QElapsedTimer clock;
        clock.start();
        TGIFImage doc;
        doc.ReadGifFile(QFile::encodeName(file).toStdString());
        doc.DecodeFrames();
        std::printf("document alone: %lld ms, %d frames\n", qint64(clock.elapsed()), doc.FrameCount());
    }
    return 0;
}

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window with the frame the window manager drew around it, from the screen.
bool GrabFramed(QWidget& window, const QString& out) {
    Settle(600);
    const QRect frame = window.frameGeometry().adjusted(-1, -1, 1, 1);
    std::printf("frame %d,%d %dx%d, inside %d,%d\n", frame.x(), frame.y(), frame.width(), frame.height(),
                window.geometry().x(), window.geometry().y());
    QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (shot.isNull()) shot = window.grab();
    const bool saved = shot.save(out);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(out));
    return saved;
}

int InspectorScreenshots(const QString& dir, const QString& code, const QString& file) {
    OpenSettings()->setValue(QStringLiteral("Lang"), code);
    OpenSettings()->setValue(QStringLiteral("Undo levels"), 5);
    SilentUi ui;
    Tmain main({file}, ui);
    ShowPlaced(main, {640, 600});
    main.SelectFrame(std::min(1, main.Session().Document().FrameCount() - 1), false);
    main.UpdateStatusBar();
    {
        // A transparent colour as the picker would give it: the entry nearest to white.
        const std::vector<RGBQuad> palette = DocumentPalette(main.Session().Document());
        if (!palette.empty())
            main.Session().Document().FrameAt(main.Session().Document().CurrentIndex())
                .SetTransparencyColor(ColorOf(palette[size_t(std::max(0, NearestPaletteIndex(palette, clWhite)))]));
    }
    Field<QPlainTextEdit>(main, "FrameComment")->setFocus();
    Field<QPlainTextEdit>(main, "FrameComment")->insertPlainText(code == QLatin1String("EN") ? QStringLiteral("Drawn by hand")
                                                                    : QStringLiteral("Нарисовано вручную"));
    const QString suffix = code.toLower() + QStringLiteral(".png");
    bool ok = GrabFramed(main, dir + QStringLiteral("/inspector-") + suffix);

    main.RunCommand(CommandId::Animation);
    Tanim* anim = main.AnimationDialog();
    anim->LoopBox->setChecked(true);
    anim->RepeatCnt->setValue(5);
    anim->TrailingComment->setPlainText(QStringLiteral("Korbelt"));
    anim->ShowChosenBackground(main.Session().Document().BackgroundColor());
    ok = GrabFramed(*anim, dir + QStringLiteral("/animation-") + suffix) && ok;
    anim->hide();

    TPaletteForm picker(&main, DocumentPalette(main.Session().Document()));
    picker.Preselect(main.Session().Document().FrameAt(main.Session().Document().CurrentIndex()).TransparencyColor());
    picker.show();
    picker.activateWindow();
    picker.ColorGrid->setFocus();
    ok = GrabFramed(picker, dir + QStringLiteral("/palette-") + suffix) && ok;
    picker.hide();

    // The Options dialog with its undo levels, and the Edit menu with Redo after an Undo.
    main.RunCommand(CommandId::Options);
    ok = GrabFramed(*main.OptionsDialog(), dir + QStringLiteral("/options-") + suffix) && ok;
    main.OptionsDialog()->hide();
    main.RunCommand(CommandId::DeleteFrame);
    main.RunCommand(CommandId::Undo);
    if (auto* edit = main.findChild<QMenu*>(QStringLiteral("Edit1"))) {
        edit->popup(main.mapToGlobal(QPoint(40, 10)));
        Settle(300);
        const QPixmap shot = edit->grab();
        ok = shot.save(dir + QStringLiteral("/edit-menu-") + suffix) && ok;
        edit->hide();
    }
    main.Session().SetModified(false); // nothing to ask when the probe closes
    return ok ? 0 : 1;
}

// Every window of the program in one language, framed, to look at its texts.
int DialogScreenshots(const QString& dir, const QString& code, const QString& file) {
    OpenSettings()->setValue(QStringLiteral("Lang"), code);
    SilentUi ui;
    Tmain main({file}, ui);
    main.show();
    WaitForStart(main);
    main.move(20, 20);
    const QString suffix = u'-' + code.toLower() + QStringLiteral(".png");
    bool ok = GrabFramed(main, dir + QStringLiteral("/main") + suffix);
    // Each menu open under its title, the main window behind it.
    for (QAction* title : main.menuBar()->actions()) {
        QMenu* menu = title->menu();
        if (!menu || !title->isVisible()) continue;
        menu->popup(main.menuBar()->mapToGlobal(main.menuBar()->actionGeometry(title).bottomLeft()));
        Settle(300);
        const QRect area = main.frameGeometry().united(menu->geometry()).adjusted(-1, -1, 1, 1);
        const QPixmap shot = main.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        ok = shot.save(dir + QStringLiteral("/menu-") + menu->objectName().toLower() + suffix) && ok;
        menu->hide();
    }
    const std::pair<QWidget*, const char*> dialogs[] = {
        {main.OptionsDialog(), "options"},        {main.AnimationDialog(), "animation"},
        {main.FrameFormatDialog(), "frame-format"}, {main.NewDialog(), "new"},
        {main.ResizeDialog(), "resize"},          {main.ReductionDialog(), "color-reduction"},
        {main.EffectWizard(), "effect-wizard"},   {main.PreviewWindow(), "preview"}};
    for (const auto& [dialog, name] : dialogs) {
        dialog->show();
        dialog->raise();
        ok = GrabFramed(*dialog, dir + u'/' + QLatin1String(name) + suffix) && ok;
        dialog->hide();
    }
    // The Import video dialog for a clip of a minute.
    video::VideoInfo clip;
    clip.width = 1280;
    clip.height = 720;
    clip.frameRate = 30;
    clip.durationSeconds = 60;
    clip.frameCount = 1800;
    Tvidfrm* importing = main.ImportVideoDialog();
    importing->SetTexts(main.Message(msgEveryFrame), main.Message(msgImportExpected));
    importing->Prepare(clip);
    importing->show();
    importing->raise();
    ok = GrabFramed(*importing, dir + QStringLiteral("/import-video") + suffix) && ok;
    importing->hide();
    // The Compression dialog as an export shows it: its codec list filled.
    video::TAviWriter writer(video::LoadVideoBackend());
    Tcfrm* compression = main.CompressionDialog();
    compression->Attach(&writer);
    compression->show();
    compression->raise();
    ok = GrabFramed(*compression, dir + QStringLiteral("/compression") + suffix) && ok;
    compression->hide();
    compression->Attach(nullptr);
    // About and the thank-you window, as their commands show them.
    for (const auto& [command, name, object] : {std::tuple{"About1", "about", "adlg"}, std::tuple{"N13", "thanks", "qfrm"}}) {
        main.CommandAction(QLatin1String(command))->trigger();
        QWidget* shown = main.findChild<QWidget*>(QLatin1String(object));
        QTest::qWait(300);
        ok = shown && GrabFramed(*shown, dir + u'/' + QLatin1String(name) + suffix) && ok;
        if (shown) shown->hide();
    }
    TPaletteForm picker(&main, DocumentPalette(main.Session().Document()));
    picker.show();
    ok = GrabFramed(picker, dir + QStringLiteral("/palette") + suffix) && ok;
    picker.hide();
    main.Session().SetModified(false);
    return ok ? 0 : 1;
}

// From a typed delay to the repainted strip: the frame is written, the
// inspector, the cell labels and the status bar follow, the cells repaint.
int MeasureDelayEdit(const QString& file) {
    SilentUi ui;
    Tmain main({file}, ui);
    main.show();
    WaitForStart(main);
    main.SelectFrame(main.Session().Document().FrameCount() / 2, false);
    main.repaint();
    const int scaledBefore = main.Thumbnails().RenderCount();
    QSpinBox* delay = Field<QSpinBox>(main, "DelayTime");
    delay->setFocus();
    constexpr int kEdits = 200;
    QElapsedTimer clock;
    clock.start();
    qint64 worst = 0;
    for (int n = 0; n < kEdits; ++n) {
        QElapsedTimer one;
        one.start();
        delay->selectAll();
        QTest::keyClicks(delay, QString::number(10 + n % 50));
        main.repaint(); // the repaint the edit asked for, done now
        worst = std::max(worst, one.nsecsElapsed());
    }
    const double mean = double(clock.nsecsElapsed()) / kEdits / 1e6;
    std::printf("%d frames: delay edit to repainted window: mean %.3f ms, worst %.3f ms over %d edits; "
                "thumbnails scaled during the edits: %d\n",
                main.Session().Document().FrameCount(), mean, double(worst) / 1e6, kEdits,
                main.Thumbnails().RenderCount() - scaledBefore);
    main.Session().SetModified(false);
    return 0;
}

} // namespace

// Turns every frame by 90 degrees: the time, the longest the window waits
// for its events meanwhile and the peak memory; then again with Esc at half way.
int MeasureRotate(const QString& file) {
    SilentUi ui;
    Tmain main({}, ui);
    main.show();
    WaitForStart(main);
    main.OpenDocumentFile(file);
    const int frames = main.Session().Document().FrameCount();
    const QSize firstSize(main.Session().Document().FrameAt(0).PixelWidth(), main.Session().Document().FrameAt(0).PixelHeight());
    QElapsedTimer sinceEvent, clock;
    qint64 longestGap = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceEvent.restart());
    });
    const long before = PeakRssKiB();
    sinceEvent.start();
    beat.start();
    clock.start();
    main.RunCommand(CommandId::Rotate90All);
    const qint64 turnMs = clock.elapsed();
    beat.stop();
    std::printf("rotate all %d frames by 90: %lld ms, longest wait for events %lld ms, peak RSS %ld -> %ld KiB\n", frames,
                turnMs, longestGap, before, PeakRssKiB());
    main.RunCommand(CommandId::Undo);
    auto* bar = main.findChild<TProgressBar*>(QStringLiteral("Progress"));
    bool pressed = false;
    QObject::connect(bar, &TProgressBar::valueChanged, [&](int v) {
        if (v >= 50 && !pressed) {
            pressed = true;
            QCoreApplication::postEvent(&main, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    const bool modifiedBefore = main.Session().IsModified();
    clock.restart();
    main.RunCommand(CommandId::Rotate90All);
    const TGIFFrame& first = main.Session().Document().FrameAt(0);
    const bool restored = main.Session().Document().FrameCount() == frames &&
                          QSize(first.PixelWidth(), first.PixelHeight()) == firstSize &&
                          main.Session().IsModified() == modifiedBefore;
    std::printf("Esc at half way: stopped after %lld ms, animation %s\n", qint64(clock.elapsed()),
                restored ? "as before" : "NOT restored");
    return restored ? 0 : 1;
}

int ThumbnailsScreenshot(const QString& out, bool seeThrough, int first, const QString& file) {
    OpenSettings()->setValue(QStringLiteral("See-through"), int(seeThrough));
    SilentUi ui;
    Tmain main({file}, ui);
    ShowPlaced(main, {760, 640});
    const int count = main.Session().Document().FrameCount();
    main.SelectFrame(std::min(first + 3, count) - 1, false); // the strip starts at `first`
    main.SelectFrame(std::max(0, first - 1), false);
    main.UpdateStatusBar();
    std::printf("see-through %s, frames %d..%d of %d\n", seeThrough ? "on" : "off", main.FirstVisibleFrame() + 1,
                std::min(count, main.FirstVisibleFrame() + 4), count);
    return GrabFramed(main, out) ? 0 : 1;
}

// Shows each modal dialog as the user would see it, takes a picture of the
// whole screen, and cancels it.
class ScreenshotUi final : public SilentUi {
public:
    explicit ScreenshotUi(QString out) : out_(std::move(out)) {}
    bool saved = false;
    int RunModal(QDialog& dialog) override {
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            Settle(800);
            // What the window manager put on top is what the screen shows.
            const QPixmap shot = dialog.screen()->grabWindow(0);
            saved = shot.save(out_);
            std::printf("picker %s, parent %s; %s %s\n", dialog.objectName().toUtf8().constData(),
                        dialog.parentWidget() ? dialog.parentWidget()->objectName().toUtf8().constData() : "none",
                        saved ? "saved" : "could not save", qPrintable(out_));
            dialog.reject();
        });
        return dialog.exec();
    }

private:
    QString out_;
};

int PickerOverAnimation(const QString& out, const QString& file) {
    ScreenshotUi ui(out);
    Tmain main({file}, ui);
    ShowPlaced(main, {640, 560});
    main.RunCommand(CommandId::Animation);
    Tanim* anim = main.AnimationDialog();
    Settle(600);
    anim->SpeedButton1->click();
    return ui.saved ? 0 : 1;
}

int main(int argc, char* argv[]) {
    KorbeltApplication app(argc, argv);
    // The icon the program gives itself at start-up, for the windows that show it.
    QApplication::setWindowIcon(QIcon(QStringLiteral(KORBELT_SOURCE_DIR "/resources/app/org.korbelt.Korbelt.svg")));
    RegisterStandardPictureFormats();
    RegisterGifDocumentFormat();
    // The probe never reads or writes the user's settings.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--screenshot")) return Screenshot(args[2], args[3], args[4]);
    if (args.size() == 3 && args[1] == QLatin1String("--measure")) return Measure(args[2]);
    if (args.size() == 5 && args[1] == QLatin1String("--inspector-screenshots"))
        return InspectorScreenshots(args[2], args[3], args[4]);
    if (args.size() == 5 && args[1] == QLatin1String("--dialog-screenshots"))
        return DialogScreenshots(args[2], args[3], args[4]);
    if (args.size() == 3 && args[1] == QLatin1String("--measure-delay")) return MeasureDelayEdit(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--measure-rotate")) return MeasureRotate(args[2]);
    if (args.size() == 6 && args[1] == QLatin1String("--thumbnails-screenshot"))
        return ThumbnailsScreenshot(args[2], args[3] == QLatin1String("on"), args[4].toInt(), args[5]);
    if (args.size() == 4 && args[1] == QLatin1String("--picker-over-animation")) return PickerOverAnimation(args[2], args[3]);
    std::fprintf(stderr, "usage: %s --screenshot OUT.png CODE FILE.gif | --measure FILE.gif | "
                 "--inspector-screenshots OUTDIR CODE FILE.gif | --dialog-screenshots OUTDIR CODE FILE.gif | "
                 "--measure-delay FILE.gif | --measure-rotate FILE.gif | "
                 "--thumbnails-screenshot OUT.png on|off FIRST FILE.gif | --picker-over-animation OUT.png FILE.gif\n",
                 argv[0]);
    return 2;
}

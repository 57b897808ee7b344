// Drives the real main window outside the test runner:
//   korbelt-window-probe --screenshot OUT.png CODE FILE.gif
//     opens FILE.gif with the texts of section CODE ("EN", "RUS", "UA") of the
//     language file beside the probe and saves a picture of the window;
//   korbelt-window-probe --measure FILE.gif
//     times opening FILE.gif, counts the progress bar's moves, then opens it
//     again and presses Esc part-way through decoding.
#include "document/GIFImage.h"
#include "editor/KorbeltApplication.h"
#include "editor/PaintBox.h"
#include "editor/Settings.h"
#include "editor/Tmain.h"
#include "editor/UiServices.h"
#include "platform/picture/Picture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include "editor/ProgressBar.h"
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

using namespace korbelt;

namespace {

class SilentUi final : public UiServices {
public:
    void ShowError(QWidget*, const QString& m) override { std::fprintf(stderr, "error: %s\n", qPrintable(m)); }
    void ShowMessage(QWidget*, const QString&) override {}
    Answer AskYesNoCancel(QWidget*, const QString&) override { return Answer::No; }
    QString AskSaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString AskOpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<QColor> AskColor(QWidget*, const QColor&) override { return std::nullopt; }
};

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void WaitForStart(Tmain& main) {
    while (!main.IsStarted()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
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
                main.Document->FrameCount(), moves, highest);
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
    const int total = main.Document->FrameCount();
    auto show = main.Document->OnProgress;
    main.Document->OnProgress = [&](ProgressStage stage, int percent, const std::string& message) {
        if (stage == ProgressStage::Starting && ++starts == total / 4)
            QCoreApplication::postEvent(&main, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        show(stage, percent, message);
    };
    clock.restart();
    main.OpenDocumentFile(file);
    std::printf("Esc after %d frames: %d frames kept, modified %d, %lld ms\n", total / 4,
                main.Document->FrameCount(), int(main.IsModified), qint64(clock.elapsed()));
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

} // namespace

int main(int argc, char* argv[]) {
    KorbeltApplication app(argc, argv);
    RegisterStandardPictureFormats();
    RegisterGifDocumentFormat();
    // The probe never reads or writes the user's settings.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--screenshot")) return Screenshot(args[2], args[3], args[4]);
    if (args.size() == 3 && args[1] == QLatin1String("--measure")) return Measure(args[2]);
    std::fprintf(stderr, "usage: %s --screenshot OUT.png CODE FILE.gif | --measure FILE.gif\n", argv[0]);
    return 2;
}

// The editor's entry point: creates the windows in their fixed order and runs
// the event loop until the main window closes.
#include "document/GIFImage.h"
#include "editor/KorbeltApplication.h"
#include "editor/Resources.h"
#include "editor/Tmain.h"
#include "editor/UiServices.h"
#include "platform/picture/ExtendedFormats.h"
#include "platform/picture/Picture.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>

#include <cstdio>
#include <cstring>

namespace {

const char* const kUsage =
    "usage: korbelt [FILE.gif...]\n"
    "       korbelt -- FILE.gif...  (files whose names start with '-')\n"
    "       korbelt --help | --version\n"
    "Opens the animated GIF FILE in the editor, or an empty animation without one.\n"
    "Every further FILE opens in a window of its own.\n";

// The icon is built into the program, so the window shows it whatever the
// install prefix and whether or not the desktop's icon theme has it.
QIcon ApplicationIcon() {
    QIcon icon(QStringLiteral(":/icons/org.korbelt.Korbelt.svg"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/org.korbelt.Korbelt.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char* argv[]) {
    // Options are looked at before Qt starts, so they work without a display.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("korbelt %s\n", KORBELT_VERSION);
        return 0;
    }
    if (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-' && argv[1][2] != '\0') {
        std::fprintf(stderr, "korbelt: unknown option %s\n%s", argv[1], kUsage);
        return 64;
    }

    // Qt sees the program's name only: a file named like one of its options
    // ("-style", "-platform") is a file to open, not an instruction to Qt.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    korbelt::KorbeltApplication app(qtArgc, qtArgv);
    QApplication::setOrganizationName("Tovarel Software");
    QApplication::setApplicationName("Korbelt");
    QApplication::setWindowIcon(ApplicationIcon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(korbelt::kApplicationId));
    korbelt::RegisterStandardPictureFormats();
    korbelt::RegisterExtendedFormats();
    korbelt::RegisterGifDocumentFormat();

    korbelt::QtUiServices ui;
    app.SetUiServices(&ui);

    // The command-line arguments are GIF files to open; "--" before them lets a
    // file's name start with "-". A window edits one animation: every further
    // file opens in a window of its own, started as another run of the program.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--")) arguments.removeFirst();
    for (const QString& other : arguments.mid(1))
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--"), QFileInfo(other).absoluteFilePath()});
    arguments = arguments.mid(0, 1);
    korbelt::Tmain main(arguments, ui);
    app.SetInterfaceTexts(&main.Texts());
    // The dialogs that live for the whole run are created here, after the main
    // window and before it is shown, as they are built.
    main.show();
    return app.exec();
}

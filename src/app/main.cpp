// The editor's entry point: creates the windows in their fixed order and runs
// the event loop until the main window closes.
#include "document/GIFImage.h"
#include "editor/KorbeltApplication.h"
#include "editor/Resources.h"
#include "editor/Tmain.h"
#include "editor/UiServices.h"
#include "platform/picture/ExtendedFormats.h"
#include "platform/picture/Picture.h"

#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

const char* const kUsage =
    "usage: korbelt [FILE.gif]\n"
    "       korbelt -- FILE.gif     (a file whose name starts with '-')\n"
    "       korbelt --help | --version\n"
    "Opens the animated GIF FILE in the editor, or an empty animation without one.\n";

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

    korbelt::KorbeltApplication app(argc, argv);
    QApplication::setOrganizationName("Tovarel Software");
    QApplication::setApplicationName("Korbelt");
    QApplication::setWindowIcon(ApplicationIcon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(korbelt::kApplicationId));
    korbelt::RegisterStandardPictureFormats();
    korbelt::RegisterExtendedFormats();
    korbelt::RegisterGifDocumentFormat();

    korbelt::QtUiServices ui;
    app.SetUiServices(&ui);

    // The first command-line argument, if any, is a GIF file to open; the rest
    // are ignored. "--" before it lets a file's name start with "-".
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--")) arguments.removeFirst();
    korbelt::Tmain main(arguments, ui);
    app.SetInterfaceTexts(&main.Texts());
    // The dialogs that live for the whole run are created here, after the main
    // window and before it is shown, as they are built.
    main.show();
    return app.exec();
}

// The window tests run in one program with the real application object, so an
// exception that reaches the event loop is handled as in the editor.
#include "editor/KorbeltApplication.h"
#include "document/GIFImage.h"
#include "platform/picture/Picture.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

int RunStartupTests(int argc, char** argv);
int RunStripTests(int argc, char** argv);
int RunStatusTests(int argc, char** argv);
int RunCommandTests(int argc, char** argv);
int RunSaveTests(int argc, char** argv);
int RunShellTests(int argc, char** argv);

int main(int argc, char** argv) {
    // Settings and desktop files of the tests live in a folder of their own,
    // never in the user's: set before anything reads them.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral("config")));
    korbelt::KorbeltApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    korbelt::RegisterStandardPictureFormats();
    korbelt::RegisterGifDocumentFormat();
    int failures = 0;
    failures += RunStartupTests(argc, argv);
    failures += RunStripTests(argc, argv);
    failures += RunStatusTests(argc, argv);
    failures += RunCommandTests(argc, argv);
    failures += RunSaveTests(argc, argv);
    failures += RunShellTests(argc, argv);
    return failures == 0 ? 0 : 1;
}

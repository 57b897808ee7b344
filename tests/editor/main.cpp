// The window tests run in one program with the real application object, so an
// exception that reaches the event loop is handled as in the editor.
#include "editor/KorbeltApplication.h"
#include "document/GIFImage.h"
#include "platform/picture/Picture.h"

#include <QLocale>

int RunStartupTests(int argc, char** argv);
int RunStripTests(int argc, char** argv);
int RunStatusTests(int argc, char** argv);
int RunCommandTests(int argc, char** argv);
int RunSaveTests(int argc, char** argv);

int main(int argc, char** argv) {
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
    return failures == 0 ? 0 : 1;
}

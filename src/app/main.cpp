// The editor's entry point: creates the windows in their fixed order and runs
// the event loop until the main window closes.
#include "document/GIFImage.h"
#include "editor/KorbeltApplication.h"
#include "editor/Tmain.h"
#include "editor/UiServices.h"
#include "platform/picture/ExtendedFormats.h"
#include "platform/picture/Picture.h"

int main(int argc, char* argv[]) {
    korbelt::KorbeltApplication app(argc, argv);
    QApplication::setOrganizationName("Tovarel Software");
    QApplication::setApplicationName("Korbelt");
    korbelt::RegisterStandardPictureFormats();
    korbelt::RegisterExtendedFormats();
    korbelt::RegisterGifDocumentFormat();

    korbelt::QtUiServices ui;
    app.SetUiServices(&ui);

    // The first command-line argument, if any, is a GIF file to open; the rest are ignored.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    korbelt::Tmain main(arguments, ui);
    // The dialogs that live for the whole run are created here, after the main
    // window and before it is shown, as they are built.
    main.show();
    return app.exec();
}

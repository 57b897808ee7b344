// The editor's entry point.
#include "platform/picture/Picture.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tovarel Software");
    QApplication::setApplicationName("Korbelt");
    korbelt::RegisterStandardPictureFormats();

    QMainWindow window;
    window.setObjectName("main");
    window.setWindowTitle("Korbelt v 2.3");
    window.resize(560, 624);
    window.show();
    return app.exec();
}

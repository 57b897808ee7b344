#include "ToolCommands.h"

#include <QGuiApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Pictures drawn with text (metafiles) need the font machinery of a GUI
    // application; the tool never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return korbelt::tool::Run(args, std::cout, std::cerr);
}

#include "ToolCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <unistd.h>

#include <iostream>
#include <memory>

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt's notes about the platform it sets up (a missing XDG_RUNTIME_DIR, plugin
// choices) say nothing about the user's files and would break the rule that
// standard error holds only messages about them; everything else passes.
void DropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool platformNote = (context.category && QByteArrayView(context.category).startsWith("qt.qpa.")) ||
                              message.startsWith(QLatin1String("QStandardPaths: "));
    if (platformNote && type != QtFatalMsg) return;
    qtHandler(type, context, message);
}

// The application sees only the program's name: its own options (-platform,
// -reverse, -style ...) could be file names here. Qt keeps a reference.
int qtArgc = 1;

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    qtHandler = qInstallMessageHandler(DropPlatformNotes);
    std::unique_ptr<QCoreApplication> app;
    const korbelt::tool::Streams streams{
        std::cin, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1, [&](korbelt::tool::QtNeeds needs) {
            if (needs == korbelt::tool::QtNeeds::Core) {
                app = std::make_unique<QCoreApplication>(qtArgc, argv);
                return;
            }
            // Never a window system, whatever the environment names: the tool
            // runs where no display is reachable (SSH, cron, CI).
            qputenv("QT_QPA_PLATFORM", "offscreen");
            qunsetenv("QT_QPA_PLATFORMTHEME");
            app = std::make_unique<QGuiApplication>(qtArgc, argv);
        }};
    return korbelt::tool::Run(args, streams);
}

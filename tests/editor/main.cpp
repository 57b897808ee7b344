// The window tests run in one program with the real application object, so an
// exception that reaches the event loop is handled as in the editor.
#include "editor/KorbeltApplication.h"
#include "document/GIFImage.h"
#include "platform/picture/Picture.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

int RunStartupTests(int argc, char** argv);
int RunStripTests(int argc, char** argv);
int RunStatusTests(int argc, char** argv);
int RunCommandTests(int argc, char** argv);
int RunSaveTests(int argc, char** argv);
int RunShellTests(int argc, char** argv);
int RunEditTests(int argc, char** argv);
int RunFrameListTests(int argc, char** argv);
int RunInspectorTests(int argc, char** argv);
int RunDocumentTests(int argc, char** argv);
int RunPreviewTests(int argc, char** argv);
int RunTransformTests(int argc, char** argv);
int RunResizeTests(int argc, char** argv);
int RunEffectWizardTests(int argc, char** argv);
int RunReductionDialogTests(int argc, char** argv);
int RunSessionCommandTests(int argc, char** argv);
int RunOptimizeTests(int argc, char** argv);
int RunVideoTests(int argc, char** argv);
int RunSideCommandsTests(int argc, char** argv);

int main(int argc, char** argv) {
    // Settings and desktop files of the tests live in a folder of their own,
    // never in the user's: set before anything reads them. The system's
    // configuration is left out too (a default for GIF files there would tick
    // the Options box).
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", home.filePath(QStringLiteral("etc")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral("config")));
    korbelt::KorbeltApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    korbelt::RegisterStandardPictureFormats();
    korbelt::RegisterGifDocumentFormat();
    // "editor_tests StripTest [Qt Test options]" runs one class; with no class, all of them.
    struct Suite {
        const char* name;
        int (*run)(int, char**);
    };
    const Suite suites[] = {{"StartupTest", RunStartupTests}, {"StripTest", RunStripTests},
                            {"StatusTest", RunStatusTests},   {"CommandTest", RunCommandTests},
                            {"SaveTest", RunSaveTests},       {"ShellTest", RunShellTests},
                            {"EditTest", RunEditTests},       {"FrameListTest", RunFrameListTests},
                            {"InspectorTest", RunInspectorTests}, {"DocumentTest", RunDocumentTests},
                            {"PreviewTest", RunPreviewTests},     {"TransformTest", RunTransformTests},
                            {"ResizeTest", RunResizeTests},       {"EffectWizardTest", RunEffectWizardTests},
                            {"ReductionDialogTest", RunReductionDialogTests},
                            {"SessionCommandTest", RunSessionCommandTests},
                            {"OptimizeTest", RunOptimizeTests},     {"VideoTest", RunVideoTests},
                            {"SideCommandsTest", RunSideCommandsTests}};
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    if (only) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    int failures = 0, ran = 0;
    for (const Suite& suite : suites) {
        if (only && std::strcmp(only, suite.name) != 0) continue;
        failures += suite.run(argc, argv);
        ++ran;
    }
    if (ran == 0) {
        std::fprintf(stderr, "editor_tests: no test class named %s\n", only);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}

// The desktop layer: reading a command line as a desktop entry's Exec key,
// finding the picture editor among desktop entries as the desktop would, and
// following an external editor through stand-in programs.
#include "platform/DesktopServices.h"
#include "platform/ExternalEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace korbelt;
using namespace korbelt::desktop;

namespace {

// expected is nullopt where the line must be refused; otherwise it holds the program and its
// arguments.
struct ExecCase {
    const char* line;
    std::optional<std::pair<const char*, QStringList>> expected;
};

TEST(CommandLineForTest, readsExecLinesAndPutsTheFileInItsPlace) {
    // The path holds a space, a $( ) and quotes, so it must arrive as one argument, never split or
    // expanded.
    const QString file = QStringLiteral("/tmp/a b/$(touch x) \"frame\".png");
    const ExecCase cases[] = {
        {"gimp-2.10 %U", {{"gimp-2.10", {file}}}},
        {"editor", {{"editor", {file}}}},
        {"  editor   --new  ", {{"editor", {"--new", file}}}},
        {"\"/opt/My Editor/ed\" --open=%f", {{"/opt/My Editor/ed", {"--open=" + file}}}},
        {"sh -c \"echo \\\"x\\\" \\$HOME \\\\\"", {{"sh", {"-c", "echo \"x\" $HOME \\", file}}}},
        {"krita %i %c %k %f", {{"krita", {file}}}},
        {"prog 100%% %F", {{"prog", {"100%", file}}}},
        {"prog \"\" %u", {{"prog", {"", file}}}},
        {"prog \"unclosed", std::nullopt},
        {"", std::nullopt},
        {"%i", std::nullopt},
    };
    for (const ExecCase& c : cases) {
        SCOPED_TRACE(c.line);
        const auto got = CommandLineFor(QString::fromUtf8(c.line), file);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        // A refused line has nothing more to compare.
        if (!got) continue;
        EXPECT_EQ(got->program, QString::fromUtf8(c.expected->first));
        EXPECT_EQ(got->arguments, c.expected->second);
    }
}

// A fake desktop: user and system data folders with desktop entries, user
// and system configuration with mimeapps.list.
class FakeDesktop {
public:
    // Each of the four XDG variables is pointed at a folder of the temporary directory named after
    // the variable and its old value is saved; dir_ is declared first, so it exists before this
    // body runs and outlives the destructor body that puts the old values back.
    FakeDesktop() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            saved_.push_back({name, qgetenv(name)});
            qputenv(name, dir_.filePath(QString::fromLatin1(name)).toUtf8());
        }
    }
    ~FakeDesktop() {
        for (const auto& [name, value] : saved_) qputenv(name, value);
    }
    // Missing parent folders are created and an existing file is overwritten; a failed open ends
    // the call through ASSERT_TRUE.
    void Write(const QString& relative, const QString& text) {
        const QString path = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // folder is one of the XDG variable names, which are also the folder names. Besides the main
    // group each entry has a localized Name and a [Desktop Action New] group whose Exec is wrong,
    // so only the Exec of [Desktop Entry] may be taken; extra adds one more key line.
    void Entry(const char* folder, const char* id, const char* categories, const char* types, const char* exec,
               const char* extra = "") {
        Write(QStringLiteral("%1/applications/%2").arg(QLatin1String(folder), QLatin1String(id)),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nName[ru]=x\nCategories=%2\nMimeType=%3\n"
                             "Exec=%4\n%5\n[Desktop Action New]\nExec=wrong\n")
                  .arg(QLatin1String(id), QLatin1String(categories), QLatin1String(types), QLatin1String(exec),
                       QLatin1String(extra)));
    }

private:
    QTemporaryDir dir_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST(DefaultPictureEditorTest, followsTheDesktopsPreferenceAmongPictureEditors) {
    FakeDesktop desk;
    // With no entries at all the result is an empty string.
    EXPECT_EQ(DefaultPictureEditor(), QString());

    // Of these, viewer is not in RasterGraphics, gone's TryExec program does not exist, hidden is
    // marked Hidden and jpegonly lists no image/png, so zpaint is the one left.
    desk.Entry("XDG_DATA_DIRS", "viewer.desktop", "Graphics;Viewer;", "image/png;image/gif;", "viewer %f");
    desk.Entry("XDG_DATA_DIRS", "zpaint.desktop", "Graphics;2DGraphics;RasterGraphics;", "image/png;", "zpaint %U");
    desk.Entry("XDG_DATA_DIRS", "gone.desktop", "RasterGraphics;", "image/png;", "gone %f",
               "TryExec=/nonexistent/gone");
    desk.Entry("XDG_DATA_DIRS", "hidden.desktop", "RasterGraphics;", "image/png;", "hidden %f", "Hidden=true");
    desk.Entry("XDG_DATA_DIRS", "jpegonly.desktop", "RasterGraphics;", "image/jpeg;", "jpegonly %f");
    // Alone, the only usable picture editor for PNG is found.
    EXPECT_EQ(DefaultPictureEditor(), QStringLiteral("zpaint %U"));

    // \s in the Exec value is the format's escape for a space, and apaint sorts before zpaint by
    // id.
    desk.Entry("XDG_DATA_DIRS", "apaint.desktop", "RasterGraphics;", "image/png;", "apaint\\s--x %f");
    // Without preferences: by id, and the string escapes of the format are read.
    EXPECT_EQ(DefaultPictureEditor(), QStringLiteral("apaint --x %f"));

    // The user's own entry of the same id wins over the system's.
    desk.Entry("XDG_DATA_HOME", "apaint.desktop", "RasterGraphics;", "image/png;", "mypaint %f");
    EXPECT_EQ(DefaultPictureEditor(), QStringLiteral("mypaint %f"));

    // The default viewer is no editor and is passed over; an added association is preferred.
    desk.Write(QStringLiteral("XDG_CONFIG_HOME/mimeapps.list"),
               QStringLiteral("[Default Applications]\nimage/png=viewer.desktop;\n"
                              "[Added Associations]\nimage/png=zpaint.desktop;\n"));
    // The default application is a viewer and not taken; the added association zpaint then comes
    // before apaint, which would win by id.
    EXPECT_EQ(DefaultPictureEditor(), QStringLiteral("zpaint %U"));

    // An association may name an entry that does not list the type; a removed one is skipped.
    desk.Write(QStringLiteral("XDG_CONFIG_HOME/mimeapps.list"),
               QStringLiteral("[Default Applications]\nimage/png=jpegonly.desktop;\n"
                              "[Removed Associations]\nimage/png=apaint.desktop;\n"));
    // The default association names jpegonly although its MimeType lacks image/png, and it is
    // still taken.
    EXPECT_EQ(DefaultPictureEditor(), QStringLiteral("jpegonly %f"));
    desk.Write(QStringLiteral("XDG_CONFIG_HOME/mimeapps.list"),
               QStringLiteral("[Removed Associations]\nimage/png=apaint.desktop;\n"));
    // With apaint removed and no other preference, zpaint is next by id.
    EXPECT_EQ(DefaultPictureEditor(), QStringLiteral("zpaint %U"));
}

// What an editor reported, waited for in the event loop.
struct Reports {
    // Each handedOff signal is counted; each finished signal records its Ending and leaves the
    // loop.
    explicit Reports(TExternalEditor& editor) {
        QObject::connect(&editor, &TExternalEditor::handedOff, [this] { ++handedOff; });
        QObject::connect(&editor, &TExternalEditor::finished, [this](TExternalEditor::Ending e) {
            endings.push_back(e);
            loop.quit();
        });
    }
    // Runs the loop only if nothing has ended yet, stopping at the finished signal or after ms
    // milliseconds; true only when exactly one ending arrived.
    bool WaitForEnd(int ms) {
        if (endings.empty()) {
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return endings.size() == 1;
    }
    QEventLoop loop;
    int handedOff = 0;
    std::vector<TExternalEditor::Ending> endings;
};

class ExternalEditorTest : public ::testing::Test {
protected:
    // One QCoreApplication for the suite unless one already exists; argc and argv are static
    // because QCoreApplication keeps referring to them while it lives.
    static void SetUpTestSuite() {
        if (QCoreApplication::instance()) return;
        static int argc = 1;
        static char name[] = "desktop-test";
        static char* argv[] = {name, nullptr};
        app_ = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        // If an application already existed, app_ is still null and deleting it does nothing.
        delete app_;
        app_ = nullptr;
    }
    static QCoreApplication* app_;

    // A stand-in editor: a shell script run on the picture's path as $1.
    QString Script(const char* body) {
        // Scripts are numbered so each case gets a new file; the owner execute bit lets it be
        // started directly.
        const QString path = dir_.filePath(QStringLiteral("editor-%1.sh").arg(++scripts_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\n") + body + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    QString Picture() {
        // The same path, with a space in it, is rewritten to the seven bytes "picture" for every
        // case, so each starts from an unchanged file.
        const QString path = dir_.filePath(QStringLiteral("frame 1.png"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("picture");
        return path;
    }

    QTemporaryDir dir_;
    int scripts_ = 0;
};
QCoreApplication* ExternalEditorTest::app_ = nullptr;

struct EditorCase {
    const char* what;
    const char* script;
    bool handsOff;
    TExternalEditor::Ending ending;
};

// The expected endings: a changed file counts as Changed even with a nonzero exit; exiting with an
// error or by a signal without a change is Failed; running past the 400 ms hand-off time and
// leaving the file alone is Unchanged; and a script that returns at once leaving a background
// writer must report one hand-off and then Changed.
TEST_F(ExternalEditorTest, tellsHowTheEditorEnded) {
    using E = TExternalEditor::Ending;
    const EditorCase cases[] = {
        {"saves and exits", "echo edited >> \"$1\"", false, E::Changed},
        {"saves and fails", "echo edited >> \"$1\"; exit 3", false, E::Changed},
        {"fails without saving", "exit 1", false, E::Failed},
        {"crashes", "kill -SEGV $$", false, E::Failed},
        {"is closed without saving", "sleep 0.6", false, E::Unchanged},
        // The file is rewritten by another process, as a running instance would.
        {"hands the file on", "(sleep 0.5; printf 'saved' > \"$1.new\"; mv \"$1.new\" \"$1\") >/dev/null 2>&1 &", true,
         E::Changed},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = Picture();
        TExternalEditor editor;
        editor.SetHandOffTime(400);
        editor.SetPollInterval(50);
        Reports reports(editor);
        QString error;
        // The script path is given as the Exec line; it has no field code, so the file is appended
        // and arrives as $1.
        ASSERT_TRUE(editor.Start(*CommandLineFor(Script(c.script), file), file, &error)) << error.toStdString();
        ASSERT_TRUE(reports.WaitForEnd(10000));
        EXPECT_EQ(reports.handedOff, c.handsOff ? 1 : 0);
        EXPECT_EQ(reports.endings.front(), c.ending);
        // Once finished, the editor no longer watches the file.
        EXPECT_FALSE(editor.IsWatchingFile());
    }
}

// A program missing from the path and a missing script path must both make Start return false with
// an error text, without running the event loop.
TEST_F(ExternalEditorTest, aProgramThatCannotStartIsSaidAtOnce) {
    const QString file = Picture();
    for (const CommandLine& command : {CommandLine{QStringLiteral("korbelt-no-such-editor"), {}},
                                       CommandLine{dir_.filePath(QStringLiteral("missing.sh")), {}}}) {
        TExternalEditor editor;
        QString error;
        EXPECT_FALSE(editor.Start(command, file, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(ExternalEditorTest, aHandedOnFileIsTakenOnlyOnceItStopsChanging) {
    const QString file = Picture();
    TExternalEditor editor;
    editor.SetHandOffTime(2000);
    editor.SetPollInterval(100);
    Reports reports(editor);
    // Written in pieces for a while: the picture must not be taken half-way.
    const QString script =
        Script("(for i in 1 2 3 4 5 6 7 8 9; do sleep 0.04; echo $i >> \"$1\"; done; echo done > \"$1.end\") "
               ">/dev/null 2>&1 &");
    ASSERT_TRUE(editor.Start(*CommandLineFor(script, file), file, nullptr));
    ASSERT_TRUE(reports.WaitForEnd(10000));
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".end")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("9\n"));
}

} // namespace

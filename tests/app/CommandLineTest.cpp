// korbelt-tool as a citizen of the shell: it runs without a display and
// keeps standard error for its own messages, "-" is standard input or
// output, wrong usage is one line and a pointer to the help, and the help
// fits a terminal. Where the shell matters the built program runs through
// /bin/sh; the rest runs in this process.
#include "ToolRuns.h"
#include "document/GIFImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace korbelt;
namespace fs = std::filesystem;

namespace {
using test::RunShell;
using test::RunTool;
using test::TempDir;
using Result = test::ToolResult;

const std::string kData = KORBELT_TESTDATA_DIR;
const std::string kMetafiles = std::string(KORBELT_SOURCE_DIR) + "/tests/data/formats/metafile/";
// Four frames on a 100 x 100 screen, looping: small enough to go through a pipe quickly.
const std::string kAnimation = kData + "/gif-test-suite/animated_loop.gif";

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every command the tool has; its help and the manual list the same.
const char* const kCommands[] = {"info",   "check",  "frames", "compose", "roundtrip", "resize",
                                 "reverse", "merge", "make",   "rotate",  "mirror",    "center",
                                 "gray",   "reduce", "effect", "optimize", "export",   "import"};
} // namespace

// A window system named (xcb) and none reachable, no runtime folder: nothing
// needs a display, and Qt's notes about it reach nobody. The metafile is the
// one picture that needs fonts, and its text is drawn.
TEST(ToolProgram, RunsWithoutADisplayAndKeepsStandardErrorForItsOwnMessages) {
    TempDir dir("korbelt-headless");
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=xcb \"$TOOL\" ";
    const struct {
        const char* what;
        std::string command, output;
    } cases[] = {
        {"version", env + "--version", ""},
        {"info", env + "info '" + kAnimation + "'", ""},
        {"rotate", env + "rotate 90 '" + kAnimation + "' turned.gif", "turned.gif"},
        {"make with text", env + "make '" + kMetafiles + "text.emf' text.gif", "text.gif"},
        {"make from standard input", env + "make - piped.gif < '" + kMetafiles + "text.png'", "piped.gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = RunShell(c.command, dir.path);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        if (!c.output.empty()) {
            EXPECT_TRUE(fs::exists(dir / c.output));
        } else {
            EXPECT_NE(r.out, "");
        }
    }
    // "Korbelt" is dark blue text; only the font machinery draws it.
    TGIFImage made;
    made.ReadGifFile((dir / "text.gif").string());
    ASSERT_EQ(made.FrameCount(), 1);
    const TBitmap& picture = made.FrameAt(0).DecodedBitmap();
    int blue = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor c = picture.Pixel(x, y);
            blue += GetBValue(c) > GetRValue(c) + 60 && GetBValue(c) > GetGValue(c) + 60;
        }
    EXPECT_GT(blue, 50);
}

// cat a.gif | korbelt-tool rotate 90 - - | korbelt-tool info - tells what the
// same work on files tells, and the piped bytes are the file's bytes.
TEST(ToolProgram, DashIsStandardInputAndOutput) {
    TempDir dir("korbelt-pipe");
    fs::copy_file(kAnimation, dir / "a.gif");
    const Result piped = RunShell(R"(cat a.gif | "$TOOL" rotate 90 - - | "$TOOL" info -)", dir.path);
    const Result files = RunShell(R"("$TOOL" rotate 90 a.gif b.gif && "$TOOL" info b.gif)", dir.path);
    ASSERT_EQ(files.code, 0) << files.err;
    EXPECT_EQ(piped.code, 0);
    EXPECT_EQ(piped.err, "");
    const std::vector<std::string> fromPipe = Lines(piped.out), fromFiles = Lines(files.out);
    ASSERT_GT(fromFiles.size(), 3u);
    EXPECT_EQ(fromPipe.front(), "file: <stdin>");
    EXPECT_EQ(std::vector(fromPipe.begin() + 1, fromPipe.end()), std::vector(fromFiles.begin() + 1, fromFiles.end()));

    const Result redirected = RunShell(R"("$TOOL" rotate 90 - - < a.gif > c.gif)", dir.path);
    EXPECT_EQ(redirected.code, 0) << redirected.err;
    EXPECT_EQ(Bytes(dir / "c.gif"), Bytes(dir / "b.gif"));
    EXPECT_FALSE(fs::exists(dir / "-")) << "- is no file name";

    // A file that is called - is ./-.
    const Result named = RunShell(R"("$TOOL" rotate 90 a.gif ./- && "$TOOL" info ./-)", dir.path);
    EXPECT_EQ(named.code, 0) << named.err;
    EXPECT_EQ(Bytes(dir / "-"), Bytes(dir / "b.gif"));
    EXPECT_EQ(Lines(named.out).front(), "file: ./-");
}

// -- ends the options: after it a name that begins with - is a file.
TEST(ToolProgram, DoubleDashEndsTheOptions) {
    TempDir dir("korbelt-dashes");
    fs::copy_file(kAnimation, dir / "-x.gif");
    const Result turned = RunShell(R"("$TOOL" rotate 90 -- -x.gif -y.gif)", dir.path);
    EXPECT_EQ(turned.code, 0) << turned.err;
    EXPECT_TRUE(fs::exists(dir / "-y.gif"));
    const Result optimized = RunShell(R"("$TOOL" optimize --thorough -- -x.gif -z.gif)", dir.path);
    EXPECT_EQ(optimized.code, 0) << optimized.err;
    EXPECT_TRUE(fs::exists(dir / "-z.gif"));

    const Result taken = RunShell(R"("$TOOL" info -x.gif)", dir.path);
    EXPECT_EQ(taken.code, 64);
    EXPECT_EQ(Lines(taken.err).front(),
              "korbelt-tool: unknown option -x.gif of info (a file name beginning with - goes after --)");
}

// An animation is not written to a terminal: one line says why.
TEST(ToolProgram, WritesNoAnimationToATerminal) {
    TempDir dir("korbelt-terminal");
    // script gives the command a terminal; what the terminal shows is its output.
    const Result r = RunShell("script -qec '\"$TOOL\" rotate 90 \"" + kAnimation + "\" -' /dev/null", dir.path);
    EXPECT_EQ(r.code, 64);
    EXPECT_EQ(r.out, "korbelt-tool: standard output is a terminal; not writing binary data to it (redirect it, "
                     "or name a file instead of -)\r\n");
    // Text is another matter.
    const Result info = RunShell("script -qec '\"$TOOL\" info \"" + kAnimation + "\"' /dev/null", dir.path);
    EXPECT_EQ(info.code, 0) << info.out;
    EXPECT_EQ(info.out.rfind("file: " + kAnimation + "\r\n", 0), 0u) << info.out;
}

// In this process: standard input read once, standard output written only
// when the work is done, and refused where it is a terminal.
TEST(ToolCommandLine, DashInThisProcess) {
    TempDir dir("korbelt-dash");
    const std::string gif = Bytes(kAnimation), out = (dir / "out.gif").string();
    ASSERT_EQ(RunTool({"reverse", kAnimation, out}).code, 0);
    const Result reversed = RunTool({"reverse", "-", "-"}, gif);
    EXPECT_EQ(reversed.code, 0) << reversed.err;
    EXPECT_EQ(reversed.out, Bytes(out));
    const Result checked = RunTool({"check", kAnimation, "-"}, gif);
    EXPECT_EQ(checked.out, kAnimation + ": intact\n<stdin>: intact\n");
    // Unreadable data on standard input write nothing to standard output.
    const Result unreadable = RunTool({"rotate", "90", "-", "-"}, "PNG89a, whatever it says");
    EXPECT_EQ(unreadable.code, 2);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(unreadable.err.rfind("korbelt-tool: <stdin>: ", 0), 0u) << unreadable.err;
    // optimize's report goes beside an animation written to standard output.
    const Result optimized = RunTool({"optimize", "-", "-"}, gif);
    EXPECT_EQ(optimized.code, 0);
    EXPECT_EQ(optimized.out.substr(0, 6), "GIF89a");
    EXPECT_NE(optimized.err.find(" bytes ("), std::string::npos) << optimized.err;

    std::istringstream in(gif);
    std::ostringstream terminal, err;
    const tool::Streams onTerminal{in, terminal, err, true, {}};
    EXPECT_EQ(tool::Run({"rotate", "90", kAnimation, "-"}, onTerminal), 64);
    EXPECT_EQ(terminal.str(), "");
    EXPECT_EQ(Lines(err.str()).size(), 1u) << err.str();
    EXPECT_EQ(tool::Run({"rotate", "90", "-", out}, onTerminal), 0) << err.str();
}

TEST(ToolCommandLine, WrongUsageIsOneLineAndAPointerToTheHelp) {
    TempDir dir("korbelt-usage");
    const std::string out = (dir / "out.gif").string();
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{}, "no command given"},
        {{"dance", "x"}, "unknown command \"dance\""},
        {{"--frobnicate"}, "unknown option --frobnicate; the command comes first"},
        {{"help", "dance"}, "no command \"dance\" to help with"},
        {{"info"}, "info needs FILE"},
        {{"center", kAnimation, out, out}, "center needs IN OUT"},
        {{"rotate", "quarter", kAnimation, out}, "the angle needs a whole number, not \"quarter\""},
        {{"make", "--speed", "1", kAnimation, out}, "unknown option --speed of make"},
        {{"make", "--delay"}, "--delay needs a value"},
        {{"optimize", "--thorough=yes", kAnimation, out}, "--thorough takes no value"},
        {{"merge", "-", "-", out}, "standard input (-) can be read only once"},
        {{"frames", kAnimation, "-"},
         "frames writes PNG files into a folder; DIR cannot be - (use ./- for a folder of that name)"},
        {{"export", kAnimation, "-"}, "the output is a file ending in .avi, .mp4, .webm, .png, .apng or .webp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.code, 64);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 2u) << r.err;
        EXPECT_EQ(lines[0], "korbelt-tool: " + c.says);
        EXPECT_EQ(lines[1].rfind("Try 'korbelt-tool --help'", 0), 0u) << lines[1];
    }
    EXPECT_FALSE(fs::exists(out));
}

// --help, -h and help agree; each command's help comes from help COMMAND,
// COMMAND --help and COMMAND -h alike; no line is wider than 79 columns.
TEST(ToolCommandLine, HelpOfAllAndOfEachCommandFitsSeventyNineColumns) {
    const Result all = RunTool({"--help"});
    ASSERT_EQ(all.code, 0);
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(RunTool({"-h"}).out, all.out);
    EXPECT_EQ(RunTool({"help"}).out, all.out);
    std::vector<std::pair<std::string, std::string>> texts = {{"--help", all.out}};
    for (const std::string command : kCommands) {
        SCOPED_TRACE(command);
        EXPECT_NE(all.out.find("\n  " + command + " "), std::string::npos);
        const Result one = RunTool({"help", command});
        EXPECT_EQ(one.code, 0);
        EXPECT_EQ(one.out.rfind("usage: korbelt-tool " + command + " ", 0), 0u) << one.out;
        EXPECT_LT(one.out.size(), all.out.size() / 2);
        for (const char* asked : {"--help", "-h"}) {
            const Result same = RunTool({command, asked});
            EXPECT_EQ(same.code, 0);
            EXPECT_EQ(same.out, one.out) << asked;
        }
        texts.emplace_back(command, one.out);
    }
    for (const auto& [what, text] : texts)
        for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), 79u) << what << ": " << line;
}

#include "app/tool/ToolCommands.h"
#include "document/GIFImage.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace korbelt;
namespace fs = std::filesystem;

namespace {
struct Result {
    int code;
    std::string out, err;
};
Result RunTool(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = tool::Run(args, out, err);
    return {code, out.str(), err.str()};
}
const std::string kData = KORBELT_TESTDATA_DIR;

using test::TempDir;
} // namespace

TEST(Tool, InfoOfAKnownFile) {
    Result r = RunTool({"info", kData + "/giflib/pic/x-trans.gif"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    const std::string expected = "file: " + kData +
                                 "/giflib/pic/x-trans.gif\n"
                                 "version: 89a\n"
                                 "logical size: 100 x 100\n"
                                 "loop: off, count 1\n"
                                 "background: #FFFFFF\n"
                                 "frames: 1\n"
                                 "frame 0: 100 x 100 at (0, 0), delay 100 ms, disposal 0 (Undefined), transparency "
                                 "#FFFFFF, interlaced yes, damaged no, local palette no, comment \"Made with GIMP\"\n";
    EXPECT_EQ(r.out, expected);
}

TEST(Tool, CheckExitCodes) {
    struct Case {
        std::vector<std::string> files;
        int code;
        std::string firstVerdict;
    };
    const std::string intact = kData + "/gif-test-suite/animated_loop.gif";
    const std::string damaged = kData + "/pillow/issue_2811.gif";
    TempDir dir;
    const std::string unreadable = (dir.path / "not-a.gif").string();
    { std::ofstream(unreadable, std::ios::binary) << "PNG89a, whatever it says"; }
    const Case cases[] = {
        {{intact}, 0, "intact"},
        {{damaged}, 1, "damaged"},
        {{intact, damaged}, 1, "intact"},
        {{unreadable, damaged}, 2, "cannot be read: Неизвестная версия изображения GIF"},
        {{kData + "/no-such-file.gif"}, 2, "cannot be read: Cannot open file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        Result r = RunTool(args);
        EXPECT_EQ(r.code, c.code) << c.files[0];
        EXPECT_EQ(r.out.rfind(c.files[0] + ": " + c.firstVerdict, 0), 0u) << r.out;
    }
}

TEST(Tool, UsageAndReadErrorsGoToStderr) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {{}, 64, "usage: korbelt-tool"},
        {{"info"}, 64, "usage: korbelt-tool"},
        {{"dance", "x"}, 64, "usage: korbelt-tool"},
        {{"info", kData + "/no-such-file.gif"}, 2, "korbelt-tool: Cannot open file"},
    };
    for (const auto& c : cases) {
        Result r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
}

TEST(Tool, FramesWritesOnePngPerFrame) {
    TempDir dir;
    const std::string file = kData + "/gif-test-suite/animated_transparent_frame_restoreprev_loop.gif";
    Result r = RunTool({"frames", file, (dir.path / "out").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    TGIFImage doc;
    doc.ReadGifFile(file);
    for (int i = 0; i < 4; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.png", i);
        QImage png(QString::fromStdString((dir.path / "out" / name).string()));
        ASSERT_FALSE(png.isNull()) << name;
        TBitmap& b = doc.FrameAt(i).DecodedBitmap();
        ASSERT_EQ(png.width(), b.Width());
        TColor c = b.Pixel(b.Width() / 2, b.Height() / 2);
        QRgb p = png.pixel(png.width() / 2, png.height() / 2);
        EXPECT_EQ(RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))), c) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path / "out" / "0004.png"));
}

TEST(Tool, RoundtripWritesAFileThatReadsBackTheSame) {
    TempDir dir;
    const std::string in = kData + "/giflib/pic/fire.gif";
    const std::string out = (dir.path / "fire.gif").string();
    Result r = RunTool({"roundtrip", in, out});
    ASSERT_EQ(r.code, 0) << r.err;
    Result a = RunTool({"info", in}), b = RunTool({"info", out});
    EXPECT_EQ(a.out.substr(a.out.find('\n')), b.out.substr(b.out.find('\n')));
    const std::string unreadable = (dir.path / "not-a.gif").string();
    { std::ofstream(unreadable, std::ios::binary) << "PNG89a, whatever it says"; }
    EXPECT_EQ(RunTool({"roundtrip", unreadable, out}).code, 2);
    EXPECT_EQ(RunTool({"roundtrip", in, (dir.path / "no" / "dir.gif").string()}).code, 2);
}

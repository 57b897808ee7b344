// korbelt-tool compose against the composed frames the GIF test suite
// expects after each frame of its animations (alpha included).
#include "ToolRuns.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>

using namespace korbelt;
using test::DifferingPixels;
using test::RunTool;
using Result = test::ToolResult;
namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(KORBELT_TESTDATA_DIR) / "gif-test-suite";

QImage Load(const fs::path& path) {
    return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(ComposeSuite, everyFrameAgainstTheSuite) {
    test::TempDir dir;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kSuite)) {
        if (entry.path().extension() != ".gif") continue;
        ++files;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const fs::path outDir = dir / name;
        const Result r = RunTool({"compose", entry.path().string(), outDir.string()});
        ASSERT_EQ(r.code, 0) << r.err;
        const bool still = name.rfind("static_", 0) == 0;
        for (int i = 0;; ++i) {
            const fs::path expectedPath =
                kSuite / "frames" / (still ? name + ".png" : name + "-" + std::to_string(i) + ".png");
            char ours[16];
            std::snprintf(ours, sizeof ours, "%04d.png", i);
            if (!fs::exists(expectedPath)) {
                EXPECT_FALSE(fs::exists(outDir / ours)) << "a frame more than the suite has: " << i;
                break;
            }
            const QImage expected = Load(expectedPath), mine = Load(outDir / ours);
            ASSERT_FALSE(mine.isNull()) << "frame " << i << " missing";
            ASSERT_EQ(mine.size(), expected.size());
            EXPECT_EQ(DifferingPixels(mine, expected), 0) << "frame " << i;
            if (still) break;
        }
    }
    EXPECT_EQ(files, 13);
}

// A composed frame continues the one before it: frame 2 of a frame that
// restores the background shows the background (here the key colour, so
// transparent) where frame 1 was, and frame 1 of a frame that restores the
// previous picture starts again from the background.
TEST(ComposeSuite, disposalShowsInTheFollowingFrame) {
    test::TempDir dir;
    const Result r = RunTool({"compose", (kSuite / "animated_transparent_frame_restorebackground_loop.gif").string(),
                              (dir / "bg").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const QImage one = Load(dir / "bg" / "0001.png"), two = Load(dir / "bg" / "0002.png");
    // Frame 1 is 30 x 30 at (10, 10), frame 2 40 x 40 at (20, 20): (15, 15) is frame 1's alone.
    EXPECT_EQ(qAlpha(one.pixel(15, 15)), 255);
    EXPECT_EQ(qAlpha(two.pixel(15, 15)), 0);
}

// Wrong usage is 64, an input that cannot be read or an output that cannot be
// written 2, a damaged input 1 with its frames written all the same.
TEST(ComposeSuite, exitCodesAndMessages) {
    test::TempDir dir;
    const std::string file = (kSuite / "animated_loop.gif").string();
    const std::string notAFolder = (dir / "plain-file").string();
    std::FILE* f = std::fopen(notAFolder.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {{"compose", file}, 64, "korbelt-tool: compose needs FILE DIR\n"},
        {{"compose", file, (dir / "a").string(), "extra"}, 64, "korbelt-tool: compose needs FILE DIR\n"},
        {{"compose", (kSuite / "no-such.gif").string(), (dir / "b").string()}, 2, "korbelt-tool: Cannot open file"},
        {{"compose", file, notAFolder}, 2, "korbelt-tool: Cannot create folder"},
    };
    for (const auto& c : cases) {
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
    const fs::path damaged = fs::path(KORBELT_TESTDATA_DIR) / "pillow" / "issue_2811.gif";
    const Result r = RunTool({"compose", damaged.string(), (dir / "damaged").string()});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(fs::exists(dir / "damaged" / "0000.png"));
}

// korbelt-tool compose against ImageMagick's `convert FILE -coalesce`, an
// independent player's composition (scripts/install-deps installs it): small
// files made here for the rules one at a time, and every real file that
// `korbelt-tool check` calls intact and ImageMagick reads without an error.
// Pixels are compared with their alpha; two transparent pixels are equal
// whatever colour they carry.
#include "ToolRuns.h"
#include "document/GifBuilder.h"
#include "support/GifFiles.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

using namespace korbelt;
namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& p) {
    std::string q = "'";
    for (char ch : p.string()) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// A PAM picture (what ImageMagick writes for "%04d.pam") as ARGB; gray and
// pictures without alpha are widened. Null when the file is no PAM.
QImage ReadPam(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::map<std::string, std::string> header;
    std::string line;
    if (!std::getline(in, line) || line != "P7") return {};
    while (std::getline(in, line) && line != "ENDHDR") {
        const size_t space = line.find(' ');
        if (space != std::string::npos) header[line.substr(0, space)] = line.substr(space + 1);
    }
    const int w = std::stoi(header["WIDTH"]), h = std::stoi(header["HEIGHT"]), depth = std::stoi(header["DEPTH"]);
    if (std::stoi(header["MAXVAL"]) != 255 || depth < 1 || depth > 4) return {};
    QImage image(w, h, QImage::Format_ARGB32);
    std::vector<unsigned char> row(size_t(w) * size_t(depth));
    for (int y = 0; y < h; ++y) {
        if (!in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()))) return {};
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row.data() + size_t(x) * size_t(depth);
            const bool gray = depth <= 2, alpha = depth == 2 || depth == 4;
            const int r = p[0], g = gray ? p[0] : p[1], b = gray ? p[0] : p[2];
            image.setPixel(x, y, qRgba(r, g, b, alpha ? p[depth - 1] : 255));
        }
    }
    return image;
}

// ImageMagick's composed frames; nothing when it could not read the file.
std::optional<std::vector<QImage>> Coalesced(const fs::path& file, const fs::path& dir) {
    fs::create_directories(dir);
    const std::string command =
        "convert " + Quoted(file) + " -coalesce " + Quoted(dir / "%04d.pam") + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::vector<QImage> frames;
    for (int i = 0;; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.pam", i);
        if (!fs::exists(dir / name)) break;
        frames.push_back(ReadPam(dir / name));
    }
    return frames;
}

// korbelt-tool compose's frames.
std::vector<QImage> Composed(const fs::path& file, const fs::path& dir) {
    test::RunTool({"compose", file.string(), dir.string()});
    std::vector<QImage> frames;
    for (int i = 0;; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.png", i);
        if (!fs::exists(dir / name)) break;
        frames.push_back(QImage(QString::fromStdString((dir / name).string())).convertToFormat(QImage::Format_ARGB32));
    }
    return frames;
}

// Compares the two players' frames; gives ours.
std::vector<QImage> SameFramesAsImageMagick(const fs::path& file, const fs::path& dir) {
    const auto theirs = Coalesced(file, dir / "magick");
    EXPECT_TRUE(theirs) << "convert could not read " << file;
    std::vector<QImage> ours = Composed(file, dir / "ours");
    if (!theirs) return ours;
    EXPECT_EQ(ours.size(), theirs->size());
    for (size_t i = 0; i < std::min(ours.size(), theirs->size()); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_FALSE((*theirs)[i].isNull());
        EXPECT_EQ(ours[i].size(), (*theirs)[i].size());
        if (ours[i].size() == (*theirs)[i].size()) {
            EXPECT_EQ(test::DifferingPixels(ours[i], (*theirs)[i]), 0);
        }
    }
    return ours;
}

// A file made in the test, written into `dir`, its frames compared; ours.
std::vector<QImage> MadeFileAgainstImageMagick(const test::TempDir& dir, const std::vector<uint8_t>& bytes) {
    const fs::path file = dir / "made.gif";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return SameFramesAsImageMagick(file, dir.path);
}

// One image of a made file with the graphic control before it.
struct MadeFrame {
    int control; // its packed byte: disposal << 2, 1 for a transparent index
    int transparentIndex;
    int width, height, left, top;
    std::vector<uint8_t> pixels;
};

// A file of `width` x `height` with a global table of four colours of our own.
std::vector<uint8_t> MadeGif(int width, int height, std::initializer_list<uint32_t> colours,
                             const std::vector<MadeFrame>& frames) {
    test::GifBuilder gif;
    gif.Header("GIF89a", width, height, 2);
    size_t at = 13;
    for (uint32_t c : colours) {
        gif.bytes[at++] = uint8_t(c >> 16);
        gif.bytes[at++] = uint8_t(c >> 8);
        gif.bytes[at++] = uint8_t(c);
    }
    for (const MadeFrame& f : frames)
        gif.Control(f.control, 10, f.transparentIndex).Image(f.width, f.height, f.pixels, 0, f.left, f.top);
    return gif.Trailer().bytes;
}

constexpr uint32_t kRed = 0xD02020, kBlue = 0x2040C0, kKey = 0x30A050, kWhite = 0xFFFFFF;

} // namespace

// 8 x 6: frame 0 opaque red over the whole screen; frame 1 opaque blue over the
// whole screen, restoring the previous picture; frame 2 a small square. Frame 2
// shows the red picture that frame 1 restored, not the bare background.
TEST(ComposeMagick, anOpaqueFullScreenFrameThatRestoresThePreviousPictureHidesNothing) {
    test::TempDir dir("korbelt-magick-restore");
    const auto gif = MadeGif(8, 6, {kRed, kBlue, kWhite, kKey},
                             {{0x04, 0, 8, 6, 0, 0, std::vector<uint8_t>(48, 0)},   // leave
                              {0x0C, 0, 8, 6, 0, 0, std::vector<uint8_t>(48, 1)},   // restore previous
                              {0x04, 0, 2, 2, 3, 2, std::vector<uint8_t>(4, 2)}});
    const std::vector<QImage> ours = MadeFileAgainstImageMagick(dir, gif);
    ASSERT_EQ(ours.size(), 3u);
    EXPECT_EQ(ours[2].pixel(0, 0), qRgb(0xD0, 0x20, 0x20));
}

// Entries 1 and 3 of the table hold the same colour; the graphic control makes
// 3 transparent. Pixels of entry 1 are opaque in that colour, those of entry 3
// show what lies beneath (nothing in frame 0, frame 0's pixels in frame 1).
TEST(ComposeMagick, anOpaqueEntryOfTheTransparentColourStaysOpaque) {
    test::TempDir dir("korbelt-magick-key");
    const auto gif = MadeGif(6, 4, {kRed, kKey, kBlue, kKey},
                             {{0x05, 3, 6, 4, 0, 0, // leave, transparent index 3
                               {0, 1, 3, 2, 1, 3, //
                                3, 1, 0, 0, 2, 1, //
                                1, 1, 3, 3, 0, 2, //
                                2, 3, 1, 0, 3, 1}},
                              {0x05, 3, 3, 2, 2, 1, {1, 3, 3, 1, 1, 3}}});
    const std::vector<QImage> ours = MadeFileAgainstImageMagick(dir, gif);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0].pixel(1, 0), qRgb(0x30, 0xA0, 0x50)); // entry 1
    EXPECT_EQ(qAlpha(ours[0].pixel(2, 0)), 0);               // entry 3
    EXPECT_EQ(ours[1].pixel(2, 1), qRgb(0x30, 0xA0, 0x50)); // frame 1's entry 1 over frame 0's red
    EXPECT_EQ(ours[1].pixel(3, 1), qRgb(0xD0, 0x20, 0x20)); // frame 1's entry 3: frame 0's red shows
}

// Every real file korbelt-tool check calls intact and ImageMagick reads without
// an error, frame by frame; the files where ImageMagick's own rules give
// another picture are left out below, each with its reason.
class ComposeMagickRealFile : public testing::TestWithParam<fs::path> {};

const std::map<std::string, std::string> kOtherRules = {
    // An opaque animation whose frames clear their rectangles to the
    // background: the player shows the window colour there (no frame is
    // transparent, so nothing is see-through); ImageMagick clears to
    // transparency. The suite's clearing frames are all in transparent
    // animations, where both give transparency.
    {"pillow/dispose_bgnd.gif", "cleared rectangles of an opaque animation: window colour against transparency"},
    // A second GIF file follows the first one's image with no trailer between:
    // the reader ends at the first byte after an image that starts no block,
    // as at a trailer; ImageMagick skips bytes up to the next image separator
    // and shows the second file's image as a second frame.
    {"pillow/test_extents_transparency.gif", "bytes after the image that start no block end the file here, not there"},
};

TEST_P(ComposeMagickRealFile, composedLikeImageMagick) {
    const fs::path file = GetParam();
    const std::string relative = fs::relative(file, test::TestDataDir()).string();
    if (const auto reason = kOtherRules.find(relative); reason != kOtherRules.end()) {
        // Not a skip: the file is known and said why; its frames are left to the suite's pictures.
        SUCCEED() << relative << ": " << reason->second;
        return;
    }
    if (test::RunTool({"check", file.string()}).code != 0) return; // damaged or unreadable: not compared
    test::TempDir dir("korbelt-magick-" + fs::path(relative).stem().string());
    if (!Coalesced(file, dir / "probe")) return; // ImageMagick refuses it
    SameFramesAsImageMagick(file, dir.path);
}

std::string TestName(const testing::TestParamInfo<fs::path>& info) {
    std::string name = fs::relative(info.param, test::TestDataDir()).string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Real, ComposeMagickRealFile, testing::ValuesIn(test::AllGifFiles()), TestName);

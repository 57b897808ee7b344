/*
 * Runs the korbelt-tool commands in this process through RunTool and checks their exit codes,
 * their standard output and error text, and the files they write. Inputs come from the test data
 * folder, from tiny GIFs put together byte by byte (OneImageGif), and from documents built in
 * memory with TGIFImage (MarkedAnimation). Results are read back with TGIFImage, giflib or QImage
 * and compared with what each verb is expected to keep or change. The exit codes checked are 0 for
 * success, 1 for a damaged input worked on as far as it was read, 2 for an input that cannot be
 * read or an output that cannot be written, and 64 for wrong usage. Tests that write files do so
 * inside a TempDir.
 */
#include "ToolRuns.h"
#include "app/tool/ToolCommands.h"
#include "document/GIFImage.h"
#include "document/gif/BlockScanner.h"
#include "platform/picture/Picture.h"
#include "support/TempDir.h"

#include <QImage>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace korbelt;
namespace fs = std::filesystem;

namespace {
using Result = test::ToolResult;
using test::RunTool;
// Root of the test data; every data path below is this string with a relative path appended.
const std::string kData = KORBELT_TESTDATA_DIR;

using test::TempDir;

// Replaces any file of that name. The temporary ofstream is closed, and its bytes flushed, at the
// end of the statement, so the file is complete before its path is returned for use as a command
// argument.
std::string Write(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      std::streamsize(bytes.size()));
    return (dir / name).string();
}

// A GIF with a two-entry global table and one w x h image whose data are
// `codes` at minimum code size 2 (3-bit codes, none reaches code 8) in one
// sub-block; with `cut`, the file ends right after that sub-block.
std::vector<uint8_t> OneImageGif(int w, int h, std::initializer_list<unsigned> codes, bool cut = false) {
    // The fixed bytes end with an image descriptor whose width and height are stored low byte
    // first from w and h, so both must fit in 16 bits, and with minimum code size 2.
    std::vector<uint8_t> f = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                              0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0, 2};
    std::vector<uint8_t> payload;
    // `bits` counts the bits written so far. Codes are packed least significant bit first, three
    // bits each, and a fresh zero byte starts whenever `bits` reaches a multiple of 8. For {4, 1,
    // 5}: 4 sets bit 2 (0x04), 1 sets bit 3 (0x08), and 5 sets bit 6 and then bit 8, which is bit
    // 0 of a second byte. The payload is 0x4C 0x01.
    unsigned bits = 0;
    for (unsigned c : codes) {
        for (int i = 0; i < 3; ++i, ++bits) {
            if (bits % 8 == 0) payload.push_back(0);
            payload.back() |= uint8_t(((c >> i) & 1) << (bits % 8));
        }
    }
    // A single sub-block has one length byte, so the payload must fit in 255 bytes, which is at
    // most 680 three-bit codes. A longer list would wrap the length.
    f.push_back(uint8_t(payload.size()));
    f.insert(f.end(), payload.begin(), payload.end());
    // Without `cut`, a zero-length sub-block ends the image data and 0x3B ends the file. With
    // `cut`, both are missing and the file stops right after the data.
    if (!cut) f.insert(f.end(), {0, 0x3B});
    return f;
}

// Every frame of a file as giflib decodes it: its rectangle and the colour of
// each pixel (nothing for indices past the colour table).
struct GiflibFrame {
    // `colors` holds one entry per pixel, row by row, so its size is width x height.
    int width = 0, height = 0;
    std::vector<std::optional<TColor>> colors;
};
// Returns no frames when giflib cannot open the file or DGifSlurp fails; the frames test turns
// that into a failure with its non-empty assertion. Each frame uses its local table if it has one,
// else the global one. With neither table, every pixel is nullopt.
std::vector<GiflibFrame> GiflibFrames(const std::string& path) {
    std::vector<GiflibFrame> frames;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return frames;
    if (DGifSlurp(gif) == GIF_OK)
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& img = gif->SavedImages[i];
            const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
            GiflibFrame f{img.ImageDesc.Width, img.ImageDesc.Height, {}};
            for (size_t p = 0; p < size_t(f.width) * size_t(f.height); ++p) {
                const int idx = img.RasterBits[p];
                if (map && idx < map->ColorCount)
                    f.colors.push_back(RGB(map->Colors[idx].Red, map->Colors[idx].Green, map->Colors[idx].Blue));
                else
                    f.colors.push_back(std::nullopt);
            }
            frames.push_back(std::move(f));
        }
    // Reached on both the success and the failure path of DGifSlurp once the file was opened; the
    // close error is not checked.
    DGifCloseFile(gif, &error);
    return frames;
}
} // namespace

TEST(Tool, InfoOfAKnownFile) {
    Result r = RunTool({"info", kData + "/giflib/pic/x-trans.gif"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    // The whole output is compared line for line, so any change to a field's wording or order must
    // be made here too.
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

TEST(Tool, CheckVerdictsAndExitCodes) {
    TempDir dir;
    const std::vector<uint8_t> welcome = [] {
        std::ifstream in(kData + "/giflib/pic/welcome2.gif", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    // Codes at minimum code size 2: 4 clear, 5 end, 0..3 pixels.
    const std::string onlyHeader = Write(dir, "header.gif", {'G', 'I', 'F', '8', '9', 'a'});
    // The first 100 bytes of welcome2.gif, a cut where no frame is whole, as the expected verdict
    // "no frame" states.
    const std::string cutInTable = Write(dir, "cut.gif", {welcome.begin(), welcome.begin() + 100});
    // Cut inside the description (position and size) of the third image: two whole frames.
    const size_t third = [&] {
        std::vector<size_t> images;
        gif::BlockScanner scanner(welcome);
        for (gif::Block b = scanner.Next(); b.kind != gif::BlockKind::End; b = scanner.Next())
            if (b.kind == gif::BlockKind::Image) images.push_back(b.offset);
        return images.at(2);
    }();
    const std::string cutInDescriptor = Write(dir, "cut3.gif", {welcome.begin(), welcome.begin() + long(third) + 6});
    // With the codes 4 clear and 5 end, this 3 x 2 image gets one pixel and then the end code:
    // five pixels short.
    const std::string endCodeEarly = Write(dir, "early.gif", OneImageGif(3, 2, {4, 1, 5}));
    // Two pixels, then the data end with their terminator and the trailer, before the end code and
    // four pixels short.
    const std::string blocksEndEarly = Write(dir, "short.gif", OneImageGif(3, 2, {4, 1, 1}));
    // A 3 x 1 image with all three pixels but no end code, no terminator and no trailer; check
    // still calls it intact.
    const std::string allButEndCode = Write(dir, "noend.gif", OneImageGif(3, 1, {4, 1, 1, 1}, true));
    struct Case {
        std::vector<std::string> files;
        int code;
        std::string firstVerdict;
    };
    const std::string intact = kData + "/gif-test-suite/animated_loop.gif";
    const std::string damaged = kData + "/pillow/issue_2811.gif";
    const std::string unreadable = (dir.path / "not-a.gif").string();
    { std::ofstream(unreadable, std::ios::binary) << "PNG89a, whatever it says"; }
    // The exit code follows the worst file given. An intact file followed by a damaged one gives
    // 1, and an unreadable file with a damaged one gives 2. Only the first file's verdict line is
    // compared.
    const Case cases[] = {
        {{intact}, 0, "intact"},
        {{damaged}, 1, "damaged (frame 0 of 1)"},
        {{intact, damaged}, 1, "intact"},
        {{unreadable, damaged}, 2, "cannot be read: Unknown GIF image version"},
        {{kData + "/no-such-file.gif"}, 2, "cannot be read: Cannot open file \"" + kData + "/no-such-file.gif\""},
        {{onlyHeader}, 1, "damaged (no frame)"},
        {{cutInTable}, 1, "damaged (no frame)"},
        {{cutInDescriptor}, 1, "damaged (cut short after frame 1)"},
        {{endCodeEarly}, 1, "damaged (frame 0 of 1)"},
        {{blocksEndEarly}, 1, "damaged (frame 0 of 1)"},
        {{allButEndCode}, 0, "intact"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        Result r = RunTool(args);
        EXPECT_EQ(r.code, c.code) << c.files[0];
        // Compares the first line only: find returns npos when there is no newline, and substr
        // then keeps the whole output.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.files[0] + ": " + c.firstVerdict);
    }
}

// Every command that reads an animation does its work on a damaged one as far
// as it was read, says so in one line and exits with 1, as the help promises.
TEST(Tool, EveryCommandExitsWithOneOnADamagedInput) {
    TempDir dir;
    // Frame 0's data end after two of its six pixels.
    const std::string damaged = Write(dir, "damaged.gif", OneImageGif(3, 2, {4, 1, 1}));
    const std::string intact = kData + "/gif-test-suite/animated_loop.gif";
    // The single line every verb but check and optimize writes to standard error for this input.
    const std::string said = "korbelt-tool: " + damaged + ": damaged (frame 0 of 1)\n";
    struct Case {
        // `written` is a name under `dir` that is appended as the last argument and must exist
        // afterwards; nullptr appends nothing.
        std::vector<std::string> args; // OUT follows where `written` names it
        const char* written;
        std::string err;
    };
    const Case cases[] = {
        {{"info", damaged}, nullptr, said},
        {{"check", damaged}, nullptr, ""}, // its verdict is its output
        {{"frames", damaged}, "frames", said},
        {{"compose", damaged}, "composed", said},
        {{"roundtrip", damaged}, "out.gif", said},
        {{"resize", "6", "4", damaged}, "out.gif", said},
        {{"reverse", damaged}, "out.gif", said},
        {{"merge", damaged, intact}, "out.gif", said},
        {{"merge", intact, damaged}, "out.gif", said},
        {{"make", damaged}, "out.gif", said},
        {{"rotate", "90", damaged}, "out.gif", said},
        {{"mirror", "h", damaged}, "out.gif", said},
        {{"center", damaged}, "out.gif", said},
        {{"gray", damaged}, "out.gif", said},
        {{"reduce", "web", "nearest", damaged}, "out.gif", said},
        {{"effect", "lightness", "50", damaged}, "out.gif", said},
        {{"export", damaged}, "out.avi", said},
        {{"optimize", damaged, (dir / "optimized.gif").string()}, nullptr, ""}, // damaged data are not written
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (c.written) args.push_back((dir / c.written).string());
        SCOPED_TRACE(args[0] + " " + args[1]);
        const Result r = RunTool(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.err);
        if (c.written) {
            EXPECT_TRUE(fs::exists(dir / c.written));
            // remove_all takes away a file or a whole folder of frames, so the next case's
            // existence check sees only what that case wrote.
            fs::remove_all(dir / c.written);
        }
    }
}

TEST(Tool, UsageAndReadErrorsGoToStderr) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // In every case standard output stays empty and standard error begins with the expected text;
    // rfind at position 0 is a prefix test.
    const Case cases[] = {
        {{}, 64, "korbelt-tool: no command given\nTry 'korbelt-tool --help'"},
        {{"info"}, 64, "korbelt-tool: info needs FILE\nTry 'korbelt-tool --help'"},
        {{"dance", "x"}, 64, "korbelt-tool: unknown command \"dance\"\nTry 'korbelt-tool --help'"},
        {{"info", kData + "/no-such-file.gif"}, 2, "korbelt-tool: Cannot open file"},
        {{"info", kData}, 2, "korbelt-tool: Cannot read file"}, // a folder
    };
    for (const auto& c : cases) {
        Result r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
}

// Each PNG is one frame's own rectangle, pixel for pixel as giflib decodes it.
TEST(Tool, FramesAgreeWithGiflibPixelForPixel) {
    TempDir dir;
    const char* const files[] = {
        "gif-test-suite/animated_transparent_frame_restoreprev_loop.gif", // frames smaller than the screen
        "image-gif/tests__samples__gifplayer-muybridge.gif",              // code size below the table's depth
        "giflib/pic/welcome2.gif",                                        // local tables
        "giflib/pic/treescap-interlaced.gif",                             // 16 colours, interlaced
        "image-gif/benches__samples__test.gif",                           // two colours
    };
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string file = kData + "/" + name;
        // Each file's frames go into their own folder, named after the file's stem, so the five
        // runs cannot mix their pictures.
        const fs::path out = dir.path / fs::path(name).stem();
        Result r = RunTool({"frames", file, out.string()});
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<GiflibFrame> reference = GiflibFrames(file);
        ASSERT_FALSE(reference.empty());
        for (size_t i = 0; i < reference.size(); ++i) {
            char png[32];
            // Frame i is compared with the picture numbered in four digits, so index 3 reads
            // 0003.png.
            std::snprintf(png, sizeof png, "%04zu.png", i);
            QImage image(QString::fromStdString((out / png).string()));
            ASSERT_FALSE(image.isNull()) << png;
            const GiflibFrame& ref = reference[i];
            ASSERT_EQ(image.width(), ref.width) << png;
            ASSERT_EQ(image.height(), ref.height) << png;
            int mismatches = 0;
            for (int y = 0; y < ref.height; ++y)
                for (int x = 0; x < ref.width; ++x) {
                    const auto& want = ref.colors[size_t(y) * size_t(ref.width) + size_t(x)];
                    const QRgb p = image.pixel(x, y);
                    // A pixel whose index lies past the table (nullopt) counts as a match. Only
                    // red, green and blue are compared; alpha is not.
                    mismatches += want && RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))) != *want;
                }
            ASSERT_EQ(mismatches, 0) << png;
        }
        char extra[32];
        // A picture numbered one past giflib's last frame must not exist, so the tool wrote no
        // extra frame.
        std::snprintf(extra, sizeof extra, "%04zu.png", reference.size());
        EXPECT_FALSE(fs::exists(out / extra));
    }
}

TEST(Tool, RoundtripWritesAFileThatReadsBackTheSame) {
    TempDir dir;
    const std::string in = kData + "/giflib/pic/fire.gif";
    const std::string out = (dir.path / "fire.gif").string();
    Result r = RunTool({"roundtrip", in, out});
    ASSERT_EQ(r.code, 0) << r.err;
    Result a = RunTool({"info", in}), b = RunTool({"info", out});
    // Both outputs are cut at their first newline, which drops the "file:" line whose path
    // differs. Everything after it, newline included, must be identical.
    EXPECT_EQ(a.out.substr(a.out.find('\n')), b.out.substr(b.out.find('\n')));
    const std::string unreadable = (dir.path / "not-a.gif").string();
    { std::ofstream(unreadable, std::ios::binary) << "PNG89a, whatever it says"; }
    // An input that is no GIF and an output in a folder that does not exist both give 2.
    EXPECT_EQ(RunTool({"roundtrip", unreadable, out}).code, 2);
    EXPECT_EQ(RunTool({"roundtrip", in, (dir.path / "no" / "dir.gif").string()}).code, 2);
}

TEST(Tool, MakeBuildsAnAnimationFromPicturesOfSeveralKinds) {
    TempDir dir;
    // Saves a solid picture whose format Qt picks from the file's suffix. A failed save is
    // reported with its name, but the path is returned all the same.
    const auto picture = [&](const char* name, int w, int h, Qt::GlobalColor color) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path))) << name;
        return path;
    };
    const std::string png = picture("a.png", 20, 10, Qt::red), jpeg = picture("b.jpg", 16, 8, Qt::white),
                      bmp = picture("c.bmp", 3, 7, Qt::blue), out = (dir / "made.gif").string();
    // `--delay 10` comes back as 100 ms per frame, so the value counts tens of milliseconds. That
    // matches the usage limit of 0 to 6553 checked below, since 6553 x 10 = 65530.
    Result r = RunTool({"make", "--delay", "10", "--disposal", "2", "--mapping", "cut-666", png, jpeg, bmp, out});
    ASSERT_EQ(r.code, 0) << r.err;
    TGIFImage made;
    made.ReadGifFile(out);
    ASSERT_EQ(made.FrameCount(), 3);
    const std::pair<int, int> sizes[] = {{20, 10}, {16, 8}, {3, 7}};
    for (int i = 0; i < 3; ++i) {
        TGIFFrame& f = made.FrameAt(i);
        EXPECT_EQ(f.PixelWidth(), sizes[i].first) << i;
        EXPECT_EQ(f.PixelHeight(), sizes[i].second) << i;
        EXPECT_EQ(f.DelayMs(), 100) << i;
        EXPECT_EQ(f.DisposalMode(), 2) << i;
    }
    // (19, 9) is the last pixel of the 20 x 10 first frame.
    EXPECT_EQ(made.FrameAt(0).DecodedBitmap().Pixel(19, 9), clRed);
    EXPECT_EQ(made.FrameAt(2).DecodedBitmap().Pixel(0, 0), clBlue);
    // The mapping option reaches the encoder: in gray, red is a gray.
    ASSERT_EQ(RunTool({"make", "--mapping", "gray", png, out}).code, 0);
    TGIFImage gray;
    gray.ReadGifFile(out);
    const TColor c = gray.FrameAt(0).DecodedBitmap().Pixel(0, 0);
    // Equal channels that are not black show that red became a gray rather than being dropped.
    // std::hex prints the colour in hex on failure.
    EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && c != clBlack) << std::hex << c;

    // Wrong usage is 64 with the reason; an unreadable input is 2 and writes nothing.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"make", "--delay", "-5", png, out}, 64, "--delay must be from 0 to 6553, not -5"},
        {{"make", "--delay", "ten", png, out}, 64, "--delay needs a whole number"},
        {{"make", "--disposal", "8", png, out}, 64, "--disposal must be from 0 to 7"},
        {{"make", "--mapping", "best", png, out}, 64, "unknown --mapping \"best\""},
        {{"make", "--speed", "1", png, out}, 64, "unknown option --speed"},
        {{"make", png}, 64, "make needs PICTURE... OUT"},
        {{"make", "--delay"}, 64, "--delay needs a value"},
        {{"make", png, (dir / "missing.png").string(), (dir / "not-written.gif").string()}, 2, "missing.png"},
    };
    for (const auto& c : cases) {
        Result bad = RunTool(c.args);
        EXPECT_EQ(bad.code, c.code) << c.says;
        EXPECT_NE(bad.err.find(c.says), std::string::npos) << bad.err;
    }
    // The last case named a readable PNG before the missing one, and still nothing was written.
    EXPECT_FALSE(fs::exists(dir / "not-written.gif"));
    EXPECT_EQ(RunTool({"--help"}).code, 0);
}

// A PNG, a JPEG, an EMF and a WMF: four frames of the pictures' sizes.
TEST(Tool, MakeTakesMetafilesToo) {
    TempDir dir;
    const std::string metafiles = std::string(KORBELT_SOURCE_DIR) + "/tests/data/formats/metafile/";
    QImage png(12, 9, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    ASSERT_TRUE(png.save(QString::fromStdString((dir / "clear.png").string())));
    QImage jpeg(30, 20, QImage::Format_RGB32);
    jpeg.fill(Qt::darkGreen);
    ASSERT_TRUE(jpeg.save(QString::fromStdString((dir / "green.jpg").string())));
    const std::vector<std::string> pictures = {(dir / "clear.png").string(), (dir / "green.jpg").string(),
                                               metafiles + "shapes.emf", metafiles + "shapes.wmf"};
    std::vector<std::string> args = {"make"};
    args.insert(args.end(), pictures.begin(), pictures.end());
    args.push_back((dir / "four.gif").string());
    Result r = RunTool(args);
    ASSERT_EQ(r.code, 0) << r.err;
    TGIFImage made;
    made.ReadGifFile((dir / "four.gif").string());
    ASSERT_EQ(made.FrameCount(), 4);
    for (int i = 0; i < 4; ++i) {
        TPicture picture;
        // TPicture loads each input only to learn its size. Every frame must take its picture's
        // size, the two metafiles included.
        picture.LoadFromFile(pictures[size_t(i)]);
        EXPECT_EQ(made.FrameAt(i).PixelWidth(), picture.Width()) << pictures[size_t(i)];
        EXPECT_EQ(made.FrameAt(i).PixelHeight(), picture.Height()) << pictures[size_t(i)];
    }
    // Fuchsia as the frame's key colour stands for the PNG's transparent pixels.
    EXPECT_EQ(made.FrameAt(0).TransparencyColor(), clFuchsia) << "a see-through PNG stays see-through";
    EXPECT_GT(made.FrameAt(2).PixelWidth(), 100) << "the metafile's own size, not a placeholder";
}

// A drawing whose frame is larger than a metafile is drawn: a frame of the drawn size,
// and a note saying so on the error stream (the exit status stays 0).
TEST(Tool, MakeNotesAMetafileDrawnSmallerThanItsFrame) {
    TempDir dir;
    // An enhanced metafile of nothing but its header and end record, its frame 8192 x 1024
    // pixels at 96 dpi (in hundredths of a millimetre), on a 96 dpi reference device.
    std::vector<uint8_t> emf;
    // Appends one 32-bit value, low byte first.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) emf.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t v : {1u, 108u, 0u, 0u, 0u, 0u, 0u, 0u, 216747u, 27093u, 0x464D4520u, 0x10000u, 128u, 2u, 1u, 0u,
                       0u, 0u, 960u, 960u, 254u, 254u, 0u, 0u, 0u, 254000u, 254000u})
        put(v);
    for (uint32_t v : {14u, 20u, 0u, 0u, 20u}) put(v);
    const std::string drawing = Write(dir, "poster.emf", emf), out = (dir / "poster.gif").string();
    // The note goes to standard error while the exit code stays 0. The drawn size in the note and
    // in the frame is half the frame's size on each side.
    Result r = RunTool({"make", drawing, out});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "korbelt-tool: " + drawing +
                         ": drawn at 4096 x 512 pixels, scaled down from its frame of 8192 x 1024 pixels\n");
    TGIFImage made;
    made.ReadGifFile(out);
    ASSERT_EQ(made.FrameCount(), 1);
    EXPECT_EQ(made.FrameAt(0).PixelWidth(), 4096);
    EXPECT_EQ(made.FrameAt(0).PixelHeight(), 512);
}

namespace {
// Two frames, 3 x 2 and 1 x 1 at (1, 0), blue with a red top-left pixel; the
// first transparent where it is blue, with a comment; looping twice and a
// closing comment.
std::string MarkedAnimation(const TempDir& dir) {
    TGIFImage doc;
    for (auto [w, h] : {std::pair{3, 2}, std::pair{1, 1}}) {
        // Palette entry 0 is blue and entry 1 red. Only the top-left index is set to 1, and the
        // expected pictures below show every other pixel blue.
        TBitmap picture(w, h, PixelFormat::pf8bit);
        picture.SetPalette({QuadOf(clBlue), QuadOf(clRed)});
        picture.ScanLine(0)[0] = 1;
        const int k = doc.AppendFrame(&picture);
        // AppendFrame returns the new frame's index k, so the delays come out as 100 ms and 200
        // ms.
        doc.FrameAt(k).SetDelayMs(uint16_t(100 * (k + 1)));
    }
    doc.FrameAt(0).SetTransparencyColor(clBlue);
    doc.FrameAt(0).SetCommentLines({"first"});
    doc.FrameAt(1).SetLeftTop(1, 0);
    doc.SetLoopOn(true);
    doc.SetLoopCount(2);
    doc.SetClosingComment({"the end"});
    // Frames are encoded before the document is written out.
    doc.EncodeFrames();
    const std::string path = (dir.path / "marked.gif").string();
    doc.WriteGifFile(path);
    return path;
}

// "WxH at X,Y:" and the frame's pixels row by row, R for red, B for blue, other colours as hex.
std::string Picture(TGIFFrame& f) {
    const TBitmap& b = f.DecodedBitmap();
    // Yields strings like "3x2 at 0,0: RBB BBB": the size, the frame's position, then one
    // space-separated group per row.
    std::string out = std::to_string(b.Width()) + "x" + std::to_string(b.Height()) + " at " +
                      std::to_string(f.LeftTop().x) + "," + std::to_string(f.LeftTop().y) + ":";
    for (int y = 0; y < b.Height(); ++y) {
        out += ' ';
        for (int x = 0; x < b.Width(); ++x) {
            const TColor c = b.Pixel(x, y);
            char buf[16];
            std::snprintf(buf, sizeof buf, "(%06X)", unsigned(c));
            out += c == clRed ? "R" : c == clBlue ? "B" : buf;
        }
    }
    return out;
}
// What a verb that edits pictures must keep of MarkedAnimation: the frames'
// delays, the key colour and comment of the first, the looping and the
// closing comment.
void ExpectMarkedPropertiesKept(TGIFImage& doc) {
    EXPECT_EQ(doc.FrameAt(0).DelayMs(), 100);
    EXPECT_EQ(doc.FrameAt(1).DelayMs(), 200);
    EXPECT_EQ(doc.FrameAt(0).TransparencyColor(), clBlue);
    EXPECT_EQ(doc.FrameAt(0).CommentLines(), TextLines{"first"});
    EXPECT_TRUE(doc.LoopOn());
    EXPECT_EQ(doc.LoopCount(), 2);
    EXPECT_EQ(doc.ClosingComment(), TextLines{"the end"});
}

} // namespace

TEST(Tool, TransformVerbsChangeEveryFrameAndKeepTheRest) {
    TempDir dir;
    const std::string in = MarkedAnimation(dir), out = (dir.path / "out.gif").string();
    struct Case {
        std::vector<std::string> args; // the verb and its values; IN and OUT follow
        std::string first, second;
    };
    // For rotate 90 the red pixel moves from top-left to bottom-left, a counter-clockwise quarter
    // turn, and -90 takes it to the top right. In every case the second frame keeps its position
    // 1,0.
    const Case cases[] = {
        {{"rotate", "90"}, "2x3 at 0,0: BB BB RB", "1x1 at 1,0: R"},
        {{"rotate", "-90"}, "2x3 at 0,0: BR BB BB", "1x1 at 1,0: R"}, // a negative angle is a value
        {{"rotate", "180"}, "3x2 at 0,0: BBB BBR", "1x1 at 1,0: R"},
        {{"rotate", "0"}, "3x2 at 0,0: RBB BBB", "1x1 at 1,0: R"},
        {{"mirror", "h"}, "3x2 at 0,0: BBR BBB", "1x1 at 1,0: R"},
        {{"mirror", "v"}, "3x2 at 0,0: BBB RBB", "1x1 at 1,0: R"},
        {{"center"}, "3x2 at 0,0: RBB BBB", "1x1 at 1,0: R"}, // (3 - 1) / 2 = 1, (2 - 1) / 2 = 0.5 -> 0
        // Blue is the first frame's transparent colour: it stays blue there.
        {{"gray"}, "3x2 at 0,0: (4C4C4C)BB BBB", "1x1 at 1,0: (4C4C4C)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(in);
        args.push_back(out);
        // The value is shown only when the verb took one: `center` leaves args as {center, IN,
        // OUT}, size 3, so its trace is "center ".
        SCOPED_TRACE(args[0] + " " + (args.size() > 3 ? args[1] : ""));
        const Result r = RunTool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        TGIFImage doc;
        doc.ReadGifFile(out);
        ASSERT_EQ(doc.FrameCount(), 2);
        EXPECT_EQ(Picture(doc.FrameAt(0)), c.first);
        EXPECT_EQ(Picture(doc.FrameAt(1)), c.second);
        ExpectMarkedPropertiesKept(doc);
    }
}

TEST(Tool, TransformVerbsRefuseWrongUsageAndUnreadableFiles) {
    TempDir dir;
    const std::string in = MarkedAnimation(dir), out = (dir.path / "out.gif").string();
    const std::string missing = (dir.path / "missing.gif").string();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"rotate", "1.5", in, out}, 64, "the angle needs a whole number, not \"1.5\""},
        {{"rotate", "90", in}, 64, "rotate needs ANGLE IN OUT"},
        {{"mirror", "x", in, out}, 64, "mirror takes h (left-right) or v (top-bottom), not \"x\""},
        {{"gray", in}, 64, "gray needs IN OUT"},
        {{"center", in, out, out}, 64, "center needs IN OUT"},
        {{"rotate", "45", missing, out}, 2, "Cannot open file"},
        {{"gray", in, (dir.path / "no" / "dir.gif").string()}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // None of the cases wrote OUT.
    EXPECT_FALSE(fs::exists(out));
}

TEST(Tool, ReduceKeepsTheAnimationAndItsTransparentPixels) {
    TempDir dir;
    const std::string in = MarkedAnimation(dir), out = (dir.path / "out.gif").string();
    const struct {
        const char* palette;
        const char* dither;
        std::string first, second;
        int firstTable; // entries of frame 0's table: the key colour and what the pixels use
    } cases[] = {
        // Red and blue are web colours; the first frame's blue stays transparent on entry 0.
        // Red is web entry 180, 181 after the key: the table needs 256 entries.
        {"web", "floyd-steinberg", "3x2 at 0,0: RBB BBB", "1x1 at 1,0: R", 256},
        {"octree16", "stucki", "3x2 at 0,0: RBB BBB", "1x1 at 1,0: R", 2},
        {"none", "nearest", "3x2 at 0,0: RBB BBB", "1x1 at 1,0: R", 2},
        // In black and white both are black; the transparent blue is kept apart.
        {"mono", "jarvis", "3x2 at 0,0: (000000)BB BBB", "1x1 at 1,0: (000000)", 2},
        {"gray4", "burkes", "3x2 at 0,0: (000000)BB BBB", "1x1 at 1,0: (000000)", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.palette) + " " + c.dither);
        const Result r = RunTool({"reduce", c.palette, c.dither, in, out});
        ASSERT_EQ(r.code, 0) << r.err;
        TGIFImage doc;
        doc.ReadGifFile(out);
        ASSERT_EQ(doc.FrameCount(), 2);
        EXPECT_EQ(Picture(doc.FrameAt(0)), c.first);
        EXPECT_EQ(Picture(doc.FrameAt(1)), c.second);
        // The second frame had no key colour before the reduction and gets none from it.
        EXPECT_EQ(doc.FrameAt(1).TransparencyColor(), clNone);
        // Compares the entry count of the first frame's own table with the number expected for
        // each palette.
        EXPECT_EQ(doc.FrameAt(0).Item().palette.count, c.firstTable);
        EXPECT_EQ(doc.FrameAt(1).LeftTop().x, 1);
        ExpectMarkedPropertiesKept(doc);
    }
}

TEST(Tool, ReduceReadsAPictureInItsTrueColours) {
    TempDir dir;
    // 300 colours: 297 shades of a gradient and three colours that appear once.
    QImage image(100, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 100; ++x) image.setPixel(x, y, qRgb(x + 100 * y / 2, 255 - x, 60 + y));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    const std::string png = (dir / "shades.png").string(), out = (dir / "out.gif").string();
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    const struct {
        const char* palette;
        int table;
    } cases[] = {{"octree16", 16}, {"octree256", 256}, {"octree-system", 256}, {"mono", 2}, {"gray256", 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.palette);
        const Result r = RunTool({"reduce", c.palette, "sierra", png, out});
        ASSERT_EQ(r.code, 0) << r.err;
        TGIFImage doc;
        doc.ReadGifFile(out);
        ASSERT_EQ(doc.FrameCount(), 1);
        EXPECT_EQ(doc.FrameAt(0).PixelWidth(), 100);
        EXPECT_EQ(doc.FrameAt(0).PixelHeight(), 3);
        EXPECT_EQ(doc.FrameAt(0).Item().palette.count, c.table);
    }
    // A picture of few colours keeps them exactly with an octree.
    QImage few(4, 2, QImage::Format_RGB32);
    few.fill(qRgb(12, 34, 56));
    few.setPixel(3, 1, qRgb(200, 100, 0));
    const std::string fewPng = (dir / "few.png").string();
    ASSERT_TRUE(few.save(QString::fromStdString(fewPng)));
    // Two colours fit well inside an octree of eight, so both must come back exactly.
    ASSERT_EQ(RunTool({"reduce", "octree8", "floyd-steinberg", fewPng, out}).code, 0);
    TGIFImage doc;
    doc.ReadGifFile(out);
    doc.DecodeFrames();
    EXPECT_EQ(doc.FrameAt(0).DecodedBitmap().Pixel(0, 0), RGB(12, 34, 56));
    EXPECT_EQ(doc.FrameAt(0).DecodedBitmap().Pixel(3, 1), RGB(200, 100, 0));

    // "none" keeps the colours as they are, and says so when there are too many.
    const Result tooMany = RunTool({"reduce", "none", "nearest", png, (dir / "not-written.gif").string()});
    // With "none" and more than 256 colours, the verb exits with 2 and writes no file.
    EXPECT_EQ(tooMany.code, 2);
    EXPECT_NE(tooMany.err.find("more than 256 colours"), std::string::npos) << tooMany.err;
    EXPECT_FALSE(fs::exists(dir / "not-written.gif"));
}

TEST(Tool, ReduceRefusesWrongUsageAndUnreadableFiles) {
    TempDir dir;
    const std::string in = MarkedAnimation(dir), out = (dir.path / "out.gif").string();
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"reduce", "octree300", "nearest", in, out}, 64, "unknown palette \"octree300\""},
        {{"reduce", "web", "atkinson", in, out}, 64, "unknown dither \"atkinson\""},
        {{"reduce", "web", "nearest", in}, 64, "reduce needs PALETTE DITHER IN OUT"},
        {{"reduce", "web", "nearest", (dir.path / "missing.png").string(), out}, 2, "missing.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(RunTool({"--help"}).out.find("reduce PALETTE DITHER IN OUT"), std::string::npos);
}

TEST(Tool, EffectVerbFiltersEveryFrameAndKeepsTheRest) {
    TempDir dir;
    const std::string in = MarkedAnimation(dir), out = (dir.path / "out.gif").string();
    struct Case {
        std::string name, strength;
        std::string first, second;
    };
    const Case cases[] = {
        // Lightness 2 x 50 takes red's green and blue from 0 to 100; the see-through blue stays.
        {"lightness", "50", "3x2 at 0,0: (6464FF)BB BBB", "1x1 at 1,0: (6464FF)"},
        // Solarize above an average of 0 turns red to cyan.
        {"Solarize", "100", "3x2 at 0,0: (FFFF00)BB BBB", "1x1 at 1,0: (FFFF00)"},
        {"Add-Mono-Noise", "0", "3x2 at 0,0: RBB BBB", "1x1 at 1,0: R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.strength);
        const Result r = RunTool({"effect", c.name, c.strength, in, out});
        ASSERT_EQ(r.code, 0) << r.err;
        TGIFImage doc;
        doc.ReadGifFile(out);
        ASSERT_EQ(doc.FrameCount(), 2);
        EXPECT_EQ(Picture(doc.FrameAt(0)), c.first);
        EXPECT_EQ(Picture(doc.FrameAt(1)), c.second);
        ExpectMarkedPropertiesKept(doc);
    }
}

TEST(Tool, EffectVerbKeepsTheKeyColourForSeeThroughPixelsOnly) {
    TempDir dir;
    // Two frames alike: white see-through, then light gray that more contrast turns white.
    TGIFImage doc;
    for (int i = 0; i < 2; ++i) {
        // Palette entry 0 is white, the key colour, and entry 1 is the light gray. Only the second
        // pixel is set to the gray.
        TBitmap picture(2, 1, PixelFormat::pf8bit);
        picture.SetPalette({QuadOf(clWhite), QuadOf(RGB(200, 200, 200))});
        picture.ScanLine(0)[1] = 1;
        // AppendFrame's returned index is used at once to give the new frame its key colour.
        doc.FrameAt(doc.AppendFrame(&picture)).SetTransparencyColor(clWhite);
    }
    doc.EncodeFrames();
    const std::string in = (dir.path / "keyed.gif").string(), out = (dir.path / "out.gif").string();
    doc.WriteGifFile(in);

    ASSERT_EQ(RunTool({"effect", "contrast", "100", in, out}).code, 0);
    TGIFImage result;
    result.ReadGifFile(out);
    const TBitmap& b = result.FrameAt(0).DecodedBitmap();
    EXPECT_EQ(result.FrameAt(0).TransparencyColor(), clWhite);
    EXPECT_EQ(b.Pixel(0, 0), clWhite) << "see-through before, see-through after";
    const TColor shown = b.Pixel(1, 0);
    // A visible pixel may not turn exactly into the key colour. It must stay just below white
    // while its red and blue reach at least 254.
    EXPECT_NE(shown, clWhite) << "a visible pixel that became white would vanish";
    EXPECT_GE(GetRValue(shown), 254);
    EXPECT_GE(GetBValue(shown), 254);

    // One noise sequence runs through the whole file: equal frames get different noise, equal runs equal files.
    const std::string again = (dir.path / "again.gif").string();
    ASSERT_EQ(RunTool({"effect", "add-color-noise", "100", in, out}).code, 0);
    ASSERT_EQ(RunTool({"effect", "add-color-noise", "100", in, again}).code, 0);
    TGIFImage first, second;
    first.ReadGifFile(out);
    second.ReadGifFile(again);
    // Both frames were equal, so different noise at the same pixel shows that one sequence runs on
    // from frame to frame.
    EXPECT_NE(first.FrameAt(0).DecodedBitmap().Pixel(1, 0), first.FrameAt(1).DecodedBitmap().Pixel(1, 0));
    // Two runs on the same input give the same noise, so the sequence starts the same way each
    // time.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(first.FrameAt(i).DecodedBitmap().Pixel(1, 0), second.FrameAt(i).DecodedBitmap().Pixel(1, 0));
    // The see-through pixel keeps the key colour; noise is not applied to it.
    EXPECT_EQ(first.FrameAt(1).DecodedBitmap().Pixel(0, 0), clWhite);
}

TEST(Tool, EffectVerbRefusesWrongUsageAndUnreadableFiles) {
    TempDir dir;
    const std::string in = MarkedAnimation(dir), out = (dir.path / "out.gif").string();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"effect", "blur", "50", in, out}, 64, "unknown effect \"blur\" (gaussian-blur, split-blur"},
        {{"effect", "twist", "101", in, out}, 64, "the strength must be from 0 to 100, not 101"},
        {{"effect", "twist", "-1", in, out}, 64, "the strength must be from 0 to 100, not -1"},
        {{"effect", "twist", "half", in, out}, 64, "the strength needs a whole number, not \"half\""},
        {{"effect", "twist", "50", in}, 64, "effect needs NAME STRENGTH IN OUT"},
        {{"effect", "twist", "50", (dir.path / "missing.gif").string(), out}, 2, "Cannot open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

// A file whose frames all used its 256-entry global table: reduced to sixteen
// colours, every frame carries a 16-entry table and the global one keeps only
// the background, so the file shrinks by more than the pixels' share.
TEST(Tool, ReduceLeavesNoUnusedGlobalTableBehind) {
    TempDir dir;
    const std::string in = kData + "/pillow/hopper.gif", out = (dir.path / "out.gif").string();
    TGIFImage before;
    before.ReadGifFile(in);
    // Precondition: the input really carries a 256-entry global table.
    ASSERT_EQ(before.Header().globalPalette.count, 256);
    ASSERT_EQ(RunTool({"reduce", "octree16", "floyd-steinberg", in, out}).code, 0);
    TGIFImage doc;
    doc.ReadGifFile(out);
    // The global table shrinks to two entries, still holding the unchanged background colour
    // checked next.
    EXPECT_EQ(doc.Header().globalPalette.count, 2);
    EXPECT_EQ(doc.BackgroundColor(), before.BackgroundColor());
    EXPECT_LE(doc.FrameAt(0).Item().palette.count, 16);
    EXPECT_LT(fs::file_size(out), fs::file_size(in));
}

// The tool takes for a GIF file what the reader reads: the signature in any
// letter case. Taken for some other picture, the animation would lose its
// frames or not be read at all.
TEST(Tool, ReduceTakesAGifWhateverTheCaseOfItsSignature) {
    TempDir dir;
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(MarkedAnimation(dir), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "GIF");
    // Lowercases the three signature bytes and leaves the rest of the file as it was.
    std::copy_n("gif", 3, bytes.begin());
    const std::string in = Write(dir, "lower.gif", bytes), out = (dir.path / "out.gif").string();
    const Result r = RunTool({"reduce", "octree16", "nearest", in, out});
    ASSERT_EQ(r.code, 0) << r.err;
    TGIFImage doc;
    doc.ReadGifFile(out);
    ASSERT_EQ(doc.FrameCount(), 2);
    EXPECT_EQ(Picture(doc.FrameAt(0)), "3x2 at 0,0: RBB BBB");
    ExpectMarkedPropertiesKept(doc);
}

namespace {
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a missing file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(Tool, OptimizeWritesTheSmallerResultOrTheInputAsItWas) {
    TempDir dir;
    struct Case {
        const char* file;
        bool smaller;
    } cases[] = {{"giflib/pic/fire.gif", true}, {"image-gif/tests__samples__gifplayer-muybridge.gif", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string in = kData + "/" + c.file;
        const std::vector<uint8_t> input = Bytes(in);
        const std::string out = (dir.path / "out.gif").string();
        const Result r = RunTool({"optimize", in, out});
        ASSERT_EQ(r.code, 0) << r.err;
        size_t oldSize = 0, newSize = 0;
        int percent = 0;
        char rest = 0;
        // sscanf returns 4 only when one more character follows the percentage. That character
        // must be the newline, so the line ends right there.
        ASSERT_EQ(std::sscanf(r.out.c_str(), "%zu -> %zu bytes (%d%%)%c", &oldSize, &newSize, &percent, &rest), 4)
            << r.out;
        EXPECT_EQ(rest, '\n');
        EXPECT_EQ(oldSize, input.size());
        EXPECT_EQ(newSize < oldSize, c.smaller);
        // The percentage is the saving rounded to the nearest whole number: 1000 bytes down to 750
        // gives 25.
        EXPECT_EQ(percent, int(std::lround((double(oldSize) - double(newSize)) * 100.0 / double(oldSize))));
        const std::vector<uint8_t> written = Bytes(out);
        if (c.smaller) {
            EXPECT_EQ(written.size(), newSize);
            EXPECT_EQ(RunTool({"check", out}).code, 0);
        } else {
            // When nothing smaller was found, the output is the input byte for byte.
            EXPECT_EQ(written, input);
        }
        // In place: the file becomes the result, or stays as it was.
        const std::string copy = Write(dir, "copy.gif", input);
        // Input and output name the same file, which must end up as the smaller result or stay
        // unchanged.
        ASSERT_EQ(RunTool({"optimize", copy, copy}).code, 0);
        EXPECT_EQ(Bytes(copy), c.smaller ? written : input);
    }
}

TEST(Tool, OptimizeRefusesDamagedInputUnreadableFilesAndWrongUsage) {
    TempDir dir;
    // A 4 x 4 image with two pixels and no closing bytes, a damaged input.
    const std::string cut = Write(dir, "cut.gif", OneImageGif(4, 4, {4, 1, 1}, true));
    const std::string out = (dir.path / "out.gif").string();
    const Result damaged = RunTool({"optimize", cut, out});
    EXPECT_EQ(damaged.code, 1);
    // optimize reports the refusal on standard output, and no output file appears.
    EXPECT_NE(damaged.out.find(", not written: damaged input\n"), std::string::npos) << damaged.out;
    EXPECT_FALSE(fs::exists(out));

    const std::string fire = kData + "/giflib/pic/fire.gif";
    EXPECT_EQ(RunTool({"optimize", (dir.path / "missing.gif").string(), out}).code, 2);
    EXPECT_EQ(RunTool({"optimize", fire, (dir.path / "no" / "dir.gif").string()}).code, 2);
    // Missing OUT, OUT missing after the option, and the unknown option --fast are all wrong
    // usage, 64.
    EXPECT_EQ(RunTool({"optimize", fire}).code, 64);
    EXPECT_EQ(RunTool({"optimize", "--thorough", fire}).code, 64);
    EXPECT_EQ(RunTool({"optimize", "--fast", fire, out}).code, 64);
}

// --thorough writes a file no larger than the standard one, and smaller here.
TEST(Tool, OptimizeThoroughlyWritesASmallerFile) {
    TempDir dir;
    const std::string in = kData + "/giflib/pic/fire.gif";
    const std::string standard = (dir.path / "standard.gif").string(), thorough = (dir.path / "thorough.gif").string();
    ASSERT_EQ(RunTool({"optimize", in, standard}).code, 0);
    const Result r = RunTool({"optimize", "--thorough", in, thorough});
    ASSERT_EQ(r.code, 0) << r.err;
    size_t oldSize = 0, newSize = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%zu -> %zu bytes", &oldSize, &newSize), 2) << r.out;
    EXPECT_EQ(Bytes(thorough).size(), newSize);
    // For this file, --thorough must be strictly smaller than the standard run, not just no
    // larger.
    EXPECT_LT(newSize, Bytes(standard).size());
    EXPECT_EQ(RunTool({"check", thorough}).code, 0);
}

// export: the file it names, its frames and duration; the AVI list; wrong usage and unreadable input.
TEST(Tool, ExportWritesTheVideoAndSaysWhat) {
    TempDir dir;
    const std::string in = kData + "/giflib/pic/fire.gif";
    const Result list = RunTool({"export", "--list-codecs"});
    ASSERT_EQ(list.code, 0) << list.err;
    // The codec list starts with "No Compression" and also holds Motion JPEG as "MJPG Motion
    // JPEG".
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "No Compression");
    EXPECT_NE(list.out.find("\nMJPG Motion JPEG\n"), std::string::npos) << list.out;

    struct Case {
        std::vector<std::string> options;
        const char* name;
        const char* said;
    } cases[] = {
        {{}, "raw.avi", ": 33 frames, 3.30 s\n"},
        {{"--codec", "mjpeg", "--quality", "low", "--pixel-format", "24"}, "mjpeg.avi", ": 33 frames, 3.30 s\n"},
        {{"--quality", "high"}, "clip.mp4", ": 33 frames, 1.65 s\n"},
        {{}, "clip.webp", ": 33 frames, 1.65 s\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"export"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string out = (dir.path / c.name).string();
        args.insert(args.end(), {in, out});
        const Result r = RunTool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, out + c.said);
        EXPECT_GT(fs::file_size(out), 0u);
    }
    // A .gif output, an unknown quality and pixel format 16 are wrong usage (64). An unknown codec
    // is 2, and so is a missing input.
    EXPECT_EQ(RunTool({"export", in, (dir.path / "clip.gif").string()}).code, 64);
    EXPECT_EQ(RunTool({"export", "--quality", "best", in, (dir.path / "a.avi").string()}).code, 64);
    EXPECT_EQ(RunTool({"export", "--pixel-format", "16", in, (dir.path / "a.avi").string()}).code, 64);
    EXPECT_EQ(RunTool({"export", "--codec", "QQQQ", in, (dir.path / "a.avi").string()}).code, 2);
    EXPECT_EQ(RunTool({"export", (dir.path / "missing.gif").string(), (dir.path / "a.avi").string()}).code, 2);
    // None of the failing runs that named a.avi created it.
    EXPECT_FALSE(fs::exists(dir.path / "a.avi"));
}

namespace {

// Nothing from a file reaches the terminal as a control: comment bytes and
// file names are escaped (C0, DEL, raw C1 bytes, UTF-8 encoded C1, bytes that
// are no UTF-8), while printable UTF-8 is shown as it is.
TEST(ToolOutput, controlsFromFilesAreEscaped) {
    test::TempDir dir("korbelt-tool-escape");
    TGIFImage doc;
    TBitmap picture(2, 2, PixelFormat::pf24bit);
    doc.AppendFrame(&picture);
    doc.FrameAt(0).SetCommentLines({std::string("a\x1b[2Jb\x7f" "c\x9b" "1m d\xc2\x9b" "e caf\xc3\xa9")});
    doc.EncodeFrames();
    const std::string name = (dir / "evil\x1b]0;title\x07.gif").string();
    doc.WriteGifFile(name);

    // Three runs: info, which also prints the comment; check; and check on a missing name, whose
    // error message carries the escaped name too.
    for (const auto& args : {std::vector<std::string>{"info", name}, std::vector<std::string>{"check", name},
                             std::vector<std::string>{"check", name + "-missing"}}) {
        const test::ToolResult r = test::RunTool(args);
        const std::string all = r.out + r.err;
        SCOPED_TRACE(args[0] + ": " + all);
        for (size_t i = 0; i < all.size(); ++i) {
            const auto ch = static_cast<unsigned char>(all[i]);
            // The only bytes above 0x7F the output may hold here are those of "é" (C3 A9).
            EXPECT_FALSE((ch < 0x20 && ch != '\n') || ch == 0x7F || (ch >= 0x80 && ch < 0xA0))
                << "byte " << int(ch) << " at " << i;
        }
        // An escaped byte is written as \x followed by two uppercase hex digits.
        EXPECT_NE(all.find("evil\\x1B]0;title\\x07.gif"), std::string::npos);
        if (args[0] == "info") {
            EXPECT_NE(all.find("a\\x1B[2Jb\\x7Fc\\x9B1m d\\xC2\\x9Be caf\xc3\xa9"), std::string::npos);
        }
    }
}

} // namespace

namespace {

// Lowers the process's file size limit for as long as it lives, then restores it. Because RunTool
// runs the tool in this same process, the limit applies to the tool's writes.
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        // By default, exceeding the limit raises SIGXFSZ, which ends the process. The ignore stays
        // in place after the destructor runs.
        std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lower = old;
        // Only the soft limit is lowered; the hard limit stays as it was, so the old soft limit
        // can be set back.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    // Restores both saved limits, so later writes in this test program are not bounded.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

// A header without frames still tells its screen; the codec's errors read in
// English on the command line; pictures written into a folder on a full disk
// leave no cut picture behind.
TEST(ToolOutput, smallMannersOfTheOutputs) {
    test::TempDir dir("korbelt-tool-manners");
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream((dir / name).string(), std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // info must report the screen size from a header that is followed by no frame.
    const std::string header = write("header.gif", std::string("GIF89a\x10\x00\x0c\x00\x00\x00\x00;", 14));
    const test::ToolResult info = test::RunTool({"info", header});
    EXPECT_NE(info.out.find("logical size: 16 x 12\n"), std::string::npos) << info.out;

    const test::ToolResult empty = test::RunTool({"roundtrip", header, (dir / "out.gif").string()});
    // Writing a file with no frames fails with this exact one-line message.
    EXPECT_EQ(empty.err, "korbelt-tool: No data to write as GIF\n");

    const std::string animation = (dir / "frames.gif").string();
    {
        TGIFImage doc;
        TBitmap picture(64, 64, PixelFormat::pf24bit);
        // The same 64 x 64 bitmap is appended three times, so frames numbered 0000 to 0002 are
        // expected.
        for (int i = 0; i < 3; ++i) doc.AppendFrame(&picture);
        doc.EncodeFrames();
        doc.WriteGifFile(animation);
    }
    const std::string folder = (dir / "pictures").string();
    test::ToolResult full;
    {
        // 40 bytes is less than a PNG's signature, header chunk and end chunk together (8 + 25 +
        // 12 = 45), so every picture write is cut short. The limit ends with the block, before the
        // checks below.
        FileSizeLimit limit(40);
        full = test::RunTool({"frames", animation, folder});
    }
    // Any nonzero exit code is accepted for the full disk.
    EXPECT_NE(full.code, 0);
    // A folder named by bytes that are no UTF-8 is made under that very name.
    const std::string odd = (dir / "pictures-").string() + "\xff";
    // The folder name ends in byte 0xFF; the run must succeed and write all three frames into that
    // very folder.
    EXPECT_EQ(test::RunTool({"frames", animation, odd}).code, 0);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(odd) / "0002.png"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    // The folder itself must exist, since directory_iterator throws otherwise, and it must be
    // empty: no cut picture is left in it. left.front() is streamed only when the check fails,
    // that is, when left is not empty.
    EXPECT_TRUE(left.empty()) << left.front();
}

} // namespace

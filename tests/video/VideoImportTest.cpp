// Importing videos made at test time by ffmpeg: frame counts, the delay rule,
// the palette of a palettised clip, the failing stage, pixels close to the
// source, and the choices of time, rate and width.
#include "document/GIFImage.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"
#include "video/FfmpegOutput.h"
#include "video/VideoImport.h"
#include "video/VideoModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace korbelt::video {
namespace {

namespace fs = std::filesystem;

// Makes a clip with ffmpeg's own test pattern.
fs::path MakeClip(const test::TempDir& dir, const std::string& name, const std::string& source, const std::string& codec) {
    const fs::path path = dir / name;
    const std::string command = "ffmpeg -v error -y -f lavfi -i " + source + " " + codec + " '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

std::vector<uint32_t> FramePixels(TGIFImage& doc, int i) {
    const TBitmap& b = doc.FrameAt(i).DecodedBitmap();
    std::vector<uint32_t> out(size_t(b.Width()) * size_t(b.Height()));
    for (int y = 0; y < b.Height(); ++y) b.ReadRowBGRA(y, 0, b.Width(), out.data() + size_t(y) * size_t(b.Width()));
    return out;
}

double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const double d = double((a[i] >> shift) & 0xFF) - double((b[i] >> shift) & 0xFF);
            sum += d * d;
        }
    const double mse = sum / (3.0 * double(a.size()));
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct Imported {
    TGIFImage doc;
    ImportResult result;
};

std::unique_ptr<Imported> Import(const fs::path& clip, const ImportChoice& choice = {}) {
    auto out = std::make_unique<Imported>();
    auto reader = LoadVideoBackend().OpenReader(clip.string(), choice.width);
    out->result = ImportFrames(*reader, choice, cmFrequency, out->doc, {});
    return out;
}

// The frame rates of AVI streams give the delays of the rule (25 per second:
// 4 hundredths, 30: 3), MP4 and WebM theirs; every frame comes, looping for ever.
TEST(VideoImport, FramesAndDelaysFollowTheStream) {
    test::TempDir dir("korbelt-import");
    struct Case {
        const char* name;
        const char* source;
        const char* codec;
        int frames, delayMs;
    } cases[] = {
        {"a25.avi", "testsrc=size=96x64:rate=25", "-t 2 -c:v mjpeg", 50, 40},
        {"a30.avi", "testsrc=size=96x64:rate=30", "-t 2 -c:v mpeg4", 60, 30},
        {"a.mp4", "testsrc=size=96x64:rate=20", "-t 1 -c:v libx264 -pix_fmt yuv420p", 20, 50},
        {"a.webm", "testsrc=size=96x64:rate=10", "-t 1 -c:v libvpx-vp9", 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path clip = MakeClip(dir, c.name, c.source, c.codec);
        auto imported = Import(clip);
        EXPECT_EQ(imported->result.frames, c.frames);
        ASSERT_EQ(imported->doc.FrameCount(), c.frames);
        for (int i = 0; i < c.frames; ++i) ASSERT_EQ(imported->doc.FrameAt(i).DelayMs(), c.delayMs) << "frame " << i;
        EXPECT_TRUE(imported->doc.LoopOn());
        EXPECT_EQ(imported->doc.LoopCount(), 0);
        // Close to what ffmpeg decodes. The test pattern's smooth colours are
        // mapped to 256 by the frequency method, which costs about 24 dB; swapped
        // channels or a frame out of place fall far below 20.
        const auto source = test::DecodedByFfmpeg(clip, 96, 64);
        ASSERT_EQ(source.size(), size_t(c.frames));
        for (int i : {0, c.frames / 2, c.frames - 1})
            EXPECT_GT(Psnr(FramePixels(imported->doc, i), source[size_t(i)]), 21.0) << "frame " << i;
        EXPECT_LT(Psnr(FramePixels(imported->doc, 0), source[size_t(c.frames / 2)]), 21.0) << "frames told apart";
    }
}

// A palettised clip keeps its colours exactly in every frame.
TEST(VideoImport, APalettisedClipKeepsItsPalette) {
    test::TempDir dir("korbelt-import");
    const fs::path clip = MakeClip(dir, "pal.avi", "testsrc=size=64x48:rate=10", "-t 1 -c:v rawvideo -pix_fmt pal8");
    auto imported = Import(clip);
    ASSERT_EQ(imported->doc.FrameCount(), 10);
    EXPECT_EQ(imported->doc.FrameAt(0).DelayMs(), 100);
    const auto source = test::DecodedByFfmpeg(clip, 64, 48);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(FramePixels(imported->doc, i), source[size_t(i)]) << "frame " << i;
}

TEST(VideoImport, FailuresNameTheirStage) {
    test::TempDir dir("korbelt-import");
    const fs::path sound = MakeClip(dir, "sound.avi", "sine=d=1", "-c:a pcm_s16le");
    const Backend& backend = LoadVideoBackend();
    struct Case {
        fs::path file;
        int key;
    } cases[] = {{sound, 137}, {dir / "missing.avi", 136}};
    for (const Case& c : cases) {
        try {
            backend.OpenReader(c.file.string(), 0);
            ADD_FAILURE() << c.file << " was opened";
        } catch (const EVideoReadError& e) {
            EXPECT_EQ(e.Key(), c.key) << e.what();
        }
    }
    EXPECT_EQ(test::ErrorOf([&] { backend.OpenReader(sound.string(), 0); }), "The file has no video stream.");
}

// The size limit and a stop keep the frames read so far.
TEST(VideoImport, TheLimitAndAStopKeepTheFramesReadSoFar) {
    test::TempDir dir("korbelt-import");
    const fs::path clip = MakeClip(dir, "l.avi", "testsrc=size=40x30:rate=25", "-t 1 -c:v mjpeg");
    const Backend& backend = LoadVideoBackend();
    {
        TGIFImage doc;
        auto reader = backend.OpenReader(clip.string(), 0);
        const ImportResult r = ImportFrames(*reader, {}, cmFrequency, doc, {}, 40 * 30 * 7 + 5);
        EXPECT_TRUE(r.limitReached);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.frames, 7);
        EXPECT_EQ(doc.FrameCount(), 7);
    }
    {
        TGIFImage doc;
        auto reader = backend.OpenReader(clip.string(), 0);
        int calls = 0;
        const ImportResult r = ImportFrames(*reader, {}, cmFrequency, doc, [&](int) { return ++calls == 3; });
        EXPECT_TRUE(r.stopped);
        EXPECT_FALSE(r.limitReached);
        EXPECT_EQ(doc.FrameCount(), 3);
    }
}

// A part of the clip, fewer frames per second, a smaller width: the delays
// follow the chosen rate and add up to the chosen time.
TEST(VideoImport, ChoicesOfTimeRateAndWidth) {
    test::TempDir dir("korbelt-import");
    const fs::path clip = MakeClip(dir, "c.mp4", "testsrc=size=160x120:rate=30", "-t 3 -c:v libx264 -pix_fmt yuv420p");
    struct Case {
        ImportChoice choice;
        int frames, width, height, totalMs;
    } cases[] = {
        {{0.5, 2.5, 10, 80}, 20, 80, 60, 2000},
        {{0, -1, 4, 0}, 12, 160, 120, 3000},
        {{1, 2, 0, 0}, 30, 160, 120, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames));
        auto imported = Import(clip, c.choice);
        ASSERT_EQ(imported->doc.FrameCount(), c.frames);
        EXPECT_EQ(imported->doc.FrameAt(0).PixelWidth(), c.width);
        EXPECT_EQ(imported->doc.FrameAt(0).PixelHeight(), c.height);
        int total = 0;
        for (int i = 0; i < imported->doc.FrameCount(); ++i) total += imported->doc.FrameAt(i).DelayMs();
        EXPECT_EQ(total, c.totalMs);
    }
}

} // namespace
} // namespace korbelt::video

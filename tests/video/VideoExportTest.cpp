// Exported videos, read back with FFmpeg's own programs (ffprobe, ffmpeg) and
// compared with the pictures the player composes.
#include "document/GIFImage.h"
#include "document/GifBuilder.h"
#include "playback/FrameComposer.h"
#include "support/ErrorOf.h"
#include "support/GifFiles.h"
#include "support/TempDir.h"
#include "video/FfmpegOutput.h"
#include "video/VideoExport.h"
#include "video/VideoModule.h"

#include <QImageReader>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace korbelt::video {
namespace {

namespace fs = std::filesystem;

// ffprobe's answers about the first video stream and the file.
std::map<std::string, std::string> Probe(const fs::path& file) {
    // The -count_frames option makes ffprobe decode the whole stream, so nb_read_frames counts the
    // frames it could actually read. The default writer with noprint_wrappers=1 prints bare
    // key=value lines.
    const std::string text =
        test::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=codec_name,width,height,nb_read_frames,r_frame_rate -show_entries format=duration -of "
            "default=noprint_wrappers=1 '" + file.string() + "'");
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    // Each line is split at its first '=', and lines without one are skipped. Callers index the
    // map with operator[], so a key ffprobe did not report reads as an empty string and fails the
    // comparison instead of throwing.
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// Loads and decodes a GIF and exposes it through the AnimationFrames callbacks the exporters
// consume. The lambdas capture this, so an Animation must stay where it was constructed while
// frames is in use; a copy would keep calling into the original.
struct Animation {
    TGIFImage doc;
    TFrameComposer composer;
    AnimationFrames frames;
    explicit Animation(const fs::path& path) {
        doc.ReadGifFile(path.string());
        doc.DecodeFrames();
        doc.SetCurrentIndex(0);
        frames.count = doc.FrameCount();
        frames.width = doc.LogicalWidth();
        frames.height = doc.LogicalHeight();
        // Export composes through the member composer, which keeps whatever state the composer
        // carries from one call to the next.
        frames.compose = [this](int i, std::vector<uint32_t>& argb) { ComposedPixels(composer, doc, i, argb); };
        frames.delayMs = [this](int i) { return int(doc.FrameAt(i).DelayMs()); };
        // The background is the same colour that Pictures(true) puts behind transparent pixels,
        // with alpha 0xFF added.
        frames.background = 0x336699;
    }
    // The composed frames again, each as the video shows it: opaque over the background.
    std::vector<std::vector<uint32_t>> Pictures(bool opaque) {
        // A separate composer, so the reference pictures do not depend on any state the export
        // left in composer.
        TFrameComposer fresh;
        std::vector<std::vector<uint32_t>> out;
        for (int i = 0; i < frames.count; ++i) {
            out.emplace_back();
            ComposedPixels(fresh, doc, i, out.back());
            // Only fully transparent pixels (alpha 0) are replaced. Partially transparent pixels
            // keep their value.
            if (opaque)
                for (uint32_t& p : out.back())
                    if ((p >> 24) == 0) p = 0xFF336699u;
        }
        return out;
    }
};

const fs::path kTransparentPatches = test::TestDataDir() / "gif-test-suite/animated_transparent_frame_norestore_loop.gif";

// Raw AVI frames are the composed pictures, each repeated d div 100 + 1 times
// at 10 frames per second, in 32 and 24 bits, written on the fly or through
// the temporary file.
TEST(VideoExport, RawAviFramesAreTheComposedPicturesAtTenPerSecond) {
    const Backend& backend = LoadVideoBackend();
    test::TempDir dir("korbelt-video");
    // Two bit depths times two write modes gives four exports, each from a freshly loaded
    // Animation.
    for (const int bits : {32, 24}) {
        for (const bool onTheFly : {true, false}) {
            SCOPED_TRACE(std::to_string(bits) + (onTheFly ? " bits, on the fly" : " bits, through the temporary file"));
            Animation a(kTransparentPatches);
            TAviWriter writer(backend);
            writer.filename = (dir / "raw.AVI").string();
            writer.PixelFormat = bits;
            writer.CompressOnTheFly = onTheFly;
            writer.TempFileName = (dir / "temp.avi").string();
            const ExportResult result = ExportAvi(writer, a.frames, {});
            // The expected count is the sum of the repeats per frame. For example, delays of 100
            // ms and 250 ms give 2 + 3 = 5 video frames.
            int expected = 0;
            for (int i = 0; i < a.frames.count; ++i) expected += VideoFramesFor(a.frames.delayMs(i));
            EXPECT_EQ(result.frames, expected);
            // The temporary file must be gone after the export in both modes, not only when it was
            // used.
            EXPECT_FALSE(fs::exists(writer.TempFileName));
            auto probe = Probe(writer.filename);
            EXPECT_EQ(probe["codec_name"], "rawvideo");
            EXPECT_EQ(probe["r_frame_rate"], "10/1");
            EXPECT_EQ(probe["nb_read_frames"], std::to_string(expected));
            EXPECT_EQ(probe["width"], std::to_string(a.frames.width));
            const auto decoded = test::DecodedByFfmpeg(writer.filename, a.frames.width, a.frames.height);
            const auto pictures = a.Pictures(true);
            // This is an assertion rather than an expectation so that decoded[at] below stays in
            // range.
            ASSERT_EQ(decoded.size(), size_t(expected));
            size_t at = 0;
            for (int i = 0; i < a.frames.count; ++i)
                for (int k = VideoFramesFor(a.frames.delayMs(i)); k > 0; --k, ++at) {
                    auto got = decoded[at];
                    for (uint32_t& p : got) p |= 0xFF000000u; // 24 bits carry no alpha
                    ASSERT_EQ(got, pictures[size_t(i)]) << "video frame " << at;
                }
        }
    }
}

// These cases trace d / 100 + 1: 199 gives 1 + 1 = 2, and 1000 gives 10 + 1 = 11. The DisplayMs
// checks show a zero delay shown as 50 ms and 20000 held to 10000. A name the format table does
// not know, such as .gif, falls back to AVI.
TEST(VideoExport, DelaysBecomeVideoFrames) {
    struct Case {
        int delay, frames;
    } cases[] = {{0, 1}, {50, 1}, {100, 2}, {199, 2}, {250, 3}, {1000, 11}};
    for (const Case& c : cases) EXPECT_EQ(VideoFramesFor(c.delay), c.frames) << c.delay;
    EXPECT_EQ(DisplayMs(0), 50);
    EXPECT_EQ(DisplayMs(20000), 10000);
    EXPECT_EQ(AviName("/a/b/clip.mp3"), "/a/b/clip.AVI");
    EXPECT_EQ(FormatOfName("x.WEBM"), Format::WebM);
    EXPECT_EQ(FormatOfName("x.apng"), Format::Apng);
    EXPECT_EQ(FormatOfName("x.gif"), Format::Avi);
}

// Every compressor of the list writes a file FFmpeg reads back whole.
TEST(VideoExport, EveryListedCompressorWritesItsCodec) {
    const Backend& backend = LoadVideoBackend();
    test::TempDir dir("korbelt-video");
    TAviWriter lister(backend);
    // The codec list begins with the uncompressed entry and, on this backend, holds at least six
    // items.
    const auto items = lister.FillCodecList();
    ASSERT_GE(items.size(), 6u);
    EXPECT_EQ(items.front(), "No Compression");
    for (const CodecEntry& c : backend.AviCodecs()) {
        SCOPED_TRACE(c.encoder);
        Animation a(test::TestDataDir() / "giflib/pic/fire.gif");
        TAviWriter writer(backend);
        writer.filename = (dir / (c.encoder + ".avi")).string();
        // A codec is chosen by the text "fourcc shortName", the same form the list offers.
        writer.ChooseCodec(c.fourcc + " " + c.shortName);
        writer.PixelFormat = 32;
        const ExportResult result = ExportAvi(writer, a.frames, {});
        auto probe = Probe(writer.filename);
        // The count is checked against what the export reports, because compressors may differ
        // from the raw writer in how frames are counted.
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(result.frames));
        EXPECT_EQ(probe["r_frame_rate"], "10/1");
    }
    // A fresh writer checks the refusals: an unknown fourcc, a 16-bit pixel format at
    // StartWriting, and a frame put before writing started.
    TAviWriter writer(backend);
    EXPECT_EQ(test::ErrorOf([&] { writer.ChooseCodec("QQQQ"); }), "No compressor for QQQQ available");
    writer.PixelFormat = 16;
    EXPECT_EQ(test::ErrorOf([&] { writer.StartWriting(); }), "Pixelformat not supported");
    EXPECT_EQ(test::ErrorOf([&] { writer.PutFrame(nullptr, 1, 1); }), "Video must be initialized.");
}

// MP4 and WebM last as long as the player plays the animation; animated PNG
// gives the composed frames exactly, transparency included; WebP keeps the
// frames and their times.
TEST(VideoExport, TimedFormatsKeepEachFramesTimeAndPixels) {
    const Backend& backend = LoadVideoBackend();
    test::TempDir dir("korbelt-video");
    Animation a(kTransparentPatches);
    int total = 0;
    // Timed formats are measured against DisplayMs of each delay, not against the raw delays, so
    // zero delays count as the player shows them.
    for (int i = 0; i < a.frames.count; ++i) total += DisplayMs(a.frames.delayMs(i));
    // Unlike AVI, MP4 and WebM carry one video frame per animation frame, and their container
    // duration must match the played time to within a millisecond.
    for (const auto& [format, name, codec] : {std::tuple{Format::Mp4, "a.mp4", "h264"}, std::tuple{Format::WebM, "a.webm", "vp9"}}) {
        SCOPED_TRACE(name);
        const ExportResult result = ExportTimed(backend, format, (dir / name).string(), 6000, a.frames, {});
        EXPECT_EQ(result.durationMs, total);
        auto probe = Probe(dir / name);
        EXPECT_EQ(probe["codec_name"], codec);
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(a.frames.count));
        EXPECT_NEAR(std::stod(probe["duration"]) * 1000, total, 1.0);
    }
    ExportTimed(backend, Format::Apng, (dir / "a.png").string(), 5000, a.frames, {});
    const auto decoded = test::DecodedByFfmpeg(dir / "a.png", a.frames.width, a.frames.height);
    // Transparency is kept here because animated PNG stores alpha.
    const auto pictures = a.Pictures(false);
    ASSERT_EQ(decoded.size(), pictures.size());
    for (size_t i = 0; i < decoded.size(); ++i)
        for (size_t p = 0; p < decoded[i].size(); ++p) {
            const uint32_t got = decoded[i][p], want = pictures[i][p];
            // Alpha must match at every pixel, but colour is compared only where the picture is
            // not fully transparent.
            ASSERT_EQ(got >> 24, want >> 24) << "frame " << i << " pixel " << p;
            if (want >> 24) {
                ASSERT_EQ(got, want) << "frame " << i << " pixel " << p;
            }
        }

    // WebP is read back through Qt's QImageReader. Its nextImageDelay, called after read, gives
    // the delay of the frame just read.
    ExportTimed(backend, Format::WebP, (dir / "a.webp").string(), 9000, a.frames, {});
    QImageReader reader(QString::fromStdString((dir / "a.webp").string()));
    EXPECT_EQ(reader.imageCount(), a.frames.count);
    int delays = 0;
    for (int i = 0; i < a.frames.count; ++i) {
        EXPECT_FALSE(reader.read().isNull()) << "frame " << i;
        delays += reader.nextImageDelay(); // the frame just read
    }
    EXPECT_EQ(delays, total);
}

// H.264 stores colour for pairs of pixels: an odd width or height gains a last
// column or row repeating the one before it.
TEST(VideoExport, OddSizesGrowByOneForH264) {
    const Backend& backend = LoadVideoBackend();
    test::TempDir dir("korbelt-video");
    const fs::path gif = dir / "odd.gif";
    // The 5 by 3 single-frame GIF has odd sides in both directions.
    const auto bytes = test::GifBuilder()
                           .Header("GIF89a", 5, 3)
                           .Control(0, 10, 0)
                           .Image(5, 3, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2})
                           .Trailer()
                           .bytes;
    std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Animation a(gif);
    ExportTimed(backend, Format::Mp4, (dir / "odd.mp4").string(), 5000, a.frames, {});
    auto probe = Probe(dir / "odd.mp4");
    // The width of 5 becomes 6 and the height of 3 becomes 4, each rounded up to the next even
    // number.
    EXPECT_EQ(probe["width"], "6");
    EXPECT_EQ(probe["height"], "4");
    ExportTimed(backend, Format::Apng, (dir / "odd.png").string(), 5000, a.frames, {});
    // Animated PNG has no such rule and keeps the odd width.
    EXPECT_EQ(Probe(dir / "odd.png")["width"], "5");
}

// Stopping an export leaves no file and an older file of that name as it was.
TEST(VideoExport, StoppingLeavesNoFileBehind) {
    const Backend& backend = LoadVideoBackend();
    test::TempDir dir("korbelt-video");
    Animation a(test::TestDataDir() / "giflib/pic/fire.gif");
    const fs::path old = dir / "old.mp4";
    std::ofstream(old) << "an older file";
    // The progress callback asks to stop once the reported percentage passes 50, which makes the
    // export throw EAbort.
    EXPECT_THROW(ExportTimed(backend, Format::Mp4, old.string(), 5000, a.frames, [](int percent) { return percent > 50; }),
                 EAbort);
    // The older file must still hold its original bytes exactly.
    EXPECT_EQ(test::ReadFile(old), std::vector<uint8_t>({'a', 'n', ' ', 'o', 'l', 'd', 'e', 'r', ' ', 'f', 'i', 'l', 'e'}));
    TAviWriter writer(backend);
    writer.filename = (dir / "stopped.AVI").string();
    EXPECT_THROW(ExportAvi(writer, a.frames, [](int percent) { return percent > 50; }), EAbort);
    EXPECT_FALSE(fs::exists(writer.filename));
    // The directory holds only the old file, so neither export left a partial output or temporary
    // file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "only the old file";
}

} // namespace
} // namespace korbelt::video

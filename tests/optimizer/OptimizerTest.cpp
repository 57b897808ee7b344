// The file optimiser: what each pass may and may not do, checked by what the
// animation shows before and after (giflib and the format's rules, see
// GiflibTimelineOf), and the file handling around it.
#include "document/GIFImage.h"
#include "playback/FrameComposer.h"
#include "document/GifBuilder.h"
#include "optimizer/Optimizer.h"
#include "optimizer/Thorough.h"
#include "platform/Errors.h"
#include "support/GifFiles.h"
#include "support/GiflibReference.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korbelt::gifmodel {
namespace {

namespace fs = std::filesystem;

struct Frame {
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<uint8_t> pixels;
    int delay = -1; // -1: no graphic control block
    int disposal = 0;
    int transparent = -1;
    std::vector<TGIFColor> local = {};
};

const TGIFColor kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kGray{128, 128, 128};

TGIFImage MakeSet(int w, int h, std::vector<TGIFColor> global, const std::vector<Frame>& frames, int loop = 0) {
    TGIFImage set;
    set.screenWidth = uint16_t(w);
    set.screenHeight = uint16_t(h);
    set.globalColorMap.entries = std::move(global);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        TGIFSubImage image;
        if (i == 0 && loop >= 0) {
            TGIFAppExtNSLoop l;
            std::copy_n("NETSCAPE2.0", 11, l.identifier.begin());
            l.loops = uint16_t(loop);
            image.extensions.push_back(l);
        }
        if (f.delay >= 0 || f.transparent >= 0 || f.disposal != 0) {
            TGIFGraphicControlExtension g;
            g.delay = uint16_t(std::max(f.delay, 0));
            g.SetDisposal(f.disposal);
            g.SetTransparent(f.transparent >= 0);
            g.transparentIndex = uint8_t(std::max(f.transparent, 0));
            image.extensions.push_back(g);
        }
        image.left = uint16_t(f.left);
        image.top = uint16_t(f.top);
        image.width = uint16_t(f.w);
        image.height = uint16_t(f.h);
        image.pixels = f.pixels;
        image.colorMap.entries = f.local;
        set.images.push_back(std::move(image));
    }
    return set;
}

std::vector<uint8_t> Fill(int w, int h, uint8_t v) { return std::vector<uint8_t>(size_t(w) * size_t(h), v); }

// The pixels of `w` x `h` filled with `outer`, and `inner` in the rectangle
// of `border` pixels in from each side.
std::vector<uint8_t> Framed(int w, int h, int border, uint8_t outer, uint8_t inner) {
    std::vector<uint8_t> p = Fill(w, h, outer);
    for (int y = border; y < h - border; ++y)
        for (int x = border; x < w - border; ++x) p[size_t(y) * size_t(w) + size_t(x)] = inner;
    return p;
}

std::string Difference(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    return test::TimelineDifference(test::GiflibTimelineOf(before), test::GiflibTimelineOf(after));
}

TGIFImage ReadSet(const std::vector<uint8_t>& bytes) {
    TGIFImage set;
    set.Read(bytes);
    return set;
}

// Runs one option set on a copy of `input` and writes it.
std::vector<uint8_t> OptimizedWith(const TGIFImage& input, OptimizeOptions options) {
    TGIFImage copy(input);
    OptimizeImages(copy, options);
    return copy.Write();
}

// ---------------------------------------------------------------------------
// What the passes must keep: hand-made animations where a pass, applied
// without care, would change what is shown or for how long.

TEST(OptimizeImages, KeepsWhatTheAnimationShows) {
    struct Case {
        const char* name;
        TGIFImage input;
    };
    const std::vector<TGIFColor> rgbw = {kRed, kGreen, kBlue, kWhite};
    const std::vector<Case> cases = {
        // Restoring the background clears the whole area afterwards: with its
        // see-through border cropped, the blue around it would stay.
        {"a cleared image keeps its see-through border",
         MakeSet(8, 8, rgbw,
                 {{0, 0, 8, 8, Fill(8, 8, 2), 10},
                  {0, 0, 8, 8, Framed(8, 8, 2, 3, 1), 10, 2, 3},
                  {7, 7, 1, 1, {0}, 10}})},
        // An image with nothing left to show goes, its time to the image before,
        // which gets a control block for it.
        {"a see-through copy after an image without a control block keeps its time",
         MakeSet(4, 4, rgbw, {{0, 0, 4, 4, Fill(4, 4, 0)}, {0, 0, 4, 4, Fill(4, 4, 0), 50}, {0, 0, 4, 4, Fill(4, 4, 1), 7}})},
        {"a first image with nothing to show keeps its time",
         MakeSet(4, 4, rgbw, {{0, 0, 4, 4, Fill(4, 4, 3), 100, 0, 3}, {0, 0, 4, 4, Fill(4, 4, 1), 10}})},
        // The image before is cleared after its time: meanwhile the screen shows nothing.
        {"a see-through image after a cleared one keeps its time",
         MakeSet(4, 4, rgbw,
                 {{0, 0, 4, 4, Fill(4, 4, 0), 10, 2}, {0, 0, 4, 4, Fill(4, 4, 3), 50, 0, 3}, {0, 0, 2, 2, Fill(2, 2, 1), 10}})},
        {"delays that would pass 65535 together stay apart",
         MakeSet(4, 4, rgbw, {{0, 0, 4, 4, Fill(4, 4, 0), 65000}, {0, 0, 4, 4, Fill(4, 4, 0), 1000}, {0, 0, 4, 4, Fill(4, 4, 1), 5}})},
        // Index 4 has no colour in the four-entry table (drawn black): it must
        // never become the see-through index merging appends. (The local
        // table of the last image gives the global images 3-bit codes.)
        {"a pixel past the table is never made see-through",
         MakeSet(4, 4, rgbw,
                 {{0, 0, 4, 4, Fill(4, 4, 1), 10},
                  {0, 0, 4, 4, {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, 10},
                  {0, 0, 4, 2, {0, 1, 2, 3, 4, 5, 6, 7}, 10, 0, -1,
                   {kRed, kGreen, kBlue, kWhite, kGray, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}})},
        {"the looping block of a later image moves to the first",
         [&rgbw] {
             TGIFImage s = MakeSet(4, 4, rgbw, {{0, 0, 4, 4, Fill(4, 4, 0), 10}, {0, 0, 4, 4, Fill(4, 4, 1), 10}}, -1);
             TGIFAppExtNSLoop l;
             std::copy_n("NETSCAPE2.0", 11, l.identifier.begin());
             l.loops = 3;
             s.images[1].extensions.push_back(l);
             return s;
         }()},
        // Images restoring what was before them are stepped over: the one
        // before them is what the screen shows under the next image.
        {"merging looks past images that restore the previous picture",
         MakeSet(6, 6, rgbw,
                 {{0, 0, 6, 6, Fill(6, 6, 2), 10},
                  {1, 1, 2, 2, Fill(2, 2, 0), 10, 3},
                  {0, 0, 6, 6, Framed(6, 6, 1, 2, 1), 10}})},
        // The red corner is taken away again before the last image draws its
        // own: that one must stay.
        {"an image restoring the previous picture takes its pixels away again",
         [&rgbw] {
             std::vector<uint8_t> last = Fill(16, 16, 2);
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 8; ++x) last[size_t(y * 16 + x)] = 0;
             last.back() = 3; // see-through: the red image keeps restoring what was before it
             return MakeSet(16, 16, rgbw,
                            {{0, 0, 16, 16, Fill(16, 16, 2), 10}, {0, 0, 8, 8, Fill(8, 8, 0), 10, 3},
                             {0, 0, 16, 16, last, 10, 0, 3}});
         }()},
        {"images on their own tables compare colours, not indices",
         MakeSet(8, 8, {},
                 {{0, 0, 8, 8, Fill(8, 8, 0), 10, 0, -1, {kRed, kGray}},
                  {0, 0, 8, 8, Framed(8, 8, 1, 1, 0), 10, 0, -1, {kGreen, kRed}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = c.input.Write();
        for (const OptimizeOptions options : {kOptimizeSetA, kOptimizeSetB}) {
            SCOPED_TRACE(options == kOptimizeSetA ? "set A" : "set B");
            EXPECT_EQ(Difference(before, OptimizedWith(c.input, options)), "");
            TGIFImage thorough(c.input);
            OptimizeImages(thorough, options);
            EncodeThoroughly(thorough);
            EXPECT_EQ(Difference(before, thorough.Write()), "") << "thorough";
        }
    }
}

TEST(OptimizeImages, MergesAnUnchangedFrameAwayAddingItsDelay) {
    const TGIFImage input = MakeSet(4, 4, {kRed, kGreen, kBlue, kWhite},
                                    {{0, 0, 4, 4, Fill(4, 4, 0), 10}, {0, 0, 4, 4, Fill(4, 4, 0), 20},
                                     {0, 0, 4, 4, Framed(4, 4, 1, 0, 1), 5}});
    const TGIFImage out = ReadSet(OptimizedWith(input, kOptimizeSetB));
    ASSERT_EQ(out.images.size(), 2u);
    EXPECT_EQ(out.images[0].Delay(), 30);
    EXPECT_EQ(out.images[1].Delay(), 5);
    // Only the changed middle is left of the last frame.
    EXPECT_EQ(out.images[1].width, 2);
    EXPECT_EQ(out.images[1].left, 1);
}

TEST(OptimizeImages, ImagesOnTheGlobalTableShareOneNewSeeThroughEntry) {
    const TGIFImage input = MakeSet(4, 4, {kRed, kGreen, kBlue, kWhite},
                                    {{0, 0, 4, 4, Fill(4, 4, 0), 10},
                                     {0, 0, 4, 4, Framed(4, 4, 1, 0, 1), 10},
                                     {0, 0, 4, 4, Framed(4, 4, 1, 0, 2), 10},
                                     {0, 0, 4, 4, Framed(4, 4, 1, 0, 3), 10}});
    TGIFImage out(input);
    OptimizeImages(out, kOptimizeSetB);
    EXPECT_EQ(out.globalColorMap.Count(), 5);
    EXPECT_EQ(Difference(input.Write(), out.Write()), "");
}

TEST(OptimizeImages, ColourTables) {
    // Entries in order of use stay as they are, unused ones included.
    TGIFImage inOrder = MakeSet(4, 4, {kRed, kGreen, kBlue, kWhite}, {{0, 0, 4, 4, Framed(4, 4, 1, 0, 1)}});
    OptimizeImages(inOrder, kOptimizeSetB);
    EXPECT_EQ(inOrder.globalColorMap.entries, (std::vector<TGIFColor>{kRed, kGreen, kBlue, kWhite}));
    EXPECT_TRUE(inOrder.globalColorMap.SortedFlag);

    // Otherwise: ordered by use, cut after the last used entry; the screen's
    // background index follows its colour, which keeps its entry.
    TGIFImage reordered = MakeSet(4, 4, {kRed, kGreen, kBlue, kWhite, kGray}, {{0, 0, 4, 4, Framed(4, 4, 1, 2, 1)}});
    reordered.background = 3;
    const std::vector<uint8_t> before = reordered.Write();
    OptimizeImages(reordered, kOptimizeSetB);
    EXPECT_EQ(reordered.globalColorMap.entries, (std::vector<TGIFColor>{kBlue, kGreen, kWhite}));
    EXPECT_EQ(reordered.globalColorMap.entries[reordered.background], kWhite);
    EXPECT_EQ(Difference(before, reordered.Write()), "");
}

// ---------------------------------------------------------------------------
// The file optimiser

TEST(OptimizeGifData, AnAnimationIsTriedTwiceAStillOnce) {
    const std::vector<TGIFColor> rgbw = {kRed, kGreen, kBlue, kWhite};
    for (const auto& [frames, runs] :
         std::vector<std::pair<std::vector<Frame>, int>>{{{{0, 0, 4, 4, Fill(4, 4, 1), 10}}, 1},
                                                         {{{0, 0, 4, 4, Fill(4, 4, 1), 10}, {0, 0, 4, 4, Fill(4, 4, 2), 10}}, 2}}) {
        int starts = 0;
        const auto result = optimizer::OptimizeGifData(MakeSet(4, 4, rgbw, frames).Write(),
                                                       [&](ProgressStage s, int, const std::string& text) {
                                                           EXPECT_EQ(text, kOptimizingText);
                                                           starts += s == ProgressStage::Starting;
                                                       });
        EXPECT_EQ(starts, runs);
        EXPECT_FALSE(result.encodeFailed);
    }
}

// A file whose first image has small codes; the second image's full local
// table makes the optimiser's writer give every image on the global table
// 8-bit codes, so its result is larger.
std::vector<uint8_t> FileTheOptimiserMakesLarger() {
    test::GifBuilder g;
    g.Text("GIF89a").Word(200).Word(100).Raw({0xF0, 0, 0}).Raw({0, 0, 0, 255, 255, 255});
    std::vector<uint8_t> noise(200 * 100);
    uint32_t seed = 7;
    for (auto& p : noise) p = uint8_t((seed = seed * 1103515245u + 12345u) >> 31);
    g.Raw({0x2C}).Word(0).Word(0).Word(200).Word(100).Raw({0});
    LzwEncodeIndices(noise.data(), 200, 100, 200, 2, false, LzwFullTable::Clear, g.bytes);
    g.Raw({0x2C}).Word(0).Word(0).Word(16).Word(16).Raw({0x87});
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        g.Raw({i, 255 - i, i / 2});
        all[size_t(i)] = uint8_t(i);
    }
    LzwEncodeIndices(all.data(), 16, 16, 16, 8, false, LzwFullTable::Clear, g.bytes);
    return g.Trailer().bytes;
}

TEST(OptimizeGifFile, WritesBackOnlyASmallerWholeResult) {
    test::TempDir dir("korbelt-optimize");
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    };

    // Larger: untouched, and the reduction is negative.
    const auto larger = FileTheOptimiserMakesLarger();
    const fs::path largerPath = write("larger.gif", larger);
    const auto grown = optimizer::OptimizeGifFile(largerPath.string(), true);
    EXPECT_GT(grown.newSize, grown.oldSize);
    EXPECT_LT(grown.ReductionPercent(), 0);
    EXPECT_FALSE(grown.written);
    EXPECT_EQ(test::ReadFile(largerPath), larger);

    // Damaged: never written back, though its result is smaller.
    const auto cut = test::CutNoisyFile();
    const fs::path cutPath = write("cut.gif", cut);
    const auto damaged = optimizer::OptimizeGifFile(cutPath.string(), true);
    EXPECT_TRUE(damaged.damaged);
    EXPECT_FALSE(damaged.written);
    EXPECT_EQ(test::ReadFile(cutPath), cut);

    // Smaller: replaced, keeping the file's permissions.
    const auto wasteful = MakeSet(40, 40, {kRed, kGreen, kBlue, kWhite},
                                  {{0, 0, 40, 40, Fill(40, 40, 1), 10}, {0, 0, 40, 40, Fill(40, 40, 1), 10},
                                   {0, 0, 40, 40, Framed(40, 40, 10, 1, 2), 10}})
                              .Write();
    const fs::path path = write("wasteful.gif", wasteful);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto smaller = optimizer::OptimizeGifFile(path.string(), true);
    EXPECT_TRUE(smaller.written);
    EXPECT_EQ(test::ReadFile(path), smaller.bytes);
    EXPECT_LT(smaller.newSize, wasteful.size());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Difference(wasteful, smaller.bytes), "");

    // Stopped (Esc) halfway: the file stays.
    const fs::path again = write("again.gif", wasteful);
    EXPECT_THROW(optimizer::OptimizeGifFile(again.string(), true,
                                            [](ProgressStage, int percent, const std::string&) {
                                                if (percent > 50) throw EAbort();
                                            }),
                 EAbort);
    EXPECT_EQ(test::ReadFile(again), wasteful);

    EXPECT_THROW(optimizer::OptimizeGifFile((dir / "missing.gif").string(), true), EReadError);
}

// The timeline as the editor's own reader and composer see it, for files
// giflib refuses (it stops at a comment made of empty sub-blocks, say).
test::GiflibTimeline DocumentTimeline(const std::vector<uint8_t>& bytes) {
    test::GiflibTimeline t;
    korbelt::TGIFImage doc;
    doc.ReadGif(bytes.data(), bytes.size());
    doc.DecodeFrames();
    t.ok = !doc.HasDamage() && doc.FrameCount() > 0;
    t.width = doc.LogicalWidth();
    t.height = doc.LogicalHeight();
    t.loopCount = doc.LoopOn() ? doc.LoopCount() : -1;
    TFrameComposer composer;
    for (int i = 0; i < doc.FrameCount(); ++i) {
        const TBitmap& b = composer.Compose(doc, i, true);
        std::vector<uint32_t> rgba(size_t(b.Width()) * size_t(b.Height()));
        for (int y = 0; y < b.Height(); ++y) b.ReadRowBGRA(y, 0, b.Width(), rgba.data() + size_t(y) * size_t(b.Width()));
        // Where nothing is drawn the composer leaves its key colour.
        const TColor key = composer.KeyColor();
        for (uint32_t& p : rgba)
            if ((p >> 24) == 0 || (key != clNone && RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)) == key)) p = 0;
        const int delay = doc.FrameAt(i).DelayMs() / 10;
        if (!t.shown.empty() && t.shown.back().rgba == rgba)
            t.shown.back().delay += delay;
        else
            t.shown.push_back({std::move(rgba), delay});
    }
    return t;
}

// The promise of the optimiser, on every real file the editor reads whole:
// the same pictures for the same times, the same looping, never larger; the
// thorough result never larger than the standard one. giflib and the
// editor's reader both read every result whole.
TEST(OptimizeGifData, RealFilesShowTheSameAndNeverGrow) {
    int optimised = 0, thoroughSmaller = 0;
    for (const auto& path : test::AllGifFiles()) {
        korbelt::TGIFImage doc;
        try {
            doc.ReadGifFile(path.string());
            doc.DecodeFrames();
        } catch (const std::exception&) {
            continue;
        }
        if (doc.FrameCount() == 0 || doc.HasDamage()) continue;
        SCOPED_TRACE(path.string());
        const auto input = test::ReadFile(path);
        const auto standard = optimizer::OptimizeGifData(input);
        const auto thorough = optimizer::OptimizeGifData(input, {}, optimizer::Effort::Thorough);
        EXPECT_EQ(thorough.damaged, standard.damaged);
        if (standard.Worthwhile()) {
            EXPECT_LE(thorough.newSize, standard.newSize);
        }
        thoroughSmaller += thorough.newSize < standard.newSize;
        for (const auto* result : {&standard, &thorough}) {
            if (!result->Worthwhile()) continue;
            SCOPED_TRACE(result == &standard ? "standard" : "thorough");
            ++optimised;
            const auto reference = test::GiflibTimelineOf(input);
            const auto after = test::GiflibTimelineOf(result->bytes);
            const auto editorBefore = DocumentTimeline(input);
            EXPECT_TRUE(after.ok) << "giflib cannot read the result";
            if (reference.ok)
                EXPECT_EQ(test::TimelineDifference(reference, after), "");
            else
                EXPECT_EQ(test::TimelineDifference(editorBefore, DocumentTimeline(result->bytes)), "");
            // Where the editor shows the input as the format says, it shows the result the same.
            // (It knows see-through pixels by colour: some files draw that colour too.)
            if (reference.ok && test::TimelineDifference(reference, editorBefore).empty()) {
                EXPECT_EQ(test::TimelineDifference(editorBefore, DocumentTimeline(result->bytes)), "")
                    << "as the editor reads it";
            }
            gifmodel::TGIFImage back;
            EXPECT_NO_THROW(back.Read(result->bytes));
        }
    }
    EXPECT_GT(optimised, 20);
    EXPECT_GT(thoroughSmaller, 20);
}

} // namespace
} // namespace korbelt::gifmodel

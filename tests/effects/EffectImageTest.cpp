// The wizard's effect table and its frame building, shared by the window and korbelt-tool.
#include "effects/EffectImage.h"
#include "EffectTestPictures.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace korbelt;
using namespace korbelt::effects;
using namespace korbelt::effects::test;

// Checks the effect table shared by the window and the tool: lookup of effects by name, how
// TEffectImage applies a table row to its own 24-bit copy of a picture, and how BuildEffectFrames
// fills a TGIFImage with frames of rising strength, limited settings, progress reports and an
// abort. The Build helper runs Lightness on one black pixel, so each frame's strength can be read
// back from its blue byte and compared as a plain list of numbers. The last test checks that
// WithSeeThroughKept keeps the transparency key's pixels on the key and gives that colour to no
// other pixel.
TEST(EffectImage, NamesAreFoundWithoutRegardToCaseOrDashes) {
    EXPECT_STREQ(EffectNames()[0], "Gaussian Blur");
    // Index 13 is listed under the spelling "Solorize"; the cases below find it by that name and
    // by "solarize" too.
    EXPECT_STREQ(EffectNames()[13], "Solorize");
    EXPECT_STREQ(EffectNames()[14], "Posterize");
    // Case and dashes are ignored, but an underscore, a doubled space, a partial name or an empty
    // string all give -1.
    const std::pair<const char*, int> cases[] = {{"Gaussian Blur", 0},
                                                 {"gaussian-blur", 0},
                                                 {"GAUSSIAN BLUR", 0},
                                                 {"Add-Color-Noise", 3},
                                                 {"antialias", 4},
                                                 {"Solorize", 13},
                                                 {"solarize", 13},
                                                 {"Solarize", 13},
                                                 {"posterize", 14},
                                                 {"Twist", 10},
                                                 {"", -1},
                                                 {"blur", -1},
                                                 {"gaussian_blur", -1},
                                                 {"Gaussian  Blur", -1}};
    for (const auto& [name, index] : cases)
        EXPECT_EQ(EffectIndexByName(name), index) << '"' << name << '"';
    // Every name in the table must lead back to its own index.
    for (int i = 0; i < kEffectCount; ++i)
        EXPECT_EQ(EffectIndexByName(EffectNames()[size_t(i)]), i);
}

TEST(EffectImage, SetPictureWorksOnA24BitCopy) {
    TBitmap source(4, 3, PixelFormat::pf8bit);
    source.SetPalette({{10, 20, 30, 0}, {200, 100, 50, 0}});
    // Pixel (2, 1) takes palette entry 1, so the 24-bit copy must show that entry's colour.
    source.ScanLine(1)[2] = 1;
    TNoiseRandom noise;
    TEffectImage image(noise);
    image.SetPicture(source);
    EXPECT_EQ(image.Picture().GetPixelFormat(), PixelFormat::pf24bit);
    EXPECT_EQ(image.Picture().Pixel(2, 1), source.Pixel(2, 1));
    image.EffectByIndex(7, 100); // darkness 200
    EXPECT_EQ(source.GetPixelFormat(), PixelFormat::pf8bit) << "the source is not touched";
    // The source still reads as palette entry 1: blue 200, green 100, red 50 in RGBQuad order,
    // packed as a TColor with red in the low byte.
    EXPECT_EQ(source.Pixel(2, 1), TColor(50 << 0 | 100 << 8 | 200 << 16));
}

TEST(EffectImage, EachRowOfTheTableCallsItsFilterWithTheMappedStrength) {
    struct Case {
        int index, c;
        const char* filter;
        int amount; // the filter's own amount the row gives for c
        // How many times the filter runs; the AntiAlias row has no amount and repeats c times, so
        // c 3 means three passes.
        int times = 1;
    };
    // The rows map c to a filter's own amount in different ways: c 10 gives 30 for the noise rows,
    // c 20 gives 60 for Contrast, c 50 gives Saturation 128 but c 100 gives 0, Twist goes from 101
    // at c 50 down to 1 at c 100, and Posterize reaches 256 at c 100.
    const Case cases[] = {
        {0, 2, "GaussianBlur", 2},    {1, 4, "SplitBlur", 4},     {2, 10, "AddMonoNoise", 30},
        {3, 10, "AddColorNoise", 30}, {4, 3, "AntiAlias", 1, 3},  {5, 20, "Contrast", 60},
        {6, 30, "Lightness", 60},     {7, 30, "Darkness", 60},    {8, 50, "Saturation", 128},
        {8, 100, "Saturation", 0},    {9, 7, "Mosaic", 3},        {10, 50, "Twist", 101},
        {10, 100, "Twist", 1},        {11, 37, "Tile", 3},        {12, 29, "Trace", 2},
        {13, 50, "Solorize", 128},    {14, 50, "Posterize", 128}, {14, 100, "Posterize", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + ", c " + std::to_string(c.c));
        // Two generators made the same way, so the noise rows draw the same numbers through the
        // wizard as through the direct call.
        TNoiseRandom wizardNoise, ownNoise;
        TEffectImage image(wizardNoise);
        image.SetPicture(Blocks(17, 16));
        image.EffectByIndex(c.index, c.c);
        TBitmap expected = Blocks(17, 16);
        for (int i = 0; i < c.times; ++i)
            Apply(c.filter, expected, c.amount, ownNoise);
        EXPECT_EQ(Hex(image.Picture()), Hex(expected));
        // Without this check a row that changed nothing would still pass the comparison above.
        EXPECT_NE(Hex(image.Picture()), Hex(Blocks(17, 16))) << "the case shows nothing";
    }
    // Indexes outside 0 to 14 leave the picture untouched.
    for (int index : {-1, 15, 99}) {
        TNoiseRandom noise;
        TEffectImage image(noise);
        image.SetPicture(Blocks(6, 6));
        image.EffectByIndex(index, 50);
        EXPECT_EQ(Hex(image.Picture()), Hex(Blocks(6, 6))) << index;
    }
}

namespace {
// A black pixel made lighter by 2 x c shows the strength of each frame as its blue byte.
struct Built {
    // One entry per frame, read from the blue byte halved.
    std::vector<int> strengths; // -1 for the source frame (first, or last when reversed)
    std::vector<int> delays;
    bool complete;
};

// The settings' effect index is overwritten, so callers pass -1 there.
Built Build(EffectFrameSettings settings, const ProgressHandler& progress = {}) {
    // Lightness by 2 x c on black gives blue 2 x c, from which each frame's strength is read back.
    settings.effectIndex = 6; // Lightness
    const TBitmap black(1, 1, PixelFormat::pf24bit);
    TNoiseRandom noise;
    TGIFImage animation;
    // BuildEffectFrames must drop this frame; the expected lists hold frameCount + 1 entries and
    // no more.
    animation.AppendFrame(&black); // left over from an earlier build
    Built b;
    b.complete = BuildEffectFrames(black, settings, noise, animation, progress);
    for (int i = 0; i < animation.FrameCount(); ++i) {
        const TBitmap& picture = animation.FrameAt(i).DecodedBitmap();
        const int blue = picture.Pixel(0, 0) >> 16 & 0xFF;
        b.strengths.push_back(
            i == (settings.reverse ? animation.FrameCount() - 1 : 0) && blue == 0 ? -1 : blue / 2);
        b.delays.push_back(animation.FrameAt(i).DelayMs());
    }
    return b;
}
} // namespace

TEST(EffectImage, BuildEffectFramesStepsTheStrength) {
    struct Case {
        double frames, strength;
        bool reverse;
        std::vector<int> strengths; // -1: the source
    };
    // Five frames to 100 step by 20 after the source; reversed, the steps run down from 80 to 0
    // and the source comes last. 150 frames and strength 150 are limited to 100 each, giving 101
    // entries one strength apart.
    const Case cases[] = {
        {5, 100, false, {-1, 20, 40, 60, 80, 100}},
        {5, 100, true, {80, 60, 40, 20, 0, -1}},
        {3, 1, false, {-1, 0, 1, 1}},    // Round(1/3), Round(2/3), 1
        {2, 3, false, {-1, 2, 3}},       // Round(1.5) = 2, a half to even
        {4, 10, true, {8, 5, 2, 0, -1}}, // Round(7.5) = 8, Round(2.5) = 2
        {150, 150, false, {}},           // both held at 100: checked below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames to " + std::to_string(c.strength) +
                     (c.reverse ? " reversed" : ""));
        // Fields in order: effect index, frame count, strength, duration, reverse; the duration
        // unit is 10 ms, so 10 means 100 ms.
        const Built b = Build({-1, c.frames, c.strength, 10, c.reverse});
        EXPECT_TRUE(b.complete);
        if (!c.strengths.empty()) {
            EXPECT_EQ(b.strengths, c.strengths);
        } else {
            ASSERT_EQ(b.strengths.size(), 101u);
            EXPECT_EQ(b.strengths[1], 1);
            EXPECT_EQ(b.strengths[100], 100);
        }
        EXPECT_EQ(b.delays, std::vector<int>(b.strengths.size(), 100))
            << "duration 10 is 0.1 s for every frame";
    }
}

TEST(EffectImage, BuildEffectFramesLimitsTheDuration) {
    // Durations above 2000 are held at 2000, that is 20000 ms, whatever the frame count.
    EXPECT_EQ(Build({-1, 2, 100, 5000, false}).delays, (std::vector<int>{20000, 20000, 20000}));
    EXPECT_EQ(Build({-1, 1, 100, 2000, false}).delays, (std::vector<int>{20000, 20000}));
    EXPECT_EQ(Build({-1, 1, 100, 12.5, false}).delays, (std::vector<int>{120, 120})) << "Round(12.5) = 12";
    // Frame count 500 and strength 101 fall to 100, duration 32767 to 2000; the index and the
    // reverse flag pass through unchanged.
    const EffectFrameSettings limited = LimitEffectFrameSettings({3, 500, 101, 32767, true});
    EXPECT_EQ(limited.frameCount, 100);
    EXPECT_EQ(limited.strength, 100);
    EXPECT_EQ(limited.duration, 2000);
    EXPECT_EQ(limited.effectIndex, 3);
    EXPECT_TRUE(limited.reverse);
}

TEST(EffectImage, BuildEffectFramesReportsProgressAndStopsWhenAborted) {
    std::vector<int> percents;
    const Built all =
        Build({-1, 4, 100, 10, false}, [&](ProgressStage stage, int percent, const std::string&) {
            EXPECT_EQ(stage, ProgressStage::Running);
            percents.push_back(percent);
        });
    EXPECT_TRUE(all.complete);
    // One report per built frame, frame i of 4 giving i x 100 / 4 percent.
    EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100}));

    for (bool reverse : {false, true}) {
        int calls = 0;
        const Built stopped = Build({-1, 4, 100, 10, reverse}, [&](ProgressStage, int, const std::string&) {
            // An EAbort on the second report ends the build; BuildEffectFrames returns false
            // instead of passing the exception on.
            if (++calls == 2) throw EAbort();
        });
        EXPECT_FALSE(stopped.complete);
        // What was built stays, with its delays; a reversed build never reached its source frame.
        EXPECT_EQ(stopped.strengths, (reverse ? std::vector<int>{75, 50} : std::vector<int>{-1, 25, 50}));
        EXPECT_EQ(stopped.delays, std::vector<int>(stopped.strengths.size(), 100));
    }
    // Other errors are the caller's to show.
    EXPECT_THROW(
        Build({-1, 4, 100, 10, false}, [](ProgressStage, int, const std::string&) { throw EReadError("x"); }),
        EReadError);
}

TEST(EffectImage, EveryEffectFrameStartsFromTheSource) {
    // Twist on a picture with a bright corner: frames built one from another would drift further.
    const TBitmap source = Noisy(12, 10);
    TNoiseRandom noise;
    TGIFImage animation;
    // Twist in two steps to strength 100: frame 2 must equal one Twist at full strength on the
    // source.
    ASSERT_TRUE(BuildEffectFrames(source, {10, 2, 100, 10, false}, noise, animation));
    ASSERT_EQ(animation.FrameCount(), 3);
    TEffectImage image(noise);
    image.SetPicture(source);
    image.EffectByIndex(10, 100);
    EXPECT_EQ(Hex(animation.FrameAt(2).DecodedBitmap()), Hex(image.Picture()));
    // Frame 0 is the source itself, unchanged.
    EXPECT_EQ(Hex(animation.FrameAt(0).DecodedBitmap()), Hex(source));
}

TEST(EffectImage, SeeThroughPixelsKeepTheKeyAndNoOtherPixelTakesIt) {
    // More colours than a palette holds: the mapping merges some, and the key must not be among them.
    const TColor key = RGB(0, 255, 0);
    TBitmap source = Noisy(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x + y) % 7 == 0) source.SetPixel(x, y, key);
    TBitmap effected = source;
    Effect_Lightness(effected, 60); // the key's pixels are no longer the key
    for (ColorMapping mapping : {cmFrequency, cmCut666}) {
        SCOPED_TRACE(int(mapping));
        // The effect's picture comes first; the source only shows which pixels are see-through.
        const TBitmap kept = WithSeeThroughKept(effected, source, key, mapping);
        ASSERT_TRUE(kept.HasPalette());
        int keyEntries = 0;
        for (const RGBQuad& q : kept.Palette())
            keyEntries += ColorOf(q) == key;
        EXPECT_EQ(keyEntries, 1) << "the encoder finds the key's entry by its colour";
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                const bool clear = source.Pixel(x, y) == key;
                // A pixel shows the key exactly where the source had it.
                EXPECT_EQ(kept.Pixel(x, y) == key, clear) << x << "," << y;
                if (!clear) {
                    // Visible pixels keep a colour near the effect's (at most the mapping's error).
                    const TColor want = effected.Pixel(x, y), got = kept.Pixel(x, y);
                    // The summed channel error allowed for a visible pixel is 96.
                    EXPECT_LE(std::abs(GetRValue(got) - GetRValue(want)) +
                                  std::abs(GetGValue(got) - GetGValue(want)) +
                                  std::abs(GetBValue(got) - GetBValue(want)),
                              96)
                        << x << "," << y;
                }
            }
    }
    // Exactly 256 colours, all seen: the entry given up for the key had pixels, which move to their nearest.
    const auto full = [](int x, int y, uint8_t* p) {
        // 16 blue levels by 16 green levels give exactly 256 distinct colours, so a palette has no
        // free entry for the key.
        p[0] = 7, p[1] = uint8_t(y * 16), p[2] = uint8_t((x % 16) * 16);
    };
    const TBitmap allUsed = Picture24(17, 16, full); // the last column repeats the first
    TBitmap keyed = allUsed;
    for (int y = 0; y < 16; ++y)
        keyed.SetPixel(16, y, key);
    // Only column 16 of the source is keyed, so only that column may come out as the key, and
    // column 0 keeps its own colour.
    const TBitmap kept = WithSeeThroughKept(allUsed, keyed, key, cmFrequency);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 17; ++x)
            EXPECT_EQ(kept.Pixel(x, y) == key, x == 16) << x << "," << y;

    // Without a key the effect's picture is used as it is.
    EXPECT_TRUE(WithSeeThroughKept(effected, source, clNone, cmFrequency).SharesPixelsWith(effected));
}

// Composing the picture a player shows: positions, transparency, disposal,
// the key colour, the start frame and sequential reuse.
#include "playback/FrameComposer.h"
#include "playback/PlayerCore.h"
#include "support/ErrorOf.h"
#include "document/GifBuilder.h"
#include "support/GifFiles.h"

#include "platform/picture/Canvas.h"

#include <gtest/gtest.h>

using namespace korbelt;

namespace {

struct FrameSpec {
    int width, height;
    TColor color;
    int left = 0, top = 0;
    uint8_t disposal = 0;
    TColor transparency = clNone;
    // A square of this colour in the middle of the frame (clNone: none).
    TColor hole = clNone;
};

TBitmap Solid(const FrameSpec& f) {
    TBitmap b(f.width, f.height, PixelFormat::pf24bit);
    TBitmapCanvas canvas(b);
    canvas.BrushColor = f.color;
    canvas.FillRect({0, 0, f.width, f.height});
    if (f.hole != clNone) {
        canvas.BrushColor = f.hole;
        canvas.FillRect({f.width / 4, f.height / 4, f.width - f.width / 4, f.height - f.height / 4});
    }
    return b;
}

void Build(TGIFImage& doc, std::initializer_list<FrameSpec> frames, int current = 0) {
    for (const FrameSpec& f : frames) {
        const TBitmap b = Solid(f);
        TGIFFrame& frame = doc.FrameAt(doc.AppendFrame(&b));
        frame.SetLeftTop(f.left, f.top);
        frame.SetDisposalMode(f.disposal);
        frame.SetTransparencyColor(f.transparency);
        frame.SetDelayMs(100);
    }
    doc.SetCurrentIndex(current);
}

constexpr TColor kWindow = clWhite;
constexpr TColor kGreen = RGB(0, 200, 0);

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

} // namespace

// Disposal of frame 1 (a 4 x 4 blue square at (2, 2) on a 10 x 10 red
// frame 0) as seen in frame 2 (a 1 x 1 black frame in a corner), reached both
// by stepping from frame 1 and by composing frame 2 from scratch. What a
// cleared rectangle shows depends on the animation: the current frame's
// transparency colour, else the background colour of a transparent
// animation, else the window colour.
TEST(Composer, disposalOfAFrameAsTheNextFrameSeesIt) {
    constexpr TColor kYellow = RGB(255, 255, 0);
    struct Case {
        const char* what;
        uint8_t disposal;
        TColor backgroundColor; // of the animation
        TColor transparency0;   // of frame 0, the current frame
        TColor transparency2;   // of frame 2 (a colour it does not have: only makes the animation transparent)
        TColor expected;        // at (3, 3) in frame 2
    } cases[] = {
        {"undefined: left in place", 0, clNone, clNone, clNone, clBlue},
        {"leave", 1, clNone, clNone, clNone, clBlue},
        {"background of an opaque animation: the window colour", 2, kYellow, clNone, clNone, kWindow},
        {"background of a transparent animation", 2, kYellow, clNone, kGreen, kYellow},
        {"background without a background colour", 2, clNone, clNone, kGreen, kWindow},
        {"background with a key colour", 2, kYellow, kGreen, clNone, kGreen},
        {"previous", 3, clNone, clNone, clNone, clRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGIFImage doc;
        Build(doc, {{10, 10, clRed, 0, 0, 0, c.transparency0},
                    {4, 4, clBlue, 2, 2, c.disposal},
                    {1, 1, clBlack, 9, 9, 0, c.transparency2}});
        doc.SetBackgroundColor(c.backgroundColor);
        TFrameComposer stepping, fresh;
        stepping.Compose(doc, 0, true);
        EXPECT_EQ(stepping.Compose(doc, 1, true).Pixel(3, 3), clBlue);
        const TBitmap& stepped = stepping.Compose(doc, 2, true);
        EXPECT_EQ(stepped.Pixel(3, 3), c.expected);
        EXPECT_EQ(stepped.Pixel(9, 9), clBlack);
        EXPECT_EQ(stepped.Pixel(0, 0), clRed);
        // Only a frame that restores the previous picture cannot be continued.
        EXPECT_EQ(stepping.Continued(), c.disposal != 3);
        EXPECT_TRUE(SamePixels(stepped, fresh.Compose(doc, 2, true)));
    }
}

// A frame that restores the previous picture never becomes part of a later
// frame's background, however far later.
TEST(Composer, restorePreviousNeverReachesLaterFrames) {
    TGIFImage doc;
    Build(doc, {{10, 10, clRed}, {4, 4, clBlue, 2, 2, 3}, {1, 1, clBlack, 9, 9}, {1, 1, clBlack, 0, 9}});
    TFrameComposer composer;
    for (int i = 0; i < 4; ++i) composer.Compose(doc, i, true);
    EXPECT_EQ(composer.Compose(doc, 3, true).Pixel(3, 3), clRed);
    TFrameComposer fresh;
    EXPECT_EQ(fresh.Compose(doc, 3, true).Pixel(3, 3), clRed);
}

// The current frame's transparency colour is the key: the picture starts in
// it, a frame's own pixels of its transparency colour are left out, and with
// Transparent the bitmap says so.
TEST(Composer, keyColourOfTheCurrentFrame) {
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        TGIFImage doc;
        // Frame 0 covers the left half only and has a green hole; frame 1 is opaque.
        Build(doc, {{8, 10, clRed, 0, 0, 0, kGreen, kGreen}, {2, 2, clBlue, 14, 0}});
        doc.SetCurrentIndex(0);
        TFrameComposer composer;
        const TBitmap& picture = composer.Compose(doc, 0, transparent);
        EXPECT_EQ(composer.KeyColor(), kGreen);
        EXPECT_EQ(picture.Pixel(4, 5), kGreen);  // the hole: left out, the key shows
        EXPECT_EQ(picture.Pixel(12, 5), kGreen); // no frame there
        EXPECT_EQ(picture.Pixel(0, 0), clRed);
        EXPECT_EQ(picture.Transparent(), transparent);
        if (transparent) {
            EXPECT_EQ(picture.TransparentColor(), kGreen);
        }
        // With an opaque current frame there is no key.
        doc.SetCurrentIndex(1);
        TFrameComposer other;
        other.Compose(doc, 0, transparent);
        EXPECT_EQ(other.KeyColor(), clNone);
    }
}

TEST(Composer, startFrameIsTheLatestFrameThatHidesAllBefore) {
    struct Case {
        const char* what;
        std::initializer_list<FrameSpec> frames;
        int a, expected;
    } cases[] = {
        {"no full frame after 0", {{10, 10, clRed}, {4, 4, clBlue}, {4, 4, clBlue}}, 2, 0},
        {"an opaque full frame", {{10, 10, clRed}, {10, 10, clBlue}, {4, 4, clBlue}}, 2, 1},
        {"the frame itself", {{10, 10, clRed}, {4, 4, clBlue}, {10, 10, clBlue}}, 2, 2},
        {"a transparent full frame does not hide", {{10, 10, clRed}, {10, 10, clBlue, 0, 0, 0, kGreen}, {4, 4, clBlue}}, 2, 0},
        {"unless it is cleared before a", {{10, 10, clRed}, {10, 10, clBlue, 0, 0, 2, kGreen}, {4, 4, clBlue}}, 2, 1},
        {"a cleared frame is no start for itself", {{10, 10, clRed}, {4, 4, clBlue}, {10, 10, clBlue, 0, 0, 2, kGreen}}, 2, 0},
        {"an opaque frame that restores the previous picture hides nothing", {{10, 10, clRed}, {10, 10, clBlue, 0, 0, 3}, {4, 4, clBlue}}, 2, 0},
        {"the frame before it does", {{10, 10, clRed}, {10, 10, kGreen}, {10, 10, clBlue, 0, 0, 3}, {4, 4, clBlue}}, 3, 1},
        {"but it starts itself", {{10, 10, clRed}, {4, 4, clBlue}, {10, 10, clBlue, 0, 0, 3}}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGIFImage doc;
        Build(doc, c.frames);
        EXPECT_EQ(ComposeStartFrame(doc, c.a), c.expected);
    }
}

// An opaque full-screen frame that restores the previous picture leaves the
// picture before it for the next frame: red, not the window colour.
TEST(Composer, aFullScreenFrameRestoringThePreviousPictureLeavesThatPicture) {
    TGIFImage doc;
    Build(doc, {{10, 10, clRed}, {10, 10, clBlue, 0, 0, 3}, {2, 2, clBlack, 4, 4}});
    TFrameComposer stepping, fresh;
    stepping.Compose(doc, 0, true);
    EXPECT_EQ(stepping.Compose(doc, 1, true).Pixel(0, 0), clBlue);
    EXPECT_EQ(stepping.Compose(doc, 2, true).Pixel(0, 0), clRed);
    EXPECT_EQ(fresh.Compose(doc, 2, true).Pixel(0, 0), clRed);
    EXPECT_EQ(fresh.Compose(doc, 2, true).Pixel(4, 4), clBlack);
}

// A frame made transparent by its palette index: entries 1 and 3 hold the same
// colour and only 3 is transparent. Entry 1 is drawn, as any colour; entry 3
// leaves what lies beneath. With the key colour of the picture (frame 0's),
// the drawn pixels of that colour keep their alpha and the others have none.
TEST(Composer, theTransparentIndexNotItsColourIsLeftOut) {
    constexpr uint8_t kRed[3] = {0xD0, 0x20, 0x20}, kKey[3] = {0x30, 0xA0, 0x50};
    constexpr TColor key = RGB(0x30, 0xA0, 0x50), red = RGB(0xD0, 0x20, 0x20);
    // Frame 0 (4 x 2, entries 0 1 3 0 / 3 3 1 0), transparent by entry 3 when
    // `keyedFirst`; frame 1 (entries 1 3 at the top left), transparent by 3.
    const auto read = [&](TGIFImage& doc, bool keyedFirst) {
        auto gif = test::GifBuilder().Header("GIF89a", 4, 2, 2).bytes;
        const uint8_t* colours[4] = {kRed, kKey, kRed, kKey};
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) gif[size_t(13 + 3 * i + c)] = colours[i][c];
        test::GifBuilder more;
        if (keyedFirst) more.Control(0x05, 10, 3);
        more.Image(4, 2, {0, 1, 3, 0, 3, 3, 1, 0}).Control(0x05, 10, 3).Image(2, 1, {1, 3}, 0, 0, 0).Trailer();
        gif.insert(gif.end(), more.bytes.begin(), more.bytes.end());
        doc.ReadGif(gif.data(), gif.size());
    };
    TGIFImage opaqueFirst, keyedFirst;
    read(opaqueFirst, false);
    read(keyedFirst, true);
    {
        // Frame 0 opaque: no key; frame 1's entry 1 covers, its entry 3 shows frame 0.
        TFrameComposer composer;
        const TBitmap& picture = composer.Compose(opaqueFirst, 1, true);
        EXPECT_EQ(composer.KeyColor(), clNone);
        EXPECT_EQ(picture.Pixel(0, 0), key);
        EXPECT_EQ(picture.Pixel(1, 0), key); // frame 0's entry 1 beneath entry 3
    }
    {
        // Frame 0 transparent by entry 3: the key colour is the colour of entries 1 and 3.
        TFrameComposer composer;
        const TBitmap& picture = composer.Compose(keyedFirst, 0, true);
        EXPECT_EQ(composer.KeyColor(), key);
        const auto alpha = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(picture.ConstScanLine(y))[x] >> 24; };
        EXPECT_EQ(std::vector<uint32_t>({alpha(0, 0), alpha(1, 0), alpha(2, 0), alpha(3, 0)}),
                  std::vector<uint32_t>({255, 255, 0, 255}));
        EXPECT_EQ(std::vector<uint32_t>({alpha(0, 1), alpha(1, 1), alpha(2, 1), alpha(3, 1)}),
                  std::vector<uint32_t>({0, 0, 255, 255}));
        EXPECT_EQ(picture.Pixel(1, 0), key);
        EXPECT_EQ(picture.Pixel(0, 0), red);
    }
}

// Stepping draws only what changed: the new frame's rectangle and the
// rectangle a cleared frame leaves; a fresh start changes the whole screen.
TEST(Composer, aStepChangesOnlyTheNewFrameAndTheRestoredRectangle) {
    TGIFImage doc;
    Build(doc, {{100, 80, clRed}, {10, 10, clBlue, 20, 30, 2}, {5, 5, clBlack, 50, 60}});
    TFrameComposer composer;
    composer.Compose(doc, 0, true);
    EXPECT_EQ(composer.TakeChangedRect(), (TRect{0, 0, 100, 80}));
    composer.Compose(doc, 1, true);
    EXPECT_EQ(composer.TakeChangedRect(), (TRect{20, 30, 30, 40}));
    composer.Compose(doc, 2, true);
    EXPECT_EQ(composer.TakeChangedRect(), (TRect{20, 30, 55, 65}));
    // The same frame again changes nothing.
    composer.Compose(doc, 2, true);
    EXPECT_TRUE(composer.TakeChangedRect().IsEmpty());
    // Going back starts again.
    composer.Compose(doc, 1, true);
    EXPECT_FALSE(composer.Continued());
}

TEST(Composer, anIndexPastTheLastFrameShowsTheLast) {
    TGIFImage doc;
    Build(doc, {{10, 10, clRed}, {4, 4, clBlue, 2, 2}});
    TFrameComposer composer;
    EXPECT_EQ(composer.Compose(doc, 7, true).Pixel(3, 3), clBlue);
    EXPECT_EQ(composer.CachedIndex(), 1);
}

// Playing through real animations (transparency, all disposal methods,
// local tables) gives every frame exactly as composing it from scratch does.
TEST(Composer, steppingAgreesWithComposingFromScratch) {
    const auto dir = test::TestDataDir();
    for (const char* name : {"giflib/pic/welcome2.gif", "giflib/pic/fire.gif",
                             "gif-test-suite/animated_transparent_frame_restoreprev_loop.gif",
                             "gif-test-suite/animated_transparent_firstframerestoreprev_loop.gif",
                             "gif-test-suite/animated_transparent_loop_frames_out_of_bounds.gif",
                             "pillow/docs__handbook__animated_hopper.gif"}) {
        SCOPED_TRACE(name);
        TGIFImage doc;
        doc.ReadGifFile((dir / name).string());
        doc.DecodeFrames();
        doc.SetCurrentIndex(0);
        ASSERT_GT(doc.FrameCount(), 1);
        TFrameComposer stepping;
        for (int i = 0; i < doc.FrameCount(); ++i) {
            const TBitmap& stepped = stepping.Compose(doc, i, true);
            TFrameComposer fresh;
            ASSERT_TRUE(SamePixels(stepped, fresh.Compose(doc, i, true))) << "frame " << i;
        }
    }
}

// A header may declare a screen of 16384 x 16384 for a 1 x 1 frame: composing
// refuses it in words instead of allocating a gigabyte, and so does the player.
TEST(Composer, aScreenLargerThanTheLimitIsRefusedNotAllocated) {
    struct Case {
        int width, height;
        bool fits;
    };
    for (const Case c : {Case{8192, 4096, true}, Case{8192, 4097, false}, Case{16384, 16384, false}}) {
        auto gif = test::GifBuilder().Header("GIF89a", c.width, c.height, 1).Image(1, 1, {1}).Trailer().bytes;
        TGIFImage doc;
        doc.ReadGif(gif.data(), gif.size());
        ASSERT_EQ(doc.LogicalWidth(), c.width);
        EXPECT_EQ(ScreenFitsComposition(doc), c.fits) << c.width << " x " << c.height;
        if (c.fits) continue;
        TFrameComposer composer;
        EXPECT_EQ(test::ErrorOf([&] { composer.Compose(doc, 0, false); }),
                  "The logical screen, " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                      ", is larger than the 33554432 pixels that are composed");
        TGIFPlayerCore player;
        player.SetImage(&doc);
        EXPECT_EQ(player.Picture(), nullptr);
    }
}

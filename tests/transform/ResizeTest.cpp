// Stretching pictures by nearest neighbour, resizing one frame, and resizing
// a whole animation with its frames' positions.
#include "transform/Resize.h"
#include "TransformFixtures.h"

#include <gtest/gtest.h>

using namespace korbelt;
using korbelt::test::BuildFrames;
using korbelt::test::FrameSpec;
using namespace korbelt::test;

namespace {

// A one-row (or one-column) picture whose pixel i has colour RGB(i * 10, 0, 0).
TBitmap Strip(int length, bool vertical) {
    // A red channel of i * 10 stays within a byte up to 25 pixels, and the strips here are at most
    // 5 long.
    TBitmap b(vertical ? 1 : length, vertical ? length : 1, PixelFormat::pf32bit);
    for (int i = 0; i < length; ++i) b.SetPixel(vertical ? 0 : i, vertical ? i : 0, RGB(i * 10, 0, 0));
    return b;
}

// Divides the red channel by 10 to get back which source pixel each result pixel shows.
std::vector<int> SourceIndices(const TBitmap& b, bool vertical) {
    std::vector<int> out;
    const int n = vertical ? b.Height() : b.Width();
    for (int i = 0; i < n; ++i) out.push_back(GetRValue(b.Pixel(vertical ? 0 : i, vertical ? i : 0)) / 10);
    return out;
}

} // namespace

TEST(StretchPicture, dropsOrRepeatsRowsAndColumnsNeverAverages) {
    struct Case {
        int from, to;
        std::vector<int> shows; // which source pixel each target pixel shows
    };
    // The expected indices match sampling at pixel centres, floor((t + 0.5) * from / to): for 5 ->
    // 3, targets 0, 1 and 2 give 0.83, 2.5 and 4.17, so source pixels 0, 2 and 4.
    const Case cases[] = {
        {2, 4, {0, 0, 1, 1}}, {4, 2, {1, 3}}, {3, 5, {0, 0, 1, 2, 2}}, {5, 3, {0, 2, 4}}, {3, 3, {0, 1, 2}}, {1, 3, {0, 0, 0}},
    };
    // The same cases run along a row and along a column, since width and height are stretched
    // separately.
    for (bool vertical : {false, true})
        for (const Case& c : cases) {
            const TBitmap out = StretchPicture(Strip(c.from, vertical), vertical ? 1 : c.to, vertical ? c.to : 1);
            EXPECT_EQ(SourceIndices(out, vertical), c.shows) << c.from << " -> " << c.to << (vertical ? " rows" : " columns");
        }
}

// A target width or height of zero, or a source without pixels, must give an empty picture.
TEST(StretchPicture, aSizeOfZeroOrAnEmptySourceGivesAnEmptyPicture) {
    EXPECT_TRUE(StretchPicture(Strip(4, false), 0, 5).Empty());
    EXPECT_TRUE(StretchPicture(Strip(4, false), 5, 0).Empty());
    EXPECT_TRUE(StretchPicture(TBitmap(), 5, 5).Empty());
}

TEST(ResizeAnimation, scalesEveryFrameAndItsPositionKeepingItsProperties) {
    TGIFImage doc;
    BuildFrames(doc, {{100, 100, clRed, 0, 0, 1, clNone, 120, "a"},
                      {40, 30, clBlue, 10, 10, 2, clBlue, 250, "b"},
                      {100, 100, clGreen, 0, 0, 3, clNone, 70, "c"}});
    // Halving the 100x100 screen halves every frame and its offset: the 40x30 patch at (10, 10)
    // becomes 20x15 at (5, 5).
    ResizeAnimation(doc, 50, 50);
    ASSERT_EQ(doc.FrameCount(), 3);
    struct Expected {
        int w, h, left, top;
        uint8_t disposal;
        TColor transparency;
        uint16_t delay;
        std::string comment;
        TColor color;
    };
    const Expected expected[] = {{50, 50, 0, 0, 1, clNone, 120, "a", clRed},
                                 {20, 15, 5, 5, 2, clBlue, 250, "b", clBlue},
                                 {50, 50, 0, 0, 3, clNone, 70, "c", clGreen}};
    for (int i = 0; i < 3; ++i) {
        TGIFFrame& f = doc.FrameAt(i);
        const Expected& e = expected[i];
        EXPECT_EQ(f.PixelWidth(), e.w) << i;
        EXPECT_EQ(f.PixelHeight(), e.h) << i;
        EXPECT_EQ(f.LeftTop(), (TPoint{e.left, e.top})) << i;
        EXPECT_EQ(f.DisposalMode(), e.disposal) << i;
        EXPECT_EQ(f.TransparencyColor(), e.transparency) << i;
        EXPECT_EQ(f.DelayMs(), e.delay) << i;
        EXPECT_EQ(f.CommentLines(), TextLines{e.comment}) << i;
        // The bottom-right pixel must still carry the frame colour, so the stretched picture fills
        // its whole new size.
        EXPECT_EQ(f.DecodedBitmap().Pixel(e.w - 1, e.h - 1), e.color) << i;
    }
    EXPECT_EQ(doc.LogicalWidth(), 50);
    EXPECT_EQ(doc.LogicalHeight(), 50);
    // The last frame ends up current.
    EXPECT_EQ(doc.CurrentIndex(), 2);
}

TEST(ResizeAnimation, patchesThatMetStillMeetAfterScaling) {
    // Three patches side by side; their scaled edges round to the same pixels.
    TGIFImage doc;
    // Frame edges at 0, 33, 67 and 100 across a 100-wide screen, each frame reaching exactly to
    // where the next begins.
    BuildFrames(doc, {{33, 20, clRed, 0, 0}, {34, 20, clBlue, 33, 0}, {33, 20, clGreen, 67, 0}});
    // At width 37 the inner edges 33 and 67 scale to 12.21 and 24.79; each frame must still start
    // where the one before ends and the last must end at the new width, so widths and positions
    // have to round together. Width 201 checks enlarging as well.
    for (int size : {50, 37, 13, 201}) {
        // Each size works on a fresh copy, so one scaling does not feed into the next.
        TGIFImage copy(doc);
        ResizeAnimation(copy, size, 10);
        int right = 0;
        for (int i = 0; i < copy.FrameCount(); ++i) {
            const TGIFFrame& f = copy.FrameAt(i);
            EXPECT_EQ(f.LeftTop().x, right) << "frame " << i << " at width " << size;
            right = f.LeftTop().x + f.PixelWidth();
        }
        EXPECT_EQ(right, size);
        EXPECT_EQ(copy.LogicalWidth(), size);
    }
}

TEST(ResizeAnimation, aTinyPatchKeepsAPixelAndSizeZeroEmptiesTheFrames) {
    TGIFImage doc;
    BuildFrames(doc, {{100, 100, clRed}, {2, 2, clBlue, 50, 50}});
    TGIFImage small(doc);
    // At a tenth the 2x2 patch would be 0.2 pixels wide; it must keep one pixel, and its position
    // 50 scales to 5.
    ResizeAnimation(small, 10, 10);
    EXPECT_EQ(small.FrameAt(1).PixelWidth(), 1);
    EXPECT_EQ(small.FrameAt(1).PixelHeight(), 1);
    EXPECT_EQ(small.FrameAt(1).LeftTop(), (TPoint{5, 5}));

    // A width of zero must leave the frames with empty pictures.
    ResizeAnimation(doc, 0, 10);
    EXPECT_TRUE(doc.FrameAt(0).DecodedBitmap().Empty());
}

TEST(ResizeFrame, stretchesTheFrameToTheSizeAndLeavesItsPosition) {
    TGIFImage doc;
    BuildFrames(doc, {{100, 100, clRed}, {40, 30, clBlue, 10, 10, 2, clBlue, 250, "b"}, {100, 100, clGreen}});
    // Only frame 1 is stretched; its offset, delay, transparency, disposal and comment stay, and
    // frames 0 and 2 keep their width of 100.
    ResizeFrame(doc, 1, 50, 50);
    TGIFFrame& f = doc.FrameAt(1);
    EXPECT_EQ(f.PixelWidth(), 50);
    EXPECT_EQ(f.PixelHeight(), 50);
    EXPECT_EQ(f.LeftTop(), (TPoint{10, 10}));
    EXPECT_EQ(f.DelayMs(), 250);
    EXPECT_EQ(f.TransparencyColor(), clBlue);
    EXPECT_EQ(f.DisposalMode(), 2);
    EXPECT_EQ(f.CommentLines(), TextLines{"b"});
    EXPECT_EQ(doc.FrameAt(0).PixelWidth(), 100);
    EXPECT_EQ(doc.FrameAt(2).PixelWidth(), 100);
    EXPECT_EQ(doc.CurrentIndex(), 2); // the frame after the replaced one
}

TEST(ResizeAnimation, aSavedResultShowsExactlyTheStretchedPixels) {
    // A frame read from a file: stretching keeps its colours, so encoding again loses nothing.
    TGIFImage doc;
    // Two-colour frames are written and read back, so the frames being resized come from encoded
    // data as a real file's would.
    BuildFrames(doc, {{10, 6, clRed, 0, 0, 1, clNone, 100, {}, clBlue}, {6, 4, clYellow, 2, 1, 1, clYellow, 100, {}, clNavy}});
    TGIFImage read;
    const std::vector<uint8_t> bytes = doc.WriteGif();
    read.ReadGif(bytes.data(), bytes.size());
    TGIFImage resized(read);
    // From 10x6 to 15x9 is a factor of 1.5: frame 1 at (2, 1) goes to (3, 1.5), and the test
    // expects the top to land on 2.
    ResizeAnimation(resized, 15, 9);
    std::vector<TBitmap> expected;
    // The resized pictures are captured before writing, to compare with what reading the saved
    // bytes decodes.
    for (int i = 0; i < resized.FrameCount(); ++i) expected.push_back(resized.FrameAt(i).DecodedBitmap());
    const std::vector<uint8_t> saved = resized.WriteGif();
    TGIFImage again;
    again.ReadGif(saved.data(), saved.size());
    ASSERT_EQ(again.FrameCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const TBitmap& b = again.FrameAt(i).DecodedBitmap();
        ASSERT_EQ(b.Width(), expected[size_t(i)].Width());
        ASSERT_EQ(b.Height(), expected[size_t(i)].Height());
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) ASSERT_EQ(b.Pixel(x, y), expected[size_t(i)].Pixel(x, y)) << i;
    }
    // The transparency colour must also survive the resize, the write and the read.
    EXPECT_EQ(again.FrameAt(1).TransparencyColor(), clYellow);
    EXPECT_EQ(again.FrameAt(1).LeftTop(), (TPoint{3, 2}));
}

// Turning the frame order: independent frames are moved untouched, frames
// that build on the picture before are replaced by composed pictures, so the
// result plays the original backwards.
#include "transform/Reverse.h"
#include "TransformFixtures.h"
#include "support/GifFiles.h"

#include <gtest/gtest.h>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// Sets four document-wide values that reversing must leave untouched; ExpectSettings checks the
// same four afterwards.
void SetSettings(TGIFImage& doc) {
    doc.SetLoopOn(true);
    doc.SetLoopCount(3);
    doc.SetBackgroundColor(clTeal);
    doc.SetClosingComment({"the end"});
}

void ExpectSettings(const TGIFImage& doc) {
    EXPECT_TRUE(doc.LoopOn());
    EXPECT_EQ(doc.LoopCount(), 3);
    EXPECT_EQ(doc.BackgroundColor(), clTeal);
    EXPECT_EQ(doc.ClosingComment(), TextLines{"the end"});
}

// Reverses with the player's composition of a copy taken before.
void TurnWithComposer(TGIFImage& doc) {
    // The copy keeps the original order while TurnOrder rearranges doc, and its current index is
    // reset to 0 so the composer plays it from the first frame.
    TGIFImage source(doc);
    source.SetCurrentIndex(0);
    TFrameComposer composer;
    // Given a frame index of the original order, the callback returns the composer's picture for
    // that frame together with its key colour.
    TurnOrder(doc, [&](int i) {
        const TBitmap& b = composer.Compose(source, i, true);
        return ComposedPicture{&b, composer.KeyColor()};
    });
}

// Composed frame i of `turned` is composed frame n - 1 - i of `source`, and
// stays so after a write and a read.
void ExpectPlaysBackwards(const TGIFImage& source, TGIFImage& turned, const std::string& name) {
    // Forward pictures are composed once; turned frame i must equal forward frame n - 1 - i, e.g.
    // with four frames turned frame 0 against source frame 3.
    const auto forward = ComposedRows(source);
    const auto check = [&](const TGIFImage& doc, const char* stage) {
        const auto backward = ComposedRows(doc);
        ASSERT_EQ(backward.size(), forward.size()) << name;
        const size_t n = forward.size();
        for (size_t i = 0; i < n; ++i) EXPECT_TRUE(backward[i] == forward[n - 1 - i]) << name << " " << stage << " frame " << i;
    };
    check(turned, "in memory");
    // Writing and reading again checks that the turned document still plays backwards once
    // encoded.
    const std::vector<uint8_t> bytes = turned.WriteGif();
    TGIFImage read;
    read.ReadGif(bytes.data(), bytes.size());
    check(read, "written and read");
}

} // namespace

TEST(TurnOrder, independentFramesAreMovedWithTheirOwnPropertiesAndData) {
    TGIFImage doc;
    BuildFrames(doc, {{20, 10, clRed, 0, 0, 1, clNone, 100, "A"},
                      {20, 10, clGreen, 0, 0, 2, clNone, 200, "B"},
                      {20, 10, clBlue, 0, 0, 3, clNone, 300, "C"}});
    // Written and read first, so each frame carries encoded data that can be followed through its
    // shared item.
    const std::vector<uint8_t> bytes = doc.WriteGif();
    TGIFImage read;
    read.ReadGif(bytes.data(), bytes.size());
    SetSettings(read);
    ASSERT_TRUE(FramesAreIndependent(read));
    std::vector<const TGIFItem*> items;
    // The shared items are recorded before turning; afterwards frame i must hold the item of
    // original frame 2 - i, so the data was moved rather than encoded again.
    for (int i = 0; i < 3; ++i) items.push_back(read.FrameAt(i).SharedItem().get());

    TurnWithComposer(read);
    const char* names[] = {"C", "B", "A"};
    const TColor colors[] = {clBlue, clGreen, clRed};
    for (int i = 0; i < 3; ++i) {
        TGIFFrame& f = read.FrameAt(i);
        EXPECT_EQ(f.CommentLines(), TextLines{names[i]}) << i;
        // Delays 300, 200, 100 and disposals 3, 2, 1 follow their frames to the new positions.
        EXPECT_EQ(f.DelayMs(), 300 - 100 * i) << i;
        EXPECT_EQ(f.DisposalMode(), 3 - i) << i;
        EXPECT_EQ(f.SharedItem().get(), items[size_t(2 - i)]) << "frame " << i << " keeps its encoded data";
        EXPECT_EQ(f.DecodedBitmap().Pixel(0, 0), colors[i]) << i;
    }
    // The last frame is current afterwards, and the document settings survive.
    EXPECT_EQ(read.CurrentIndex(), 2);
    ExpectSettings(read);
}

TEST(TurnOrder, whatMakesAFrameDependOnThePictureBefore) {
    struct Case {
        const char* name;
        std::vector<FrameSpec> frames;
        bool independent;
    };
    // Among these cases, only two whole, opaque frames at the origin count as independent; a
    // smaller patch, a transparent colour or an offset frame each makes the animation dependent.
    const Case cases[] = {
        {"whole opaque frames", {{20, 10, clRed}, {20, 10, clBlue, 0, 0, 1}}, true},
        {"a patch", {{20, 10, clRed}, {5, 5, clBlue, 2, 2}}, false},
        {"a transparent colour", {{20, 10, clRed}, {20, 10, clBlue, 0, 0, 0, clBlue}}, false},
        {"the screen grown by an offset frame", {{20, 10, clRed}, {20, 10, clBlue, 1, 0}}, false},
    };
    for (const Case& c : cases) {
        TGIFImage doc;
        BuildFrames(doc, c.frames);
        EXPECT_EQ(FramesAreIndependent(doc), c.independent) << c.name;
    }
}

TEST(TurnOrder, dependentFramesPlayBackwards) {
    struct Case {
        const char* name;
        std::vector<FrameSpec> frames;
    };
    // The cases cover disposal modes 1, 2 and 3, transparent colours and holes, and a frame that
    // changes no pixel; each must first be recognised as dependent.
    const Case cases[] = {
        {"patches left in place",
         {{40, 30, clRed, 0, 0, 1, clNone, 100, "first"}, {10, 8, clBlue, 5, 5, 1, clNone, 200, "second"},
          {12, 6, clGreen, 20, 15, 1, clNone, 300}, {6, 6, clYellow, 8, 7, 1}}},
        {"patches with a transparent hole",
         {{40, 30, clRed, 0, 0, 1}, {20, 20, clBlue, 5, 5, 1, clLime, 100, {}, clLime}, {40, 30, clNavy, 0, 0, 1, clNavy}}},
        {"cleared to the background and restored",
         {{40, 30, clRed, 0, 0, 1}, {10, 10, clBlue, 5, 5, 2}, {10, 10, clGreen, 20, 5, 3}, {10, 10, clYellow, 2, 2, 1}}},
        {"a transparent animation",
         {{40, 30, clBlack, 0, 0, 2, clBlack, 100, {}, clRed},
          {40, 30, clBlack, 0, 0, 1, clBlack, 100, {}, clBlue},
          {10, 10, clGreen, 3, 3, 2, clBlack},
          {12, 12, clBlack, 25, 10, 1, clBlack, 100, {}, clYellow}}},
        {"a frame that changes nothing", {{20, 10, clRed, 0, 0, 1}, {4, 4, clRed, 1, 1, 1, clNone, 500}}},
    };
    for (const Case& c : cases) {
        TGIFImage doc;
        BuildFrames(doc, c.frames);
        SetSettings(doc);
        ASSERT_FALSE(FramesAreIndependent(doc)) << c.name;
        TGIFImage source(doc);
        TurnWithComposer(doc);
        ExpectPlaysBackwards(source, doc, c.name);
        const int n = source.FrameCount();
        // Every delay goes with its frame, even where the frame is replaced by a composed picture,
        // and the first frame's comment ends up on the last.
        for (int i = 0; i < n; ++i) EXPECT_EQ(doc.FrameAt(i).DelayMs(), source.FrameAt(n - 1 - i).DelayMs()) << c.name << " " << i;
        EXPECT_EQ(doc.FrameAt(n - 1).CommentLines(), source.FrameAt(0).CommentLines()) << c.name;
        EXPECT_EQ(doc.CurrentIndex(), n - 1) << c.name;
        ExpectSettings(doc);
    }
}

TEST(TurnOrder, everyAnimationOfTheTestSuitePlaysBackwards) {
    const auto files = AllGifFiles(TestDataDir() / "gif-test-suite");
    // An empty list would let the loop pass without checking any file.
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        TGIFImage doc;
        doc.ReadGifFile(path.string());
        TGIFImage source(doc);
        TurnWithComposer(doc);
        ExpectPlaysBackwards(source, doc, path.filename().string());
    }
}

TEST(TurnOrder, anEmptyAnimationStaysEmpty) {
    TGIFImage doc;
    // With no frames the turn must leave zero frames.
    TurnWithComposer(doc);
    EXPECT_EQ(doc.FrameCount(), 0);
}

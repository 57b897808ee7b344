// A frame's new picture, what a frame shows (its revision), its comment and
// whether it is written with the global colour table.
#include "GifBuilder.h"
#include "document/GIFImage.h"
#include "platform/picture/Metafile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace korbelt;
using korbelt::test::GifBuilder;

namespace {

TBitmap Solid(int w, int h, TColor c, PixelFormat pf = PixelFormat::pf24bit) {
    TBitmap b(w, h, pf);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, c);
    return b;
}

// Frames i = 0..n-1 of 4 x 3 pixels at (i, 0), with delays, disposals,
// comments and a transparent colour on the odd ones; written and read again,
// so each frame is what a file gives.
TGIFImage Frames(int n) {
    TGIFImage made;
    for (int i = 0; i < n; ++i) {
        const TBitmap picture = Solid(4, 3, RGB(uint8_t(20 * i), 0, 0));
        TGIFFrame& f = made.FrameAt(made.AppendFrame(&picture));
        f.SetDelayMs(uint16_t(10 * (i + 1)));
        f.SetLeftTop(i, 0);
        f.SetDisposalMode(Disposal::RestoreBackground);
        f.SetCommentLines({"frame " + std::to_string(i)});
        if (i % 2) f.SetTransparencyColor(RGB(uint8_t(20 * i), 0, 0));
    }
    made.EncodeFrames();
    const std::vector<uint8_t> bytes = made.WriteGif();
    TGIFImage doc;
    doc.ReadGif(bytes.data(), bytes.size());
    return doc;
}

} // namespace

// Giving every frame a new picture must be one pass over the frames: a
// replacement that appended a frame and moved it into place would make a new
// frame object and move every pointer behind it, for each frame.
TEST(FramePicture, everyFrameGetsItsNewPictureInItsOwnObject) {
    constexpr int n = 6;
    TGIFImage doc = Frames(n);
    std::vector<const TGIFFrame*> objects;
    for (int i = 0; i < n; ++i) objects.push_back(&doc.FrameAt(i));
    for (int k = 0; k < n; ++k) {
        std::vector<uint64_t> before;
        for (int i = 0; i < n; ++i) before.push_back(doc.FrameAt(i).Revision());
        const TBitmap picture = Solid(2, 5, RGB(0, uint8_t(30 * k), 255));
        doc.PutFramePicture(k, picture);
        ASSERT_EQ(doc.FrameCount(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(&doc.FrameAt(i), objects[size_t(i)]) << "frame " << i << " after replacing " << k;
            if (i != k) {
                EXPECT_EQ(doc.FrameAt(i).Revision(), before[size_t(i)]) << "frame " << i << " untouched";
            }
        }
        const TGIFFrame& f = doc.FrameAt(k);
        EXPECT_NE(f.Revision(), before[size_t(k)]);
        EXPECT_TRUE(f.HasEncodedData());
        EXPECT_EQ(f.PixelWidth(), 2);
        EXPECT_EQ(f.DelayMs(), 10 * (k + 1));
        EXPECT_EQ(f.LeftTop(), (TPoint{k, 0}));
        EXPECT_EQ(f.DisposalMethod(), Disposal::RestoreBackground);
        EXPECT_EQ(f.TransparencyColor(), k % 2 ? RGB(uint8_t(20 * k), 0, 0) : clNone);
        ASSERT_NE(f.Comment(), nullptr);
        EXPECT_EQ(*f.Comment(), TextLines{"frame " + std::to_string(k)});
        EXPECT_EQ(doc.CurrentIndex(), std::min(k + 1, n - 1));
    }
    // The screen fits the new pictures: 2 x 5 at (n - 1, 0) is the far corner.
    EXPECT_EQ(doc.LogicalWidth(), n + 1);
    EXPECT_EQ(doc.LogicalHeight(), 5);
    const std::vector<uint8_t> bytes = doc.WriteGif();
    TGIFImage read;
    read.ReadGif(bytes.data(), bytes.size());
    ASSERT_EQ(read.FrameCount(), n);
    EXPECT_EQ(read.FrameAt(n - 1).DecodedBitmap().Pixel(1, 4), RGB(0, uint8_t(30 * (n - 1)), 255));
    EXPECT_EQ(read.LogicalWidth(), n + 1);
}

// Each replacement fits the screen when it is asked for, also when the new
// pictures are smaller and the screen shrinks.
TEST(FramePicture, theScreenFitsTheFramesAfterEveryReplacement) {
    TGIFImage doc = Frames(3); // 4 x 3 at (0, 0), (1, 0), (2, 0): 6 x 3
    ASSERT_EQ(doc.LogicalWidth(), 6);
    const TBitmap small = Solid(1, 1, clBlue);
    doc.ReplaceFramePicture(2, small);
    EXPECT_EQ(doc.LogicalWidth(), 5);
    EXPECT_EQ(doc.LogicalHeight(), 3);
    doc.ReplaceFramePicture(1, small);
    doc.FrameAt(2).SetLeftTop(9, 0); // moved before the screen was fitted again
    doc.ReplaceFramePicture(0, small);
    EXPECT_EQ(doc.LogicalWidth(), 10);
    EXPECT_EQ(doc.LogicalHeight(), 1);
    const TGIFImage copy(doc);
    EXPECT_EQ(copy.LogicalWidth(), 10);
}

TEST(FramePicture, theRevisionFollowsWhatTheFrameShows) {
    struct Case {
        const char* change;
        void (*apply)(TGIFImage&);
        bool newRevision;
    };
    static const TBitmap other = Solid(4, 3, clLime);
    const Case cases[] = {
        {"new picture", [](TGIFImage& d) { d.ReplaceFramePicture(0, other); }, true},
        {"new picture, encoded", [](TGIFImage& d) { d.PutFramePicture(0, other); }, true},
        {"position", [](TGIFImage& d) { d.FrameAt(0).SetLeftTop(3, 3); }, true},
        {"transparent colour", [](TGIFImage& d) { d.FrameAt(0).SetTransparencyColor(clBlack); }, true},
        {"another frame's picture", [](TGIFImage& d) { d.FrameAt(0).CopyFrom(&d.FrameAt(1)); }, true},
        {"delay", [](TGIFImage& d) { d.FrameAt(0).SetDelayMs(990); }, false},
        {"disposal", [](TGIFImage& d) { d.FrameAt(0).SetDisposalMode(Disposal::RestorePrevious); }, false},
        {"comment", [](TGIFImage& d) { d.FrameAt(0).SetCommentLines({"new"}); }, false},
        {"decoding", [](TGIFImage& d) { d.FrameAt(0).DecodedBitmap(); }, false},
        {"writing", [](TGIFImage& d) { d.WriteGif(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        TGIFImage doc = Frames(2);
        const uint64_t before = doc.FrameAt(0).Revision();
        c.apply(doc);
        EXPECT_EQ(doc.FrameAt(0).Revision() != before, c.newRevision);
    }
}

// A copy of a document (the undo snapshot) has frames of its own: nothing
// kept under a revision of one may be taken for the other.
TEST(FramePicture, noTwoFramesShareARevision) {
    TGIFImage doc = Frames(3);
    TGIFImage clone(doc);
    TGIFImage copy;
    copy.CopyFrom(&doc);
    std::set<uint64_t> seen;
    for (const TGIFImage* d : {&doc, &clone, &copy})
        for (int i = 0; i < d->FrameCount(); ++i)
            EXPECT_TRUE(seen.insert(d->FrameAt(i).Revision()).second) << "frame " << i;
    const uint64_t original = doc.FrameAt(1).Revision();
    const TBitmap picture = Solid(2, 2, clBlue);
    clone.PutFramePicture(1, picture);
    EXPECT_EQ(doc.FrameAt(1).Revision(), original);
    EXPECT_EQ(seen.count(clone.FrameAt(1).Revision()), 0u);
}

TEST(FramePicture, theCommentIsTheLastCommentBlockAndAskingAddsNone) {
    const std::vector<uint8_t> pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    const auto bytes = GifBuilder()
                           .Header()
                           .Comment({"first"})
                           .Comment({"second", "lines"})
                           .Image(4, 2, pixels)
                           .Image(4, 2, pixels)
                           .Trailer()
                           .bytes;
    TGIFImage doc;
    doc.ReadGif(bytes.data(), bytes.size());
    const TGIFFrame& commented = doc.FrameAt(0);
    ASSERT_NE(commented.Comment(), nullptr);
    EXPECT_EQ(*commented.Comment(), (TextLines{"second", "lines"}));
    const TGIFFrame& plain = doc.FrameAt(1);
    EXPECT_EQ(plain.Comment(), nullptr);
    EXPECT_EQ(plain.Extensions(), nullptr) << "asking created a block";
}

// The writer, shrinking the global table and keeping a new picture on it ask
// the same question; a frame written without a table of its own reads back as
// one that uses the global table, and the other way round.
TEST(FramePicture, whetherAFrameUsesTheGlobalTableIsWhatTheWriterWrites) {
    const std::vector<uint8_t> pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<bool> uses;
    };
    const Case cases[] = {
        {"global table, then a local one",
         GifBuilder().Header("GIF89a", 4, 2, 2).Image(4, 2, pixels).Image(4, 2, pixels, 0x81).Trailer().bytes,
         {true, false}},
        {"no table at all: greys, written without one",
         GifBuilder().Header("GIF89a", 4, 2, 0).Image(4, 2, pixels).Trailer().bytes,
         {true}},
        {"a local table equal to the global one stays local",
         GifBuilder().Header("GIF89a", 4, 2, 2).Image(4, 2, pixels, 0x81).Trailer().bytes,
         {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage doc;
        doc.ReadGif(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(doc.FrameCount(), int(c.uses.size()));
        for (int i = 0; i < doc.FrameCount(); ++i) EXPECT_EQ(doc.UsesGlobalTable(i), c.uses[size_t(i)]) << i;
        const std::vector<uint8_t> written = doc.WriteGif();
        TGIFImage read;
        read.ReadGif(written.data(), written.size());
        for (int i = 0; i < read.FrameCount(); ++i) EXPECT_EQ(read.FrameAt(i).OwnPalette(), !c.uses[size_t(i)]) << i;
    }

    // A frame read without any table, once a new picture gave the document a
    // global table, shows greys the global table does not hold: it needs its own.
    TGIFImage greys;
    const auto bytes = GifBuilder().Header("GIF89a", 4, 2, 0).Image(4, 2, pixels).Image(4, 2, pixels).Trailer().bytes;
    greys.ReadGif(bytes.data(), bytes.size());
    const TBitmap red = Solid(4, 2, clRed);
    greys.PutFramePicture(0, red);
    EXPECT_TRUE(greys.UsesGlobalTable(0));
    EXPECT_FALSE(greys.UsesGlobalTable(1));
}

// Turned or mirrored pictures keep their indices and the palette: a frame
// that used the global table still does, so the file carries no copy of it.
TEST(FramePicture, aNewPictureOnTheGlobalTableStaysOnIt) {
    const std::vector<uint8_t> pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    const auto bytes =
        GifBuilder().Header("GIF89a", 4, 2, 2).Image(4, 2, pixels).Image(4, 2, pixels, 0x81).Trailer().bytes;
    TGIFImage doc;
    doc.ReadGif(bytes.data(), bytes.size());
    for (int k = 0; k < 2; ++k) {
        TBitmap same(4, 2, PixelFormat::pf8bit);
        std::vector<RGBQuad> table;
        for (int i = 0; i < 4; ++i) table.push_back(QuadOf(doc.FrameAt(k).Item().palette.ColorAt(i)));
        same.SetPalette(table);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) same.ScanLine(y)[x] = pixels[size_t(y * 4 + 3 - x)];
        doc.PutFramePicture(k, same);
    }
    EXPECT_TRUE(doc.UsesGlobalTable(0));
    EXPECT_FALSE(doc.UsesGlobalTable(1)) << "a frame with a table of its own keeps it";
    const TBitmap red = Solid(4, 2, clRed);
    doc.PutFramePicture(0, red);
    EXPECT_FALSE(doc.UsesGlobalTable(0)) << "other colours need a table of their own";
}

// A metafile inserted as a frame: Inkscape's export of a 160 x 120 drawing on
// a full-page background, in a frame rounded up to 162 x 121, so the
// background ends part-way through a column and a row. Those pixels are
// either the drawing's own colour (covered half or more) or see-through
// (less), never the drawing mixed with the fuchsia that stands for
// see-through.
TEST(FramePicture, anInsertedMetafileHasNoKeyColourMixedIntoItsEdges) {
    TMetafile emf;
    emf.LoadFromFile("tests/data/formats/metafile/shapes.emf");
    ASSERT_EQ(emf.Width(), 162);
    ASSERT_EQ(emf.Height(), 121);
    TGIFImage doc;
    const TGIFFrame& frame = doc.FrameAt(doc.AppendFrame(&emf));
    ASSERT_EQ(frame.TransparencyColor(), clFuchsia);
    const TBitmap& picture = frame.DecodedBitmap();
    // The drawing with its coverage as alpha, taken apart from any canvas.
    const TBitmap covered = emf.Render(162, 121);
    ASSERT_TRUE(covered.AlphaDefined());
    int partly = 0;
    for (int y = 0; y < 121; ++y)
        for (int x = 0; x < 162; ++x) {
            uint32_t p = 0;
            covered.ReadRowBGRA(y, x, 1, &p);
            const uint32_t alpha = p >> 24;
            partly += alpha > 0 && alpha < 255;
            const TColor expected = alpha < 128 ? clFuchsia : RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
            ASSERT_EQ(picture.Pixel(x, y), expected) << x << ", " << y << " (alpha " << alpha << ")";
        }
    EXPECT_GT(partly, 100) << "the edges are anti-aliased";
    // Along the right edge of the background: its colour (to a level or two,
    // from the partly covered pixels' premultiplied form) or see-through.
    const TColor background = RGB(0xF4, 0xF0, 0xE0);
    const auto near = [](TColor a, TColor b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 2 && std::abs(GetGValue(a) - GetGValue(b)) <= 2 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 2;
    };
    for (int y = 0; y < 119; ++y)
        for (int x : {159, 160, 161}) {
            const TColor c = picture.Pixel(x, y);
            EXPECT_TRUE(near(c, background) || c == clFuchsia) << x << ", " << y;
        }
}

// A colour the frame's table lacks goes into an entry no pixel uses, so it
// can be written as the transparent colour; the pixels stay as they were. A
// table whose every entry is used takes nothing.
TEST(FramePicture, aColourTakesAnEntryNoPixelUses) {
    const TColor navy = RGB(0, 0, 128), green = RGB(0, 128, 0), lime = RGB(0, 255, 0);
    for (const bool bothUsed : {false, true}) {
        TGIFImage made;
        TBitmap picture(4, 2, PixelFormat::pf1bit);
        picture.SetPalette({QuadOf(navy), QuadOf(green)});
        for (int x = 0; x < 4; ++x) {
            picture.SetPixel(x, 0, navy);
            picture.SetPixel(x, 1, bothUsed ? green : navy);
        }
        made.AppendFrame(&picture);
        made.EncodeFrames();
        const std::vector<uint8_t> bytes = made.WriteGif();
        TGIFImage doc;
        doc.ReadGif(bytes.data(), bytes.size());
        TGIFFrame& f = doc.FrameAt(0);
        const uint64_t revision = f.Revision();
        EXPECT_TRUE(f.TakeColorIntoTable(navy)) << "already there";
        EXPECT_EQ(f.Revision(), revision);
        ASSERT_EQ(f.TakeColorIntoTable(lime), !bothUsed);
        if (bothUsed) {
            EXPECT_EQ(f.ColorTable(), (std::vector<RGBQuad>{QuadOf(navy), QuadOf(green)}));
            continue;
        }
        EXPECT_EQ(f.ColorTable(), (std::vector<RGBQuad>{QuadOf(navy), QuadOf(lime)}));
        EXPECT_NE(f.Revision(), revision);
        f.SetTransparencyColor(lime);
        const std::vector<uint8_t> written = doc.WriteGif();
        TGIFImage read;
        read.ReadGif(written.data(), written.size());
        EXPECT_EQ(read.FrameAt(0).TransparencyColor(), lime);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(read.FrameAt(0).DecodedBitmap().Pixel(x, 1), navy);
    }
}

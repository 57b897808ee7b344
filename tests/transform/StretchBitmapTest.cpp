// Turning 24-bit bitmaps by the plane mapper: where each pixel lands, the
// size of the result, the white ground of free angles, and the checks.
#include "transform/StretchBitmap.h"

#include <gtest/gtest.h>

#include <set>

namespace korbelt {
namespace {

// Every pixel a colour of its own, so a lost or repeated pixel shows.
TColor ColorAt(int x, int y) { return RGB(uint8_t(x), uint8_t(y), uint8_t(x * 7 + y * 13 + 1)); }

// Fills a 24-bit picture with ColorAt, whose red and green are x and y, so for pictures under 256
// pixels each colour tells its position.
TBitmap Distinct(int w, int h) {
    TBitmap b(w, h, PixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, ColorAt(x, y));
    return b;
}

// A 24-bit picture of one colour throughout.
TBitmap Solid(int w, int h, TColor c) {
    TBitmap b(w, h, PixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, c);
    return b;
}

// One right-angle case: the angle, whether width and height swap, and the landing function checked
// against every pixel.
struct RightAngle {
    int angle;
    bool swapsSides;
    // Where source pixel (x, y) of a w x h picture lands.
    TPoint (*lands)(int x, int y, int w, int h);
};

TEST(RotateFrameBitmap, rightAnglesMoveEveryPixelOnceToItsPlace) {
    // For 90 on a 7x5 picture, (x, y) lands on (y, 6 - x): the top-left pixel goes to (0, 6), the
    // bottom-left corner of the 5x7 result; -90 lands like 270, and 450 like 90.
    const RightAngle cases[] = {
        {90, true, [](int x, int y, int w, int) { return TPoint{y, w - 1 - x}; }},
        {180, false, [](int x, int y, int w, int h) { return TPoint{w - 1 - x, h - 1 - y}; }},
        {270, true, [](int x, int y, int, int h) { return TPoint{h - 1 - y, x}; }},
        // Negative angles turn clockwise and angles past a full turn wrap.
        {-90, true, [](int x, int y, int, int h) { return TPoint{h - 1 - y, x}; }},
        {450, true, [](int x, int y, int w, int) { return TPoint{y, w - 1 - x}; }},
    };
    const int w = 7, h = 5;
    for (const RightAngle& c : cases) {
        SCOPED_TRACE(c.angle);
        TBitmap source = Distinct(w, h), turned;
        // An empty message string means the turn succeeded.
        EXPECT_EQ(RotateFrameBitmap(source, turned, c.angle), "");
        ASSERT_EQ(turned.Width(), c.swapsSides ? h : w);
        ASSERT_EQ(turned.Height(), c.swapsSides ? w : h);
        std::set<TColor> seen;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TPoint p = c.lands(x, y, w, h);
                EXPECT_EQ(turned.Pixel(p.x, p.y), ColorAt(x, y)) << x << "," << y;
                seen.insert(turned.Pixel(p.x, p.y));
            }
        // All w * h colours differ, so 35 distinct colours seen means no source pixel was lost or
        // repeated.
        EXPECT_EQ(seen.size(), size_t(w * h));
    }
}

TEST(RotateFrameBitmap, noTurnAndAFullTurnCopyExactly) {
    // 0, 360 and -360 must give the source back unchanged in size and pixels.
    for (int angle : {0, 360, -360}) {
        TBitmap source = Distinct(9, 4), turned;
        RotateFrameBitmap(source, turned, angle);
        ASSERT_EQ(turned.Width(), 9);
        ASSERT_EQ(turned.Height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x) EXPECT_EQ(turned.Pixel(x, y), ColorAt(x, y)) << angle;
    }
}

TEST(RotateFrameBitmap, fortyFiveDegreesGivesWhiteCornersAndNoHoles) {
    TBitmap source = Solid(100, 100, clRed), turned;
    RotateFrameBitmap(source, turned, 45);
    // A 100-pixel square turned by 45 degrees spans 100 * sqrt(2) = 141.4 pixels, giving 141 on
    // each side.
    ASSERT_EQ(turned.Width(), 141);
    ASSERT_EQ(turned.Height(), 141);
    // The turned square is a diamond around the centre: outside it white,
    // well inside it every pixel drawn (the diagonal steps leave no hole).
    int inside = 0;
    for (int y = 0; y < 141; ++y)
        for (int x = 0; x < 141; ++x) {
            // d is the city-block distance from the centre (70, 70); the turned square's corners
            // lie about 70.7 away, so pixels from 73 out must be ground and pixels up to 68 must
            // be drawn, with the band between left unchecked for rounding.
            const int d = std::abs(x - 70) + std::abs(y - 70);
            if (d >= 73) {
                EXPECT_EQ(turned.Pixel(x, y), clWhite) << x << "," << y;
            }
            if (d <= 68) {
                EXPECT_EQ(turned.Pixel(x, y), clRed) << x << "," << y;
                ++inside;
            }
        }
    EXPECT_GT(inside, 9000);
}

TEST(RotateFrameBitmap, aSinglePixelStaysOneAtEveryAngle) {
    // A 1x1 source keeps its size and colour at right, odd, negative and wrapped angles, 1000
    // included.
    for (int angle : {0, 1, 30, 45, 90, 137, 180, 270, 359, -30, 1000}) {
        TBitmap source = Solid(1, 1, clBlue), turned;
        EXPECT_EQ(RotateFrameBitmap(source, turned, angle), "") << angle;
        ASSERT_EQ(turned.Width(), 1) << angle;
        ASSERT_EQ(turned.Height(), 1) << angle;
        EXPECT_EQ(turned.Pixel(0, 0), clBlue) << angle;
    }
}

TEST(RotateFrameBitmap, aSourceWithoutPixelsGivesTheBoundsMessageAndAnEmptyResult) {
    // A zero width, height or both fails with the bounds message and empties the target that was
    // filled beforehand.
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        TBitmap source(w, h, PixelFormat::pf24bit), turned = Solid(3, 3, clRed);
        EXPECT_EQ(RotateFrameBitmap(source, turned, 90), "Source plane out of bitmap bounds.");
        EXPECT_TRUE(turned.Empty());
    }
}

TEST(TStretchBitmap, checksStopBeforeTheTargetIsTouched) {
    TBitmap source = Solid(4, 3, clRed);
    TBitmap wrongFormat(4, 3, PixelFormat::pf32bit);
    // Each case arranges one bad setup together with the message it must produce.
    struct Case {
        const char* message;
        void (*arrange)(TStretchBitmap&, TBitmap& source, TBitmap& target, TBitmap& wrong);
    };
    const Case cases[] = {
        {"No source bitmap.", [](TStretchBitmap& s, TBitmap&, TBitmap& t, TBitmap&) { s.TargetBitmap = &t; }},
        {"No target bitmap.", [](TStretchBitmap& s, TBitmap& src, TBitmap&, TBitmap&) { s.SourceBitmap = &src; }},
        {"Source and Target bitmaps cannot be the same.",
         [](TStretchBitmap& s, TBitmap&, TBitmap& t, TBitmap&) { s.SourceBitmap = s.TargetBitmap = &t; }},
        {"Both bitmaps must be 24bit.",
         [](TStretchBitmap& s, TBitmap&, TBitmap& t, TBitmap& wrong) {
             s.SourceBitmap = &wrong;
             s.TargetBitmap = &t;
         }},
        {"Both bitmaps must be 24bit.",
         [](TStretchBitmap& s, TBitmap& src, TBitmap&, TBitmap& wrong) {
             s.SourceBitmap = &src;
             s.TargetBitmap = &wrong;
         }},
        {"Othogonal plane not properly set.",
         [](TStretchBitmap& s, TBitmap& src, TBitmap& t, TBitmap&) {
             s.SourceBitmap = &src;
             s.TargetBitmap = &t;
             s.SourcePlane = {PlaneKind::pkFree, {0, 0}, {3, 1}, {0, 2}}; // the kind is set back: still tested
         }},
        {"Source plane out of bitmap bounds.",
         [](TStretchBitmap& s, TBitmap& src, TBitmap& t, TBitmap&) {
             s.SourceBitmap = &src;
             s.TargetBitmap = &t;
             // The point (4, 0) lies past the last column of the 4x3 source, whose x runs from 0
             // to 3.
             s.SourcePlane = {PlaneKind::pkOrthogonal, {0, 0}, {4, 0}, {0, 2}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TBitmap target = Solid(2, 2, clLime);
        // A fresh stretcher and a 2x2 lime target for each case, so any write to the target would
        // show in its size or pixels.
        TStretchBitmap stretch;
        std::string told;
        // The callback records what the stretcher reports, which must equal LastMessage.
        stretch.OnMessage = [&told](const std::string& m) { told = m; };
        c.arrange(stretch, source, target, wrongFormat);
        // The same free target plane in every case, so only the arranged part differs between
        // cases.
        stretch.TargetPlane = {PlaneKind::pkFree, {0, 0}, {3, 0}, {0, 2}};
        // Stretch must return false, report the message both ways, and leave the target's size and
        // pixels as they were.
        EXPECT_FALSE(stretch.Stretch(0));
        EXPECT_EQ(stretch.LastMessage(), c.message);
        EXPECT_EQ(told, c.message);
        EXPECT_EQ(target.Width(), 2);
        EXPECT_EQ(target.Pixel(1, 1), clLime);
    }
}

TEST(TStretchBitmap, stretchesASourceRectangleOntoATargetRectangleWithAChosenGround) {
    // Columns 1..2 of rows 1..2 doubled onto a fixed 6 x 5 target; black
    // ground (blackFill = 1) where the plane does not reach.
    TBitmap source = Distinct(4, 4), target(6, 5, PixelFormat::pf24bit);
    TStretchBitmap stretch;
    stretch.SourceBitmap = &source;
    stretch.TargetBitmap = &target;
    // With AutoSize off the target must keep its 6x5 size.
    stretch.AutoSize = false;
    stretch.FillColor = clLime;
    // The orthogonal source plane from (1, 1) with points (2, 1) and (1, 2) covers a 2x2 block;
    // the target plane spans (0, 0) to (3, 3), so each source pixel fills 2x2 target pixels:
    // target (3, 2) shows source (1 + 3 / 2, 1 + 2 / 2) = (2, 2).
    stretch.SourcePlane = {PlaneKind::pkOrthogonal, {1, 1}, {2, 1}, {1, 2}};
    stretch.TargetPlane = {PlaneKind::pkFree, {0, 0}, {3, 0}, {0, 3}};
    ASSERT_TRUE(stretch.Stretch(1));
    ASSERT_EQ(target.Width(), 6);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const TColor expected = x < 4 && y < 4 ? ColorAt(1 + x / 2, 1 + y / 2) : clBlack;
            EXPECT_EQ(target.Pixel(x, y), expected) << x << "," << y;
        }
    // After a successful stretch FailColumn and FailRow are 0.
    EXPECT_EQ(stretch.FailColumn, 0);
    EXPECT_EQ(stretch.FailRow, 0);
    // Any other blackFill value paints FillColor.
    ASSERT_TRUE(stretch.Stretch(0));
    EXPECT_EQ(target.Pixel(5, 4), clLime);
}

TEST(BuildStepTable, walksFromAToBPairedWithTheSourceIndexes) {
    struct Case {
        TPoint a, b;
        int span;
        std::vector<StepEntry> expected;
    };
    // Each entry is a step dx, dy from the previous point plus the source index for the point
    // reached, the first being the start with no step; for (0, 0) to (4, 2), x is the major axis
    // with four steps, y rises twice, and span 2 spreads as indexes 0, 0, 1, 2, 2; for (3, 3) to
    // (2, 0), y leads with three steps and indexes 1, 2, 3.
    const Case cases[] = {
        // A gentle slope longer than the source span: indexes repeat evenly.
        {{0, 0}, {4, 2}, 2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {1, 1, 2}, {1, 0, 2}}},
        // Shorter than the span: source pixels are skipped evenly.
        {{0, 0}, {2, 0}, 4, {{0, 0, 0}, {1, 0, 2}, {1, 0, 4}}},
        // Steep and backwards: y is the major axis, steps keep their signs.
        {{3, 3}, {2, 0}, 3, {{0, 0, 0}, {0, -1, 1}, {-1, -1, 2}, {0, -1, 3}}},
        // One pixel.
        {{5, 5}, {5, 5}, 0, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        const auto table = BuildStepTable(c.a, c.b, c.span);
        EXPECT_EQ(table, c.expected) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    }
}

TEST(BuildStepTable, everyWalkEndsOnItsPointAndCoversTheWholeSpan) {
    // Endpoints on both sides of the start (1, 2), the start itself included, against spans from 0
    // to 40.
    for (int bx : {-9, -3, 0, 1, 7, 20})
        for (int by : {-11, 0, 2, 13})
            for (int span : {0, 1, 5, 12, 40}) {
                const auto table = BuildStepTable({1, 2}, {bx, by}, span);
                // Summing the steps from the start must reach b, and no step may cover more than a
                // diagonal move, |dx| + |dy| <= 2.
                int x = 1, y = 2, previous = 0;
                for (const StepEntry& s : table) {
                    x += s.dx;
                    y += s.dy;
                    EXPECT_LE(std::abs(s.dx) + std::abs(s.dy), 2);
                    // Indexes never decrease and advance by at most span / (entries - 1) + 1, so
                    // source pixels are skipped evenly, e.g. span 40 over 8 entries allows jumps
                    // of at most 6.
                    EXPECT_GE(s.index, previous);
                    EXPECT_LE(s.index - previous, span / std::max<int>(1, int(table.size()) - 1) + 1);
                    previous = s.index;
                }
                EXPECT_EQ(x, bx);
                EXPECT_EQ(y, by);
                EXPECT_EQ(table.front().index, 0);
                // A single-entry walk only needs index 0; a longer walk must end on the last
                // source index, span.
                if (table.size() > 1) {
                    EXPECT_EQ(table.back().index, span) << bx << "," << by << " " << span;
                }
            }
}

TEST(RotateIndexPlane, turnsIndicesLikeTheBitmapTurnsColours) {
    // The index turn shares the geometry of the colour turn: at every angle
    // the same source pixel lands on each target pixel, on the same ground.
    const int w = 11, h = 6;
    // Index 1 + y * w + x runs from 1 to 66, never 0, so 0 can stand for the ground: passed as the
    // fill index, it must appear exactly where the colour turn paints white.
    std::vector<uint8_t> indices(size_t(w * h));
    TBitmap colours(w, h, PixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = uint8_t(1 + y * w + x);
            indices[size_t(y * w + x)] = v;
            // The red channel equals the index, so the colour turn and the index turn compare
            // directly.
            colours.SetPixel(x, y, RGB(v, 0, 0));
        }
    // Odd, wrapped and negative angles, where both turns must also agree on their free ground.
    for (int angle : {17, 45, 90, 123, 200, 300, -60}) {
        TBitmap turned;
        TBitmap source = colours;
        RotateFrameBitmap(source, turned, angle);
        int tw = 0, th = 0;
        // tw and th receive the size of the turned index plane, which must match the turned
        // bitmap's.
        const auto out = RotateIndexPlane(indices.data(), w, h, angle, 0, tw, th);
        ASSERT_EQ(tw, turned.Width()) << angle;
        ASSERT_EQ(th, turned.Height()) << angle;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                const uint8_t v = out[size_t(y * tw + x)];
                EXPECT_EQ(turned.Pixel(x, y), v == 0 ? clWhite : RGB(v, 0, 0)) << angle << ": " << x << "," << y;
            }
    }
}

} // namespace
} // namespace korbelt

// The player without a window: delays, stepping, looping, the frame shown,
// the notifications and the timer's schedule.
#include "playback/PlayerCore.h"

#include "platform/picture/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korbelt;

namespace {

// `delays.size()` frames of 4 x 4 in different colours.
void Build(TGIFImage& doc, const std::vector<int>& delays) {
    for (size_t i = 0; i < delays.size(); ++i) {
        TBitmap b(4, 4, PixelFormat::pf24bit);
        TBitmapCanvas canvas(b);
        canvas.BrushColor = RGB(uint8_t(40 * i), 0, 0);
        canvas.FillRect({0, 0, 4, 4});
        doc.FrameAt(doc.AppendFrame(&b)).SetDelayMs(uint16_t(delays[i]));
    }
    doc.SetCurrentIndex(0);
}

// Records the notifications of a player in order.
struct Recorder {
    std::vector<std::string> events;
    explicit Recorder(TGIFPlayerCore& p) {
        p.OnChange = [this] { events.push_back("change"); };
        p.OnFrameChanged = [this, &p] { events.push_back("frame " + std::to_string(p.FrameIndex())); };
        p.OnStart = [this] { events.push_back("start"); };
        p.OnStop = [this] { events.push_back("stop"); };
    }
};

} // namespace

TEST(PlayerCore, frameDelaysAreClampedTo50To10000Ms) {
    TGIFImage doc;
    Build(doc, {0, 20, 50, 130, 10000, 15000, 65535});
    const int expected[] = {50, 50, 50, 130, 10000, 10000, 10000};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(FrameDelay(doc, i), expected[i]) << i;
    EXPECT_EQ(FrameDelay(doc, -1), 0);
    EXPECT_EQ(FrameDelay(doc, 7), 0);
    TGIFImage one;
    Build(one, {500});
    EXPECT_EQ(FrameDelay(one, 0), 0);
}

TEST(PlayerCore, withoutLoopThreeFramesPlay120AndStop) {
    TGIFImage doc;
    Build(doc, {100, 200, 300});
    TGIFPlayerCore player;
    player.SetImage(&doc);
    player.SetLoop(false);
    Recorder r(player);
    player.SetAnimate(true);
    while (player.Animate() && r.events.size() < 20) player.Step();
    EXPECT_EQ(r.events, (std::vector<std::string>{"start", "frame 1", "frame 2", "frame 0", "stop"}));
    EXPECT_EQ(player.FrameIndex(), 0);
    EXPECT_FALSE(player.TimerEnabled());
}

TEST(PlayerCore, withLoopPlayingGoesOnAndEachFrameWaitsItsOwnDelay) {
    TGIFImage doc;
    Build(doc, {100, 0, 15000});
    TGIFPlayerCore player;
    player.SetImage(&doc);
    player.SetAnimate(true);
    std::vector<int> shown, waits;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(player.Step());
        shown.push_back(player.FrameIndex());
        waits.push_back(player.Interval());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(waits, (std::vector<int>{50, 10000, 100, 50, 10000}));
    EXPECT_TRUE(player.Animate());
}

// One frame is shown and never advances; starting still says so.
TEST(PlayerCore, oneFrameNeverAdvances) {
    TGIFImage doc;
    Build(doc, {100});
    TGIFPlayerCore player;
    player.SetImage(&doc);
    Recorder r(player);
    player.SetAnimate(true);
    EXPECT_FALSE(player.Step());
    EXPECT_EQ(player.FrameIndex(), 0);
    EXPECT_EQ(r.events, (std::vector<std::string>{"start"}));
    EXPECT_NE(player.Picture(), nullptr);
}

// A step the control cannot show (hidden) does nothing.
TEST(PlayerCore, aStepThatCannotBeShownDoesNothing) {
    TGIFImage doc;
    Build(doc, {100, 100});
    TGIFPlayerCore player;
    player.SetImage(&doc);
    player.SetAnimate(true);
    EXPECT_FALSE(player.Step(false));
    EXPECT_EQ(player.FrameIndex(), 0);
}

TEST(PlayerCore, frameIndexOutsideTheFramesIsIgnored) {
    TGIFImage doc;
    Build(doc, {100, 200, 300});
    TGIFPlayerCore player;
    player.SetImage(&doc);
    Recorder r(player);
    for (int index : {3, 4, -1, 1000}) player.SetFrameIndex(index);
    EXPECT_EQ(player.FrameIndex(), 0);
    EXPECT_TRUE(r.events.empty());
    player.SetFrameIndex(2);
    EXPECT_EQ(player.FrameIndex(), 2);
    EXPECT_EQ(player.Interval(), 300);
    player.SetFrameIndex(2); // unchanged: nothing
    EXPECT_EQ(r.events, (std::vector<std::string>{"frame 2"}));
}

// Setting the image copies it and shows its current frame; later changes of
// the given document do not reach the player.
TEST(PlayerCore, settingTheImageShowsItsCurrentFrame) {
    TGIFImage doc;
    Build(doc, {100, 200, 300});
    doc.SetCurrentIndex(2);
    TGIFPlayerCore player;
    player.SetFrameIndex(0);
    Recorder r(player);
    player.SetImage(&doc);
    EXPECT_EQ(player.FrameIndex(), 2);
    EXPECT_EQ(player.Interval(), 300);
    EXPECT_EQ(r.events, (std::vector<std::string>{"change"}));
    doc.RemoveFrame(0);
    EXPECT_EQ(player.Image().FrameCount(), 3);
    // The player's own document tells the player of its changes.
    player.Image().SetCurrentIndex(1);
    EXPECT_EQ(player.FrameIndex(), 1);
    player.SetImage(nullptr);
    EXPECT_EQ(player.Image().FrameCount(), 0);
    EXPECT_EQ(player.Picture(), nullptr);
}

// The timer counts from now when the frame is set from outside, and from the
// step's due time after a step.
TEST(PlayerCore, timerRestartsOnlyWhenTheFrameIsSetFromOutside) {
    TGIFImage doc;
    Build(doc, {100, 200, 300});
    TGIFPlayerCore player;
    player.SetImage(&doc);
    std::vector<bool> restarts;
    player.OnTimerChanged = [&](bool restart) { restarts.push_back(restart); };
    player.SetAnimate(true);
    player.Step();
    player.SetFrameIndex(0);
    player.SetAnimate(false);
    EXPECT_EQ(restarts, (std::vector<bool>{true, false, true, true}));
}

TEST(StepSchedule, stepsStayOnTheirDeadlinesWhenTheyRunLate) {
    TStepSchedule s;
    s.Restart(1000, 100);
    EXPECT_EQ(s.Wait(1000), 100);
    // Every step runs 7 ms late; the deadlines do not move.
    int64_t now = 1107;
    for (int i = 2; i <= 50; ++i) {
        s.Continue(now, 100);
        EXPECT_EQ(s.Due(), 1000 + 100 * i);
        now = s.Due() + 7;
    }
    // Behind by more than a delay: start afresh from now.
    s.Continue(s.Due() + 250, 100);
    EXPECT_EQ(s.Wait(s.Due() - 100), 100);
    EXPECT_EQ(s.Wait(s.Due() + 5), 0);
}

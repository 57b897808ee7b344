/*
 * Keeps a copy of the animation, the frame on show and the timer settings, and hands the picture
 * for that frame to a TFrameComposer. Setters and Step change the state first and then report
 * through the On... callbacks; OnTimerChanged tells the host to reread the interval and the
 * enabled flag. Any change to the copied document resets the composer and retimes the current
 * frame.
 */
#include "PlayerCore.h"

#include <algorithm>

namespace korbelt {

// Zero when there is nothing to wait for (a bad index or a single frame); otherwise the frame's
// delay held to 50..10000 ms, so a delay of 20 becomes 50.
int FrameDelay(const TGIFImage& doc, int i) {
    if (i < 0 || i >= doc.FrameCount() || doc.FrameCount() < 2) return 0;
    return std::clamp(int(doc.FrameAt(i).DelayMs()), 50, 10000);
}

// A late step resynchronises instead of catching up: with due 1000, delay 100 and now 1500, due
// becomes 1100, and 1200 < 1500 moves it to 1600.
void TStepSchedule::Continue(int64_t nowMs, int delayMs) {
    due_ += delayMs;
    if (due_ + delayMs < nowMs) due_ = nowMs + delayMs;
}

TGIFPlayerCore::TGIFPlayerCore() {
    image_.OnChange = [this](TGraphic&) { DocumentChanged(); };
}

TGIFPlayerCore::~TGIFPlayerCore() {
    // Destroying stops quietly: nobody is told any more.
    OnChange = OnFrameChanged = OnStart = OnStop = OnRefresh = OnRepaintNow = nullptr;
    OnTimerChanged = nullptr;
    image_.OnChange = nullptr;
}

void TGIFPlayerCore::SetImage(const TGIFImage* doc) { image_.CopyFrom(doc); }

void TGIFPlayerCore::DocumentChanged() {
    // The cached picture belongs to the old document and must not be continued.
    composer_.Reset();
    frameIndex_ = image_.CurrentIndex();
    if (frameIndex_ >= 0 && image_.FrameCount() > 0) SetInterval(FrameDelay(image_, frameIndex_), true);
    Refresh();
    if (OnChange) OnChange();
}

void TGIFPlayerCore::SetInterval(int ms, bool restart) {
    interval_ = ms;
    if (OnTimerChanged) OnTimerChanged(restart);
}

void TGIFPlayerCore::SetFrameIndex(int index) {
    if (index == frameIndex_ || index < 0 || index >= image_.FrameCount()) return;
    frameIndex_ = index;
    SetInterval(FrameDelay(image_, index), true);
    if (OnFrameChanged) OnFrameChanged();
    Refresh();
}

void TGIFPlayerCore::SetAnimate(bool on) {
    if (on == animate_) return;
    timerEnabled_ = on;
    animate_ = on;
    if (OnTimerChanged) OnTimerChanged(true);
    if (on) {
        if (OnStart) OnStart();
    } else {
        if (OnStop) OnStop();
        Refresh();
    }
}

void TGIFPlayerCore::SetAutoSize(bool on) {
    if (on == autoSize_) return;
    autoSize_ = on;
    Refresh();
}

void TGIFPlayerCore::SetLook(bool& field, bool on) {
    if (field == on) return;
    field = on;
    Refresh();
    if (animate_ && OnRepaintNow) OnRepaintNow();
}

bool TGIFPlayerCore::Step(bool canShow) {
    if (!canShow || image_.FrameCount() < 2) return false;
    // After the last frame the player goes back to frame 0.
    frameIndex_ = frameIndex_ + 1 >= image_.FrameCount() ? 0 : frameIndex_ + 1;
    if (OnFrameChanged) OnFrameChanged();
    if (OnRepaintNow) OnRepaintNow();
    // Restart false keeps the timer's rhythm.
    if (frameIndex_ >= 0 && frameIndex_ < image_.FrameCount()) SetInterval(FrameDelay(image_, frameIndex_), false);
    // Without looping, coming back to frame 0 stops the animation there.
    if (!loop_ && frameIndex_ == 0) SetAnimate(false);
    return true;
}

const TBitmap* TGIFPlayerCore::Picture() {
    // These are the cases Compose must not be called for.
    if (image_.IsEmpty() || image_.LogicalWidth() < 1 || image_.LogicalHeight() < 1) return nullptr;
    if (!ScreenFitsComposition(image_)) return nullptr; // the control says why instead
    return &composer_.Compose(image_, std::max(frameIndex_, 0), transparent_);
}

} // namespace korbelt

#pragma once
// What a player control does without a window: its own copy of an animation,
// the frame shown, playing and stopping, the steps of the timer and the
// delays they wait. The control (ui/GIFPlayer.h) adds the timer, the size and
// the painting through the hooks below.
#include "FrameComposer.h"
#include "document/GIFImage.h"

#include <cstdint>
#include <functional>

namespace korbelt {

// How long a player shows frame `i`: its delay clamped to 50..10000 ms (so a
// delay of 0 plays as 50 ms); 0 for an index outside the frames or an
// animation of fewer than two frames.
int FrameDelay(const TGIFImage& doc, int i);

// Deadlines of the steps on a steady clock. A step is due one delay after the
// previous step was due, not after it ended, so the time spent stepping and
// painting does not add up frame after frame. A player that fell behind by
// more than a whole delay (a busy machine, a suspended window) starts afresh
// from now instead of racing through the frames it missed.
class TStepSchedule {
public:
    // The next step is due `delayMs` from `nowMs`.
    void Restart(int64_t nowMs, int delayMs) { due_ = nowMs + delayMs; }
    // After a step that was due: the next one is due `delayMs` after it.
    void Continue(int64_t nowMs, int delayMs);
    int64_t Due() const { return due_; }
    // Milliseconds from `nowMs` until the next step (0 when it is late).
    int Wait(int64_t nowMs) const { return due_ > nowMs ? int(due_ - nowMs) : 0; }

private:
    int64_t due_ = 0;
};

class TGIFPlayerCore {
public:
    TGIFPlayerCore();
    ~TGIFPlayerCore();
    TGIFPlayerCore(const TGIFPlayerCore&) = delete;
    TGIFPlayerCore& operator=(const TGIFPlayerCore&) = delete;

    // ---- properties ----
    const TGIFImage& Image() const { return image_; }
    // The player's own document, to change the animation it shows (its changes
    // reach the player through the document's change notification).
    TGIFImage& Image() { return image_; }
    // Copies `doc` into the player's document (nullptr: empties it); the
    // frame shown becomes the document's current frame.
    void SetImage(const TGIFImage* doc);
    int FrameIndex() const { return frameIndex_; }
    // Ignored outside 0..FrameCount-1.
    void SetFrameIndex(int index);
    bool Animate() const { return animate_; }
    void SetAnimate(bool on);
    bool Loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    bool Center() const { return center_; }
    void SetCenter(bool on) { SetLook(center_, on); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on) { SetLook(stretch_, on); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { SetLook(transparent_, on); }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);

    // ---- the timer ----
    bool TimerEnabled() const { return timerEnabled_; }
    int Interval() const { return interval_; }
    // One step of the timer: the next frame (frame 0 after the last), the
    // frame-changed notification and an immediate repaint, the new frame's
    // delay as the next interval, and the end of a run without `Loop` when it
    // comes back to frame 0. `canShow` is false while the control cannot be
    // seen; then, as for an animation of fewer than two frames, nothing
    // happens. Returns whether it stepped.
    bool Step(bool canShow = true);

    // ---- the picture ----
    // The composed picture of the frame shown, or nullptr when there is none
    // (an empty document or a screen without pixels).
    const TBitmap* Picture();
    TFrameComposer& Composer() { return composer_; }
    // The picture is drawn with its key colour left out.
    bool DrawsKeyColor() const { return transparent_ && composer_.KeyColor() != clNone; }

    // ---- hooks: the control's notifications and its window side ----
    std::function<void()> OnChange, OnFrameChanged, OnStart, OnStop;
    // The picture must be shown anew (and the size follow `AutoSize`).
    std::function<void()> OnRefresh;
    // Repaint at once, during a step.
    std::function<void()> OnRepaintNow;
    // The timer's state changed. `restart`: the interval counts from now;
    // otherwise from when the step that set it was due.
    std::function<void(bool restart)> OnTimerChanged;

private:
    void DocumentChanged();
    void Refresh() {
        if (OnRefresh) OnRefresh();
    }
    void SetInterval(int ms, bool restart);
    void SetLook(bool& field, bool on);

    TGIFImage image_;
    TFrameComposer composer_;
    int frameIndex_ = 0;
    bool animate_ = false, loop_ = true, center_ = false, stretch_ = false, transparent_ = true, autoSize_ = true;
    bool timerEnabled_ = false;
    int interval_ = 1000; // until the first frame is set
};

} // namespace korbelt

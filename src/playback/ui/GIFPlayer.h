#pragma once
// The player control: shows its own copy of an animation and plays it with
// each frame's delay, its position, transparency and disposal. The work
// without a window is TGIFPlayerCore; this adds the timer, the size and the
// painting.
#include "ImageControl.h"
#include "playback/PlayerCore.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

namespace korbelt {

class TGIFPlayer : public TImageControl {
    Q_OBJECT
public:
    explicit TGIFPlayer(QWidget* parent = nullptr);
    ~TGIFPlayer() override;

    // ---- properties ----
    const TGIFImage& Image() const { return core_.Image(); }
    TGIFImage& Image() { return core_.Image(); }
    // Copies `doc` into the player's own document; the frame shown becomes its current frame.
    void SetImage(const TGIFImage* doc);
    int FrameIndex() const { return core_.FrameIndex(); }
    void SetFrameIndex(int index);
    bool Animate() const { return core_.Animate(); }
    void SetAnimate(bool on);
    bool Loop() const { return core_.Loop(); }
    void SetLoop(bool on) { core_.SetLoop(on); }
    bool Center() const { return core_.Center(); }
    void SetCenter(bool on);
    bool Stretch() const { return core_.Stretch(); }
    void SetStretch(bool on);
    bool Transparent() const { return core_.Transparent(); }
    void SetTransparent(bool on);
    bool AutoSize() const { return core_.AutoSize(); }
    void SetAutoSize(bool on);
    // A picture larger than the control is shown whole, scaled down with its
    // proportions; smaller ones keep their size. Stretch, when on, wins.
    bool ShrinkToFit() const { return shrinkToFit_; }
    void SetShrinkToFit(bool on);
    // Kept for the property set of the control; steps always run on the
    // interface thread, whatever it says.
    bool AsyncDrawing() const { return asyncDrawing_; }
    void SetAsyncDrawing(bool on) { asyncDrawing_ = on; }

    // The timer's interval in milliseconds and whether it runs.
    int Interval() const { return core_.Interval(); }
    bool TimerEnabled() const { return core_.TimerEnabled(); }
    // The timer is counting down to a step.
    bool TimerRunning() const { return timer_.isActive(); }
    // One timer step, as the timer runs it (for the window tests and probes).
    bool TimerStep();
    // The picture as it is painted: logical screen size, key colour transparent.
    QImage ShownImage();

signals:
    void changed();
    void frameChanged();
    void started();
    void stopped();

protected:
    // The control's own notifications, in this order; each emits its signal.
    virtual void Change() { emit changed(); }
    virtual void FrameChanged() { emit frameChanged(); }
    virtual void Start() { emit started(); }
    virtual void Stop() { emit stopped(); }

    void DrawPicture(QPainter& painter) override;
    bool SeeThrough() const override;

private:
    void RefreshPicture();
    void AdjustSize();
    void TimerChanged(bool restart);
    void TimerFired();
    void UpdateShown();

    TGIFPlayerCore core_;
    QTimer timer_;
    QElapsedTimer clock_;
    TStepSchedule schedule_;
    bool asyncDrawing_ = false;
    bool shrinkToFit_ = false;
    bool painting_ = false; // during a step's painting
    // What is painted: the composed picture, updated where it changed.
    QImage shown_;
    int shownIndex_ = -1;
    bool shownKeyed_ = false;
};

} // namespace korbelt

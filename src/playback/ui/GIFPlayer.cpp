#include "GIFPlayer.h"

#include <QPainter>

#include <mutex>

namespace korbelt {

TGIFPlayer::TGIFPlayer(QWidget* parent) : TImageControl(parent) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TGIFPlayer::TimerFired);
    core_.OnChange = [this] { Change(); };
    core_.OnFrameChanged = [this] { FrameChanged(); };
    core_.OnStart = [this] { Start(); };
    core_.OnStop = [this] { Stop(); };
    core_.OnRefresh = [this] { RefreshPicture(); };
    core_.OnRepaintNow = [this] { repaint(); };
    core_.OnTimerChanged = [this](bool restart) { TimerChanged(restart); };
}

TGIFPlayer::~TGIFPlayer() {
    timer_.stop();
    // The core forgets its hooks when it goes; nothing is told while the control is destroyed.
}

void TGIFPlayer::SetImage(const TGIFImage* doc) {
    std::lock_guard guard(lock_);
    core_.SetImage(doc);
}

void TGIFPlayer::SetFrameIndex(int index) {
    std::lock_guard guard(lock_);
    core_.SetFrameIndex(index);
}

void TGIFPlayer::SetAnimate(bool on) { core_.SetAnimate(on); }

void TGIFPlayer::SetCenter(bool on) {
    std::lock_guard guard(lock_);
    core_.SetCenter(on);
}

void TGIFPlayer::SetStretch(bool on) {
    std::lock_guard guard(lock_);
    core_.SetStretch(on);
}

void TGIFPlayer::SetTransparent(bool on) {
    std::lock_guard guard(lock_);
    core_.SetTransparent(on);
}

void TGIFPlayer::SetAutoSize(bool on) { core_.SetAutoSize(on); }

void TGIFPlayer::SetShrinkToFit(bool on) {
    shrinkToFit_ = on;
    update();
}

void TGIFPlayer::AdjustSize() {
    const TGIFImage& doc = core_.Image();
    if (!core_.AutoSize() || doc.IsEmpty()) return;
    resize(doc.LogicalWidth(), doc.LogicalHeight());
}

void TGIFPlayer::RefreshPicture() {
    AdjustSize();
    if (!IsDrawing()) update();
}

// The timer counts from now when the interval or the frame was set from
// outside, and from when the last step was due after a step, so that the
// time a step takes does not stretch the animation.
void TGIFPlayer::TimerChanged(bool restart) {
    // An interval of 0 (an animation of one frame) never comes round: the
    // timer stays enabled without firing instead of spinning.
    if (!core_.TimerEnabled() || core_.Interval() <= 0) {
        timer_.stop();
        return;
    }
    const int64_t now = clock_.elapsed();
    if (restart) schedule_.Restart(now, core_.Interval());
    else schedule_.Continue(now, core_.Interval());
    timer_.start(schedule_.Wait(now));
}

void TGIFPlayer::TimerFired() {
    TimerStep();
    // A step that did nothing (hidden, one frame) waits the same interval again.
    if (core_.TimerEnabled() && !timer_.isActive()) TimerChanged(false);
}

bool TGIFPlayer::TimerStep() {
    if (!core_.TimerEnabled()) return false;
    // Not while painted as a parent's background, hidden or without a window.
    if (IsDrawing() || painting_) return false;
    const bool canShow = isVisible() && window() && window()->windowHandle();
    std::lock_guard guard(lock_);
    painting_ = true;
    struct Off {
        bool& flag;
        ~Off() { flag = false; }
    } off{painting_};
    return core_.Step(canShow);
}

bool TGIFPlayer::SeeThrough() const {
    const TGIFImage& doc = core_.Image();
    return doc.IsEmpty() || doc.Transparent();
}

// Copies what changed of the composed picture into the picture painted, with
// the key colour made transparent when it is left out.
void TGIFPlayer::UpdateShown() {
    const TBitmap* picture = core_.Picture();
    if (!picture) {
        shown_ = {};
        shownIndex_ = -1;
        return;
    }
    TFrameComposer& composer = core_.Composer();
    TRect changed = composer.TakeChangedRect();
    const bool keyed = core_.DrawsKeyColor();
    const int w = picture->Width(), h = picture->Height();
    if (shown_.width() != w || shown_.height() != h || keyed != shownKeyed_ || !composer.Continued() ||
        shownIndex_ < 0) {
        if (shown_.width() != w || shown_.height() != h) shown_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        changed = {0, 0, w, h};
    }
    shownKeyed_ = keyed;
    shownIndex_ = composer.CachedIndex();
    if (changed.IsEmpty()) return;
    // Where nothing is drawn the composed picture has the key colour with alpha
    // 0; a drawn pixel of that colour has alpha 255 and stays.
    const int count = changed.Width();
    for (int y = changed.top; y < changed.bottom; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(picture->ConstScanLine(y)) + changed.left;
        auto* out = reinterpret_cast<uint32_t*>(shown_.scanLine(y)) + changed.left;
        if (!keyed) {
            for (int x = 0; x < count; ++x) out[x] = in[x] | 0xFF000000u;
        } else {
            for (int x = 0; x < count; ++x) out[x] = (in[x] >> 24) == 0 ? 0u : in[x];
        }
    }
}

QImage TGIFPlayer::ShownImage() {
    UpdateShown();
    return shown_.copy();
}

void TGIFPlayer::DrawPicture(QPainter& painter) {
    const TGIFImage& doc = core_.Image();
    if (doc.IsEmpty() || doc.LogicalWidth() < 1 || doc.LogicalHeight() < 1) return;
    if (!ScreenFitsComposition(doc)) {
        painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(ScreenTooLargeText(doc)));
        return;
    }
    UpdateShown();
    if (shown_.isNull()) return;
    QRect dest(0, 0, shown_.width(), shown_.height());
    if (core_.Stretch()) {
        dest = rect();
    } else {
        const bool shrink = shrinkToFit_ && (shown_.width() > width() || shown_.height() > height());
        if (shrink) {
            dest.setSize(shown_.size().scaled(size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        if (core_.Center()) dest.moveTo((width() - dest.width()) / 2, (height() - dest.height()) / 2);
    }
    painter.drawImage(dest, shown_);
}

} // namespace korbelt

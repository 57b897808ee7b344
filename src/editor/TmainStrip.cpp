// The thumbnail strip: four cells showing the frames from firstVisibleFrame_
// on, selection by scroll bar and mouse, painting and the cell layout.
#include "Tmain.h"

#include "NumberText.h"
#include "PaintBox.h"
#include "ThumbnailGeometry.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace korbelt {

void Tmain::SelectFrame(int index, bool force) {
    const int count = session_->Document().FrameCount();
    if (force || index != session_->Document().CurrentIndex()) {
        const int d = std::min(count - 1, std::max(index, -1));
        if (count > 0) firstVisibleFrame_ = std::max(firstVisibleFrame_, 0);
        // Scroll as little as possible to bring the frame into one of the four cells.
        while (firstVisibleFrame_ < d - 3) ++firstVisibleFrame_;
        if (d < firstVisibleFrame_) firstVisibleFrame_ = d;
        session_->Document().SetCurrentIndex(d);
        if (ImageScroll->value() != d) ImageScroll->setValue(d);
        RepaintThumbnails();
    }
    const QString unit = Message(msgSecondsUnit);
    for (int tag = 0; tag < int(cells_.size()); ++tag) {
        const Cell& cell = cells_[size_t(tag)];
        const int i = firstVisibleFrame_ + tag;
        const bool visible = count > 0 && i >= 0 && i < count;
        if (visible) {
            cell.number->setText(QString::number(i + 1));
            cell.time->setText(GeneralNumberText(session_->Document().FrameAt(i).DelayMs() / 1000.0) + u' ' + unit);
        }
        // What a screen reader says of the cell: its frame and its time.
        cell.box->setAccessibleName(visible ? WithoutMnemonic(texts_.Text(81)).trimmed() + u' ' +
                                                  cell.number->text() + QStringLiteral(", ") + cell.time->text()
                                            : QString());
        cell.number->setVisible(visible);
        cell.frameLabel->setVisible(visible);
        cell.time->setVisible(visible);
        cell.clock->setVisible(visible);
    }
    ReductionDialogFollows();
}

void Tmain::DocumentChanged() {
    thumbnails_.Prune(session_->Document());
    {
        // A shorter range pulls the position in; that is not the user scrolling,
        // and the selection below sets the position anyway.
        const QSignalBlocker quiet(ImageScroll);
        ImageScroll->setMinimum(0);
        ImageScroll->setMaximum(std::max(0, session_->Document().FrameCount() - 1));
    }
    ImageScroll->setEnabled(ImageScroll->maximum() > ImageScroll->minimum() && !session_->Document().IsEmpty());
    SelectFrame(std::max(0, session_->Document().CurrentIndex()), true);
    if (session_->IsLoading()) return;
    // Displays with a palette of their own do not exist for Qt: every frame is
    // drawn in true colour, so there is no palette to realize here.
    UpdateInspector();
    UpdateCommandStates();
}

void Tmain::RepaintThumbnails() {
    if (session_->IsLoading()) return;
    for (const Cell& cell : cells_) cell.box->update();
}

void Tmain::ImageScrollChange() {
    SelectFrame(ImageScroll->value(), false);
    UpdateStatusBar();
}

void Tmain::ThumbnailsWheel(const QWheelEvent& event) {
    constexpr int kNotch = 120; // one notch of an ordinary wheel
    if (!ImageScroll->isEnabled()) {
        wheelRemainder_ = 0;
        return;
    }
    wheelRemainder_ += event.angleDelta().y();
    const int notches = wheelRemainder_ / kNotch;
    wheelRemainder_ -= notches * kNotch;
    // As the scroll bar's arrows: turning the wheel away from the user moves towards the first frame.
    const auto step = notches > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    for (int n = std::abs(notches); n > 0; --n) ImageScroll->triggerAction(step);
}

void Tmain::PaintBoxMouseDown(TPaintBox& box) {
    if (session_->Document().FrameCount() == 0) return;
    if (ImageScroll->isEnabled()) ImageScroll->setFocus(Qt::MouseFocusReason);
    const int i = firstVisibleFrame_ + box.Tag();
    if (i >= 0 && i < session_->Document().FrameCount()) SelectFrame(i, true);
}

void Tmain::PaintBoxPaint(TPaintBox& box, QPainter& painter) {
    // A document being read is not complete: nothing is drawn until loading ends.
    if (session_->IsLoading()) return;
    const int i = firstVisibleFrame_ + box.Tag();
    if (i < 0 || i >= session_->Document().FrameCount()) return;
    const QRect client = box.rect();
    if (i == session_->Document().CurrentIndex()) {
        // The current frame: a 3-pixel frame in the highlight colour around a plain ground.
        painter.fillRect(client, box.palette().color(QPalette::Active, QPalette::Highlight));
        painter.fillRect(client.adjusted(3, 3, -3, -3), box.palette().color(QPalette::Base));
    }
    TGIFFrame& frame = session_->Document().FrameAt(i);
    const QSize frameSize(frame.PixelWidth(), frame.PixelHeight());
    QSize reference = frameSize;
    QPoint offset;
    if (ThumbnailsReflectImagePosition()) {
        reference = QSize(session_->Document().LogicalWidth(), session_->Document().LogicalHeight());
        offset = QPoint(frame.LeftTop().x, frame.LeftTop().y);
    }
    const QRect target = ThumbnailTarget(client.size(), reference, offset, frameSize);
    // Scaling may decode the frame; its progress must not process events inside a paint event.
    ProgressHandler progress = std::exchange(session_->Document().OnProgress, nullptr);
    const QImage& image = thumbnails_.Get(frame, target.size());
    session_->Document().OnProgress = std::move(progress);
    if (!image.isNull()) painter.drawImage(target.topLeft(), image);
}

void Tmain::FormResize() {
    const int height = ap1->height(), width = ap1->width();
    const int q = height / 4;
    for (int tag = 0; tag < int(cells_.size()); ++tag) {
        const int cellHeight = tag < 3 ? q : height - 3 * q;
        cells_[size_t(tag)].panel->setGeometry(4, tag * q, std::max(0, width - 10), cellHeight);
    }
}

void Tmain::SetThumbnailsReflectImagePosition(bool on) {
    reflectPosition_ = on;
    RepaintThumbnails();
}

void Tmain::SetThumbnailsShowSeeThrough(bool on) {
    thumbnails_.SetSeeThroughShown(on);
    RepaintThumbnails();
}

} // namespace korbelt

/*
 * Keeps a value clamped to a range and coalesces repaints, so there is at most one pending
 * repaint, no sooner than 30 ms after the last paint. paintEvent restarts that clock and draws
 * through the current style.
 */
#include "ProgressBar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>

namespace korbelt {

TProgressBar::TProgressBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TProgressBar::setValue(int value) {
    value = std::clamp(value, minimum_, maximum_);
    // An unchanged value schedules no repaint and emits no signal.
    if (value == value_) return;
    value_ = value;
    ScheduleRepaint();
    emit valueChanged(value_);
}

void TProgressBar::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    // An inverted range collapses: setRange(10, 5) gives 10..10.
    maximum_ = std::max(minimum, maximum);
    // The old value is re-clamped into the new range.
    setValue(value_);
    // The range alone changes the drawing, even when the value stays the same.
    update();
}

void TProgressBar::ScheduleRepaint() {
    constexpr qint64 kInterval = 30;
    // While a repaint is pending, further values only update value_.
    if (repaintScheduled_) return;
    repaintScheduled_ = true;
    // If the last paint was 12 ms ago, the wait is 18 ms; if there has been no paint yet, or 30 ms
    // have already passed, the wait is 0.
    const qint64 wait = sincePaint_.isValid() ? std::max<qint64>(0, kInterval - sincePaint_.elapsed()) : 0;
    // With this as the timer's context, the call is dropped if the widget is destroyed first.
    QTimer::singleShot(int(wait), this, [this] {
        repaintScheduled_ = false;
        update();
    });
}

QSize TProgressBar::sizeHint() const { return QSize(100, 15); }

void TProgressBar::paintEvent(QPaintEvent*) {
    // The interval is measured from actual paints, including ones that Qt triggers itself.
    sincePaint_.start();
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.minimum = minimum_;
    option.maximum = maximum_;
    option.progress = value_;
    option.textVisible = false;
    option.state |= QStyle::State_Horizontal;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}

} // namespace korbelt

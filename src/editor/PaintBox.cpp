/*
 * A widget that passes painting and any mouse press to callbacks, handing itself over so one
 * handler can serve many boxes by tag; unset callbacks are skipped.
 */
#include "PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace korbelt {

TPaintBox::TPaintBox(int tag, QWidget* parent) : QWidget(parent), tag_(tag) {}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (OnPaint) OnPaint(*this, painter);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(*this);
    // Passing the event on keeps the base widget's default handling.
    QWidget::mousePressEvent(event);
}

} // namespace korbelt

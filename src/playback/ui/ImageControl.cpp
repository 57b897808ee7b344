#include "ImageControl.h"

#include <QPainter>

namespace korbelt {

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {
    resize(105, 105);
    // The parent paints beneath the control; the control fills itself when it is opaque.
    setAutoFillBackground(false);
}

void TImageControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!SeeThrough()) painter.fillRect(rect(), palette().color(QPalette::Window));
    drawing_ = true;
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{drawing_};
    DrawPicture(painter);
}

} // namespace korbelt

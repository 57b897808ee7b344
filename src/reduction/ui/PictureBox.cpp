/*
 * Shows a bitmap in a framed widget. SetPicture keeps the bitmap plus a QImage converted from it,
 * and drops the cached pixmap. PictureRect fits the image to the contents area with its
 * proportions kept and centres it. paintEvent rescales only when the target size differs from the
 * cached pixmap's.
 */
#include "PictureBox.h"

#include "platform/picture/QtImage.h"

#include <QPainter>

namespace korbelt {

TPictureBox::TPictureBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(120, 90);
}

void TPictureBox::SetPicture(const TBitmap& picture) {
    picture_ = picture; // shares the pixels
    image_ = ToQImage(picture_);
    // Dropping the cache makes paintEvent rescale even when the new picture fits the same
    // rectangle.
    scaled_ = QPixmap();
    update();
}

void TPictureBox::Clear() {
    picture_ = TBitmap();
    image_ = QImage();
    scaled_ = QPixmap();
    update();
}

QRect TPictureBox::PictureRect() const {
    if (image_.isNull()) return {};
    const QRect area = contentsRect();
    const QSize fitted = image_.size().scaled(area.size(), Qt::KeepAspectRatio);
    // At least one pixel each way, so a very wide or tall picture in a small box still gets a
    // drawable size.
    const QSize shown(std::max(1, fitted.width()), std::max(1, fitted.height()));
    return {area.topLeft() + QPoint((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2), shown};
}

void TPictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (image_.isNull()) return;
    const QRect target = PictureRect();
    if (scaled_.size() != target.size()) {
        // Shrinking averages the pixels; enlarging keeps them sharp, so a
        // small picture's single pixels stay visible.
        const bool shrinking = target.width() < image_.width();
        scaled_ = QPixmap::fromImage(image_.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                   shrinking ? Qt::SmoothTransformation : Qt::FastTransformation));
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), scaled_);
}

} // namespace korbelt

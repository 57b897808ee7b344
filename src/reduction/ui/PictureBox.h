#pragma once
// A picture shown centred in its box, scaled to fit with its proportions
// kept (smaller pictures are enlarged too). The scaled form is kept until the
// picture or the box changes, so repainting a large picture costs no scaling.
#include "platform/picture/Bitmap.h"

#include <QImage>
#include <QPixmap>
#include <QFrame>

namespace korbelt {

class TPictureBox : public QFrame {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget* parent = nullptr);

    void SetPicture(const TBitmap& picture);
    void Clear();
    bool Empty() const { return picture_.Empty(); }
    const TBitmap& Picture() const { return picture_; }
    // Where the picture is drawn inside the box.
    QRect PictureRect() const;

    QSize sizeHint() const override { return {280, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBitmap picture_;
    QImage image_;
    QPixmap scaled_;
};

} // namespace korbelt

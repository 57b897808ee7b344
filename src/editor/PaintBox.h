#pragma once
// One thumbnail's drawing surface. Painting and mouse-downs go to the main
// window's shared handlers; the tag says which cell of the strip it is.
#include <QWidget>

#include <functional>

class QPainter;

namespace korbelt {

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    TPaintBox(int tag, QWidget* parent = nullptr);
    int Tag() const { return tag_; }

    std::function<void(TPaintBox&, QPainter&)> OnPaint;
    std::function<void(TPaintBox&)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int tag_;
};

} // namespace korbelt

#pragma once
// A control that shows a picture in its parent's colours: it fills its area
// with the parent's colour and lets a derived control draw the picture on
// top; a control whose picture has see-through parts leaves the fill out, so
// the parent and the controls beneath show through them. Qt's backing store
// paints off-screen and copies the result in one piece, so the picture never
// flickers.
#include <QRecursiveMutex>
#include <QWidget>

class QPainter;

namespace korbelt {

class TImageControl : public QWidget {
    Q_OBJECT
public:
    explicit TImageControl(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {105, 105}; }
    // On while the picture is being painted.
    bool IsDrawing() const { return drawing_; }

protected:
    // Paints the picture; the area is already filled unless SeeThrough().
    virtual void DrawPicture(QPainter& painter) = 0;
    // True when the parent must show through the picture.
    virtual bool SeeThrough() const { return false; }
    void paintEvent(QPaintEvent* event) override;

    // Taken around every change of the picture and around each timer step.
    QRecursiveMutex lock_;

private:
    bool drawing_ = false;
};

} // namespace korbelt

#pragma once
// "Resize...": the new width and height of the current frame or of the whole
// animation, titled by which of them it resizes. Shown without blocking the
// editor; OK tells it the size through resizeRequested and hides. With "Save
// proportions" a width stepped or typed gives the height too, and back.
#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace korbelt {

class Tresfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tresfrm(QWidget* parent);

    QLabel *w1 = nullptr, *h1 = nullptr; // the old size
    QSpinBox *Edit1 = nullptr, *Edit2 = nullptr; // the new size, 0..2000, typed or stepped by their arrows
    QCheckBox* CheckBox1 = nullptr;      // "Save proportions"
    QPushButton *Button2 = nullptr, *Button1 = nullptr; // OK, Cancel
    bool ResizeAll = false;              // off: the current frame; on: every frame
    double SizeRatio = 0;                // old height / old width; 0 when the old width is 0

    // The window's title for one frame and for the whole animation; Prepare picks one.
    void SetCaptions(const QString& frame, const QString& animation);
    // Fills the dialog for a picture of the old size (FormShow).
    void Prepare(bool all, int oldWidth, int oldHeight);
    void Button2Click();

signals:
    void resizeRequested(bool all, int width, int height);

private:
    void Stepped(QSpinBox* which);
    bool adjusting_ = false;
    QString frameCaption_, animationCaption_;
};

} // namespace korbelt

#pragma once
// "Apply properties:": which of the properties taken with "Get frame format"
// go onto the current frame or onto every frame. Non-modal and kept above the
// editor; its check boxes keep the user's choice for the run. Apply tells the
// editor through applyRequested and hides.
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace korbelt {

struct FrameFormatChoice;

class Tpropdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tpropdlg(QWidget* parent);

    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
              *CheckBox5 = nullptr, *CheckBox6 = nullptr;
    QPushButton* Button1 = nullptr;
    // False: the current frame; true: every frame. Set by the command that shows the dialog.
    bool ApplyToAll = false;

    FrameFormatChoice Choice() const;
    void Button1Click();

signals:
    void applyRequested(bool toAll);
};

} // namespace korbelt

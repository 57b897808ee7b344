#pragma once
// The New dialog: what frames added to the new, empty animation get (delay
// and disposal), its background colour and its looping. Non-modal and kept
// above the editor, like the Options dialog; OK tells the editor what was
// chosen through its signal and hides the dialog.
#include "platform/picture/Color.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace korbelt {

class UiServices;

struct NewAnimationSettings {
    uint16_t frameDelayMs = 0;
    uint8_t frameDisposal = 0;
    TColor background = clBlack;
    bool loopOn = false;
    uint16_t loopCount = 0; // 0: repeat forever
};

class Tnewfrm : public QDialog {
    Q_OBJECT
public:
    // Hundredths of a second: the most a frame's 16-bit delay in milliseconds can hold.
    static constexpr int kMaxDelayTime = 65535 / 10;

    Tnewfrm(QWidget* parent, UiServices& ui);

    QSpinBox* DelayTime = nullptr;
    QComboBox* DisposalCombo = nullptr;
    QLineEdit* BackColor = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* LoopBox = nullptr;
    QLabel* LoopLbl = nullptr;
    QSpinBox* RepeatCnt = nullptr;
    QCheckBox* RepeatForever = nullptr;
    QPushButton* Button2 = nullptr; // OK
    QPushButton* Button1 = nullptr; // Cancel

    TColor BackgroundColor() const { return background_; }
    NewAnimationSettings Settings() const;

    void LoopBoxClick();
    void RepeatCntChange();
    void SpeedButton1Click();
    void Button2Click();
    void Button1Click();
    void reject() override;

signals:
    void newAnimationChosen(const korbelt::NewAnimationSettings& settings);
    // Cancel, Esc or the window's close box.
    void cancelled();

private:
    void ShowBackgroundColor(TColor color);

    UiServices& ui_;
    TColor background_ = clBlack;
};

} // namespace korbelt

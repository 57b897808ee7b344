#pragma once
// The Animation dialog: the animation-wide properties (screen size, frame
// count and version to read; background colour, looping, repeat count and
// trailing comment to edit). Non-modal and kept above the editor. It holds no
// document: the editor fills it and hears what was chosen through its signals.
#include "platform/picture/Color.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace korbelt {

// What the dialog shows of the document besides the trailing comment.
struct AnimationFields {
    int width = 0, height = 0, frameCount = 0;
    QString version;
    TColor background = clNone;
    bool loopOn = false;
    int loopCount = 1;
};

class Tanim : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxRepeatCount = 30000;

    explicit Tanim(QWidget* parent);

    QLabel *ScreenW = nullptr, *ScreenH = nullptr, *ImageCount = nullptr, *GIFVersion = nullptr;
    QLineEdit* BackColor = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QCheckBox* LoopBox = nullptr;
    QLabel* LoopLbl = nullptr;
    QSpinBox* RepeatCnt = nullptr;
    QCheckBox* RepeatForever = nullptr;
    QPlainTextEdit* TrailingComment = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;

    // Size, count, version, the background colour (without its text) and the
    // looping fields; looping values typed but not confirmed are replaced.
    void ShowFields(const AnimationFields& fields);
    // The background colour after a choice in the picker: the colour and its text.
    void ShowChosenBackground(TColor color);

    // OK: the values to write. The receiver writes them and hides the dialog.
    void BitBtn1Click();

signals:
    // The ". . ." button: the editor runs the picker on the document.
    void backgroundColorRequested();
    // OK pressed; `loopCount` is 0 for "repeat forever".
    void confirmed(const QString& trailingComment, bool loopOn, int loopCount);

private:
    void LoopBoxClick();
    void RepeatForeverClick();
    void RepeatCntChange();
};

} // namespace korbelt

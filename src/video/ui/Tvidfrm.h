#pragma once
// "Import video": what the clip holds, and which part of it becomes frames —
// a start and end time, every frame or a frame rate, a width (the height
// follows) — with the frames and memory that gives. Its defaults give every
// frame at full size.
#include "video/VideoBackend.h"
#include "video/VideoImport.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace korbelt {

class Tvidfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tvidfrm(QWidget* parent);

    QLabel *SizeLabel = nullptr, *RateLabel = nullptr, *DurationLabel = nullptr, *CountLabel = nullptr;
    QLabel *SizeValue = nullptr, *RateValue = nullptr, *DurationValue = nullptr, *CountValue = nullptr;
    QLabel *StartLabel = nullptr, *EndLabel = nullptr, *FpsLabel = nullptr, *WidthLabel = nullptr, *HeightLabel = nullptr;
    QDoubleSpinBox *StartBox = nullptr, *EndBox = nullptr;
    QComboBox* FpsCombo = nullptr; // every frame, then 5, 10, 15, 20, 25, 30 per second
    QSpinBox* WidthBox = nullptr;
    QLabel* HeightValue = nullptr;
    QLabel* Expected = nullptr;
    QPushButton *OkButton = nullptr, *CancelButton = nullptr;

    // The texts that carry numbers, in the interface language: "Every frame"
    // and "About %1 frames, %2 MB".
    void SetTexts(const QString& everyFrame, const QString& expected);
    // Fills the dialog for a clip, with the defaults.
    void Prepare(const video::VideoInfo& info);
    video::ImportChoice Choice() const;
    // The frames and the megabytes of 8-bit pixels the choice gives.
    int ExpectedFrames() const;
    double ExpectedMegabytes() const;

private:
    void Update();
    video::VideoInfo info_;
    QString expectedText_ = QStringLiteral("About %1 frames, %2 MB");
};

} // namespace korbelt

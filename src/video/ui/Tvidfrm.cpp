/*
 * Fills an import dialog from a clip's VideoInfo, lets the user pick a time span, a sampling rate
 * and a width, and shows the frames and memory that result. Prepare must run first: it sets the
 * ranges and defaults and stores info_, which Choice, ExpectedFrames and ExpectedMegabytes read.
 * Every edit runs Update, which keeps the end at or after the start, derives the height from the
 * aspect ratio, refreshes the estimate and enables OK. Choice reports unchanged defaults as values
 * that mean "as the clip is": end -1, fps 0 and width 0.
 */
#include "Tvidfrm.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace korbelt {

namespace {
// Index 0 stands for "Every frame"; indexes 1 to 6 are the rates added to FpsCombo, so combo index
// and array index agree.
constexpr int kRates[] = {0, 5, 10, 15, 20, 25, 30};

// Returns the label it named so that creation and naming fit in one expression.
QLabel* Named(QLabel* label, const char* name) {
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

Tvidfrm::Tvidfrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("vidfrm"));
    setWindowTitle(QStringLiteral("Import video"));
    setModal(true);
    SizeLabel = Named(new QLabel(QStringLiteral("Size:"), this), "SizeLabel");
    RateLabel = Named(new QLabel(QStringLiteral("Frame rate:"), this), "RateLabel");
    DurationLabel = Named(new QLabel(QStringLiteral("Duration:"), this), "DurationLabel");
    CountLabel = Named(new QLabel(QStringLiteral("Frames:"), this), "CountLabel");
    SizeValue = Named(new QLabel(this), "SizeValue");
    RateValue = Named(new QLabel(this), "RateValue");
    DurationValue = Named(new QLabel(this), "DurationValue");
    CountValue = Named(new QLabel(this), "CountValue");
    StartLabel = Named(new QLabel(QStringLiteral("Start (s):"), this), "StartLabel");
    EndLabel = Named(new QLabel(QStringLiteral("End (s):"), this), "EndLabel");
    FpsLabel = Named(new QLabel(QStringLiteral("Frames per second:"), this), "FpsLabel");
    WidthLabel = Named(new QLabel(QStringLiteral("Width:"), this), "WidthLabel");
    HeightLabel = Named(new QLabel(QStringLiteral("Height:"), this), "HeightLabel");
    StartBox = new QDoubleSpinBox(this);
    StartBox->setObjectName(QStringLiteral("StartBox"));
    EndBox = new QDoubleSpinBox(this);
    EndBox->setObjectName(QStringLiteral("EndBox"));
    for (QDoubleSpinBox* box : {StartBox, EndBox}) {
        box->setDecimals(2);
        box->setSingleStep(0.5);
    }
    FpsCombo = new QComboBox(this);
    FpsCombo->setObjectName(QStringLiteral("FpsCombo"));
    FpsCombo->addItem(QStringLiteral("Every frame"));
    // Starts at 1 because item 0 is the "Every frame" text.
    for (int i = 1; i < int(std::size(kRates)); ++i) FpsCombo->addItem(QString::number(kRates[i]));
    WidthBox = new QSpinBox(this);
    WidthBox->setObjectName(QStringLiteral("WidthBox"));
    HeightValue = Named(new QLabel(this), "HeightValue");
    Expected = Named(new QLabel(this), "Expected");
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* grid = new QGridLayout(this);
    int row = 0;
    for (auto [label, value] : {std::pair{SizeLabel, SizeValue}, {RateLabel, RateValue}, {DurationLabel, DurationValue},
                                {CountLabel, CountValue}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row++, 1);
    }
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{StartLabel, StartBox}, {EndLabel, EndBox}, {FpsLabel, FpsCombo},
                                {WidthLabel, WidthBox}, {HeightLabel, HeightValue}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(Expected, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // valueChanged also fires on setValue, so Prepare runs Update several times before its own
    // last call, and Update raising EndBox re-enters Update once.
    connect(StartBox, &QDoubleSpinBox::valueChanged, this, [this] { Update(); });
    connect(EndBox, &QDoubleSpinBox::valueChanged, this, [this] { Update(); });
    connect(FpsCombo, &QComboBox::currentIndexChanged, this, [this] { Update(); });
    connect(WidthBox, &QSpinBox::valueChanged, this, [this] { Update(); });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Tvidfrm::SetTexts(const QString& everyFrame, const QString& expected) {
    // An empty argument keeps the current text; expected must keep both %1 and %2, since Update
    // fills them in that order.
    if (!everyFrame.isEmpty()) FpsCombo->setItemText(0, everyFrame);
    if (!expected.isEmpty()) expectedText_ = expected;
    Update();
}

void Tvidfrm::Prepare(const video::VideoInfo& info) {
    info_ = info;
    SizeValue->setText(QStringLiteral("%1 x %2").arg(info.width).arg(info.height));
    RateValue->setText(QString::number(info.frameRate, 'f', 2));
    DurationValue->setText(QString::number(info.durationSeconds, 'f', 2));
    CountValue->setText(QString::number(info.frameCount));
    // A negative duration becomes 0, pinning both boxes at 0; Update then still enables OK through
    // its maximum() == 0 case.
    const double duration = std::max(info.durationSeconds, 0.0);
    StartBox->setRange(0, duration);
    EndBox->setRange(0, duration);
    StartBox->setValue(0);
    EndBox->setValue(duration);
    FpsCombo->setCurrentIndex(0);
    // At least 1 even when the clip reports width 0; setValue(0) then clamps to 1.
    WidthBox->setRange(1, std::max(info.width, 1));
    WidthBox->setValue(info.width);
    Update();
}

video::ImportChoice Tvidfrm::Choice() const {
    video::ImportChoice c;
    c.start = StartBox->value();
    // The whole clip to its end when the end was left there.
    c.end = EndBox->value() >= EndBox->maximum() ? -1 : EndBox->value();
    const int index = FpsCombo->currentIndex();
    // Any index outside 1 to 6 falls back to 0, every frame.
    c.fps = index > 0 && index < int(std::size(kRates)) ? kRates[index] : 0;
    // Choosing the clip's own width reports 0, the same as leaving it.
    c.width = WidthBox->value() == info_.width ? 0 : WidthBox->value();
    return c;
}

int Tvidfrm::ExpectedFrames() const {
    const video::ImportChoice c = Choice();
    const double span = std::max(0.0, (c.end < 0 ? info_.durationSeconds : c.end) - c.start);
    // Every frame of the whole clip takes the clip's own count instead of an estimate.
    if (c.fps == 0 && info_.durationSeconds > 0 && c.start == 0 && c.end < 0 && info_.frameCount > 0)
        return int(info_.frameCount);
    // Otherwise span times rate, rounded up: 1.25 s at 10 per second gives 13; with every frame
    // and a 30 fps clip from 1 s to the end of 4 s, 3 × 30 = 90.
    return int(std::ceil(span * (c.fps > 0 ? c.fps : info_.frameRate)));
}

double Tvidfrm::ExpectedMegabytes() const {
    const int width = WidthBox->value();
    // Height follows the aspect ratio, rounded and at least 1: a 640 x 480 clip at width 320 gives
    // 240, and 100 frames make 100 × 320 × 240 / 1048576 ≈ 7.3 MB at one byte per pixel; a clip of
    // width 0 gives 0 MB.
    const int height = info_.width > 0 ? std::max(1, int(std::lround(double(info_.height) * width / info_.width))) : 0;
    return double(ExpectedFrames()) * width * height / (1024.0 * 1024.0);
}

void Tvidfrm::Update() {
    // Raising the end to the start keeps the span non-negative; the setValue re-enters Update,
    // where the check no longer holds.
    if (EndBox->value() < StartBox->value()) EndBox->setValue(StartBox->value());
    const int width = WidthBox->value();
    HeightValue->setText(QString::number(info_.width > 0 ? std::max(1, int(std::lround(double(info_.height) * width / info_.width))) : 0));
    Expected->setText(expectedText_.arg(ExpectedFrames()).arg(ExpectedMegabytes(), 0, 'f', 1));
    // OK needs a positive span, except for a clip of zero duration, where both boxes are pinned at
    // 0.
    OkButton->setEnabled(EndBox->value() > StartBox->value() || EndBox->maximum() == 0);
}

} // namespace korbelt

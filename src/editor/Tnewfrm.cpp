/*
 * Builds the non-modal New dialog and turns its controls into a NewAnimationSettings value. The
 * constructor lays out labelled controls in a grid and wires each one to a handler, then paints
 * the initial black colour box and sets whether the loop controls are enabled. The chosen
 * background lives in background_, which only the colour picker reached through ui_.AskColor
 * changes. Settings reads it together with the current widget values each time OK is pressed, and
 * reject reports Cancel, Esc and the close box through cancelled.
 */
#include "Tnewfrm.h"

#include "TPaletteForm.h"
#include "UiServices.h"
#include "document/GifTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace korbelt {

namespace {

// Resolves the TColor with ColorToRGB first, then splits it into red, green and blue channels for
// Qt.
QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// A label whose "&" marks the key that moves to `buddy`.
QLabel* NamedLabel(const char* name, const char* text, QWidget* buddy) {
    // The label gets the buddy's parent, so the buddy must already sit in its container; the "&"
    // in the text then moves focus to the buddy when its key is pressed.
    auto* label = new QLabel(QString::fromUtf8(text), buddy->parentWidget());
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

} // namespace

Tnewfrm::Tnewfrm(QWidget* parent, UiServices& ui) : QDialog(parent), ui_(ui) {
    setObjectName(QStringLiteral("newfrm"));
    setWindowTitle(QStringLiteral("New"));
    // CustomizeWindowHint with only the title and close hints gives a title bar with a close box
    // and no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    auto* group = new QGroupBox(QStringLiteral("Animation properties"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);

    DelayTime = new QSpinBox(group);
    DelayTime->setObjectName(QStringLiteral("DelayTime"));
    // Typed values above what a frame's delay holds are cut to the largest one.
    DelayTime->setRange(0, kMaxDelayTime);
    grid->addWidget(NamedLabel("Label12", "Duration (0,01 s):  ", DelayTime), 0, 0);
    grid->addWidget(DelayTime, 0, 1, 1, 2);

    DisposalCombo = new QComboBox(group);
    DisposalCombo->setObjectName(QStringLiteral("DisposalCombo"));
    // One item per disposal value from 0 up to kLastDisposal, so an item's index equals its
    // disposal value, which Settings relies on.
    for (int mode = 0; mode <= int(kLastDisposal); ++mode)
        DisposalCombo->addItem(QString::fromLatin1(DisposalName(Disposal(mode))));
    DisposalCombo->setCurrentIndex(0);
    grid->addWidget(NamedLabel("Label13", "Undraw Method:", DisposalCombo), 1, 0);
    grid->addWidget(DisposalCombo, 1, 1, 1, 2);

    BackColor = new QLineEdit(group);
    BackColor->setObjectName(QStringLiteral("BackColor"));
    BackColor->setReadOnly(true);
    // The box only shows the colour; the button beside it is the way to change it.
    BackColor->setFocusPolicy(Qt::NoFocus);
    SpeedButton1 = new QToolButton(group);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral(". . ."));
    connect(SpeedButton1, &QToolButton::clicked, this, &Tnewfrm::SpeedButton1Click);
    grid->addWidget(NamedLabel("Label7", "&Background Color:  ", SpeedButton1), 2, 0);
    grid->addWidget(BackColor, 2, 1);
    grid->addWidget(SpeedButton1, 2, 2);

    LoopBox = new QCheckBox(QStringLiteral("&Looping"), group);
    LoopBox->setObjectName(QStringLiteral("LoopBox"));
    connect(LoopBox, &QCheckBox::toggled, this, &Tnewfrm::LoopBoxClick);
    grid->addWidget(LoopBox, 3, 0, 1, 3);

    RepeatCnt = new QSpinBox(group);
    RepeatCnt->setObjectName(QStringLiteral("RepeatCnt"));
    RepeatCnt->setRange(0, 30000);
    LoopLbl = NamedLabel("LoopLbl", "&Repeat Count: ", RepeatCnt);
    connect(RepeatCnt, &QSpinBox::valueChanged, this, &Tnewfrm::RepeatCntChange);
    grid->addWidget(LoopLbl, 4, 0);
    grid->addWidget(RepeatCnt, 4, 1, 1, 2);

    RepeatForever = new QCheckBox(QStringLiteral("Repeat &Forever"), group);
    RepeatForever->setObjectName(QStringLiteral("RepeatForever"));
    grid->addWidget(RepeatForever, 5, 0, 1, 3);

    Button2 = new QPushButton(QStringLiteral("OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    connect(Button2, &QPushButton::clicked, this, &Tnewfrm::Button2Click);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &Tnewfrm::Button1Click);

    auto* column = new QVBoxLayout(this);
    column->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    column->addLayout(buttons);
    // A fixed dialog: its size follows its contents, the user cannot change it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // The box starts black with no text. LoopBoxClick is called by hand because the unticked
    // Looping box emits no toggled signal at start, and this call greys out the repeat controls.
    ShowBackgroundColor(background_);
    LoopBoxClick();
}

void Tnewfrm::ShowBackgroundColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    // The text is drawn in a colour that follows the chosen one, so it stays
    // readable on light colours; on the initial black box there is no text.
    const auto textColor = TColor(std::nearbyint(std::sqrt(double(rgb))));
    QPalette palette = BackColor->palette();
    palette.setColor(QPalette::Base, ToQColor(rgb));
    palette.setColor(QPalette::Text, ToQColor(textColor));
    BackColor->setPalette(palette);
    BackColor->setAutoFillBackground(true);
}

NewAnimationSettings Tnewfrm::Settings() const {
    NewAnimationSettings s;
    // Hundredths become milliseconds: the largest spin value, 6553, gives 65530, which still fits
    // in 16 bits.
    s.frameDelayMs = uint16_t(DelayTime->value() * 10);
    // An empty combo reports -1, which becomes 0.
    s.frameDisposal = uint8_t(std::max(0, DisposalCombo->currentIndex()));
    s.background = background_;
    s.loopOn = LoopBox->isChecked();
    // A ticked Repeat Forever wins over the count; with it unticked the spin value, 0 to 30000, is
    // taken as it is.
    s.loopCount = RepeatForever->isChecked() ? 0 : uint16_t(RepeatCnt->value());
    return s;
}

void Tnewfrm::LoopBoxClick() {
    const bool on = LoopBox->isChecked();
    RepeatForever->setEnabled(on);
    LoopLbl->setEnabled(on);
    RepeatCnt->setEnabled(on);
}

void Tnewfrm::RepeatCntChange() {
    // Typing or stepping to a positive count unticks Repeat Forever; an emptied box or a count of
    // 0 leaves it as it is.
    if (!RepeatCnt->cleanText().isEmpty() && RepeatCnt->value() > 0) RepeatForever->setChecked(false);
}

void Tnewfrm::SpeedButton1Click() {
    // The picker starts at the current colour; a cancelled picker gives no value and leaves
    // background_ and the box unchanged.
    const std::optional<QColor> chosen = ui_.AskColor(this, ToQColor(background_));
    if (!chosen) return;
    // The picked channels are packed back into a TColor, which the box then shows both as HTML
    // text and as its fill.
    background_ = RGB(uint8_t(chosen->red()), uint8_t(chosen->green()), uint8_t(chosen->blue()));
    BackColor->setText(ColorToHtml(background_));
    ShowBackgroundColor(background_);
}

// The editor applies the settings and hides the dialog; it keeps the dialog
// open when it cannot take them now (a file is being opened).
void Tnewfrm::Button2Click() { emit newAnimationChosen(Settings()); }

// Cancel takes the same path as Esc and the close box, so cancelled is emitted for all three.
void Tnewfrm::Button1Click() { reject(); }

void Tnewfrm::reject() {
    QDialog::reject();
    // Emitted after the base class has hidden the dialog.
    emit cancelled();
}

} // namespace korbelt

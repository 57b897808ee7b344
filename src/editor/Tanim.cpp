/*
 * Builds the Animation dialog as a grid of read-only values, a background colour box with its ". .
 * ." button, and the three looping controls, followed by the trailing comment and OK and Cancel.
 * The looping controls keep one another consistent through their slots. Looping enables the other
 * two, checking "Repeat Forever" sets the count to 0, and a positive count unchecks it. The editor
 * fills the dialog through `ShowFields` and `ShowChosenBackground`. OK emits `confirmed`, and
 * Cancel rejects.
 */
#include "Tanim.h"

#include "TPaletteForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korbelt {

namespace {

QLabel* NamedLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

Tanim::Tanim(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("anim"));
    setWindowTitle(QStringLiteral("Animation"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    int row = 0;
    // `row` is captured by reference and advanced, so each call adds the next row; the value label
    // spans columns 1 and 2.
    auto valueRow = [&](const char* labelName, const char* caption, const char* valueName, const char* value) {
        grid->addWidget(NamedLabel(this, labelName, caption), row, 0);
        QLabel* shown = NamedLabel(this, valueName, value);
        grid->addWidget(shown, row++, 1, 1, 2);
        return shown;
    };
    ScreenW = valueRow("Label4", "Animation Width:  ", "ScreenW", "0");
    ScreenH = valueRow("Label5", "Animation Height:  ", "ScreenH", "0");
    ImageCount = valueRow("Label6", "Image Count:  ", "ImageCount", "0");
    GIFVersion = valueRow("Label14", "GIF Version:  ", "GIFVersion", "87a");

    QLabel* label7 = NamedLabel(this, "Label7", "&Background Color:  ");
    BackColor = new QLineEdit(this);
    BackColor->setObjectName(QStringLiteral("BackColor"));
    BackColor->setReadOnly(true);
    BackColor->setFocusPolicy(Qt::NoFocus);
    BackColor->setFixedWidth(80);
    // Starts as black without text until `ShowFields` shows the document's colour.
    ShowColorInBox(*BackColor, clBlack, false);
    SpeedButton1 = new QPushButton(QStringLiteral(". . ."), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Keeps Enter going to OK, the default button, instead of this button when it has focus.
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setFixedWidth(32);
    // The colour box takes no focus, so the mnemonic goes to the button.
    label7->setBuddy(SpeedButton1);
    grid->addWidget(label7, row, 0);
    grid->addWidget(BackColor, row, 1);
    grid->addWidget(SpeedButton1, row++, 2, Qt::AlignLeft);

    LoopBox = new QCheckBox(QStringLiteral("&Looping"), this);
    LoopBox->setObjectName(QStringLiteral("LoopBox"));
    grid->addWidget(LoopBox, row++, 0, 1, 3);

    LoopLbl = NamedLabel(this, "LoopLbl", "&Repeat Count: ");
    RepeatCnt = new QSpinBox(this);
    RepeatCnt->setObjectName(QStringLiteral("RepeatCnt"));
    RepeatCnt->setRange(0, kMaxRepeatCount);
    RepeatCnt->setFixedWidth(80);
    RepeatCnt->setEnabled(false);
    // Five characters hold the largest allowed count, 30000.
    RepeatCnt->findChild<QLineEdit*>()->setMaxLength(5);
    LoopLbl->setBuddy(RepeatCnt);
    grid->addWidget(LoopLbl, row, 0);
    grid->addWidget(RepeatCnt, row++, 1);

    RepeatForever = new QCheckBox(QStringLiteral("Repeat &Forever"), this);
    RepeatForever->setObjectName(QStringLiteral("RepeatForever"));
    RepeatForever->setEnabled(false);
    grid->addWidget(RepeatForever, row++, 0, 1, 3);
    // The empty third column takes the extra width, so the value boxes and the ". . ." button keep
    // their fixed widths.
    grid->setColumnStretch(2, 1);

    QLabel* label2 = NamedLabel(this, "Label2", "&Trailing Comment:  ");
    TrailingComment = new QPlainTextEdit(this);
    TrailingComment->setObjectName(QStringLiteral("TrailingComment"));
    // Tab leaves the comment box instead of typing a tab character.
    TrailingComment->setTabChangesFocus(true);
    TrailingComment->setFixedHeight(90);
    label2->setBuddy(TrailingComment);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(label2);
    column->addWidget(TrailingComment);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(300);

    // Set by the program as well as by the user: the enabling always follows.
    connect(LoopBox, &QCheckBox::toggled, this, &Tanim::LoopBoxClick);
    connect(RepeatForever, &QCheckBox::toggled, this, &Tanim::RepeatForeverClick);
    connect(RepeatCnt, &QSpinBox::valueChanged, this, &Tanim::RepeatCntChange);
    connect(SpeedButton1, &QPushButton::clicked, this, &Tanim::backgroundColorRequested);
    connect(BitBtn1, &QPushButton::clicked, this, &Tanim::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // `setChecked` with an unchanged state emits no `toggled`, so the enabling is applied once
    // here to match the unchecked box.
    LoopBoxClick();
}

// "Repeat Forever" is set before the count. For `loopCount` 0 it is checked and its slot zeroes
// the count. For 5 it is unchecked, and `setValue(5)` then keeps it unchecked through
// `RepeatCntChange`.
void Tanim::ShowFields(const AnimationFields& fields) {
    ScreenW->setText(QString::number(fields.width));
    ScreenH->setText(QString::number(fields.height));
    ImageCount->setText(QString::number(fields.frameCount));
    GIFVersion->setText(fields.version);
    // Unlike `ShowChosenBackground`, this shows no colour text.
    ShowColorInBox(*BackColor, fields.background, false);
    LoopBox->setChecked(fields.loopOn);
    RepeatForever->setChecked(fields.loopCount == 0);
    RepeatCnt->setValue(fields.loopCount);
}

void Tanim::ShowChosenBackground(TColor color) { ShowColorInBox(*BackColor, color, true); }

void Tanim::LoopBoxClick() {
    const bool on = LoopBox->isChecked();
    RepeatForever->setEnabled(on);
    LoopLbl->setEnabled(on);
    RepeatCnt->setEnabled(on);
}

void Tanim::RepeatForeverClick() {
    // Unchecking leaves the count as it was.
    if (RepeatForever->isChecked()) RepeatCnt->setValue(0);
}

void Tanim::RepeatCntChange() {
    // While the field is being cleared, `value()` still holds the last number, so the empty-text
    // test keeps "Repeat Forever" checked. The zero written by `RepeatForeverClick` also leaves it
    // checked. Typing 3 unchecks it.
    if (!RepeatCnt->cleanText().isEmpty() && RepeatCnt->value() > 0) RepeatForever->setChecked(false);
}

void Tanim::BitBtn1Click() {
    // A field being retyped counts with the last number it showed.
    const int count = RepeatForever->isChecked() ? 0 : RepeatCnt->value();
    emit confirmed(TrailingComment->toPlainText(), LoopBox->isChecked(), count);
}

} // namespace korbelt

#include "Tresfrm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace korbelt {

namespace {

// A spin box that tells its owner when the user changes it: its arrows (or
// the arrow keys) step it, or a number is typed. A value set by the program
// (filling the dialog, keeping the proportions) tells nothing.
class StepSpinBox final : public QSpinBox {
public:
    explicit StepSpinBox(QWidget* parent) : QSpinBox(parent) {
        // Typing leaves the edit's text marked modified while the value
        // follows it; a value set by the program rewrites the text unmarked.
        connect(this, &QSpinBox::valueChanged, this, [this] {
            if (lineEdit()->isModified() && onStep) onStep();
        });
    }
    std::function<void()> onStep;
    void stepBy(int steps) override {
        QSpinBox::stepBy(steps);
        if (onStep) onStep();
    }
};

} // namespace

Tresfrm::Tresfrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("resfrm"));
    SetCaptions(QStringLiteral("Resize Frame"), QStringLiteral("Resize the whole animation"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* grid = new QGridLayout(this);
    const auto label = [&](const char* name, const char* caption, int row, int column) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, column);
        return l;
    };
    label("Label1", "Old windth", 0, 0);
    w1 = label("w1", "0", 0, 1);
    label("Label2", "Old Height", 1, 0);
    h1 = label("h1", "0", 1, 1);
    label("Label3", "New windth", 2, 0);
    label("Label4", "New height", 3, 0);
    const auto spin = [&](const char* name, int row) {
        auto* s = new StepSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 2000); // digits only, at most 4 of them
        s->onStep = [this, s] { Stepped(s); };
        grid->addWidget(s, row, 1);
        return s;
    };
    Edit1 = spin("Edit1", 2);
    Edit2 = spin("Edit2", 3);
    CheckBox1 = new QCheckBox(QStringLiteral("Save proportions"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(CheckBox1, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    grid->addLayout(buttons, 5, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button2, &QPushButton::clicked, this, &Tresfrm::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::hide);
    // A picture of no pixels cannot be made: OK waits for two sizes above 0.
    const auto sizeValid = [this] { Button2->setEnabled(Edit1->value() > 0 && Edit2->value() > 0); };
    connect(Edit1, &QSpinBox::valueChanged, this, sizeValid);
    connect(Edit2, &QSpinBox::valueChanged, this, sizeValid);
}

void Tresfrm::SetCaptions(const QString& frame, const QString& animation) {
    frameCaption_ = frame;
    animationCaption_ = animation;
    setWindowTitle(ResizeAll ? animationCaption_ : frameCaption_);
}

void Tresfrm::Prepare(bool all, int oldWidth, int oldHeight) {
    ResizeAll = all;
    setWindowTitle(all ? animationCaption_ : frameCaption_);
    w1->setText(QString::number(oldWidth));
    h1->setText(QString::number(oldHeight));
    Edit1->setValue(oldWidth);
    Edit2->setValue(oldHeight);
    // Without an old width there are no proportions to keep.
    SizeRatio = oldWidth > 0 ? double(oldHeight) / double(oldWidth) : 0.0;
}

// Round to the nearest whole number, a half to the even neighbour.
void Tresfrm::Stepped(QSpinBox* which) {
    if (!CheckBox1->isChecked() || adjusting_ || SizeRatio <= 0) return;
    adjusting_ = true;
    if (which == Edit1) Edit2->setValue(int(std::lrint(Edit1->value() * SizeRatio)));
    else Edit1->setValue(int(std::lrint(Edit2->value() / SizeRatio)));
    adjusting_ = false;
}

void Tresfrm::Button2Click() {
    hide();
    if (Edit1->value() > 0 && Edit2->value() > 0) emit resizeRequested(ResizeAll, Edit1->value(), Edit2->value());
}

} // namespace korbelt

/*
 * Builds the non-modal "Apply properties:" dialog, six ticked boxes above an Apply button, and
 * turns their states into a FrameFormatChoice.
 */
#include "Tpropdlg.h"

#include "commands/FrameFormat.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace korbelt {

Tpropdlg::Tpropdlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("propdlg"));
    setWindowTitle(QStringLiteral("Apply properties:"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* column = new QVBoxLayout(this);
    const auto box = [&](const char* name, const char* caption) {
        auto* b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // Every property starts chosen.
        b->setChecked(true);
        column->addWidget(b);
        return b;
    };
    CheckBox1 = box("CheckBox1", "Left");
    CheckBox2 = box("CheckBox2", "Top");
    CheckBox3 = box("CheckBox3", "Duration ");
    CheckBox4 = box("CheckBox4", "Undraw Method");
    CheckBox5 = box("CheckBox5", "Transparency ");
    CheckBox6 = box("CheckBox6", "Image Comment");
    Button1 = new QPushButton(QStringLiteral("Apply"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    column->addWidget(Button1);
    column->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog, as large as its contents
    connect(Button1, &QPushButton::clicked, this, &Tpropdlg::Button1Click);
}

FrameFormatChoice Tpropdlg::Choice() const {
    // The mapping is positional: boxes 1 to 6 fill the struct's members in their declared order,
    // so reordering either side changes which property each box controls.
    return {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(),
            CheckBox4->isChecked(), CheckBox5->isChecked(), CheckBox6->isChecked()};
}

void Tpropdlg::Button1Click() {
    // ApplyToAll is sent as it was set before the dialog was shown.
    emit applyRequested(ApplyToAll);
    hide();
}

} // namespace korbelt

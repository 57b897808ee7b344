/*
 * Builds the compression dialog of an AVI export and hands each choice to the attached TAviWriter
 * as soon as the user makes it: pixel format, codec, quality and the codec's own options. Every
 * handler returns early until Attach has given it a writer. A new pixel format refills the codec
 * list from the writer, keeping the selection by position. "Configurate" builds a form from the
 * writer's CodecSettings and writes back only the options whose shown text the user changed. When
 * set, showError reports a failed codec choice and runModal runs the settings window in place of
 * exec.
 */
#include "Tcfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include <climits>
#include <cmath>

namespace korbelt {

Tcfrm::Tcfrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("cfrm"));
    setWindowTitle(QStringLiteral("Compression"));
    setModal(true);
    Label3 = new QLabel(QStringLiteral("Pixel format"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    // The items as they were designed, trailing blanks included.
    ComboBox3->addItems({QStringLiteral("1 Bit "), QStringLiteral("4 Bit  "), QStringLiteral("8 Bit"),
                         QStringLiteral("24 Bit"), QStringLiteral("32 Bit")});
    // Index 3 is "24 Bit", matching kBits[3] in ComboBox3Change; the writer's PixelFormat is not
    // set here, only when the user activates an item.
    ComboBox3->setCurrentIndex(3);
    Label1 = new QLabel(QStringLiteral("Codec"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItem(QStringLiteral("No Compression"));
    Label2 = new QLabel(QStringLiteral("Quality"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Highest"), QStringLiteral("Very High"), QStringLiteral("High"),
                         QStringLiteral("Medium"), QStringLiteral("Low")});
    Button2 = new QPushButton(QStringLiteral("Configurate"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Item 0 of ComboBox1 is "No Compression", which has nothing to configure; FillCodecList and
    // ComboBox1Change enable this button only for a later item.
    Button2->setEnabled(false);
    CheckBox1 = new QCheckBox(QStringLiteral("On-the-fly compression"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("Cancel"), this);
    Button3->setObjectName(QStringLiteral("Button3"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(ComboBox3, 0, 1, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(ComboBox1, 1, 1, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(ComboBox2, 2, 1);
    grid->addWidget(Button2, 2, 2);
    grid->addWidget(CheckBox1, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    // activated fires only on a user's choice, not on setCurrentIndex, so FillCodecList restoring
    // an index does not call ChooseCodec again.
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // reject only closes the dialog; the choices already reached the writer and nothing here
    // reverts them.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

void Tcfrm::Attach(video::TAviWriter* writer) {
    writer_ = writer;
    FillCodecList();
}

// The codec list for the writer's pixel format: the selection stays where it
// is still there, else "No Compression".
void Tcfrm::FillCodecList() {
    if (!writer_) return;
    // The selection is kept by position, not by text: with item 2 selected and a new list of four
    // items, item 2 stays selected whatever it names; with a list of two, or an empty combo (index
    // -1), it falls back to 0.
    const int selected = ComboBox1->currentIndex();
    ComboBox1->clear();
    for (const std::string& item : writer_->FillCodecList()) ComboBox1->addItem(QString::fromStdString(item));
    ComboBox1->setCurrentIndex(selected >= 0 && selected < ComboBox1->count() ? selected : 0);
    Button2->setEnabled(ComboBox1->currentIndex() > 0);
}

void Tcfrm::ComboBox3Change() {
    // Order must match the items added to ComboBox3 in the constructor.
    static constexpr int kBits[5] = {1, 4, 8, 24, 32};
    const int index = ComboBox3->currentIndex();
    // currentIndex is -1 when nothing is selected, so the index is checked before it reaches
    // kBits.
    if (!writer_ || index < 0 || index > 4) return;
    writer_->PixelFormat = kBits[index];
    FillCodecList();
}

void Tcfrm::ComboBox1Change() {
    if (!writer_) return;
    const int index = ComboBox1->currentIndex();
    try {
        // Index 0 or -1 passes an empty string; otherwise the first four characters of the item
        // text are passed, e.g. "ABCD some codec" gives "ABCD".
        writer_->ChooseCodec(index <= 0 ? std::string() : ComboBox1->currentText().left(4).toStdString());
        // Options set for the previous codec are dropped only after ChooseCodec succeeds; when it
        // throws this line is skipped and the old options stay.
        writer_->CodecOptions.clear();
    } catch (const std::exception& e) {
        // The choice before stays.
        if (showError) showError(QString::fromUtf8(e.what()));
    }
    // Follows the combo even after a failed choice, since the combo already shows the new item.
    Button2->setEnabled(index > 0);
}

void Tcfrm::ComboBox2Change() {
    const int index = ComboBox2->currentIndex();
    // E.g. "Medium" is index 3 and sets quality 6000.
    if (writer_ && index >= 0 && index < 5) writer_->SetQuality(kQualities[index]);
}

// The compressor's own settings, one row each, as the library lists them.
void Tcfrm::Button2Click() {
    if (!writer_ || ComboBox1->currentIndex() <= 0) return;
    const std::vector<video::EncoderOption> options = writer_->CodecSettings();
    // The window lives on the stack and owns every widget built below, so the pointers captured by
    // the lambdas in values are valid only until this method returns; they are all read before
    // that.
    QDialog settings(this);
    settings.setObjectName(QStringLiteral("CodecSettings"));
    settings.setWindowTitle(ComboBox1->currentText());
    auto* outer = new QVBoxLayout(&settings);
    auto* area = new QScrollArea(&settings);
    auto* inner = new QWidget(area);
    auto* form = new QFormLayout(inner);
    // One reader per option, in the same order as options, so values[i] belongs to options[i] in
    // the loop at the end.
    std::vector<std::function<std::string()>> values;
    for (const video::EncoderOption& o : options) {
        QWidget* field = nullptr;
        using Kind = video::EncoderOption::Kind;
        switch (o.kind) {
        case Kind::Integer: {
            auto* box = new QSpinBox(inner);
            // The double bounds are clamped before the int conversion, e.g. a maximum of 1e12
            // becomes INT_MAX; text that does not parse gives 0, which setValue then clamps to the
            // range.
            box->setRange(int(std::max<double>(o.minimum, INT_MIN)), int(std::min<double>(o.maximum, INT_MAX)));
            box->setValue(QString::fromStdString(o.value).toInt());
            values.push_back([box] { return std::to_string(box->value()); });
            field = box;
            break;
        }
        case Kind::Number: {
            auto* box = new QDoubleSpinBox(inner);
            box->setDecimals(3);
            // Limited to plus or minus 1e9 and three decimals.
            box->setRange(std::max(o.minimum, -1e9), std::min(o.maximum, 1e9));
            box->setValue(QString::fromStdString(o.value).toDouble());
            values.push_back([box] { return QString::number(box->value()).toStdString(); });
            field = box;
            break;
        }
        case Kind::Flag: {
            auto* box = new QCheckBox(inner);
            // Any value other than "0", the empty string included, shows as checked.
            box->setChecked(o.value != "0");
            values.push_back([box] { return std::string(box->isChecked() ? "1" : "0"); });
            field = box;
            break;
        }
        case Kind::Choice: {
            auto* box = new QComboBox(inner);
            for (const std::string& c : o.choices) box->addItem(QString::fromStdString(c));
            // Selects the item only when one matches the text; otherwise the first item stays
            // selected.
            box->setCurrentText(QString::fromStdString(o.value));
            values.push_back([box] { return box->currentText().toStdString(); });
            field = box;
            break;
        }
        case Kind::Text: {
            auto* line = new QLineEdit(QString::fromStdString(o.value), inner);
            values.push_back([line] { return line->text().toStdString(); });
            field = line;
            break;
        }
        }
        // The option name is both the field's object name and its row label; its help text becomes
        // the tooltip.
        field->setObjectName(QString::fromStdString(o.name));
        field->setToolTip(QString::fromStdString(o.help));
        form->addRow(QString::fromStdString(o.name), field);
    }
    // What each field shows before the user touches it, in its own words.
    std::vector<std::string> initial;
    // Read through the same readers that are used after OK, so both sides are in the field's own
    // format: a value "5.0" in a Number field reads back "5" both times, and an untouched field is
    // never sent although its text differs from o.value.
    for (const auto& value : values) initial.push_back(value());
    area->setWidget(inner);
    area->setWidgetResizable(true);
    outer->addWidget(area);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &settings);
    connect(box, &QDialogButtonBox::accepted, &settings, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &settings, &QDialog::reject);
    outer->addWidget(box);
    settings.resize(420, 360);
    // With runModal set, its result alone decides whether the changes are taken.
    const bool accepted = runModal ? runModal(settings) : settings.exec() == QDialog::Accepted;
    if (!accepted) return;
    // Only what the user changed is handed on; the rest stays the library's default.
    writer_->CodecOptions.clear();
    for (size_t i = 0; i < options.size(); ++i)
        if (const std::string v = values[i](); v != initial[i]) writer_->CodecOptions.emplace_back(options[i].name, v);
}

} // namespace korbelt

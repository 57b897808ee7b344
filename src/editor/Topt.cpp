/*
 * Builds the non-modal Options dialog and reports the user's choices to the editor through
 * signals. The colour-mapping combo, the two thumbnail boxes and the undo spin box emit as soon as
 * they change, while the language buttons and the GIF association wait for OK. Two flags, set only
 * by clicks and cleared on each show, record whether the user touched the language buttons or the
 * association box. OK sends a language, or re-registers the association, only after such a click.
 * showEvent also re-reads the association, so the box matches the desktop's current setting
 * whenever the dialog opens.
 */
#include "Topt.h"

#include "FileAssociation.h"
#include "UiServices.h"
#include "document/ColorMapping.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korbelt {

namespace {
// The order of kLanguages must match r1, r2, r3, because CheckLanguage pairs them by position.
struct Language {
    const char* code;
    const char* helpCaption; // N13 is not taken from the language file
};
constexpr Language kLanguages[] = {{"EN", "Help an author"}, {"RUS", "Помочь автору"}, {"UA", "Допомогти авторові"}};
} // namespace

Topt::Topt(QWidget* parent, UiServices& ui, const InterfaceTexts* texts) : QDialog(parent), ui_(ui), texts_(texts) {
    setObjectName(QStringLiteral("opt"));
    setWindowTitle(QStringLiteral("Options"));
    // Qt::Tool gives a small tool window that stays above the editor.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    auto* column = new QVBoxLayout(this);
    auto* label1 = new QLabel(QStringLiteral("Color Depth Method: "), this);
    label1->setObjectName(QStringLiteral("Label1"));
    ColorDepthCombo = new QComboBox(this);
    ColorDepthCombo->setObjectName(QStringLiteral("ColorDepthCombo"));
    ColorDepthCombo->addItems({QStringLiteral("Frequency of use"), QStringLiteral("Quantizing"),
                               QStringLiteral("Truncate 7x8x4"), QStringLiteral("Truncate 6x6x6"),
                               QStringLiteral("Tripel ")});
    ColorDepthCombo->setCurrentIndex(0);
    // The choice applies at once to frames of the edited document encoded from now on, not on OK.
    connect(ColorDepthCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Only indices 0 to cmTripel are passed on; a combo with no current item reports -1, which
        // is dropped.
        if (index >= 0 && index <= int(cmTripel)) emit colorMappingChosen(index);
    });
    ThumbnailsBox = new QCheckBox(QStringLiteral("Thumbnails Reflect Image Position"), this);
    ThumbnailsBox->setObjectName(QStringLiteral("ThumbnailsBox"));
    connect(ThumbnailsBox, &QCheckBox::toggled, this, &Topt::thumbnailsReflectPositionChosen);
    SeeThroughBox = new QCheckBox(QStringLiteral("Show see-through pixels in thumbnails"), this);
    SeeThroughBox->setObjectName(QStringLiteral("SeeThroughBox"));
    SeeThroughBox->setChecked(true);
    connect(SeeThroughBox, &QCheckBox::toggled, this, &Topt::thumbnailsSeeThroughChosen);
    ThoroughBox = new QCheckBox(QStringLiteral("Thorough file optimisation"), this);
    ThoroughBox->setObjectName(QStringLiteral("ThoroughBox"));

    auto* undoLabel = new QLabel(QStringLiteral("Undo levels:"), this);
    undoLabel->setObjectName(QStringLiteral("UndoLevelsLabel"));
    UndoLevels = new QSpinBox(this);
    UndoLevels->setObjectName(QStringLiteral("UndoLevels"));
    // At least one level always remains, and the spin box limits typed values to this range.
    UndoLevels->setRange(1, kMaxUndoLevels);
    UndoLevels->setValue(1);
    undoLabel->setBuddy(UndoLevels);
    // Each change is sent at once, without waiting for OK.
    connect(UndoLevels, &QSpinBox::valueChanged, this, &Topt::undoLevelsChosen);
    auto* editorLabel = new QLabel(QStringLiteral("Picture editor:"), this);
    editorLabel->setObjectName(QStringLiteral("PictureEditorLabel"));
    PictureEditor = new QLineEdit(this);
    PictureEditor->setObjectName(QStringLiteral("PictureEditor"));
    PictureEditor->setMinimumWidth(260);
    editorLabel->setBuddy(PictureEditor);
    auto* languages = new QGroupBox(this);
    auto* langColumn = new QVBoxLayout(languages);
    auto* langLabel = new QLabel(QStringLiteral("Language"), languages);
    langLabel->setObjectName(QStringLiteral("LangLabel1"));
    langColumn->addWidget(langLabel);
    // The group is exclusive, so at most one language button is checked; at first none is.
    auto* group = new QButtonGroup(this);
    auto radio = [&](const char* name, const char* caption) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), languages);
        r->setObjectName(QLatin1String(name));
        group->addButton(r);
        langColumn->addWidget(r);
        // clicked, unlike toggled, fires only for the user, so CheckLanguage setting a button in
        // code leaves languageTouched_ off.
        connect(r, &QRadioButton::clicked, this, [this] { languageTouched_ = true; });
        return r;
    };
    r1 = radio("r1", "English");
    r2 = radio("r2", "Russia");
    r3 = radio("r3", "Ukrain");

    agif = new QCheckBox(QStringLiteral("Associate .GIF files with the program"), this);
    agif->setObjectName(QStringLiteral("agif"));
    // A click marks the association for OK, while showEvent ticking the box in code does not.
    connect(agif, &QCheckBox::clicked, this, [this] { associationTouched_ = true; });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Topt::BitBtn1Click);

    column->addWidget(label1);
    column->addWidget(ColorDepthCombo);
    column->addWidget(ThumbnailsBox);
    column->addWidget(SeeThroughBox);
    column->addWidget(ThoroughBox);
    auto* undoRow = new QHBoxLayout;
    undoRow->addWidget(undoLabel);
    undoRow->addWidget(UndoLevels);
    undoRow->addStretch(1);
    column->addLayout(undoRow);
    column->addWidget(editorLabel);
    column->addWidget(PictureEditor);
    column->addWidget(languages);
    column->addWidget(agif);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    column->addLayout(buttons);
}

QString Topt::CheckedLanguage() const {
    if (r1->isChecked()) return QStringLiteral("EN");
    if (r2->isChecked()) return QStringLiteral("RUS");
    if (r3->isChecked()) return QStringLiteral("UA");
    // No button is checked, as before any language was set.
    return {};
}

void Topt::CheckLanguage(const QString& code) {
    QRadioButton* buttons[] = {r1, r2, r3};
    // Every entry is compared, so an unknown code checks no button, and "rus" checks r2.
    for (int i = 0; i < 3; ++i)
        if (code.compare(QLatin1String(kLanguages[i].code), Qt::CaseInsensitive) == 0) buttons[i]->setChecked(true);
}

QString Topt::HelpCaption(const QString& spoken) const {
    // The checked button wins. With none checked, the given language is upper-cased and looked up:
    // spoken "ua" gives "UA" and its caption, and an unknown code falls through to the English
    // caption.
    const QString code = CheckedLanguage().isEmpty() ? spoken.toUpper() : CheckedLanguage();
    for (const Language& l : kLanguages)
        if (code == QLatin1String(l.code)) return QString::fromUtf8(l.helpCaption);
    return QStringLiteral("Help an author");
}

void Topt::showEvent(QShowEvent* event) {
    // Each showing starts with no user changes, even if something was clicked before the dialog
    // was closed without OK.
    languageTouched_ = false;
    associationTouched_ = false;
    // The desktop's choice may have changed since (another program made
    // itself the default): the box shows what holds now.
    agif->setChecked(GifOpensWithEditor());
    QDialog::showEvent(event);
}

void Topt::BitBtn1Click() {
    const QString code = CheckedLanguage();
    // Only a language the user clicked is sent; one checked by CheckLanguage is not.
    if (languageTouched_ && !code.isEmpty()) emit languageChosen(code);
    // With no language chosen the caption stays the one of the language shown.
    if (!code.isEmpty()) emit helpCaptionChosen(HelpCaption(code));
    if (associationTouched_) {
        // Registers or removes the association for this executable. A non-empty return is an error
        // text worded in texts_, which is shown to the user, and the dialog still closes.
        const QString error = RegisterGifAssociation(agif->isChecked(), QCoreApplication::applicationFilePath(), texts_);
        if (!error.isEmpty()) ui_.ShowError(this, error);
    }
    hide();
    // associationTouched_ is cleared at the next show instead.
    languageTouched_ = false;
}

} // namespace korbelt

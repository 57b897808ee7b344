#pragma once
// The Options dialog: colour-mapping method, how thumbnails are drawn, undo
// levels, interface language and the ".gif" association. Non-modal and kept above the editor;
// it tells the editor what was chosen through its signals.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace korbelt {

class InterfaceTexts;
class UiServices;

class Topt : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxUndoLevels = 100;

    // `texts`: the interface texts its error messages are worded in (English without them).
    Topt(QWidget* parent, UiServices& ui, const InterfaceTexts* texts = nullptr);

    QComboBox* ColorDepthCombo = nullptr;
    QCheckBox* ThumbnailsBox = nullptr;
    QCheckBox* SeeThroughBox = nullptr; // see-through pixels over a checkerboard in the thumbnails; on at first
    // Tools > Optimize file tries every image several ways; off at first.
    QCheckBox* ThoroughBox = nullptr;
    // The picture editor's command line (empty: the desktop's picture editor).
    QLineEdit* PictureEditor = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;
    // Ticked, each time the dialog is shown, when GIF files open with the editor;
    // OK after a click on it associates them or gives them back (RegisterGifAssociation).
    QCheckBox* agif = nullptr;
    // How many steps Undo can go back; 1 is the classic single undo without Redo.
    QSpinBox* UndoLevels = nullptr;

    // "EN", "RUS", "UA" for the checked language button; empty when none is checked.
    QString CheckedLanguage() const;
    // Checks the button of `code`, compared without regard to case; an unknown code checks none.
    void CheckLanguage(const QString& code);
    // The caption of the menu command N13 for the checked language ("Help an author" when none is checked);
    // it is the program's own, not taken from the language file.
    // The thank-you command's caption for the checked language, else for `spoken` (the language shown).
    QString HelpCaption(const QString& spoken = {}) const;
    void BitBtn1Click();

signals:
    // The combo box applies at once, to frames encoded from now on.
    void colorMappingChosen(int method);
    void thumbnailsReflectPositionChosen(bool on);
    void thumbnailsSeeThroughChosen(bool on);
    // Applies at once; fewer levels drop the oldest steps.
    void undoLevelsChosen(int levels);
    // OK with a language button the user clicked.
    void languageChosen(const QString& code);
    // OK: the caption of N13 for the checked language.
    void helpCaptionChosen(const QString& caption);

protected:
    void showEvent(QShowEvent* event) override;

private:
    UiServices& ui_;
    const InterfaceTexts* texts_;
    bool languageTouched_ = false, associationTouched_ = false;
};

} // namespace korbelt

#pragma once
// The Options dialog: colour-mapping method, thumbnail positions, interface
// language and the ".gif" association. Non-modal and kept above the editor.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace korbelt {

class Tmain;
class UiServices;

class Topt : public QDialog {
    Q_OBJECT
public:
    Topt(Tmain& main, UiServices& ui);

    QComboBox* ColorDepthCombo = nullptr;
    QCheckBox* ThumbnailsBox = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;
    QCheckBox* agif = nullptr;

    // "EN", "RUS", "UA" for the checked language button; empty when none is checked.
    QString CheckedLanguage() const;
    // Checks the button of `code`, compared without regard to case; an unknown code checks none.
    void CheckLanguage(const QString& code);
    // The caption of the menu command N13 for the checked language ("Help an author" when none is checked);
    // it is the program's own, not taken from the language file.
    QString HelpCaption() const;
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Tmain& main_;
    UiServices& ui_;
    bool languageTouched_ = false, associationTouched_ = false;
};

} // namespace korbelt

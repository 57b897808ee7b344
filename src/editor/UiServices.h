#pragma once
// The few dialogs the editor asks the user through. The program shows Qt
// message boxes; tests replace them with scripted answers and a record of
// what would have been shown.
#include <QColor>
#include <QString>
#include <QStringList>

class QDialog;
#include <optional>

class QWidget;

namespace korbelt {

class UiServices {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~UiServices();
    // An error that ended a command: the exception's message in an error box.
    virtual void ShowError(QWidget* parent, const QString& message) = 0;
    virtual void ShowMessage(QWidget* parent, const QString& message) = 0;
    // A warning with the buttons Yes, No and Cancel; closing the box counts as Cancel.
    virtual Answer AskYesNoCancel(QWidget* parent, const QString& question) = 0;
    // An information box with the buttons No and OK: true for OK; closing the box counts as No.
    virtual bool AskNoOrOk(QWidget* parent, const QString& question) = 0;
    // The save dialog: the chosen file name, or empty when cancelled. Replacing an
    // existing file is asked about by the caller, for the name it really writes.
    virtual QString AskSaveFileName(QWidget* parent, const QString& startPath, const QString& filter,
                                    const QString& title = {}) = 0;
    // The open dialog, starting in `startFolder` (empty: where it was last):
    // the first chosen file name, or empty when cancelled.
    virtual QString AskOpenFileName(QWidget* parent, const QString& startFolder, const QString& filter,
                                    const QString& title = {}) = 0;
    // The colour dialog: the chosen colour, or nothing when cancelled.
    virtual std::optional<QColor> AskColor(QWidget* parent, const QColor& initial) = 0;
    // The open dialog allowing several files, starting in `startFolder`: the chosen names in the dialog's order, empty when cancelled.
    virtual QStringList AskOpenFileNames(QWidget* parent, const QString& startFolder, const QString& filter) = 0;
    // A one-line input box; Cancel gives back `preset`. OK gives the text,
    // never a null string, so an emptied box differs from Cancel with a null preset.
    virtual QString AskText(QWidget* parent, const QString& title, const QString& prompt, const QString& preset) = 0;
    // The system beep: the answer to a request that cannot be served (a picker without a palette).
    virtual void Beep() = 0;
    // Shows a dialog of the program modally; its result (QDialog::Accepted or Rejected).
    virtual int RunModal(QDialog& dialog) = 0;
};

class QtUiServices final : public UiServices {
public:
    void ShowError(QWidget* parent, const QString& message) override;
    void ShowMessage(QWidget* parent, const QString& message) override;
    Answer AskYesNoCancel(QWidget* parent, const QString& question) override;
    bool AskNoOrOk(QWidget* parent, const QString& question) override;
    QString AskSaveFileName(QWidget* parent, const QString& startPath, const QString& filter,
                            const QString& title = {}) override;
    QString AskOpenFileName(QWidget* parent, const QString& startFolder, const QString& filter,
                            const QString& title = {}) override;
    std::optional<QColor> AskColor(QWidget* parent, const QColor& initial) override;
    QStringList AskOpenFileNames(QWidget* parent, const QString& startFolder, const QString& filter) override;
    QString AskText(QWidget* parent, const QString& title, const QString& prompt, const QString& preset) override;
    void Beep() override;
    int RunModal(QDialog& dialog) override;
};

// The application title; the base of the main window's caption and the title of its boxes.
inline const char* const kApplicationTitle = "Korbelt v 2.3";

} // namespace korbelt

/*
 * Implements UiServices with Qt's standard dialogs. Each call opens one dialog or message box
 * titled with kApplicationTitle and turns its result into the plain value the interface returns.
 */
#include "UiServices.h"

#include <QApplication>
#include <QDialog>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace korbelt {

UiServices::~UiServices() = default;

void QtUiServices::ShowError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QString::fromLatin1(kApplicationTitle), message);
}

void QtUiServices::ShowMessage(QWidget* parent, const QString& message) {
    QMessageBox::information(parent, QString::fromLatin1(kApplicationTitle), message);
}

UiServices::Answer QtUiServices::AskYesNoCancel(QWidget* parent, const QString& question) {
    auto button = QMessageBox::warning(parent, QString::fromLatin1(kApplicationTitle), question,
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Esc or the close box gives Cancel, because any button other than Yes and No falls through to
    // it.
    if (button == QMessageBox::Yes) return Answer::Yes;
    if (button == QMessageBox::No) return Answer::No;
    return Answer::Cancel;
}

bool QtUiServices::AskNoOrOk(QWidget* parent, const QString& question) {
    // Only Ok returns true; No, Esc and the close box give false.
    return QMessageBox::information(parent, QString::fromLatin1(kApplicationTitle), question,
                                    QMessageBox::No | QMessageBox::Ok, QMessageBox::Ok) == QMessageBox::Ok;
}

QString QtUiServices::AskSaveFileName(QWidget* parent, const QString& startPath, const QString& filter,
                                     const QString& title) {
    // The dialog itself does not ask before replacing an existing file, and an empty string means
    // the user cancelled.
    return QFileDialog::getSaveFileName(parent, title, startPath, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// Several files may be chosen; the first one is opened.
QString QtUiServices::AskOpenFileName(QWidget* parent, const QString& startFolder, const QString& filter,
                                     const QString& title) {
    const QStringList chosen = QFileDialog::getOpenFileNames(parent, title, startFolder, filter);
    // Cancel gives an empty list, and so an empty string.
    return chosen.isEmpty() ? QString() : chosen.first();
}

QStringList QtUiServices::AskOpenFileNames(QWidget* parent, const QString& startFolder, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, QString(), startFolder, filter);
}

QString QtUiServices::AskText(QWidget* parent, const QString& title, const QString& prompt, const QString& preset) {
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, preset, &ok);
    // Cancel returns the preset untouched, so it reads the same as keeping the preset.
    if (!ok) return preset;
    // An emptied box is an answer of its own, told apart from Cancel with an empty preset.
    return answer.isNull() ? QStringLiteral("") : answer;
}
void QtUiServices::Beep() { QApplication::beep(); }

// Blocks until the dialog closes, then returns its result code, QDialog::Accepted or Rejected
// unless the dialog sets another.
int QtUiServices::RunModal(QDialog& dialog) { return dialog.exec(); }

std::optional<QColor> QtUiServices::AskColor(QWidget* parent, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // The colour dialog returns an invalid colour on Cancel, which becomes no value.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

} // namespace korbelt

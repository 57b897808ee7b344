/*
 * Lets a typed number above the maximum pass as Intermediate instead of Invalid, then pulls it to
 * the maximum in fixup. Commit applies the same check and fixup to the line edit's text before
 * interpretText.
 */
#include "SpinEdit.h"

#include <QLineEdit>

#include <optional>

namespace korbelt {

namespace {

// The number in the text without prefix, suffix and blanks; nullopt when there is none.
std::optional<qlonglong> Number(const QSpinBox& box, const QString& text) {
    QString digits = text;
    if (!box.prefix().isEmpty() && digits.startsWith(box.prefix())) digits.remove(0, box.prefix().size());
    if (!box.suffix().isEmpty() && digits.endsWith(box.suffix())) digits.chop(box.suffix().size());
    bool ok = false;
    const qlonglong n = digits.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

} // namespace

QValidator::State TSpinEdit::validate(QString& text, int& pos) const {
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Invalid) return state;
    const auto n = Number(*this, text);
    // Only Invalid text whose number exceeds the maximum is relaxed. Any other Invalid text stays
    // refused.
    return n && *n > maximum() ? QValidator::Intermediate : state;
}

void TSpinEdit::fixup(QString& text) const {
    const auto n = Number(*this, text);
    if (n && *n > maximum()) text = textFromValue(maximum());
    else QSpinBox::fixup(text);
}

void TSpinEdit::Commit() {
    QString text = lineEdit()->text();
    int pos = 0;
    // Only Intermediate text is fixed: with maximum 2000, "5000" becomes "2000" before
    // interpretText reads it.
    if (validate(text, pos) == QValidator::Intermediate) {
        fixup(text);
        lineEdit()->setText(text);
    }
    interpretText();
}

} // namespace korbelt

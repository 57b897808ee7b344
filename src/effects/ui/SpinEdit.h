#pragma once
// A spin box that takes a typed number above its maximum while it is typed
// and pulls it back to the maximum when the entry ends, instead of refusing
// the keystroke: typing 5000 into a box that stops at 2000 gives 2000, not 500.
#include <QSpinBox>

namespace korbelt {

class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr) : QSpinBox(parent) {}

    // Ends an entry still being typed, so value() holds what the box shows.
    void Commit();

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};

} // namespace korbelt

#pragma once
// The About window and the thank-you window. Both are fixed, stay on top and
// are hidden, not destroyed, by their OK buttons.
#include <QDialog>

class QLabel;
class QPushButton;

namespace korbelt {

inline constexpr char kMakerName[] = "Tovarel software";
inline constexpr char kProgramAndVersion[] = "Korbelt 2.3";
inline constexpr char kYears[] = "2001\u20132026";

class Tadlg : public QDialog {
    Q_OBJECT
public:
    // `mailAddress` is the second link.
    Tadlg(QWidget* parent, const QString& mailAddress);
    // Shown centred over the main window, without holding it. An address on
    // the web shows itself; another (the manual on this computer) shows `homeText`.
    void ShowCentred(const QString& secondButtonCaption, const QString& homePage, const QString& homeText);

    QLabel* Image1 = nullptr; // the program's icon
    QLabel* HomeLink = nullptr;
    QLabel* MailLink = nullptr;
    QPushButton* Button1 = nullptr; // OK: hides
    QPushButton* Button2 = nullptr; // captioned as the thank-you command; opens that window

signals:
    void thanksRequested();
    // A link was clicked: the address to open (the home page, or "mailto:" and the address).
    void linkOpened(const QString& address);
};

class Tqfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tqfrm(QWidget* parent);
    void ShowCentred();

    QLabel* Memo1 = nullptr;        // the read-only text
    QPushButton* Button1 = nullptr; // OK: hides
};

} // namespace korbelt

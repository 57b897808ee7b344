/*
 * Builds the About window and the thank-you window, both fixed-size, non-modal and kept on top,
 * and both only hidden by OK so they can be shown again. The About window's links are rich-text
 * labels that emit `linkOpened` with their address instead of opening it themselves. The home link
 * is made empty; `ShowCentred` fills it, the icon and the second button's caption on each showing,
 * then centres the window over its parent's window or the screen.
 */
#include "Tadlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace korbelt {

namespace {

// No minimise or maximise buttons; together with the layouts' fixed size constraint the user
// cannot resize either window.
constexpr Qt::WindowFlags kFixedOnTop = Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Both parts are HTML-escaped, so quotes, ampersands or angle brackets in an address or its text
// cannot break the markup. The inline style keeps the link blue and underlined whatever the
// palette is.
QString LinkText(const QString& shown, const QString& address) {
    return QStringLiteral("<a href=\"%1\" style=\"color:#0000ff; text-decoration:underline\">%2</a>")
        .arg(address.toHtmlEscaped(), shown.toHtmlEscaped());
}

// External opening is left off, so a click only emits `linkActivated` with the href, which the
// constructor forwards as `linkOpened`.
QLabel* Link(QWidget* parent, const char* name, const QString& shown, const QString& address) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setText(LinkText(shown, address));
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

// Centres over the parent's top-level window while it is visible, otherwise over the screen's
// available area; with neither, the window stays where it is.
void CentreOver(QWidget& window) {
    // The size must be final before the centre is worked out, or the offset would use the old
    // width and height.
    window.adjustSize();
    const QWidget* over = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QRect area = over && over->isVisible() ? over->frameGeometry()
                       : window.screen()        ? window.screen()->availableGeometry()
                                                : QRect();
    if (area.isValid()) window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

} // namespace

Tadlg::Tadlg(QWidget* parent, const QString& mailAddress) : QDialog(parent, kFixedOnTop) {
    setObjectName(QStringLiteral("adlg"));
    setWindowTitle(QStringLiteral("About Korbelt"));
    setModal(false);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(64, 64);
    auto* maker = new QLabel(QString::fromUtf8(kMakerName), this);
    maker->setObjectName(QStringLiteral("Label1"));
    auto* name = new QLabel(QString::fromUtf8(kProgramAndVersion), this);
    name->setObjectName(QStringLiteral("Label2"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    auto* years = new QLabel(QStringLiteral("\u00a9 ") + QString::fromUtf8(kYears), this);
    years->setObjectName(QStringLiteral("Label3"));
    // Empty until `ShowCentred` knows the home page.
    HomeLink = Link(this, "HomeLink", {}, {});
    MailLink = Link(this, "MailLink", mailAddress, QStringLiteral("mailto:") + mailAddress);
    for (QLabel* link : {HomeLink, MailLink})
        connect(link, &QLabel::linkActivated, this, &Tadlg::linkOpened);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // Hidden rather than closed or deleted, so the same window is reused.
    connect(Button1, &QPushButton::clicked, this, &QDialog::hide);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button2, &QPushButton::clicked, this, &Tadlg::thanksRequested);

    auto* texts = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{name, maker, years, HomeLink, MailLink}) texts->addWidget(w);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addLayout(top);
    column->addSpacing(8);
    column->addLayout(buttons);
}

void Tadlg::ShowCentred(const QString& secondButtonCaption, const QString& homePage, const QString& homeText) {
    // The program's icon, as the desktop was given it at start-up.
    Image1->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    // The prefix test covers both "http:" and "https:". Any other address, such as a local path,
    // shows `homeText` as the link's text, while the tooltip always shows the real address.
    const bool web = homePage.startsWith(QLatin1String("http"));
    HomeLink->setText(LinkText(web ? homePage : homeText, homePage));
    HomeLink->setToolTip(homePage);
    Button2->setText(secondButtonCaption);
    CentreOver(*this);
    show();
    // Raising and activating bring the window to the front even when it was already shown behind
    // another window.
    raise();
    activateWindow();
}

Tqfrm::Tqfrm(QWidget* parent) : QDialog(parent, kFixedOnTop) {
    setObjectName(QStringLiteral("qfrm"));
    setWindowTitle(QStringLiteral("Thank you"));
    setModal(false);
    Memo1 = new QLabel(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setWordWrap(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Gives the word-wrapped text a width to wrap in, because the fixed size constraint sizes the
    // window from the layout's hint.
    Memo1->setMinimumWidth(360);
    Memo1->setText(QStringLiteral("Thank you for using Korbelt!"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::hide);
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(Memo1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    column->addLayout(buttons);
}

void Tqfrm::ShowCentred() {
    CentreOver(*this);
    show();
    raise();
    activateWindow();
}

} // namespace korbelt

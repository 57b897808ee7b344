#pragma once
// Qt's menu bar draws every item in the bar's own font and ignores an
// action's font, so the blinking bold title of N13 would never show. This
// style draws that one item bold while its action's font is bold, and always
// gives it the width of the bold text, so the bar does not jump as it blinks.
#include <QPointer>
#include <QProxyStyle>

class QAction;

namespace korbelt {

class MenuBarStyle final : public QProxyStyle {
public:
    explicit MenuBarStyle(QAction* boldItem) : boldItem_(boldItem) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    // Alt pressed and let go alone puts the keyboard into the menu bar.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

private:
    bool IsBoldItem(const QStyleOption* option) const;
    QPointer<QAction> boldItem_;
};

} // namespace korbelt

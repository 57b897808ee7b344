/*
 * A proxy style that picks out one menu-bar item by comparing its text with a tracked action's
 * text. It paints that item bold only while the action's font is bold, but always widens it by the
 * extra width bold text needs. IsBoldItem is the shared test for drawing and sizing. The style
 * also turns on keyboard navigation of the bar by Alt.
 */
#include "MenuBarStyle.h"

#include <QAction>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace korbelt {

bool MenuBarStyle::IsBoldItem(const QStyleOption* option) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The match is by text only, so another item with the same text matches too; the QPointer
    // reads null once the action is deleted, and then nothing matches.
    return item && boldItem_ && item->text == boldItem_->text();
}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    // Only drawing checks the action's current boldness; sizing ignores it, so the item's width
    // stays the same whether it is drawn bold or not.
    if (element == CE_MenuBarItem && IsBoldItem(option) && boldItem_->font().bold()) {
        QFont bold = painter->font();
        bold.setBold(true);
        // Saving and restoring keeps the bold font from carrying over to the next items painted
        // with the same painter.
        painter->save();
        painter->setFont(bold);
        QProxyStyle::drawControl(element, option, painter, widget);
        painter->restore();
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuBarItem && widget && IsBoldItem(option)) {
        QFont bold = widget->font();
        bold.setBold(true);
        // IsBoldItem has already confirmed this is a menu item option.
        const QString text = static_cast<const QStyleOptionMenuItem*>(option)->text;
        // The bold-minus-normal advance is added, so text 30 px wide normally and 33 px bold makes
        // the item 3 px wider.
        result.rwidth() += QFontMetrics(bold).horizontalAdvance(text) - widget->fontMetrics().horizontalAdvance(text);
    }
    return result;
}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace korbelt

// The menu bar, the two tool bars and the thumbnails' context menu, built from
// the command table: one action per command, shared by its appearances.
#include "Tmain.h"

#include "EditorIcons.h"
#include "KorbeltApplication.h"
#include "MenuBarStyle.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

#include <vector>

namespace korbelt {

void Tmain::BuildCommandActions() {
    const auto commands = Commands();
    commandActions_.assign(commands.size(), nullptr);
    for (const CommandSpec& row : commands) {
        auto* action = new QAction(this);
        // The object name of its first appearance; the others are found through the table.
        action->setObjectName(QLatin1String(row.menuItem    ? row.menuItem
                                            : row.toolButton ? row.toolButton
                                                              : row.popupItem));
        const QString caption = QString::fromUtf8(row.caption ? row.caption : row.hint ? row.hint : "");
        action->setText(caption);
        if (row.hint) action->setToolTip(QString::fromUtf8(row.hint));
        if (row.icon >= 0) action->setIcon(ImageListIcon(row.icon));
        action->setShortcut(QKeySequence(row.shortcut));
        // The keys people know from other programs, besides the table's own.
        if (row.id == CommandId::Redo) action->setShortcuts({QKeySequence(row.shortcut), QKeySequence(Qt::CTRL | Qt::Key_Y)});
        if (row.id == CommandId::SaveAs)
            action->setShortcuts({QKeySequence(row.shortcut), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
        if (row.id == CommandId::Exit) action->setShortcuts({QKeySequence(row.shortcut), QKeySequence(Qt::CTRL | Qt::Key_Q)});
        if (row.flags & kCheckable) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const CommandId id = row.id;
        // A failed command shows its error here: an exception must not unwind
        // through Qt's signal delivery, which is not written for it.
        connect(action, &QAction::triggered, this, [this, id] {
            try {
                RunCommand(id);
            } catch (...) {
                ReportException(&ui_, this, std::current_exception(), &texts_);
            }
        });
        commandActions_[size_t(id)] = action;
    }
}

QAction* Tmain::CommandAction(CommandId id) const {
    const auto index = size_t(id);
    return index < commandActions_.size() ? commandActions_[index] : nullptr;
}

QAction* Tmain::CommandAction(const QString& objectName) const {
    if (QAction* menu = submenus_.value(objectName)) return menu;
    const QByteArray name = objectName.toLatin1();
    const CommandSpec* row = CommandNamed(name.constData());
    return row ? CommandAction(row->id) : nullptr;
}

// Adds the entries to a menu bar or a menu; sub-menus nest between their begin and end.
void Tmain::AddLayout(QWidget* root, std::span<const LayoutEntry> entries) {
    std::vector<QWidget*> open{root};
    for (const LayoutEntry& e : entries) {
        QWidget* into = open.back();
        auto* menu = qobject_cast<QMenu*>(into);
        switch (e.kind) {
        case EntryKind::Command: into->addAction(CommandAction(e.command)); break;
        case EntryKind::Separator:
        case EntryKind::HiddenSeparator:
            if (menu) menu->addSeparator()->setVisible(e.kind == EntryKind::Separator);
            break;
        case EntryKind::Inert: {
            auto* action = new QAction(QString::fromUtf8(e.caption), into);
            action->setObjectName(QLatin1String(e.name));
            into->addAction(action);
            break;
        }
        case EntryKind::SubmenuBegin: {
            auto* sub = new QMenu(QString::fromUtf8(e.caption), into);
            sub->setObjectName(QLatin1String(e.name));
            QAction* item = sub->menuAction();
            item->setObjectName(QLatin1String(e.name));
            if (e.icon >= 0) item->setIcon(ImageListIcon(e.icon));
            item->setVisible(!e.hidden);
            into->addAction(item);
            submenus_.insert(QLatin1String(e.name), item);
            if (e.enabling != Enabling::Always) ruledMenus_.emplace_back(item, e.enabling);
            open.push_back(sub);
            break;
        }
        case EntryKind::SubmenuEnd: open.pop_back(); break;
        }
    }
}

void Tmain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    AddLayout(bar, MainMenuLayout());
    auto* style = new MenuBarStyle(CommandAction(CommandId::HelpAuthor));
    style->setParent(bar);
    bar->setStyle(style);
    // F10 opens the first menu, as on most desktops; Alt alone reaches the bar through the style.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, bar, [bar] {
        if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().first());
    });
    Tools = findChild<QMenu*>(QStringLiteral("Tools"));
    Recentfiles1 = findChild<QMenu*>(QStringLiteral("Recentfiles1"));
}

void Tmain::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AddLayout(PopupMenu1, PopupMenuLayout());
}

void Tmain::BuildToolBars() {
    auto makeBar = [this](const char* name, std::span<const LayoutEntry> entries) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QLatin1String(name));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
        for (const LayoutEntry& e : entries) {
            if (e.kind == EntryKind::Separator || e.kind == EntryKind::HiddenSeparator) {
                bar->addSeparator()->setVisible(e.kind == EntryKind::Separator);
                continue;
            }
            QAction* action = CommandAction(e.command);
            bar->addAction(action);
            // The button carries the tool-bar name of the command, for the tests and the language loader.
            if (QWidget* button = bar->widgetForAction(action))
                button->setObjectName(QLatin1String(Command(e.command).toolButton));
        }
        return bar;
    };
    ToolBar1 = makeBar("ToolBar1", StandardBarLayout());
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    addToolBarBreak(Qt::TopToolBarArea);
    ToolBar2 = makeBar("ToolBar2", FrameBarLayout());
    addToolBar(Qt::TopToolBarArea, ToolBar2);
}

} // namespace korbelt

// The menu bar and the context menu of the thumbnails.
#include "Tmain.h"

#include "EditorIcons.h"

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace korbelt {

namespace {

using Handler = void (Tmain::*)();

struct Item {
    const char* name;    // nullptr: a separator
    const char* caption;
    Handler handler;
    QKeySequence shortcut = {};
    int image = -1;      // image-list entry shown beside the caption
};

// The "Current frame" / "All Frames" pair under a transformation. Both menus
// number them alike (Currentframe7 is grayscale, as its handler's name says).
struct Pair {
    int number;
    Handler current;
    Handler all;
};

} // namespace

void Tmain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    auto addMenu = [this](QWidget* parentMenu, const char* name, const QString& caption) {
        auto* menu = new QMenu(caption, parentMenu);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        actions_.insert(QLatin1String(name), menu->menuAction());
        if (auto* m = qobject_cast<QMenu*>(parentMenu)) m->addMenu(menu);
        else if (auto* b = qobject_cast<QMenuBar*>(parentMenu)) b->addMenu(menu);
        return menu;
    };
    auto addItems = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& item : items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction* action = MakeAction(item.name, QString::fromUtf8(item.caption), item.handler);
            action->setShortcut(item.shortcut);
            if (item.image >= 0) action->setIcon(ImageListIcon(item.image));
            menu->addAction(action);
        }
    };
    auto addPair = [this, addItems](QMenu* menu, const Pair& pair) {
        const QByteArray current = "Currentframe" + QByteArray::number(pair.number);
        const QByteArray all = "AllFrames" + QByteArray::number(pair.number);
        addItems(menu, {{current.constData(), "Current frame", pair.current}, {all.constData(), "All Frames", pair.all}});
    };
    const Item sep{nullptr, nullptr, nullptr};

    QMenu* file = addMenu(bar, "File1", QStringLiteral("File"));
    addItems(file, {{"New1", "New", &Tmain::newbtnClick, QKeySequence(Qt::CTRL | Qt::Key_N), 0},
                    {"open1", "Open", &Tmain::openbtnClick, QKeySequence(Qt::CTRL | Qt::Key_O), 1},
                    {"Save1", "Save", &Tmain::savebtnClick, QKeySequence(Qt::CTRL | Qt::Key_S), 2},
                    {"Saveas1", "Save as", &Tmain::saveasbtnClick, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), 3},
                    {"Saveframeas1", "Save frame as", &Tmain::Saveframeas1Click},
                    {"Merge1", "Merge", &Tmain::Merge1Click, {}, 13},
                    {"Return1", "Return", &Tmain::Return1Click},
                    {"Send1", "Send", &Tmain::Send1Click, {}, 18},
                    sep,
                    {"Print1", "Print", &Tmain::Print1Click, {}, 34},
                    sep,
                    {"imp1", "Import", &Tmain::imp1Click, {}, 14},
                    {"exp1", "Export", &Tmain::exp1Click, {}, 15},
                    sep,
                    {"test2", "Test", &Tmain::test2Click, QKeySequence(Qt::CTRL | Qt::Key_T), 36},
                    {"Preview1", "Preview", &Tmain::previewbtnClick, QKeySequence(Qt::CTRL | Qt::Key_P), 21},
                    sep});
    Recentfiles1 = addMenu(file, "Recentfiles1", QStringLiteral("Recent files"));
    addItems(file, {sep, {"Exit2", "Exit", &Tmain::Exit2Click, QKeySequence(Qt::ALT | Qt::Key_F4)}});

    QMenu* edit = addMenu(bar, "Edit1", QStringLiteral("Edit"));
    addItems(edit, {{"Undo1", "Undo", &Tmain::undobtnClick, {}, 4},
                    {"Cut1", "Cut", &Tmain::cutbtnClick, QKeySequence(Qt::CTRL | Qt::Key_X), 5},
                    {"Copy1", "Copy", &Tmain::copybtnClick, QKeySequence(Qt::CTRL | Qt::Key_C), 6},
                    {"Paste1", "Paste", &Tmain::pastebtnClick, QKeySequence(Qt::CTRL | Qt::Key_V), 7},
                    {"Pasteasnew1", "Paste as new", &Tmain::Pasteasnew1Click},
                    sep,
                    {"ClearBuffer1", "Clear Buffer", &Tmain::ClearBuffer1Click}});

    QMenu* frames = addMenu(bar, "Frames1", QStringLiteral("Frames"));
    addItems(frames, {{"Edit2", "Edit", &Tmain::Edit2Click, {}, 19},
                      sep,
                      {"Insertframe1", "Insert frame", &Tmain::insertbtnClick, QKeySequence(Qt::Key_Insert), 23},
                      {"Deleteframe1", "Delete frame", &Tmain::deletebtnClick, QKeySequence(Qt::Key_Delete), 30},
                      {"Erase2", "Erase", &Tmain::clearbtnClick, QKeySequence(Qt::CTRL | Qt::Key_D), 29},
                      sep,
                      {"First1", "First", &Tmain::FirstbtnClick, {}, 28},
                      {"Up1", "Up frame", &Tmain::upbtnClick, {}, 27},
                      {"Down1", "Down frame", &Tmain::downbtnClick, {}, 31},
                      {"Last1", "Last", &Tmain::LastbtnClick, {}, 24},
                      sep,
                      {"Framenumber1", "Frame number", &Tmain::numbtnClick, {}, 25},
                      sep,
                      {"GetFrameformat2", "Get Frame format", &Tmain::Getformat1Click, {}, 22},
                      {"SetFrameformat2", "Set Frame format", &Tmain::Setformat1Click, {}, 26},
                      {"Setformattoall1", "Set format to all frames", &Tmain::Setformattoall1Click}});

    QMenu* view = addMenu(bar, "View1", QStringLiteral("View"));
    addItems(view, {{"Standart1", "Standart", &Tmain::Standart1Click},
                    {"Frame5", "Frame", &Tmain::Frame5Click},
                    {"ObjectInspector1", "Object Inspector", &Tmain::ObjectInspector1Click},
                    {"Statusbar1", "Status bar", &Tmain::Statusbar1Click}});
    for (const char* name : {"Standart1", "Frame5", "ObjectInspector1", "Statusbar1"}) {
        Action(name)->setCheckable(true);
        Action(name)->setChecked(true);
    }

    Tools = addMenu(bar, "Tools", QStringLiteral("Tools"));
    addItems(Tools, {{"Effects1", "Effect manager", &Tmain::Effectmanager1Click, {}, 37}});
    QMenu* optimize = addMenu(Tools, "Optimize1", QStringLiteral("Optimize file"));
    addItems(optimize, {{"Start2", "Start", &Tmain::Start2Click}, {"est1", "Test", &Tmain::est1Click}});
    addItems(Tools, {{"Reduce1", "Optimize palette", &Tmain::Reduce1Click, {}, 32}, sep});
    QMenu* rotate = addMenu(Tools, "Rotate1", QStringLiteral("Rotate"));
    rotate->menuAction()->setIcon(ImageListIcon(10));
    addPair(addMenu(rotate, "N901", QStringLiteral("90°")), {1, &Tmain::N901Click, &Tmain::AllFrames1Click});
    addPair(addMenu(rotate, "N1801", QStringLiteral("180°")), {2, &Tmain::N1801Click, &Tmain::AllFrames2Click});
    addPair(addMenu(rotate, "N2701", QStringLiteral("270°")), {3, &Tmain::N2701Click, &Tmain::AllFrames3Click});
    addPair(addMenu(rotate, "Other1", QStringLiteral("Other")), {4, &Tmain::Other1Click, &Tmain::AllFrames4Click});
    QMenu* mirror = addMenu(Tools, "Mirrow1", QStringLiteral("Mirror"));
    mirror->menuAction()->setIcon(ImageListIcon(11));
    addPair(addMenu(mirror, "Horisontal1", QStringLiteral("Horisontal")),
            {5, &Tmain::Horisontal1Click, &Tmain::AllFrames5Click});
    addPair(addMenu(mirror, "Vertical1", QStringLiteral("Vertical")),
            {6, &Tmain::Vertical1Click, &Tmain::AllFrames6Click});
    QMenu* centered = addMenu(Tools, "Centered1", QStringLiteral("Centered"));
    centered->menuAction()->setIcon(ImageListIcon(16));
    addPair(centered, {8, &Tmain::Centered1Click, &Tmain::AllFrames8Click});
    addItems(Tools, {{"Resize1", "Resize Frame", &Tmain::Resize1Click, {}, 12},
                     {"Resizeanimation1", "Resize animation", &Tmain::Resizeanimation1Click},
                     {"urnorder1", "Turn order", &Tmain::urnorder1Click},
                     sep});
    QMenu* gray = addMenu(Tools, "Grayscale1", QStringLiteral("Grayscale"));
    gray->menuAction()->setIcon(ImageListIcon(17));
    addPair(gray, {7, &Tmain::Currentframe7Click, &Tmain::AllFrames7Click});
    // The screen-capture component has no commands: its sub-menu stays hidden.
    QMenu* capture = addMenu(Tools, "Screencapture1", QStringLiteral("Screen capture"));
    addItems(capture, {{"Start1", "Start", nullptr}, {"Options3", "Options", nullptr}});
    capture->menuAction()->setVisible(false);

    QMenu* project = addMenu(bar, "Options1", QStringLiteral("Project"));
    addItems(project, {{"Options2", "Options", &Tmain::optbtnClick, {}, 8},
                       {"Animation1", "Animation", &Tmain::Animation1Click, {}, 35}});

    QMenu* help = addMenu(bar, "Help1", QStringLiteral("Help"));
    addItems(help, {{"Help2", "Help", &Tmain::Help2Click, QKeySequence(Qt::Key_F1), 9},
                    {"Homepage1", "Home page", &Tmain::Homepage1Click, {}, 20},
                    sep,
                    {"About1", "About...", &Tmain::About1Click, {}, 33}});

    N13 = MakeAction("N13", QStringLiteral("Help an author"), &Tmain::N13Click);
    QFont bold = N13->font();
    bold.setBold(true);
    N13->setFont(bold);
    bar->addAction(N13);
}

void Tmain::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](QMenu* menu, const char* name, const char* caption, Handler handler, int image = -1) {
        QAction* action = MakeAction(name, QString::fromUtf8(caption), handler);
        if (image >= 0) action->setIcon(ImageListIcon(image));
        menu->addAction(action);
    };
    auto submenu = [this](QMenu* parentMenu, const char* name, const QString& caption, int image = -1) {
        auto* menu = new QMenu(caption, parentMenu);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        if (image >= 0) menu->menuAction()->setIcon(ImageListIcon(image));
        actions_.insert(QLatin1String(name), menu->menuAction());
        parentMenu->addMenu(menu);
        return menu;
    };
    auto pair = [item](QMenu* menu, int number, Handler current, Handler all) {
        const QByteArray c = "Currentframe" + QByteArray::number(number);
        const QByteArray a = "AllFrames" + QByteArray::number(number);
        item(menu, c.constData(), "Current frame", current);
        item(menu, a.constData(), "All Frames", all);
    };

    item(PopupMenu1, "Editframe1", "Edit", &Tmain::Edit2Click, 19);
    PopupMenu1->addSeparator();
    QMenu* rotate = submenu(PopupMenu1, "Rotate2", QStringLiteral("Rotate"), 10);
    pair(submenu(rotate, "N902", QStringLiteral("90°")), 9, &Tmain::N901Click, &Tmain::AllFrames1Click);
    pair(submenu(rotate, "N1802", QStringLiteral("180°")), 10, &Tmain::N1801Click, &Tmain::AllFrames2Click);
    pair(submenu(rotate, "N2702", QStringLiteral("270°")), 11, &Tmain::N2701Click, &Tmain::AllFrames3Click);
    pair(submenu(rotate, "Jther2", QStringLiteral("Other")), 12, &Tmain::Other1Click, &Tmain::AllFrames4Click);
    QMenu* mirror = submenu(PopupMenu1, "Mirrow2", QStringLiteral("Mirror"), 11);
    pair(submenu(mirror, "Horisontal2", QStringLiteral("Horisontal")), 13, &Tmain::Horisontal1Click,
         &Tmain::AllFrames5Click);
    pair(submenu(mirror, "Vertical2", QStringLiteral("Vertical")), 14, &Tmain::Vertical1Click,
         &Tmain::AllFrames6Click);
    pair(submenu(PopupMenu1, "Centered2", QStringLiteral("Centered"), 16), 15, &Tmain::Centered1Click,
         &Tmain::AllFrames8Click);
    PopupMenu1->addSeparator();
    item(PopupMenu1, "Insertframe2", "Insert frame", &Tmain::insertbtnClick, 23);
    item(PopupMenu1, "Deleteframe2", "Delete frame", &Tmain::deletebtnClick, 30);
    item(PopupMenu1, "Erase1", "Erase", &Tmain::clearbtnClick, 29);
    item(PopupMenu1, "Framenumber2", "Frame number", &Tmain::numbtnClick, 25);
    PopupMenu1->addSeparator();
    item(PopupMenu1, "Firstframe1", "First frame", &Tmain::FirstbtnClick, 28);
    item(PopupMenu1, "Moveup1", "Move up", &Tmain::upbtnClick, 27);
    item(PopupMenu1, "Movedown1", "Move down", &Tmain::downbtnClick, 31);
    item(PopupMenu1, "Lastframe1", "Last frame", &Tmain::LastbtnClick, 24);
}

} // namespace korbelt

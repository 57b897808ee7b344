// The command table: menus, tool bars and the context menu as laid out, with
// their captions and shortcuts, and the enabling rules for the document states.
#include "TestSupport.h"

#include "editor/EditorIcons.h"
#include "editor/commands/CommandTable.h"
#include "platform/Errors.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QSet>
#include <QStatusTipEvent>
#include <QTimer>
#include <QUrl>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// Picks which of a CommandSpec row's three name columns applies: menuItem, popupItem or
// toolButton.
enum class Place { Menu, Popup, ToolBar };

// The name an action goes by where it appears: a command is one action with
// one name per appearance (menu item, pop-up item, tool button).
QString AppearanceName(QAction* a, Place place) {
    const CommandSpec* row = CommandNamed(a->objectName().toLatin1().constData());
    // Actions with no table row, and actions that open a sub-menu, are shown by their object name.
    // That is why sub-menus such as Optimize1 appear under that name in the layouts.
    if (!row || a->menu()) return a->objectName();
    const char* name = place == Place::Menu ? row->menuItem : place == Place::Popup ? row->popupItem : row->toolButton;
    // A row with no name for this place yields "?" plus the object name. The layout comparison
    // then fails visibly on an action placed where its command has no appearance.
    return name ? QLatin1String(name) : QStringLiteral("?") + a->objectName();
}

// The visible entries of a menu or tool bar: object names, "|" for a separator.
QString Layout(const QList<QAction*>& actions, Place place) {
    QStringList out;
    for (QAction* a : actions) {
        if (!a->isVisible()) continue;
        // Hidden actions are skipped, so the hidden Screencapture1 sub-menu never shows in a
        // compared layout.
        out << (a->isSeparator() ? QStringLiteral("|") : AppearanceName(a, place));
    }
    return out.join(u' ');
}

bool IsBuilt(const QString& name) {
    const CommandSpec* row = CommandNamed(name.toLatin1().constData());
    // A name with no row counts as built. A row without a handler counts as unbuilt, and
    // commandStates then expects its action to be disabled whatever its group says.
    return !row || row->handler; // sub-menus have no work of their own
}

// Commands expected to be enabled in every state row of commandStates, unless they are unbuilt.
const char* const kAlwaysEnabled[] = {"newbtn", "openbtn", "optbtn", "helpbtn", "New1", "open1", "imp1",
                                      "Exit2", "ClearBuffer1", "Options2", "Help2", "Homepage1", "About1",
                                      "N13", "Standart1", "Frame5", "ObjectInspector1", "Statusbar1"};

// The enabling rules, one group of commands per condition.
const QStringList kGroups[] = {
    {"undobtn", "Undo1", "insertbtn", "Insertframe1", "Insertframe2"},
    {"pastebtn", "Pasteasnew1"},
    {"Paste1"},
    {"Start2", "est1", "test2"},
    {"savebtn", "Save1"},
    {"upbtn", "Firstbtn", "Moveup1"},
    {"downbtn", "Lastbtn", "Movedown1"},
    {"saveasbtn", "Saveas1", "Saveframeas1", "Merge1", "Return1", "Send1", "Print1", "printbtn", "exp1", "Preview1",
     "previewbtn", "testbtn", "efbtn", "Effects1", "anibtn", "Animation1", "cutbtn", "Cut1", "copybtn", "Copy1",
     "deletebtn", "Deleteframe1", "Deleteframe2", "clearbtn", "Erase1", "Erase2", "numbtn", "Framenumber1",
     "Framenumber2", "Getformat1", "GetFrameformat2", "Setformat1", "SetFrameformat2", "Setformattoall1", "Up1",
     "Down1", "First1", "Last1", "Firstframe1", "Lastframe1", "Edit2", "Editframe1", "edit3", "Reduce1", "redusbtn",
     "centbtn", "resizebbtn", "Tools", "Rotate2", "Mirrow2", "Centered2"},
};

} // namespace

// The slots are run in turn by QTest::qExec. dir_ lives for the whole run and holds the animations
// the tests write before starting a window.
class CommandTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Compares every menu, sub-menu, the context menu and both tool bars with the expected order
    // of visible entries, with "|" for each separator.
    void menusAndToolBarsAreLaidOut() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        auto* popup = w->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        // The parent walk starts at the menu itself, so PopupMenu1 and every menu nested under it
        // are read with the pop-up names.
        auto menu = [&](const char* name) {
            auto* m = w->findChild<QMenu*>(QLatin1String(name));
            bool inPopup = false;
            for (QObject* o = m; o; o = o->parent()) inPopup = inPopup || o == popup;
            return Layout(m->actions(), inPopup ? Place::Popup : Place::Menu);
        };
        // A tool bar is listed by the object names of its widgets, the tool buttons, not by the
        // names of the actions behind them.
        auto bar = [&](const char* name) {
            auto* b = w->findChild<QToolBar*>(QLatin1String(name));
            QStringList out;
            for (QAction* a : b->actions())
                if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("|") : b->widgetForAction(a)->objectName());
            return out.join(u' ');
        };
        QCOMPARE(Layout(w->menuBar()->actions(), Place::Menu), QStringLiteral("File1 Edit1 Frames1 View1 Tools Options1 Help1 N13"));
        // Counted with separators, Recentfiles1 is entry 17 here: 0 is New1, 8 is the first "|",
        // 16 is the "|" before it. The index check below also holds only if no hidden action comes
        // earlier in the menu.
        QCOMPARE(menu("File1"), QStringLiteral("New1 open1 Save1 Saveas1 Saveframeas1 Merge1 Return1 Send1 | Print1 | "
                                               "imp1 exp1 | test2 Preview1 | Recentfiles1 | Exit2"));
        // The recent-files list is found by its place in the File menu.
        QCOMPARE(w->findChild<QMenu*>(QStringLiteral("File1"))->actions().at(17)->objectName(),
                 QStringLiteral("Recentfiles1"));
        QCOMPARE(menu("Edit1"), QStringLiteral("Undo1 Cut1 Copy1 Paste1 Pasteasnew1 | ClearBuffer1"));
        QCOMPARE(menu("Frames1"), QStringLiteral("Edit2 | Insertframe1 Deleteframe1 Erase2 | First1 Up1 Down1 Last1 | "
                                                 "Framenumber1 | GetFrameformat2 SetFrameformat2 Setformattoall1"));
        QCOMPARE(menu("View1"), QStringLiteral("Standart1 Frame5 ObjectInspector1 Statusbar1"));
        QCOMPARE(menu("Tools"), QStringLiteral("Effects1 Optimize1 Reduce1 | Rotate1 Mirrow1 Centered1 Resize1 "
                                               "Resizeanimation1 urnorder1 | Grayscale1"));
        // Sub-menus are checked as menus of their own; in their parent they appear by object name
        // only.
        QCOMPARE(menu("Optimize1"), QStringLiteral("Start2 est1"));
        QCOMPARE(menu("Rotate1"), QStringLiteral("N901 N1801 N2701 Other1"));
        QCOMPARE(menu("Mirrow1"), QStringLiteral("Horisontal1 Vertical1"));
        QCOMPARE(menu("N901"), QStringLiteral("Currentframe1 AllFrames1"));
        QCOMPARE(menu("Centered1"), QStringLiteral("Currentframe8 AllFrames8"));
        QCOMPARE(menu("Grayscale1"), QStringLiteral("Currentframe7 AllFrames7"));
        QCOMPARE(menu("Options1"), QStringLiteral("Options2 Animation1"));
        QCOMPARE(menu("Help1"), QStringLiteral("Help2 Homepage1 | About1"));
        // The context menu uses popupItem names, which differ from the main menu's names for the
        // same commands.
        QCOMPARE(menu("PopupMenu1"), QStringLiteral("Editframe1 | Rotate2 Mirrow2 Centered2 | Insertframe2 Deleteframe2 "
                                                    "Erase1 Framenumber2 | Firstframe1 Moveup1 Movedown1 Lastframe1"));
        QCOMPARE(menu("Rotate2"), QStringLiteral("N902 N1802 N2702 Jther2"));
        QCOMPARE(menu("N902"), QStringLiteral("Currentframe9 AllFrames9"));
        QCOMPARE(menu("Centered2"), QStringLiteral("Currentframe15 AllFrames15"));
        // The screen-capture sub-menu exists, hidden.
        QVERIFY(!w->findChild<QMenu*>(QStringLiteral("Screencapture1"))->menuAction()->isVisible());
        QCOMPARE(menu("Mirrow2"), QStringLiteral("Horisontal2 Vertical2"));
        // The standard bar lists the tool-button names, as laid out by StandardBarLayout.
        QCOMPARE(bar("ToolBar1"), QStringLiteral("newbtn openbtn savebtn saveasbtn printbtn | previewbtn testbtn undobtn | "
                                                 "cutbtn copybtn pastebtn | efbtn | anibtn optbtn | helpbtn"));
        QCOMPARE(bar("ToolBar2"), QStringLiteral("insertbtn deletebtn clearbtn | Firstbtn upbtn downbtn Lastbtn | numbtn | "
                                                 "Getformat1 Setformat1 | edit3 | resizebbtn centbtn | redusbtn"));
    }

    // One row per action, named by any of its appearances. The hint column defaults to empty and
    // is compared only for tool-button names.
    void captionsShortcutsAndHints_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("hint");
        // Only the caption is read as UTF-8, because it may hold non-ASCII text such as the degree
        // sign.
        auto row = [](const char* name, const char* caption, const char* shortcut, const char* hint = "") {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption)
                                << QString::fromLatin1(shortcut) << QString::fromLatin1(hint);
        };
        row("New1", "New", "Ctrl+N");
        row("open1", "Open", "Ctrl+O");
        row("Save1", "Save", "Ctrl+S");
        row("Saveas1", "Save as", "Ctrl+Alt+S");
        row("test2", "Test", "Ctrl+T");
        row("Preview1", "Preview", "Ctrl+P");
        row("Exit2", "Exit", "Alt+F4");
        row("Cut1", "Cut", "Ctrl+X");
        row("Copy1", "Copy", "Ctrl+C");
        row("Paste1", "Paste", "Ctrl+V");
        row("Insertframe1", "Insert frame", "Ins");
        row("Deleteframe1", "Delete frame", "Del");
        row("Erase2", "Erase", "Ctrl+D");
        row("Help2", "Help", "F1");
        row("Setformattoall1", "Set format to all frames", "");
        row("N1801", "180°", "");
        row("Currentframe9", "Current frame", "");
        row("AllFrames15", "All Frames", "");
        row("Moveup1", "Up frame", ""); // key 45 names both Up1 and Moveup1
        row("N13", "Help an author", "");
        // A tool button shares its command's action: the menu caption, with the hint as its tip.
        row("newbtn", "New", "Ctrl+N", "Create new file");
        row("numbtn", "Frame number", "", "Set the number of frame");
        row("redusbtn", "Optimize palette", "", "Optimize palette");
        row("printbtn", "Print", "", "Print"); // its caption and hint come only from the language texts
    }
    void captionsShortcutsAndHints() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(QString, hint);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // A menu name and a tool-button name resolve to the same action when they belong to the
        // same command.
        auto* action = w->CommandAction(name);
        QVERIFY(action);
        QCOMPARE(WithoutMnemonic(action->text()), caption);
        // An empty expected shortcut means the action has no key at all.
        QCOMPARE(action->shortcut().toString(), shortcut);
        if (name.endsWith(QLatin1String("btn"))) QCOMPARE(action->toolTip(), hint);
    }

    // Every non-separator tool-bar action, every image-list index from 0 to kImageListCount - 1,
    // and the alarm clock picture must yield a non-null 16 by 16 pixmap.
    void everyToolButtonAndCellHasItsPicture() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        for (const char* barName : {"ToolBar1", "ToolBar2"})
            for (QAction* a : w->findChild<QToolBar*>(QLatin1String(barName))->actions())
                if (!a->isSeparator()) QVERIFY2(!a->icon().pixmap(16, 16).isNull(), qPrintable(a->objectName()));
        for (int i = 0; i < kImageListCount; ++i)
            QVERIFY2(!BuiltInImageListIcon(i).pixmap(16, 16).isNull(), qPrintable(QString::number(i)));
        QVERIFY(!AlarmClockPicture(26).isNull());
    }

    // groups holds one flag per kGroups entry, in order, and the last flag also drives the gr2
    // group box. In "first of many" (5 frames, current 0) only the up group is off. In "last of
    // many" (current 4) only the down group is off.
    void commandStates_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("named");     // the document has a file name
        QTest::addColumn<bool>("undo");      // an undo snapshot was taken
        QTest::addColumn<bool>("clipboard"); // the clipboard offers a picture
        QTest::addColumn<QList<bool>>("groups");
        QTest::newRow("empty") << 0 << -1 << false << false << false
                               << QList<bool>{false, false, false, false, false, false, false, false};
        QTest::newRow("empty with undo and clipboard") << 0 << -1 << false << true << true
                                                       << QList<bool>{true, true, false, false, false, false, false, false};
        QTest::newRow("one frame") << 1 << 0 << true << false << false
                                   << QList<bool>{true, false, false, true, true, false, false, true};
        QTest::newRow("first of many") << 5 << 0 << true << false << false
                                       << QList<bool>{true, false, false, true, true, false, true, true};
        // Save without a file name is offered too: it asks for one, as Save as does.
        QTest::newRow("middle, never saved, clipboard") << 5 << 2 << false << false << true
                                                        << QList<bool>{true, true, true, true, true, true, true, true};
        QTest::newRow("last of many") << 5 << 4 << true << false << false
                                      << QList<bool>{true, false, false, true, true, true, false, true};
    }
    void commandStates() {
        QFETCH(int, frames);
        QFETCH(int, current);
        QFETCH(bool, named);
        QFETCH(bool, undo);
        QFETCH(bool, clipboard);
        QFETCH(QList<bool>, groups);
        // The clipboard is set up before the window starts, so its first state already sees the
        // picture or its absence.
        if (clipboard) QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
        else QGuiApplication::clipboard()->clear();
        QStringList arguments;
        // Only rows with frames open a file. An empty row starts the window with no arguments and
        // no document file.
        if (frames > 0) arguments << WriteNumberedAnimation(dir_, QStringLiteral("states%1.gif").arg(frames), frames);
        ScriptedUi ui;
        auto w = StartWindow(arguments, ui);
        QVERIFY(w);
        if (undo) HoldUndoStep(*w);
        // The name is cleared after opening, so the document has frames but counts as never saved.
        if (!named) w->Session().SetCurrentFileName({});
        if (current >= 0) w->SelectFrame(current, false);
        // Called after every change to the window, so the enabled states reflect all of them at
        // once.
        w->UpdateCommandStates();

        for (size_t g = 0; g < std::size(kGroups); ++g)
            for (const QString& name : kGroups[g]) {
                auto* action = w->CommandAction(name);
                QVERIFY2(action, qPrintable(name));
                // Expected state is the group's flag AND built: an unbuilt command stays disabled
                // even in a row where its group is on.
                QVERIFY2(action->isEnabled() == (groups[int(g)] && IsBuilt(name)), qPrintable(name));
            }
        QCOMPARE(w->findChild<QGroupBox*>(QStringLiteral("gr2"))->isEnabled(), groups.last());
        for (const char* name : kAlwaysEnabled)
            QVERIFY2(w->CommandAction(QLatin1String(name))->isEnabled() == IsBuilt(QLatin1String(name)), name);
        // Cleared so the picture does not reach the rows or tests that follow.
        QGuiApplication::clipboard()->clear();
    }

    // The long hint of a command shows in the first status panel while the
    // pointer is over it; the other panels stay, and the state text comes back.
    void hintsShowInTheFirstPanelAndKeepTheOthers() {
        // Three frames give the size panel a text to compare before and after the hint.
        const QString path = WriteNumberedAnimation(dir_, QStringLiteral("hint.gif"), 3);
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        auto* size = w->findChild<QLabel*>(QStringLiteral("st1Panel1"));
        const QString sizeText = size->text();
        QVERIFY(!sizeText.isEmpty());
        // A status-tip event is what Qt sends when the pointer moves over an action, so sending it
        // directly stands for hovering New.
        QStatusTipEvent over(w->CommandAction(CommandId::New)->statusTip());
        QCoreApplication::sendEvent(w.get(), &over);
        QCOMPARE(w->StatusPanelText(0), w->CommandAction(CommandId::New)->statusTip());
        QVERIFY(size->isVisible());
        QCOMPARE(size->text(), sizeText);
        // An empty tip is what Qt sends once the pointer leaves, which must restore the idle text.
        QStatusTipEvent away{QString()};
        QCoreApplication::sendEvent(w.get(), &away);
        QCOMPARE(w->StatusPanelText(0), QStringLiteral("Ready"));
        QVERIFY(size->isVisible());
    }

    // Wiring mistakes the compiler cannot see: ids without a row, names used
    // twice, a layout entry for an appearance the row does not have.
    void theCommandTableIsConsistent() {
        // Ids and names seen so far; a second sight of either fails the test with the repeated
        // value.
        QSet<int> ids;
        QSet<QString> names;
        for (const CommandSpec& c : Commands()) {
            QVERIFY2(!ids.contains(int(c.id)), qPrintable(QString::number(int(c.id))));
            ids.insert(int(c.id));
            // Command(id) must return this very row, so the table is looked up by id without
            // copies.
            QCOMPARE(&Command(c.id), &c);
            // The three name columns share one name space, and each name must lead back to its row
            // through CommandNamed.
            for (const char* name : {c.menuItem, c.toolButton, c.popupItem}) {
                if (!name) continue;
                QVERIFY2(!names.contains(QLatin1String(name)), name);
                names.insert(QLatin1String(name));
                QCOMPARE(CommandNamed(name), &c);
            }
        }
        // The count of distinct ids must equal HelpAuthor + 1.
        QCOMPARE(ids.size(), int(CommandId::HelpAuthor) + 1);
        QSet<int> placed;
        auto check = [&](std::span<const LayoutEntry> layout, Place place) {
            // depth tracks sub-menu nesting: it may never drop below zero, and each layout must
            // close every sub-menu it opens.
            int depth = 0;
            for (const LayoutEntry& e : layout) {
                depth += e.kind == EntryKind::SubmenuBegin ? 1 : e.kind == EntryKind::SubmenuEnd ? -1 : 0;
                QVERIFY(depth >= 0);
                if (e.kind != EntryKind::Command) continue;
                const CommandSpec& c = Command(e.command);
                // A command entry placed in a layout must have a name for that place.
                const char* name = place == Place::Menu ? c.menuItem : place == Place::Popup ? c.popupItem : c.toolButton;
                QVERIFY2(name, qPrintable(QString::number(int(c.id))));
                placed.insert(int(c.id));
            }
            QCOMPARE(depth, 0);
        };
        check(MainMenuLayout(), Place::Menu);
        check(PopupMenuLayout(), Place::Popup);
        check(StandardBarLayout(), Place::ToolBar);
        check(FrameBarLayout(), Place::ToolBar);
        // The four layouts together must place every command id at least once.
        QCOMPARE(placed, ids); // every command can be reached
    }

    // Choosing every enabled command, with every dialog cancelled, neither
    // crashes nor shows an error. What each command does is tested with it.
    void everyEnabledCommandCanBeChosen_data() {
        QTest::addColumn<int>("frames");
        QTest::newRow("empty") << 0;
        QTest::newRow("five frames") << 5;
    }
    void everyEnabledCommandCanBeChosen() {
        QFETCH(int, frames);
        QStringList arguments;
        if (frames > 0) arguments << WriteNumberedAnimation(dir_, QStringLiteral("run.gif"), frames);
        ScriptedUi ui;
        auto w = StartWindow(arguments, ui);
        QVERIFY(w);
        for (const CommandSpec& c : Commands()) {
            QAction* action = w->CommandAction(c.id);
            // Exit is skipped because it would close the window under the loop; disabled actions
            // are skipped because the user cannot choose them.
            if (c.id == CommandId::Exit || !action->isEnabled()) continue;
            QVERIFY2(c.handler, action->objectName().toLatin1()); // nothing enabled is silent
            // ScriptedUi answers whatever the command asks, so each command runs through without
            // waiting for a person.
            action->trigger();
        }
        // Runs work the commands posted to the event loop, so errors it raises reach ui.errors
        // before the checks.
        QCoreApplication::processEvents();
        QVERIFY(w->isVisible());
        QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(u'\n')));
        // Clears whatever the commands changed before the window goes away at the end of the test.
        w->Session().SetModified(false);
    }

    // While a file decodes, the events pumped for its progress may carry a
    // click on a recent file, a drop, Save or Close. None of them may replace,
    // write or close the document under the decoder.
    void choicesDuringAnOpeningDoNothingHarmful_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("recent file") << "recent";
        QTest::newRow("open") << "open";
        QTest::newRow("new") << "new";
        QTest::newRow("drop") << "drop";
        QTest::newRow("save") << "save";
        QTest::newRow("close") << "close";
    }
    void choicesDuringAnOpeningDoNothingHarmful() {
        QFETCH(QString, choice);
        const QString other = WriteNumberedAnimation(dir_, QStringLiteral("other.gif"), 3);
        // Forty frames give the opening room to pump events for its progress, which is when the
        // queued choice runs.
        const QString big = WriteNumberedAnimation(dir_, QStringLiteral("big.gif"), 40);
        ScriptedUi ui;
        auto w = StartWindow({other}, ui); // puts other.gif in the recent files and names the document
        QVERIFY(w);
        QAction* recent = nullptr;
        // A recent-files entry is matched by its status tip, which holds the full path.
        for (QAction* a : w->findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions())
            if (a->statusTip() == other) recent = a;
        QVERIFY(recent);
        bool chosen = false, refused = false;
        // A zero timer fires on the first event pump, which happens inside OpenDocumentFile while
        // IsLoading is still set. A QVERIFY failing here returns only from this lambda.
        QTimer::singleShot(0, w.get(), [&] {
            chosen = true;
            QVERIFY(w->Session().IsLoading());
            if (choice == QLatin1String("recent")) {
                recent->trigger();
            } else if (choice == QLatin1String("drop")) {
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(other)});
                QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w.get(), &drop);
            } else if (choice == QLatin1String("open")) {
                ui.openNames << other;
                // Both the direct call and the user's path are tried. RunCommand's false result is
                // recorded as the refusal, and the trigger that follows must not act either.
                refused = !w->RunCommand(CommandId::Open);
                w->CommandAction(CommandId::Open)->trigger();
            } else if (choice == QLatin1String("new")) {
                refused = !w->RunCommand(CommandId::New);
                w->CommandAction(CommandId::New)->trigger();
            } else if (choice == QLatin1String("save")) {
                refused = !w->RunCommand(CommandId::Save);
                w->savebtnClick();
            } else {
                // Closing the window during the opening must neither close it nor keep the partly
                // read file; the checks below expect both.
                w->close();
            }
        });
        // The queued choice runs inside this call, so anything it does happens while the document
        // is being decoded.
        try {
            w->OpenDocumentFile(big);
        } catch (const EAbort&) {
            // Stopped while the file was still being read: nothing of it is kept.
        }
        QVERIFY(chosen);
        QVERIFY(w->isVisible());
        QVERIFY(!w->IsBusy() && !w->Session().IsLoading());
        // Only Save, Open and New report a refusal through RunCommand; the other choices are
        // judged by the state alone.
        if (choice == QLatin1String("save") || choice == QLatin1String("open") || choice == QLatin1String("new"))
            QVERIFY(refused);
        // No open dialog may appear, not even from the Open choice whose file name was queued in
        // ui.openNames.
        QCOMPARE(ui.openDialogs, 0);
        if (choice == QLatin1String("close")) {
            // Closing asked the opening to stop, as Esc does.
            QVERIFY(w->Session().Document().FrameCount() < 40);
            w->Session().SetModified(false);
        } else {
            // Every choice except close must let the opening finish: the big file is named and
            // complete down to its last frame.
            QCOMPARE(w->Session().CurrentFileName(), big);
            QCOMPARE(w->Session().Document().FrameCount(), 40);
            QCOMPARE(w->Session().Document().FrameAt(39).DelayMs(), 400);
        }
        // other.gif is read afresh to show that no choice wrote over it or replaced it.
        TGIFImage untouched;
        untouched.ReadGifFile(QFile::encodeName(other).toStdString());
        QCOMPARE(untouched.FrameCount(), 3);
        QVERIFY(ui.errors.isEmpty());
    }
};

// Runs every private slot of CommandTest; qExec's result is zero only when all of them pass.
int RunCommandTests(int argc, char** argv) {
    CommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CommandTest.moc"

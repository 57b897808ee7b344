// The command table: menus, tool bars and the context menu as laid out, with
// their captions and shortcuts, and the enabling rules for the document states.
#include "TestSupport.h"

#include "editor/EditorIcons.h"

#include <QAction>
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

// The visible entries of a menu or tool bar: object names, "|" for a separator.
QString Layout(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) {
        if (!a->isVisible()) continue;
        out << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    }
    return out.join(u' ');
}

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

class CommandTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void menusAndToolBarsAreLaidOut() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        auto menu = [&](const char* name) { return Layout(w->findChild<QMenu*>(QLatin1String(name))->actions()); };
        auto bar = [&](const char* name) { return Layout(w->findChild<QToolBar*>(QLatin1String(name))->actions()); };
        QCOMPARE(Layout(w->menuBar()->actions()), QStringLiteral("File1 Edit1 Frames1 View1 Tools Options1 Help1 N13"));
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
        QCOMPARE(menu("Optimize1"), QStringLiteral("Start2 est1"));
        QCOMPARE(menu("Rotate1"), QStringLiteral("N901 N1801 N2701 Other1"));
        QCOMPARE(menu("Mirrow1"), QStringLiteral("Horisontal1 Vertical1"));
        QCOMPARE(menu("N901"), QStringLiteral("Currentframe1 AllFrames1"));
        QCOMPARE(menu("Centered1"), QStringLiteral("Currentframe8 AllFrames8"));
        QCOMPARE(menu("Grayscale1"), QStringLiteral("Currentframe7 AllFrames7"));
        QCOMPARE(menu("Options1"), QStringLiteral("Options2 Animation1"));
        QCOMPARE(menu("Help1"), QStringLiteral("Help2 Homepage1 | About1"));
        QCOMPARE(menu("PopupMenu1"), QStringLiteral("Editframe1 | Rotate2 Mirrow2 Centered2 | Insertframe2 Deleteframe2 "
                                                    "Erase1 Framenumber2 | Firstframe1 Moveup1 Movedown1 Lastframe1"));
        QCOMPARE(menu("Rotate2"), QStringLiteral("N902 N1802 N2702 Jther2"));
        QCOMPARE(menu("Mirrow2"), QStringLiteral("Horisontal2 Vertical2"));
        QCOMPARE(bar("ToolBar1"), QStringLiteral("newbtn openbtn savebtn saveasbtn printbtn | previewbtn testbtn undobtn | "
                                                 "cutbtn copybtn pastebtn | efbtn | anibtn optbtn | helpbtn"));
        QCOMPARE(bar("ToolBar2"), QStringLiteral("insertbtn deletebtn clearbtn | Firstbtn upbtn downbtn Lastbtn | numbtn | "
                                                 "Getformat1 Setformat1 | edit3 | resizebbtn centbtn | redusbtn"));
    }

    void captionsShortcutsAndHints_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("hint");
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
        row("newbtn", "Create new file", "", "Create new file");
        row("numbtn", "Set the number of frame", "", "Set the number of frame");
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
        auto* action = w->findChild<QAction*>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut().toString(), shortcut);
        if (name.endsWith(QLatin1String("btn"))) QCOMPARE(action->toolTip(), hint);
    }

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

    void commandStates_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("named");     // the document has a file name
        QTest::addColumn<bool>("undo");      // the undo snapshot holds a document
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
        QTest::newRow("middle, never saved, clipboard") << 5 << 2 << false << false << true
                                                        << QList<bool>{true, true, true, true, false, true, true, true};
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
        if (clipboard) QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
        else QGuiApplication::clipboard()->clear();
        QStringList arguments;
        if (frames > 0) arguments << WriteNumberedAnimation(dir_, QStringLiteral("states%1.gif").arg(frames), frames);
        ScriptedUi ui;
        auto w = StartWindow(arguments, ui);
        QVERIFY(w);
        if (undo) w->UndoSnapshot->ReadGifFile(
            QFile::encodeName(WriteNumberedAnimation(dir_, QStringLiteral("undo.gif"), 2)).toStdString());
        if (!named) w->CurrentFileName.clear();
        if (current >= 0) w->SelectFrame(current, false);
        w->UpdateCommandStates();

        for (size_t g = 0; g < std::size(kGroups); ++g)
            for (const QString& name : kGroups[g]) {
                auto* action = w->findChild<QAction*>(name);
                QVERIFY2(action, qPrintable(name));
                QVERIFY2(action->isEnabled() == groups[int(g)], qPrintable(name));
            }
        QCOMPARE(w->findChild<QGroupBox*>(QStringLiteral("gr2"))->isEnabled(), groups.last());
        for (const char* name : kAlwaysEnabled) QVERIFY2(w->findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
        QGuiApplication::clipboard()->clear();
    }

    void everyCommandCanBeRun_data() {
        QTest::addColumn<int>("frames");
        QTest::newRow("empty") << 0;
        QTest::newRow("five frames") << 5;
    }
    void everyCommandCanBeRun() {
        QFETCH(int, frames);
        QStringList arguments;
        if (frames > 0) arguments << WriteNumberedAnimation(dir_, QStringLiteral("run.gif"), frames);
        ScriptedUi ui;
        auto w = StartWindow(arguments, ui);
        QVERIFY(w);
        for (QAction* action : w->findChildren<QAction*>()) {
            if (action->isSeparator() || action->menu() || action->objectName() == QLatin1String("Exit2")) continue;
            action->trigger();
        }
        QCoreApplication::processEvents();
        QVERIFY(w->isVisible());
        QCOMPARE(w->Document->FrameCount(), frames);
        QVERIFY(ui.errors.isEmpty());
    }
};

int RunCommandTests(int argc, char** argv) {
    CommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CommandTest.moc"

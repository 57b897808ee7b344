// Settings, the Options dialog, the interface language, the ".gif"
// association, the recent-files list and the file-name routines.
#include "TestSupport.h"

#include "document/ColorMapping.h"
#include "editor/FileAssociation.h"
#include "editor/Resources.h"
#include "editor/FileNames.h"
#include "editor/Settings.h"
#include "editor/TPaletteForm.h"
#include "editor/Tanim.h"
#include "editor/Tnewfrm.h"
#include "editor/Topt.h"
#include "editor/Tpropdlg.h"
#include "editor/Tresfrm.h"
#include "effects/ui/EffectWizard.h"
#include "playback/ui/PreviewForm.h"
#include "reduction/ui/Toptim2.h"
#include "editor/commands/CommandTable.h"

#include <algorithm>
#include <sys/stat.h>
#include <functional>
#include <optional>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QStyle>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStyle>
#include <QTest>
#include <QToolBar>

using namespace korbelt;
using namespace korbelt::test;

namespace {

QString RealLanguageFile() { return QStringLiteral(KORBELT_SOURCE_DIR "/resources/language.lng"); }

// A folder holding a copy of the program's language file, to serve as ProgramFolder.
QString ProgramFolderWithLanguage(const QTemporaryDir& dir) {
    const QString folder = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(folder);
    // QFile::copy does not overwrite an existing file, so the copy left by an earlier test is
    // removed first to keep this one current.
    QFile::remove(folder + QStringLiteral("/language.lng"));
    QFile::copy(RealLanguageFile(), folder + QStringLiteral("/language.lng"));
    return folder;
}

// An unknown action name gives "<missing>", so a comparison fails with a readable value instead of
// dereferencing null.
QString ActionText(Tmain& w, const char* name) {
    QAction* a = w.CommandAction(QLatin1String(name));
    return a ? a->text() : QStringLiteral("<missing>");
}

// Each entry's status tip holds its full path, while its text shows the shortened display name, so
// this list compares by path.
QStringList RecentEntries(Tmain& w) {
    QStringList paths;
    // findChild is assumed to find the menu; without it the call would dereference null.
    for (QAction* a : w.findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions()) paths << a->statusTip();
    return paths;
}

// Points the XDG folders at a temporary place for the life of the object:
// config/ and data/ are the user's, etc/ and share/ the system's.
struct XdgScope {
    // The two arrays pair up by index: each variable points at the same-index subfolder of dir,
    // the user's config and data first and the system's second.
    static constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    static constexpr const char* kFolders[] = {"config", "etc", "data", "share"};
    QTemporaryDir dir;
    // An empty optional marks a variable that was unset, so the destructor unsets it rather than
    // setting it to an empty value.
    std::optional<QByteArray> old[4];
    XdgScope() {
        for (int i = 0; i < 4; ++i) {
            if (qEnvironmentVariableIsSet(kVariables[i])) old[i] = qgetenv(kVariables[i]);
            // The variable is set even though the subfolder may not exist yet; each test creates
            // only the files it needs.
            qputenv(kVariables[i], dir.filePath(QLatin1String(kFolders[i])).toUtf8());
        }
    }
    // Puts every variable back as it was before construction, so later tests see the usual
    // environment.
    ~XdgScope() {
        for (int i = 0; i < 4; ++i) {
            // A variable that had a value gets that exact value back.
            if (old[i]) qputenv(kVariables[i], *old[i]);
            else qunsetenv(kVariables[i]);
        }
    }
    QString Path(const QString& relative) const { return dir.filePath(relative); }
    // The user's list and the user's desktop entry, at the places the variables set above point
    // to.
    QString MimeApps() const { return Path(QStringLiteral("config/mimeapps.list")); }
    QString Desktop() const { return Path(QStringLiteral("data/applications/org.korbelt.Korbelt.desktop")); }
    // A null `content` writes nothing.
    bool Write(const QString& relative, const QByteArray& content) const {
        // A null array writes nothing and reports success, while an empty but non-null array
        // writes an empty file; the tests use null for "no list at all".
        if (content.isNull()) return true;
        // Parent folders are created first, so nested paths such as
        // "share/applications/mimeapps.list" can be written directly.
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        QFile f(Path(relative));
        // True only if the file opened and every byte was written.
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }
};

// A user's list as other programs leave it: another program's GIF default,
// "Open with" choices, a removed association, a comment and a group nobody
// here knows (naming the editor, which only the two known groups may change).
const QByteArray kOthersList = "# Chosen in the file manager\n"
                               "[Default Applications]\n"
                               "text/plain=edit.desktop\n"
                               "image/gif=viewer.desktop;other.desktop\n"
                               "image/png=viewer.desktop;\n"
                               "\n"
                               "[Added Associations]\n"
                               "image/gif=gimp-like.desktop;viewer.desktop;\n"
                               "image/png=gimp-like.desktop;\n"
                               "text/plain=edit.desktop;\n"
                               "\n"
                               "[Removed Associations]\n"
                               "image/gif=old-viewer.desktop;\n"
                               "\n"
                               "[X-Desktop Cache]\n"
                               "image/gif=org.korbelt.Korbelt.desktop;\n";

// The array is taken by value, so the caller's copy stays as it was; every occurrence of `before`
// is replaced.
QByteArray Replaced(QByteArray bytes, const QByteArray& before, const QByteArray& after) {
    return bytes.replace(before, after);
}

// Every window of the program, shown and laid out in the language now loaded;
// `visit` sees each one. The palette picker exists only while it is open.
void VisitEveryWindow(Tmain& w, ScriptedUi& ui, const std::function<void(QWidget&)>& visit) {
    // The main window first, then each dialog and tool window it holds.
    QList<QWidget*> windows{&w, w.OptionsDialog(), w.AnimationDialog(), w.FrameFormatDialog(), w.NewDialog(),
                            w.PreviewWindow(), w.ResizeDialog(), w.ReductionDialog(), w.EffectWizard()};
    for (QWidget* window : windows) {
        // Showing the window and processing events lets it take its real size before the layout is
        // activated and the visitor measures it.
        window->show();
        QCoreApplication::processEvents();
        // Activating the layout places the children now, so widths read by the visitor are final.
        if (window->layout()) window->layout()->activate();
        visit(*window);
        // Each dialog is hidden again before the next one, while the main window stays shown
        // throughout.
        if (window != &w) window->hide();
    }
    bool picked = false;
    // The modal hook stands in for running the picker: it shows the dialog, visits it and returns
    // Rejected, so no colour is chosen.
    ui.modal = [&](QDialog& dialog) {
        // The dialog is shown without entering a modal loop, so the test does not block here.
        dialog.show();
        QCoreApplication::processEvents();
        visit(dialog);
        picked = true;
        return int(QDialog::Rejected);
    };
    // Opens the picker through the hook set above.
    w.PickTransparentColor();
    // The hook is cleared so later modal dialogs are not visited.
    ui.modal = nullptr;
    // `picked` is set only inside the hook, so it proves the picker was really shown.
    QVERIFY2(picked, "the palette picker did not open");
}

// "&File" becomes "File": mnemonic marks are removed and surrounding blanks trimmed, so texts
// compare as a reader sees them.
QString Plain(QString text) { return text.remove(u'&').trimmed(); }

// What a window shows in words: its title, captions, list and menu items.
QStringList ShownTexts(QWidget& window) {
    QStringList shown{window.windowTitle()};
    // `own` keeps only widgets whose top-level window is this one, so texts of other windows
    // parented here are not counted here.
    const auto own = [&](QWidget* w) { return w->window() == &window; };
    // Every button, check boxes and radio buttons included, contributes its caption.
    for (auto* b : window.findChildren<QAbstractButton*>()) if (own(b)) shown << b->text();
    for (auto* l : window.findChildren<QLabel*>()) if (own(l)) shown << l->text();
    for (auto* g : window.findChildren<QGroupBox*>()) if (own(g)) shown << g->title();
    for (auto* list : window.findChildren<QListWidget*>())
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    for (auto* combo : window.findChildren<QComboBox*>())
        if (own(combo)) for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    // Only a main window has a menu bar; each top-level menu and its direct items are read, not
    // deeper submenus.
    if (auto* main = qobject_cast<QMainWindow*>(&window))
        for (QAction* menu : main->menuBar()->actions()) {
            shown << menu->text();
            // Separators add empty texts, which are never among the English words looked for.
            if (menu->menu()) for (QAction* a : menu->menu()->actions()) shown << a->text();
        }
    return shown;
}

// A started window with an animation of two frames open, speaking `code`.
std::unique_ptr<Tmain> TwoFramesIn(const QTemporaryDir& dir, const QString& code, ScriptedUi& ui) {
    // Two 8x8 red frames of 100 ms each.
    const QString path = WriteAnimation(dir, QStringLiteral("two.gif"), std::vector<FrameSpec>(2, {8, 8, clRed, 100}));
    auto w = StartWindow({}, ui);
    // A failed start is passed back as null for the caller's QVERIFY.
    if (!w) return w;
    // The program folder must hold the language file before LoadInterfaceTexts reads the section
    // from it.
    w->SetProgramFolder(ProgramFolderWithLanguage(dir));
    w->OpenDocumentFile(path);
    // The language is loaded after the document is open, so texts built from the document are
    // drawn in that language.
    w->LoadInterfaceTexts(code);
    return w;
}

// A missing or unreadable file gives an empty array.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test object for the editor's shell. dir_ is shared by all its slots, and every slot starts
// from cleared settings.
class ShellTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // init runs before each test function. Clearing the stored settings makes each start behave as
    // a first start unless the test writes values of its own.
    void init() { OpenSettings()->clear(); }

    // Alt and a letter reach every item of every menu, in every language: each
    // item has its key, and no two items of one menu share it.
    void everyMenuItemHasAKeyOfItsOwn_data() {
        // One row for each section of the language file.
        QTest::addColumn<QString>("code");
        for (const char* code : {"EN", "RUS", "UA"}) QTest::newRow(code) << QString::fromLatin1(code);
    }
    void everyMenuItemHasAKeyOfItsOwn() {
        // Each row loads its language into a window with a two-frame animation open, so commands
        // that need a document are enabled.
        QFETCH(QString, code);
        ScriptedUi ui;
        auto w = TwoFramesIn(dir_, code, ui);
        QVERIFY(w);
        // The menu bar counts as one menu, so its top-level captions must not share a key either.
        std::vector<std::pair<QString, QList<QAction*>>> menus{{QStringLiteral("menu bar"), w->menuBar()->actions()}};
        // Every visible menu except the recent-files list, whose entries are file names.
        for (const QMenu* menu : w->findChildren<QMenu*>())
            if (menu->objectName() != QLatin1String("Recentfiles1") && menu->menuAction()->isVisible())
                menus.push_back({menu->objectName(), menu->actions()});
        int items = 0;
        for (const auto& [name, actions] : menus) {
            QStringList keys;
            for (const QAction* a : actions) {
                // The thank-you item blinks in the bar and answers to no key; "90°" has no letter to offer.
                if (a->isSeparator() || !a->isVisible() || a->objectName() == QLatin1String("N13")) continue;
                const QString text = a->text();
                // Such items are skipped rather than failed, as they have no letter to mark.
                if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })) continue;
                // QKeySequence::mnemonic gives Alt plus the letter after '&', or an empty sequence
                // when the text marks none.
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                QVERIFY2(!key.isEmpty(), qPrintable(name + u':' + a->text()));
                // `keys` is kept per menu, so the same letter may appear in different menus.
                QVERIFY2(!keys.contains(key.toString()), qPrintable(name + u':' + a->text()));
                keys << key.toString();
                ++items;
            }
        }
        // A floor on the number of items checked, so an empty or unfound set of menus cannot pass.
        QVERIFY(items > 60);
        // The inspector's captions lead to their fields with keys the menu bar does not take.
        QStringList barKeys;
        for (QAction* a : w->menuBar()->actions()) barKeys << QKeySequence::mnemonic(a->text()).toString();
        // Captions in the inspector. Each needs a buddy, and a key the menu bar does not use, so
        // pressing it reaches the field and not a menu.
        for (const char* label : {"Label9", "Label10", "Label12", "Label13", "TransColorLabel", "Label3"}) {
            const auto* l = w->findChild<QWidget*>(QStringLiteral("InspectorControls"))->findChild<QLabel*>(QLatin1String(label));
            // Without a buddy, the caption's key would lead nowhere.
            QVERIFY2(l->buddy(), label);
            const QString key = QKeySequence::mnemonic(l->text()).toString();
            QVERIFY2(!key.isEmpty() && !barKeys.contains(key), qPrintable(l->text()));
        }
    }

    void theKeyboardReachesTheMenus() {
        ScriptedUi ui;
        auto w = TwoFramesIn(dir_, QStringLiteral("EN"), ui);
        QVERIFY(w);
        w->activateWindow();
        // The style must support Alt navigation of the menu bar for the keyboard checks below to
        // mean anything.
        QVERIFY(w->menuBar()->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, w->menuBar()));
        // F10 activates the first menu of the bar and opens it. QTRY waits for both, because the
        // menu shows asynchronously.
        QTest::keyClick(w.get(), Qt::Key_F10);
        // The active action must be the bar's first entry, with nothing before it taking the key.
        QTRY_VERIFY(w->menuBar()->activeAction() == w->menuBar()->actions().first());
        QTRY_VERIFY(w->findChild<QMenu*>(QStringLiteral("File1"))->isVisible());
        // The menu is closed again before the next checks.
        w->findChild<QMenu*>(QStringLiteral("File1"))->hide();
        // The keys other programs taught, besides the designed ones.
        const auto keys = [&](const char* name) {
            QStringList out;
            for (const QKeySequence& k : w->CommandAction(QLatin1String(name))->shortcuts()) out << k.toString();
            return out;
        };
        // Each command keeps its designed shortcut, and these extra ones are added to its list.
        QVERIFY(keys("Saveas1").contains(QStringLiteral("Ctrl+Shift+S")));
        QVERIFY(keys("Exit2").contains(QStringLiteral("Ctrl+Q")));
        QVERIFY(keys("Redo1").contains(QStringLiteral("Ctrl+Y")));
        // A screen reader names the strip's cells by their frame and time, and the palette grid.
        QCOMPARE(w->findChild<QWidget*>(QStringLiteral("PaintBox2"))->accessibleName(), QStringLiteral("Frame # 2, 0.1 s"));
        // A palette picker built directly on the document's palette, outside the modal hook.
        TPaletteForm picker(w.get(), DocumentPalette(w->Session().Document()));
        QVERIFY(!picker.findChild<QWidget*>(QStringLiteral("ColorGrid"))->accessibleName().isEmpty());
        // Cleared so the window is destroyed with nothing to ask.
        w->Session().SetModified(false);
    }

    // With no language chosen yet, the desktop's is spoken where the file has it.
    void theFirstStartSpeaksTheDesktopsLanguage_data() {
        // Rows give the desktop's languages in order of preference and the section expected. The
        // first language the file has wins, so German then Russian still gives RUS, and a list
        // with none of them, or POSIX "C", gives EN.
        QTest::addColumn<QStringList>("desktop");
        QTest::addColumn<QString>("section");
        QTest::newRow("Russian") << QStringList{"ru-RU", "ru"} << "RUS";
        QTest::newRow("Ukrainian first") << QStringList{"uk-UA", "ru-RU", "en-US"} << "UA";
        QTest::newRow("German, then Russian") << QStringList{"de-DE", "ru"} << "RUS";
        QTest::newRow("none the file has") << QStringList{"de-DE", "fr"} << "EN";
        QTest::newRow("POSIX") << QStringList{"C"} << "EN";
    }
    void theFirstStartSpeaksTheDesktopsLanguage() {
        QFETCH(QStringList, desktop);
        QFETCH(QString, section);
        QCOMPARE(DesktopLanguageSection(desktop), section);
    }

    void firstStartUsesDesignedDefaults() {
        ScriptedUi ui;
        // Built directly instead of through StartWindow, so no size is set before showing and the
        // designed defaults apply.
        auto w = std::make_unique<Tmain>(QStringList{}, ui);
        w->show();
        // Waits up to 10 seconds for start-up to finish before any check.
        QVERIFY(QTest::qWaitFor([&] { return w->IsStarted(); }, 10000));
        // The designed client size when no bounds were stored.
        QCOMPARE(w->size(), QSize(560, 624));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Centred to within 40 pixels of Manhattan distance from the available area, leaving room
        // for the window manager's own placement.
        QVERIFY((w->geometry().center() - area.center()).manhattanLength() <= 40);
        // Both tool bars, the inspector group and the status bar are shown on a first start.
        for (const char* bar : {"ToolBar1", "ToolBar2"}) QVERIFY(w->findChild<QToolBar*>(QLatin1String(bar))->isVisible());
        QVERIFY(w->findChild<QGroupBox*>(QStringLiteral("gr2"))->isVisible());
        QVERIFY(w->findChild<QStatusBar*>(QStringLiteral("st1"))->isVisible());
        Topt* opt = w->OptionsDialog();
        QCOMPARE(opt->ColorDepthCombo->currentIndex(), 0);
        QVERIFY(!opt->ThumbnailsBox->isChecked() && !opt->agif->isChecked());
        // No language button is checked before a language was ever chosen.
        QVERIFY(opt->CheckedLanguage().isEmpty());
        // English is spoken when no language was ever chosen.
        w->SetProgramFolder(ProgramFolderWithLanguage(dir_));
        // With no stored language and a language file present, LoadSettings loads the English
        // section.
        w->LoadSettings();
        QCOMPARE(opt->ColorDepthCombo->currentText(), QStringLiteral("Frequency of use"));
        QCOMPARE(ActionText(*w, "File1"), QStringLiteral("&File"));
    }

    void everySettingSurvivesARestart() {
        ScriptedUi ui;
        {
            auto w = StartWindow({}, ui);
            QVERIFY(w);
            Topt* opt = w->OptionsDialog();
            // Index 4 takes effect at once: the document's default mapping becomes cmTripel before
            // the dialog is confirmed.
            opt->ColorDepthCombo->setCurrentIndex(4);
            // The mapping is read from the document, not from the dialog, so this shows the choice
            // was really applied.
            QCOMPARE(w->Session().Document().DefaultColorMapping(), cmTripel); // applies at once, not on OK
            opt->ThumbnailsBox->setChecked(true);
            opt->agif->setChecked(true);
            opt->r3->setChecked(true);
            w->resize(610, 480);
            w->move(30, 45);
            // Triggering each command toggles it away from its default, which the stored zeros
            // below reflect.
            for (const char* name : {"Frame5", "Statusbar1"}) w->CommandAction(QLatin1String(name))->trigger();
            // Saved explicitly inside the block, before the window is destroyed.
            w->SaveSettings();
        }
        const auto s = OpenSettings();
        // Stored keys are read raw, as ints or strings, to pin down the settings format; "Lang"
        // holds the section code of the checked language.
        QCOMPARE(s->value("Color").toInt(), 4);
        QCOMPARE(s->value("Position").toInt(), 1);
        // ".Gif" records the box as ticked, even though the next start does not take it from here.
        QCOMPARE(s->value(".Gif").toInt(), 1);
        QCOMPARE(s->value("Lang").toString(), QStringLiteral("UA"));
        QCOMPARE(s->value("Standart").toInt(), 1);
        QCOMPARE(s->value("Frame").toInt(), 0);
        QCOMPARE(s->value("Ob inspector").toInt(), 1);
        QCOMPARE(s->value("Status bar").toInt(), 0);
        QCOMPARE(s->value("Width").toInt(), 610);
        QCOMPARE(s->value("Height").toInt(), 480);

        // A second start with the same scripted UI reads everything back.
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // StartWindow sized the window itself before showing it; the stored bounds win.
        Topt* opt = w->OptionsDialog();
        QCOMPARE(opt->ColorDepthCombo->currentIndex(), 4);
        QCOMPARE(w->Session().Document().DefaultColorMapping(), cmTripel);
        QVERIFY(opt->ThumbnailsBox->isChecked());
        QVERIFY(w->ThumbnailsReflectImagePosition());
        QVERIFY(!opt->agif->isChecked()); // ".Gif" is kept for older versions; the desktop decides (theBoxFollowsTheDesktop)
        QVERIFY(opt->r3->isChecked());
        // Key N13's Ukrainian text shows that the stored language is loaded at start-up.
        QCOMPARE(ActionText(*w, "N13"), QString::fromUtf8("Допомогти авторові")); // follows the language at start-up
        QCOMPARE(w->size(), QSize(610, 480));
        QCOMPARE(w->pos(), QPoint(30, 45));
        QVERIFY(w->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->isVisible());
        // One bar shown and one hidden, as stored.
        QVERIFY(!w->findChild<QToolBar*>(QStringLiteral("ToolBar2"))->isVisible());
        // The toggled command stays unchecked after the restart.
        QVERIFY(!w->CommandAction(QStringLiteral("Frame5"))->isChecked());
        QVERIFY(!w->findChild<QStatusBar*>(QStringLiteral("st1"))->isVisible());
        QVERIFY(w->findChild<QGroupBox*>(QStringLiteral("gr2"))->isVisible());
    }

    // "Show see-through pixels in thumbnails" is on without settings, and
    // stored and read back with the others.
    void seeThroughChoiceIsKept() {
        ScriptedUi ui;
        {
            auto w = StartWindow({}, ui);
            QVERIFY(w);
            // On by default when no settings exist.
            QVERIFY(w->OptionsDialog()->SeeThroughBox->isChecked());
            // The window follows the box at once, without OK.
            QVERIFY(w->ThumbnailsShowSeeThrough());
            w->OptionsDialog()->SeeThroughBox->setChecked(false);
            QVERIFY(!w->ThumbnailsShowSeeThrough());
            w->SaveSettings();
        }
        // Stored as 0 under "See-through".
        QCOMPARE(OpenSettings()->value("See-through").toInt(), 0);
        {
            auto w = StartWindow({}, ui);
            QVERIFY(w);
            QVERIFY(!w->OptionsDialog()->SeeThroughBox->isChecked());
            QVERIFY(!w->ThumbnailsShowSeeThrough());
        }
        OpenSettings()->clear(); // the windows of later tests start as without settings
    }

    // "Thorough file optimisation" is off without settings, and stored and read back.
    void thoroughChoiceIsKept() {
        ScriptedUi ui;
        {
            auto w = StartWindow({}, ui);
            QVERIFY(w);
            // Off by default when no settings exist.
            QVERIFY(!w->OptionsDialog()->ThoroughBox->isChecked());
            w->OptionsDialog()->ThoroughBox->setChecked(true);
            w->SaveSettings();
        }
        // Stored as 1 under "Thorough optimisation".
        QCOMPARE(OpenSettings()->value("Thorough optimisation").toInt(), 1);
        {
            auto w = StartWindow({}, ui);
            QVERIFY(w);
            QVERIFY(w->OptionsDialog()->ThoroughBox->isChecked());
        }
        OpenSettings()->clear();
    }

    // Rows give the client rectangle, the frame's margins (left 1, top 20, right 1 and bottom 5
    // for a titled window), the available area and the expected placement.
    void keepOnScreen_data() {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        const QMargins titled(1, 20, 1, 5);
        // A plain screen, one whose top 30 pixels a taskbar takes, and a second screen to the
        // right at x 1920.
        const QRect screen(0, 0, 1280, 1024), taskbarAbove(0, 30, 1280, 994), second(1920, 0, 1024, 768);
        QTest::newRow("fits: unchanged") << QRect(100, 100, 560, 624) << titled << screen << QRect(100, 100, 560, 624);
        // Huge: shrunk to the area less the frame, 1280-1-1 = 1278 wide and 1024-20-5 = 999 high,
        // at (1, 20).
        QTest::newRow("huge: fills the screen")
            << QRect(0, 0, 100000, 100000) << titled << screen << QRect(1, 20, 1278, 999);
        // Pushed back so the frame's right and bottom edges meet the area's: x = 1280-1-400 = 879
        // and y = 1024-5-300 = 719.
        QTest::newRow("far off right and down")
            << QRect(90000, 70000, 400, 300) << titled << screen << QRect(879, 719, 400, 300);
        // A top of 5 would leave the 20-pixel title bar above the screen, so the top becomes 20.
        QTest::newRow("title bar above the screen")
            << QRect(10, 5, 400, 300) << titled << screen << QRect(10, 20, 400, 300);
        // The area starts at y 30 under the taskbar, so the top becomes 30+20 = 50.
        QTest::newRow("title bar under a taskbar")
            << QRect(10, 20, 400, 300) << titled << taskbarAbove << QRect(10, 50, 400, 300);
        QTest::newRow("far left and up") << QRect(-5000, -60, 400, 300) << titled << screen << QRect(1, 20, 400, 300);
        // Screen at x 1920, sized 1024x768: x 1800 moves to 1920+1 = 1921, and the bottom
        // 700+300+5 passes 768, so y = 768-5-300 = 463.
        QTest::newRow("on a second screen") << QRect(1800, 700, 400, 300) << titled << second
                                            << QRect(1921, 463, 400, 300);
        // Without a frame the client itself must fit: x -10 becomes 0 and y = 1024-200 = 824.
        QTest::newRow("no frame") << QRect(-10, 2000, 300, 200) << QMargins() << screen << QRect(0, 824, 300, 200);
    }
    void keepOnScreen() {
        QFETCH(QRect, client);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        // KeepOnScreen gets the client rectangle, the frame margins and the area, and returns the
        // client rectangle to use.
        QCOMPARE(KeepOnScreen(client, frame, available), placed);
        // Whatever the row, the placed rectangle plus its frame lies wholly inside the area.
        QVERIFY(available.contains(placed.marginsAdded(frame)));
    }

    void storedBoundsOffTheScreenAreBroughtBack_data() {
        QTest::addColumn<QRect>("stored"); // Left, Top, Width, Height as stored
        QTest::addColumn<bool>("sizeKept");
        // Larger than the screen, yet small enough not to exhaust memory where the fault is back.
        QTest::newRow("too large") << QRect(0, 0, 5000, 4000) << false;
        // Both the position and the size have to be brought back.
        QTest::newRow("too large and far off") << QRect(100000, -5000, 5000, 4000) << false;
        // The size fits, so only the position moves.
        QTest::newRow("far off right and down") << QRect(100000, 100000, 500, 400) << true;
        QTest::newRow("far off left and up") << QRect(-100000, -100000, 500, 400) << true;
    }
    void storedBoundsOffTheScreenAreBroughtBack() {
        QFETCH(QRect, stored);
        QFETCH(bool, sizeKept);
        {
            const auto s = OpenSettings();
            s->setValue("Left", stored.left());
            s->setValue("Top", stored.top());
            s->setValue("Width", stored.width());
            s->setValue("Height", stored.height());
        }
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // The available area of the screen the window ended up on.
        const QRect area = w->screen()->availableGeometry();
        // frameGeometry includes the title bar and borders, so the check covers the whole window,
        // and the message prints its bounds.
        QVERIFY2(area.contains(w->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(w->frameGeometry().x())
                                .arg(w->frameGeometry().y())
                                .arg(w->frameGeometry().width())
                                .arg(w->frameGeometry().height())));
        // Sizes that already fit are kept; only their position changes.
        if (sizeKept) QCOMPARE(w->size(), stored.size());
    }

    void maximisedWindowKeepsItsNormalBounds() {
        // The normal bounds the window must keep while maximised.
        const QRect normal(100, 120, 500, 400);
        ScriptedUi ui;
        {
            auto w = StartWindow({}, ui);
            QVERIFY(w);
            w->setGeometry(normal);
            w->showMaximized();
            // Maximising is asynchronous under a window manager, so the test waits until both the
            // state and the size have changed.
            QVERIFY(QTest::qWaitFor([&] { return w->isMaximized() && w->size() != normal.size(); }));
            w->SaveSettings();
        }
        const auto s = OpenSettings();
        // The stored bounds are the normal ones, not the maximised size.
        QCOMPARE(QRect(s->value("Left").toInt(), s->value("Top").toInt(), s->value("Width").toInt(),
                       s->value("Height").toInt()),
                 normal);
        // The maximised state is stored apart from the bounds.
        QCOMPARE(s->value("Maximized").toInt(), 1);

        // Started and closed maximised again and again, the normal bounds stay where they were.
        for (int start = 0; start < 3; ++start) {
            // Three restarts that each start maximised and save again must not replace the normal
            // bounds with the maximised ones.
            auto w = StartWindow({}, ui);
            QVERIFY(w);
            QVERIFY(w->isMaximized());
            // normalGeometry is where the window returns when restored, here the bounds stored
            // before.
            QCOMPARE(w->normalGeometry(), normal);
            w->SaveSettings();
        }
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // Restored by hand; the stored state must then follow.
        w->showNormal();
        (void)QTest::qWaitFor([&] { return !w->isMaximized() && w->geometry() == normal; }); // restored asynchronously
        QVERIFY(!w->isMaximized());
        QCOMPARE(w->geometry(), normal);
        w->SaveSettings();
        // After restoring, "Maximized" is stored as 0 and the normal top is kept.
        QCOMPARE(OpenSettings()->value("Maximized").toInt(), 0);
        QCOMPARE(OpenSettings()->value("Top").toInt(), normal.top());
        QVERIFY(ui.errors.isEmpty());
    }

    void badValuesFallBackAndNoLanguageKeepsTheStoredOne() {
        // 9 lies past the five mapping choices and must fall back to index 0.
        OpenSettings()->setValue("Color", 9);
        OpenSettings()->setValue("Lang", "ua");
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // The out-of-range value is replaced by the first choice, with no error shown.
        QCOMPARE(w->OptionsDialog()->ColorDepthCombo->currentIndex(), 0);
        QVERIFY(w->OptionsDialog()->r3->isChecked()); // compared without regard to case
        // Turning exclusivity off lets the last checked language button be unchecked, which leaves
        // no language chosen.
        w->OptionsDialog()->r3->group()->setExclusive(false);
        w->OptionsDialog()->r3->setChecked(false);
        w->SaveSettings();
        // With no button checked, SaveSettings keeps the stored "ua" as it was, lower case
        // included.
        QCOMPARE(OpenSettings()->value("Lang").toString(), QStringLiteral("ua"));
        QVERIFY(ui.errors.isEmpty());
    }

    void onlyTheKeysOfTheFileAreFilled() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QTemporaryDir program;
        // A file whose EN section has only key 21.
        WriteLanguageFile(program, "[EN]\n21=New\n");
        w->SetProgramFolder(program.path());
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        // The one key given is used as written, without a mnemonic mark.
        QCOMPARE(ActionText(*w, "New1"), QStringLiteral("New"));
        // Actions without a key in the file end up with empty text, not the built-in English.
        for (const char* empty : {"File1", "open1", "Recentfiles1", "Currentframe3", "AllFrames12", "Options2"})
            QVERIFY2(ActionText(*w, empty).isEmpty(), empty);
        // No designed text stays behind: the tool button's tip is at most the caption the file gave.
        QCOMPARE(w->CommandAction(QStringLiteral("newbtn"))->toolTip(), QStringLiteral("New"));
        // A group whose title key is missing gets an empty title.
        QVERIFY(w->findChild<QGroupBox*>(QStringLiteral("gp1"))->title().isEmpty());
        // This label gets a single space rather than an empty text.
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Frame2Lbl"))->text(), QStringLiteral(" "));
        Topt* opt = w->OptionsDialog();
        // The combo keeps its five items, each with empty text.
        QCOMPARE(opt->ColorDepthCombo->count(), 5); // items are still added, as empty lines
        QVERIFY(opt->ColorDepthCombo->itemText(0).isEmpty());
        QVERIFY(opt->windowTitle().isEmpty());
        // A section the file does not have is no language: the built-in English stands in, and it is said.
        w->LoadInterfaceTexts(QStringLiteral("DE"));
        QCOMPARE(ActionText(*w, "New1"), QStringLiteral("&New"));
        // Exactly one error, naming the missing section.
        QCOMPARE(ui.errors.size(), 1);
        // The error quotes the section's code in brackets.
        QVERIFY(ui.errors.front().contains(QStringLiteral("no texts in section [DE]")));
    }

    // The language file a broken install or an editor leaves: what can be read
    // is read, and what cannot leaves the English texts built into the program,
    // never blank menus, a blocked start or a flood of memory.
    void aBrokenLanguageFileLeavesEnglishAndSaysWhy_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("newCaption"); // what File > New shows afterwards
        QTest::addColumn<QString>("reason");     // in the error shown; empty: none shown
        // The UTF-16 little-endian mark, followed by the 14 code units of "[EN]\r\n21=Neu\r\n",
        // which take 28 bytes.
        const QByteArray utf16le = QByteArray("\xFF\xFE") + QByteArray::fromRawData(
            reinterpret_cast<const char*>(u"[EN]\r\n21=Neu\r\n"), 28);
        QTest::newRow("UTF-16 with its mark") << "file" << utf16le << "Neu" << "";
        QTest::newRow("lines ended by CR alone") << "file" << QByteArray("[EN]\r21=Neu\r20=Datei\r") << "Neu" << "";
        // "missing" writes no file at all, while "empty" and "no section" give no EN texts. Each
        // falls back to the built-in "&New" with one error naming the reason.
        QTest::newRow("missing") << "none" << QByteArray() << "&New" << "no such file";
        QTest::newRow("empty") << "file" << QByteArray() << "&New" << "no texts in section [EN]";
        QTest::newRow("no section") << "file" << QByteArray("21=Neu\n") << "&New" << "no texts in section [EN]";
        // A named pipe at the language file's path, which must be refused as not a regular file.
        QTest::newRow("a FIFO") << "fifo" << QByteArray() << "&New" << "not a regular file";
        // 5 << 20 is 5 MiB of ';' after a valid section, so the file is refused for its size even
        // though it would parse.
        QTest::newRow("too large") << "file" << QByteArray("[EN]\n21=Neu\n") + QByteArray(5 << 20, ';') << "&New"
                                   << "larger than";
        // 3 << 20 is 3 MiB of 'x' in one value. It loads without an error, and the caption keeps
        // the first 1000 characters.
        QTest::newRow("a huge line") << "file" << QByteArray("[EN]\n21=") + QByteArray(3 << 20, 'x') << QString(1000, u'x')
                                     << "";
    }
    void aBrokenLanguageFileLeavesEnglishAndSaysWhy() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, newCaption);
        QFETCH(QString, reason);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QTemporaryDir program;
        const QString path = program.filePath(QStringLiteral("language.lng"));
        // "file" rows write the content, "fifo" makes the pipe, and "none" leaves the folder
        // empty.
        if (kind == QLatin1String("file")) WriteLanguageFile(program, content);
        // mkfifo with owner read and write must succeed, or the row would test nothing.
        if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        w->SetProgramFolder(program.path());
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        // Every row has an expected New caption, whether read from the file or built in.
        QCOMPARE(ActionText(*w, "New1"), newCaption);
        if (reason.isEmpty()) {
            QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(u'|')));
        } else {
            // A failed load shows exactly one error and leaves the built-in English, which is
            // checked on a second key too.
            QCOMPARE(ui.errors.size(), 1);
            QVERIFY2(ui.errors.front().contains(reason), qPrintable(ui.errors.front()));
            QCOMPARE(ActionText(*w, "File1"), QStringLiteral("&File"));
        }
    }

    // A caption is plain text: markup in the file is shown as written, not drawn.
    void captionsAreNeverMarkup() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QTemporaryDir program;
        // Key 83 carries markup with a 30000-pixel image; drawn as rich text, the label would grow
        // to that height.
        WriteLanguageFile(program, "[EN]\n83=<img src=\"x\" width=\"30000\" height=\"30000\"><b>Width</b>\n");
        w->SetProgramFolder(program.path());
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        const auto* label = w->findChild<QWidget*>(QStringLiteral("InspectorControls"))->findChild<QLabel*>(QStringLiteral("Label8"));
        // The label is set to plain text rather than left to Qt's automatic detection.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // A plain-text label's hint stays one line high, far under 1000 pixels.
        QVERIFY(label->sizeHint().height() < 1000);
    }

    void switchingLanguageInOptionsKeepsTheMappingChoice() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        w->SetProgramFolder(ProgramFolderWithLanguage(dir_));
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        Topt* opt = w->OptionsDialog();
        // Options opens as a non-modal window kept on top of the main one.
        w->optbtnClick();
        QVERIFY(opt->isVisible());
        // Stays-on-top is checked on the window's flags.
        QVERIFY(opt->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!opt->isModal());
        // Index 2 picks the 7x8x4 mapping, cmCut784, which must survive the language switch.
        opt->ColorDepthCombo->setCurrentIndex(2);
        opt->r2->click();
        // BitBtn1 is the dialog's OK button; the click closes the dialog and loads the chosen
        // language.
        QTest::mouseClick(opt->findChild<QWidget*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QVERIFY(!opt->isVisible());
        // The main menu now shows the Russian captions.
        QCOMPARE(ActionText(*w, "File1"), QStringLiteral("&Файл"));
        QCOMPARE(w->CommandAction(QStringLiteral("optbtn"))->toolTip(), QStringLiteral("Настройки"));
        QCOMPARE(ActionText(*w, "N13"), QStringLiteral("Помочь автору"));
        // The combo's items are rebuilt in Russian with the same index still selected.
        QCOMPARE(opt->ColorDepthCombo->currentIndex(), 2);
        QCOMPARE(opt->ColorDepthCombo->currentText(), QStringLiteral("Усечение 7x8x4"));
        QCOMPARE(w->Session().Document().DefaultColorMapping(), cmCut784);
        // Messages read from the language file follow the switch too.
        QCOMPARE(w->Texts().Text(msgSaveChanges), QStringLiteral("Анимация изменена. Сохранить изменения?"));

        // OK without touching a language button reloads nothing.
        w->SetProgramFolder(dir_.filePath(QStringLiteral("nowhere")));
        // The folder has no language file, so a reload on this OK would fall back to English.
        w->optbtnClick();
        QTest::mouseClick(opt->findChild<QWidget*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QCOMPARE(ActionText(*w, "File1"), QStringLiteral("&Файл"));
    }

    void everythingShownFollowsALanguageSwitch() {
        // Qt's own Russian translation file; without it the checks on Qt's buttons could not pass.
        const QString qtRussian =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
        QVERIFY2(QFile::exists(qtRussian), "Qt's translations are missing: run scripts/install-deps");
        QTemporaryDir files;
        // Six frames of 250 ms each, so the animation lasts 1.5 s in total.
        const QString path = WriteAnimation(files, QStringLiteral("six.gif"), std::vector<FrameSpec>(6, {8, 8, clRed, 250}));
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        w->SetProgramFolder(ProgramFolderWithLanguage(dir_));
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        w->OpenDocumentFile(path);
        // The sixth frame, so the strip scrolls, and its first visible frame must not move with
        // the language.
        w->SelectFrame(5, false);
        w->UpdateStatusBar();
        auto* time = w->findChild<QLabel*>(QStringLiteral("time_l4"));
        // The current frame's delay of 250 ms, written in seconds.
        QCOMPARE(time->text(), QStringLiteral("0.25 s"));
        // Panel 3 shows the current frame and the count.
        QCOMPARE(w->StatusPanelText(3), QStringLiteral("Frame 6/6"));
        // A fresh message box on each call, so its Yes text comes from the Qt translation
        // installed at that moment.
        const auto yesButton = [] {
            QMessageBox box;
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            return box.button(QMessageBox::Yes)->text();
        };
        const QString englishYes = yesButton();
        // Qt's own file-dialog caption, taken in English before any switch.
        const QString englishFileName = QCoreApplication::translate("QFileDialog", "File &name:");

        struct Step {
            QRadioButton* button;
            const char* code;
        };
        Topt* opt = w->OptionsDialog();
        QString russianYes;
        // Russian, then Ukrainian, then back to English, each through the Options dialog and its
        // OK button.
        for (const Step& step : {Step{opt->r2, "RUS"}, Step{opt->r3, "UA"}, Step{opt->r1, "EN"}}) {
            // Expected texts read straight from the language file, for the same section.
            InterfaceTexts texts;
            texts.Load(RealLanguageFile(), QLatin1String(step.code));
            w->optbtnClick();
            step.button->click();
            QTest::mouseClick(opt->findChild<QWidget*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
            // Panel 0 shows the idle message of the new language.
            QCOMPARE(w->StatusPanelText(0), texts.Text(msgIdle));
            // Numbers follow the language too: Russian and Ukrainian write a decimal comma.
            const bool english = QLatin1String(step.code) == QLatin1String("EN");
            const QString point = english ? QStringLiteral(".") : QStringLiteral(",");
            // Panel 2 shows the total, 6 × 250 ms = 1.5 s, with the language's decimal mark.
            QCOMPARE(w->StatusPanelText(2), QStringLiteral("1") + point + QStringLiteral("5 ") + texts.Text(msgSecondsUnit));
            QCOMPARE(w->StatusPanelText(3), texts.Text(msgFrameWord) + QStringLiteral(" 6/6"));
            QCOMPARE(time->text(), QStringLiteral("0") + point + QStringLiteral("25 ") + texts.Text(msgSecondsUnit));
            // Frame 2 is still first after every reload.
            QCOMPARE(w->FirstVisibleFrame(), 2); // the strip did not move
            // Qt's own dialogs speak the same language.
            QCOMPARE(yesButton() == englishYes, english);
            QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:") == englishFileName, english);
            if (QLatin1String(step.code) == QLatin1String("RUS")) russianYes = yesButton();
            // The Ukrainian Yes differs from the Russian one, so Qt's Ukrainian translation is
            // loaded and the Russian one was not kept.
            if (QLatin1String(step.code) == QLatin1String("UA")) QVERIFY(yesButton() != russianYes);
        }
        QVERIFY(ui.errors.isEmpty());
    }

    void effectListKey176_data() {
        // Rows: key 176 empty, absent or holding text, and the expected number of effects in the
        // wizard's list.
        QTest::addColumn<QByteArray>("line176");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QByteArray("176=\n") << 15;
        QTest::newRow("missing") << QByteArray() << 15;
        QTest::newRow("text") << QByteArray("176=Emboss\n") << 16;
    }
    void effectListKey176() {
        QFETCH(QByteArray, line176);
        QFETCH(int, count);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // The effect wizard's list, created with the window and filled by the loader.
        QWidget* wizard = w->findChild<QWidget*>(QStringLiteral("Form1"));
        QVERIFY(wizard);
        auto* list = wizard->findChild<QListWidget*>(QStringLiteral("list"));
        QVERIFY(list);
        // A leftover item: the counts below hold only if loading clears the list first.
        list->addItem(QStringLiteral("stale"));
        QTemporaryDir program;
        // Only keys 160 and 175 and the row's 176 line are given; item 0 comes from 160 and item
        // 14 from 175.
        QByteArray content = "[EN]\n160=Gaussian Blur\n175=Posterize\n" + line176;
        WriteLanguageFile(program, content);
        w->SetProgramFolder(program.path());
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        QCOMPARE(list->count(), count);
        // The first item, from key 160.
        QCOMPARE(list->item(0)->text(), QStringLiteral("Gaussian Blur"));
        QCOMPARE(list->item(14)->text(), QStringLiteral("Posterize"));
        // The sixteenth item exists only when key 176 has text.
        if (count == 16) QCOMPARE(list->item(15)->text(), QStringLiteral("Emboss"));
    }

    void cyrillicAnsiFileIsRead() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // A windows-1251 encoder; isValid would fail where Qt lacks that codec.
        QStringEncoder cp1251("windows-1251");
        QVERIFY(cp1251.isValid());
        // The section's texts encoded in that single-byte code page.
        const QByteArray bytes = cp1251(QStringLiteral("[RUS]\n20=Файл\n82=Инспектор объектов\n"));
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8(bytes);
        // Decoding as UTF-8 reports an error, so the loader must recognise the code page on its
        // own.
        QVERIFY(utf8.hasError()); // the file is really not UTF-8
        QTemporaryDir program;
        WriteLanguageFile(program, bytes);
        w->SetProgramFolder(program.path());
        // The section code is given in lower case.
        w->LoadInterfaceTexts(QStringLiteral("rus"));
        QCOMPARE(ActionText(*w, "File1"), QStringLiteral("Файл"));
        // The group's title comes from key 82, decoded the same way.
        QCOMPARE(w->findChild<QGroupBox*>(QStringLiteral("gr2"))->title(), QStringLiteral("Инспектор объектов"));
    }

    void strayByteInTheLanguageFileGarblesNothing() {
        QByteArray bytes = ReadAll(RealLanguageFile());
        QVERIFY(!bytes.isEmpty());
        // A byte that is not UTF-8 in a comment at the top and in an English text.
        bytes.prepend("; edited with an old editor: \xA9\n");
        // The second stray byte sits inside key 120, in the English section only.
        bytes.replace("120=Ready", "120=Ready \x85");
        QTemporaryDir program;
        const QString damaged = WriteLanguageFile(program, bytes);
        for (const char* code : {"RUS", "UA"}) {
            InterfaceTexts clean, read;
            clean.Load(RealLanguageFile(), QLatin1String(code));
            read.Load(damaged, QLatin1String(code));
            // Keys 1 to 246 of both Cyrillic sections read exactly as from the untouched file, so
            // a stray byte elsewhere does not change how they are decoded.
            for (int key = 1; key <= 246; ++key)
                QVERIFY2(read.Text(key) == clean.Text(key), qPrintable(QStringLiteral("%1 %2").arg(code).arg(key)));
        }
        InterfaceTexts en;
        en.Load(damaged, QStringLiteral("EN"));
        QCOMPARE(en.Text(120), QStringLiteral("Ready \u2026")); // the code page's ellipsis
        // The next key in the same section is unaffected.
        QCOMPARE(en.Text(121), QStringLiteral("Loading..."));
    }

    void languageFileHasEveryKeyInEverySection() {
        InterfaceTexts en, rus, ua;
        en.Load(RealLanguageFile(), QStringLiteral("EN"));
        rus.Load(RealLanguageFile(), QStringLiteral("RUS"));
        ua.Load(RealLanguageFile(), QStringLiteral("UA"));
        // The keys every section must fill. The gaps in these ranges are keys not required here,
        // and 171 and 176 are left out of the 150s and 170s.
        QList<int> keys;
        for (int k = 1; k <= 19; ++k) keys << k;
        for (int k = 20; k <= 38; ++k) keys << k;
        for (int k = 40; k <= 57; ++k) keys << k;
        for (int k = 60; k <= 96; ++k) keys << k;
        for (int k = 100; k <= 117; ++k) keys << k;
        for (int k = 120; k <= 121; ++k) keys << k;
        for (int k = 123; k <= 143; ++k) keys << k;
        for (int k = 150; k <= 175; ++k) if (k != 171) keys << k;
        for (int k = 177; k <= 184; ++k) keys << k;
        for (int k : {200, 201, 203, 204, 205, 206}) keys << k;
        for (int k = 211; k <= 250; ++k) keys << k;
        for (int k = 280; k <= 285; ++k) keys << k;
        for (int k = 300; k <= 310; ++k) keys << k;
        // Each key is checked in all three sections, and a failure names the key.
        for (int k : keys) {
            for (const InterfaceTexts* t : {&en, &rus, &ua})
                QVERIFY2(!t->Text(k).isEmpty(), qPrintable(QString::number(k)));
        }
        QCOMPARE(en.Text(85), QStringLiteral("&Left:  ")); // trailing blanks kept
        // Key 176 is empty in all three sections, which leaves the wizard's list at fifteen
        // effects.
        QVERIFY(en.Text(176).isEmpty() && rus.Text(176).isEmpty() && ua.Text(176).isEmpty());
        QCOMPARE(rus.Text(20), QStringLiteral("&Файл"));
        // Spot checks that each section is decoded as Cyrillic.
        QCOMPARE(ua.Text(113), QStringLiteral("Мова"));
    }

    // After a switch no window keeps a word of the English interface: no
    // title, caption, list or menu item, and no label that starts with an
    // English "Caption:" before its value. Words the languages share stay.
    void everyWindowSpeaksTheChosenLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("Russian") << QStringLiteral("RUS");
        QTest::newRow("Ukrainian") << QStringLiteral("UA");
    }
    void everyWindowSpeaksTheChosenLanguage() {
        QFETCH(QString, code);
        InterfaceTexts en, chosen;
        en.Load(RealLanguageFile(), QStringLiteral("EN"));
        // The chosen section of the real file, read to exclude the words it shares with English.
        chosen.Load(RealLanguageFile(), code);
        QSet<QString> english;
        // Only English texts that differ from the chosen section's are looked for, so a word spelt
        // alike in both does not count.
        for (int k = 1; k < 1000; ++k)
            if (const QString t = Plain(en.Text(k)); !t.isEmpty() && t != Plain(chosen.Text(k))) english << t;
        ScriptedUi ui;
        auto w = TwoFramesIn(dir_, code, ui);
        QVERIFY(w);
        QCoreApplication::processEvents(); // Qt's own buttons take Qt's translation
        QStringList left;
        VisitEveryWindow(*w, ui, [&](QWidget& window) {
            for (const QString& text : ShownTexts(window)) {
                const QString plain = Plain(text);
                // Catches labels built as caption plus value: an English "Width:" left in "Width:
                // 8" would match.
                const bool captionBefore = std::any_of(english.begin(), english.end(), [&](const QString& e) {
                    return e.endsWith(u':') && plain.startsWith(e + u' ');
                });
                // Each hit is listed with its window's object name.
                if (english.contains(plain) || captionBefore) left << window.objectName() + QStringLiteral(": ") + plain;
            }
        });
        // All hits are joined into the failure message.
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(" | "))));
        w->Session().SetModified(false);
    }

    // Every window fits its texts in every language: the window manager's
    // title, captions, group titles and list items are not cut off, and the
    // main window is never narrower than its menu bar in one line.
    void everyWindowFitsItsTexts_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << QStringLiteral("EN");
        QTest::newRow("Russian") << QStringLiteral("RUS");
        QTest::newRow("Ukrainian") << QStringLiteral("UA");
    }
    void everyWindowFitsItsTexts() {
        QFETCH(QString, code);
        ScriptedUi ui;
        auto w = TwoFramesIn(dir_, code, ui);
        QVERIFY(w);
        QCoreApplication::processEvents();
        QStringList cut;
        VisitEveryWindow(*w, ui, [&](QWidget& window) {
            // Each cut text is listed with the name of its window.
            const QString name = window.objectName() + QStringLiteral(": ");
            // The main window's title is left out; for other windows TitleBarNeeds is compared
            // with their width.
            if (&window != w.get() && TitleBarNeeds(window) > window.width()) cut << name + window.windowTitle();
            const auto own = [&](QWidget* c) { return c->window() == &window && c->isVisible(); };
            // A push button's hint adds the style's generous padding; what must fit is its caption.
            for (auto* b : window.findChildren<QPushButton*>())
                if (own(b) && b->fontMetrics().horizontalAdvance(Plain(b->text())) + 6 > b->width())
                    cut << name + b->text();
            // Check boxes and labels use their size hint; labels that wrap are skipped, since they
            // can grow in height instead.
            for (auto* b : window.findChildren<QCheckBox*>())
                if (own(b) && b->sizeHint().width() > b->width()) cut << name + b->text();
            for (auto* l : window.findChildren<QLabel*>())
                if (own(l) && !l->wordWrap() && l->sizeHint().width() > l->width()) cut << name + l->text();
            for (auto* g : window.findChildren<QGroupBox*>())
                if (own(g) && g->fontMetrics().horizontalAdvance(g->title()) > g->width()) cut << name + g->title();
            // sizeHintForColumn gives the widest item, compared with the list's visible width.
            for (auto* list : window.findChildren<QListWidget*>())
                if (own(list) && list->sizeHintForColumn(0) > list->viewport()->width()) cut << name + QStringLiteral("list items");
        });
        // The menu bar's one-line width must fit within the main window.
        QVERIFY2(w->menuBar()->sizeHint().width() <= w->width(), qPrintable(QString::number(w->menuBar()->sizeHint().width())));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        w->Session().SetModified(false);
    }

    // The messages the editor words itself follow the language too.
    void errorMessagesFollowTheLanguage() {
        InterfaceTexts rus;
        rus.Load(RealLanguageFile(), QStringLiteral("RUS"));
        ScriptedUi ui;
        auto w = TwoFramesIn(dir_, QStringLiteral("RUS"), ui);
        QVERIFY(w);
        // Two answers for the two prompts: "abc" is not a number, and 9 names no frame of a
        // two-frame animation.
        ui.texts << QStringLiteral("abc") << QStringLiteral("9");
        w->CommandAction(CommandId::FrameNumber)->trigger();
        w->CommandAction(CommandId::FrameNumber)->trigger();
        // Both errors use the Russian texts, the second formatted with 8.
        QCOMPARE(ui.errors, (QStringList{rus.Text(msgNotInteger).arg(QStringLiteral("abc")), rus.Text(msgNoSuchFrame).arg(8)}));
        w->Session().SetModified(false);
    }

    // Every row of the language loader's tables finds its window and its
    // control: a misspelt name would leave that text in English for good.
    void everyLanguageTextFindsItsPlace() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        // TextPlacesNotFound lists the table rows whose window or control was not found, and it
        // must be empty.
        QCOMPARE(w->TextPlacesNotFound(), QStringList());
    }

    // Ticking and unticking change only what names the editor's entry; the
    // rest of the list stays byte for byte. A null list is no file.
    void associationChangesOnlyTheEditorsEntry_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QByteArray>("after");
        // The expected list after ticking: the editor's entry joins the front of the existing GIF
        // default, and nothing else changes.
        const QByteArray first = Replaced(kOthersList, "image/gif=viewer.desktop;other.desktop\n",
                                          "image/gif=org.korbelt.Korbelt.desktop;viewer.desktop;other.desktop\n");
        // Only the GIF key of Default Applications changes; Added Associations, Removed
        // Associations and the unknown group keep their bytes.
        QTest::newRow("tick puts the editor first") << kOthersList << "on" << first;
        // A second tick finds the editor already first and changes nothing.
        QTest::newRow("tick twice is tick once") << kOthersList << "on on" << first;
        // Untick after tick removes only the entry added, giving back the original bytes.
        QTest::newRow("untick gives the list back") << kOthersList << "on off" << kOthersList;
        // Unticking while another program is the default leaves the list byte for byte.
        QTest::newRow("untick leaves another default") << kOthersList << "off" << kOthersList;
        // The editor is moved to the front, and the blanks around its name are dropped.
        QTest::newRow("tick moves the editor to the front")
            << QByteArray("[Default Applications]\nimage/gif=viewer.desktop; org.korbelt.Korbelt.desktop ;\n")
            << "on" << QByteArray("[Default Applications]\nimage/gif=org.korbelt.Korbelt.desktop;viewer.desktop;\n");
        // Untick removes the editor from the GIF keys of Default Applications and Added
        // Associations only; its PNG entry and the Removed Associations group stay.
        QTest::newRow("untick takes out only the editor")
            << QByteArray("[Default Applications]\n"
                          "image/gif=viewer.desktop; org.korbelt.Korbelt.desktop ;other.desktop;\n"
                          "[Added Associations]\n"
                          "image/gif=org.korbelt.Korbelt.desktop;gimp-like.desktop;\n"
                          "image/png=org.korbelt.Korbelt.desktop;\n"
                          "[Removed Associations]\n"
                          "image/gif=org.korbelt.Korbelt.desktop;\n")
            << "off"
            << QByteArray("[Default Applications]\n"
                          "image/gif=viewer.desktop;other.desktop;\n"
                          "[Added Associations]\n"
                          "image/gif=gimp-like.desktop;\n"
                          "image/png=org.korbelt.Korbelt.desktop;\n"
                          "[Removed Associations]\n"
                          "image/gif=org.korbelt.Korbelt.desktop;\n");
        // A GIF key left with no entry is removed, while its group header stays.
        QTest::newRow("a key left empty goes")
            << QByteArray("[Default Applications]\nimage/gif=org.korbelt.Korbelt.desktop;\ntext/plain=edit.desktop\n"
                          "[Added Associations]\nimage/gif=org.korbelt.Korbelt.desktop\n")
            << "off" << QByteArray("[Default Applications]\ntext/plain=edit.desktop\n[Added Associations]\n");
        // Without a list, ticking creates one with just the default group and its key.
        QTest::newRow("no list: a new one") << QByteArray() << "on"
                                            << QByteArray("[Default Applications]\nimage/gif=org.korbelt.Korbelt.desktop;\n");
        // Without a list, unticking creates no file.
        QTest::newRow("no list: untick writes none") << QByteArray() << "off" << QByteArray();
        // A byte order mark before the first group, Windows line ends and a
        // comment in Latin-1: the new key joins the group after its last key.
        const QByteArray windows = "\xEF\xBB\xBF[Default Applications]\r\ntext/plain=edit.desktop\r\n# caf\xE9\r\n\r\n"
                                   "[Added Associations]\r\nimage/gif=viewer.desktop;\r\n";
        // The new key goes right after the group's last key, before the comment and the blank
        // line, with Windows line ends; the rest keeps its bytes.
        QTest::newRow("another file's form is kept")
            << windows << "on"
            << Replaced(windows, "edit.desktop\r\n", "edit.desktop\r\nimage/gif=org.korbelt.Korbelt.desktop;\r\n");
        QTest::newRow("another file's form comes back") << windows << "on off" << windows;
        // The missing last line end is added, then a blank line and a new default group at the
        // end.
        QTest::newRow("a list without the group or a last line end")
            << QByteArray("[Added Associations]\nimage/gif=viewer.desktop;") << "on"
            << QByteArray("[Added Associations]\nimage/gif=viewer.desktop;\n\n"
                          "[Default Applications]\nimage/gif=org.korbelt.Korbelt.desktop;\n");
    }
    void associationChangesOnlyTheEditorsEntry() {
        QFETCH(QByteArray, before);
        QFETCH(QString, steps);
        QFETCH(QByteArray, after);
        XdgScope xdg;
        // A null `before` writes no list at all.
        QVERIFY(xdg.Write(QStringLiteral("config/mimeapps.list"), before));
        // Each step must report success as an empty string; the program path contains a space.
        for (const QString& step : steps.split(u' '))
            QCOMPARE(RegisterGifAssociation(step == QLatin1String("on"), QStringLiteral("/opt/my tools/korbelt")), QString());
        // A null expected list means the file must not exist.
        QCOMPARE(QFile::exists(xdg.MimeApps()), !after.isNull());
        // The list is compared byte for byte.
        QCOMPARE(ReadAll(xdg.MimeApps()), after);
        // GifOpensWithEditor reads the result back, and is true only after a final "on".
        QCOMPARE(GifOpensWithEditor(), steps.endsWith(QLatin1String("on")));
    }

    // From a build tree the editor writes an entry of its own for the
    // default to name, and takes it away again.
    void aBuildTreeWritesItsOwnEntry() {
        XdgScope xdg;
        // From a build tree, ticking writes an entry of its own under the user's data folder.
        QVERIFY(RegisterGifAssociation(true, QStringLiteral("/opt/my tools/korbelt")).isEmpty());
        const QByteArray desktop = ReadAll(xdg.Desktop());
        // The path with its space is quoted in Exec and followed by %f for a single file.
        QVERIFY(desktop.contains("Exec=\"/opt/my tools/korbelt\" %f"));
        QVERIFY(desktop.contains("Icon=/opt/my tools/org.korbelt.Korbelt.svg\n")); // an absolute path from a build tree
        // The entry declares the GIF type it is made the default for.
        QVERIFY(desktop.contains("MimeType=image/gif;"));
        // Unticking removes the entry it wrote.
        QVERIFY(RegisterGifAssociation(false, QStringLiteral("/opt/my tools/korbelt")).isEmpty());
        QVERIFY(!QFile::exists(xdg.Desktop()));
    }

    // A list kept elsewhere and linked in (dotfile folders) stays a link, and
    // its target keeps its permissions.
    void aLinkedListStaysALink() {
        XdgScope xdg;
        const QString target = xdg.Path(QStringLiteral("dotfiles/mimeapps.list"));
        QVERIFY(xdg.Write(QStringLiteral("dotfiles/mimeapps.list"), kOthersList));
        // Owner read and write only, to see whether the rewrite keeps them.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        const QFile::Permissions mode = QFile::permissions(target);
        QVERIFY(QDir().mkpath(xdg.Path(QStringLiteral("config"))));
        // The config list is a symbolic link to the dotfiles copy.
        QVERIFY(QFile::link(target, xdg.MimeApps()));
        QVERIFY(RegisterGifAssociation(true, QStringLiteral("/opt/my tools/korbelt")).isEmpty());
        // The rewrite does not replace the link with a plain file.
        QVERIFY(QFileInfo(xdg.MimeApps()).isSymLink());
        // The change reaches the target through the link.
        QVERIFY(ReadAll(target).contains("image/gif=org.korbelt.Korbelt.desktop;viewer.desktop;other.desktop\n"));
        // The target's permissions are the same as before the rewrite.
        QCOMPARE(QFile::permissions(target), mode);
    }

    // What cannot be written leaves everything as it was: the list (the
    // config folder is a file) or the entry (the applications folder is).
    void aFailedAssociationChangesNothing() {
        XdgScope xdg;
        QVERIFY(xdg.Write(QStringLiteral("config/mimeapps.list"), kOthersList));
        // A file where data/applications should be, so the desktop entry cannot be written.
        QVERIFY(xdg.Write(QStringLiteral("data/applications"), "not a folder"));
        QString error = RegisterGifAssociation(true, QStringLiteral("/opt/my tools/korbelt"));
        // The error starts with the entry's path.
        QVERIFY2(error.startsWith(QStringLiteral("Cannot write ") + xdg.Desktop() + u':'), qPrintable(error));
        // The list is left byte for byte after the entry failed.
        QCOMPARE(ReadAll(xdg.MimeApps()), kOthersList);

        // A second scope, in a temporary folder of its own, where the config folder is a file.
        XdgScope blocked;
        QVERIFY(blocked.Write(QStringLiteral("config"), "not a folder"));
        // An older entry under another name, to show it stays when the list cannot be written.
        QVERIFY(blocked.Write(QStringLiteral("data/applications/korbelt.desktop"), "[Desktop Entry]\n"));
        error = RegisterGifAssociation(true, QStringLiteral("/opt/my tools/korbelt"));
        // This time the error names the list's path.
        QVERIFY2(error.startsWith(QStringLiteral("Cannot write ") + blocked.MimeApps() + u':'), qPrintable(error));
        QVERIFY(QFile::exists(blocked.Path(QStringLiteral("data/applications/korbelt.desktop"))));
        // No new entry is written either.
        QVERIFY(!QFile::exists(blocked.Desktop()));
    }

    // The box shows whether GIF files open with the editor now, at start-up
    // and whenever the dialog is shown; the stored ".Gif" (here always the
    // opposite) does not decide it. `user`, `system` and `data` are the lists
    // of $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS and $XDG_DATA_DIRS; null: none.
    void theBoxFollowsTheDesktop_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("ticked");
        // A list whose GIF default names the editor first.
        const QByteArray editor = "[Default Applications]\nimage/gif=org.korbelt.Korbelt.desktop;viewer.desktop;\n";
        const QByteArray none;
        QTest::newRow("the editor is the default") << editor << none << none << true;
        QTest::newRow("another program is") << kOthersList << none << none << false;
        QTest::newRow("the editor only second or added")
            << QByteArray("[Default Applications]\nimage/gif=viewer.desktop;org.korbelt.Korbelt.desktop;\n"
                          "[Added Associations]\nimage/gif=org.korbelt.Korbelt.desktop;\n")
            << none << none << false;
        QTest::newRow("no list") << none << none << none << false;
        // With no user list, the system's config list decides.
        QTest::newRow("only the system's list names the editor") << none << editor << none << true;
        // A user's list with another GIF default wins over the system's list naming the editor.
        QTest::newRow("the user's list comes first") << kOthersList << editor << none << false;
        // An empty GIF key in the user's list decides nothing; the data folders' list then names
        // the editor.
        QTest::newRow("a list without a GIF default passes on")
            << QByteArray("[Default Applications]\ntext/plain=edit.desktop;\nimage/gif=\n") << none << editor << true;
    }
    void theBoxFollowsTheDesktop() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, data);
        QFETCH(bool, ticked);
        XdgScope xdg;
        QVERIFY(xdg.Write(QStringLiteral("config/mimeapps.list"), user));
        QVERIFY(xdg.Write(QStringLiteral("etc/mimeapps.list"), system));
        QVERIFY(xdg.Write(QStringLiteral("share/applications/mimeapps.list"), data));
        // The stored value is the opposite of what the box must show, so a box that followed it
        // would fail.
        OpenSettings()->setValue(QStringLiteral(".Gif"), int(!ticked));
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        Topt* opt = w->OptionsDialog();
        // At start-up the box already shows the desktop's state.
        QCOMPARE(opt->agif->isChecked(), ticked);
        // After flipping the box by hand, showing the dialog again must read the desktop anew.
        opt->agif->setChecked(!ticked);
        w->optbtnClick();
        // Shown again, the box is back to the desktop's state.
        QCOMPARE(opt->agif->isChecked(), ticked);
        // The dialog is non-modal and was shown, so it is hidden again.
        opt->hide();
    }

    // An installed editor points the default at the installed entry and leaves
    // no entry of the user's that would shadow it (an older one is removed).
    void anInstalledEditorOnlySetsTheDefault() {
        XdgScope xdg;
        QTemporaryDir prefix;
        // A prefix with bin, and share/applications holding the editor's entry, is an installed
        // layout.
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/applications"))));
        QFile installed(prefix.filePath(QStringLiteral("share/applications/org.korbelt.Korbelt.desktop")));
        QVERIFY(installed.open(QIODevice::WriteOnly));
        installed.close();
        QDir().mkpath(QFileInfo(xdg.Desktop()).absolutePath());
        // Two user entries, under the current name and an older one, that would shadow the
        // installed entry.
        for (const QString& old : {xdg.Desktop(), QFileInfo(xdg.Desktop()).absolutePath() + "/korbelt.desktop"}) {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The program is given inside the prefix's bin folder.
        QVERIFY(RegisterGifAssociation(true, prefix.filePath(QStringLiteral("bin/korbelt"))).isEmpty());
        // The list names the installed entry's id.
        QVERIFY(ReadAll(xdg.MimeApps()).contains("image/gif=org.korbelt.Korbelt.desktop;\n"));
        QVERIFY(!QFile::exists(xdg.Desktop()));
        // The older name is removed as well.
        QVERIFY(!QFile::exists(QFileInfo(xdg.Desktop()).absolutePath() + "/korbelt.desktop"));
    }

    // Read-only files: beside the program (a build tree) first, else under the
    // install prefix; the installed layout is recognised by its desktop entry.
    void resourcesAreFoundBesideTheProgramOrUnderThePrefix() {
        QTemporaryDir prefix;
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/korbelt"))));
        const QString beside = bin + QStringLiteral("/language.lng");
        const QString shared = prefix.filePath(QStringLiteral("share/korbelt/language.lng"));
        // With neither file present, the path beside the program is returned.
        QCOMPARE(FindResourceFile(QStringLiteral("language.lng"), bin), beside); // neither: where it would be
        QFile s(shared);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.close();
        // Once the prefix's share folder holds the file, that copy is returned.
        QCOMPARE(FindResourceFile(QStringLiteral("language.lng"), bin), shared);
        QFile b(beside);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.close();
        // Once a file is beside the program, it wins over the shared copy.
        QCOMPARE(FindResourceFile(QStringLiteral("language.lng"), bin), beside);
        // Without the desktop entry the layout is not installed, even though shared files exist.
        QVERIFY(!IsInstalledLayout(bin));
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/applications"))));
        QFile entry(prefix.filePath(QStringLiteral("share/applications/org.korbelt.Korbelt.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.close();
        // The entry in the prefix's share/applications alone makes it an installed layout.
        QVERIFY(IsInstalledLayout(bin));
    }

    // A click on the box counts even when a second one puts it back: OK then
    // writes the association again (a moved build tree gets a fresh entry).
    void clickingAgifTwiceStillRewritesTheAssociation() {
        XdgScope xdg;
        // The editor is already the default.
        const QByteArray list = "[Default Applications]\nimage/gif=org.korbelt.Korbelt.desktop;\n";
        QVERIFY(xdg.Write(QStringLiteral("config/mimeapps.list"), list));
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        Topt* opt = w->OptionsDialog();
        w->optbtnClick();
        // The box shows the current default when the dialog opens.
        QVERIFY(opt->agif->isChecked());
        opt->agif->click();
        // Two clicks leave the box ticked, as it was before.
        opt->agif->click();
        QTest::mouseClick(opt->findChild<QWidget*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        // OK still rewrites: a desktop entry appears, and the list is unchanged, since the editor
        // was already first.
        QVERIFY(QFile::exists(xdg.Desktop()));
        QCOMPARE(ReadAll(xdg.MimeApps()), list);
        // Untouched in the next showing: nothing is written.
        QFile::remove(xdg.Desktop());
        // The entry was removed just above, so a write on this untouched OK would bring it back.
        w->optbtnClick();
        QTest::mouseClick(opt->findChild<QWidget*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        // Nothing was written, and no error was shown.
        QVERIFY(!QFile::exists(xdg.Desktop()));
        QVERIFY(ui.errors.isEmpty());
    }

    void associationFailureIsReported() {
        XdgScope xdg;
        // A file where the config folder should be makes writing impossible.
        QVERIFY(xdg.Write(QStringLiteral("config"), "not a folder"));
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        Topt* opt = w->OptionsDialog();
        w->optbtnClick();
        // No list exists, so the box starts unticked and this click ticks it.
        opt->agif->click();
        QTest::mouseClick(opt->findChild<QWidget*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        // Exactly one error reports the failed write.
        QCOMPARE(ui.errors.size(), 1);
        // The error names the list's path under the blocked config folder.
        QVERIFY2(ui.errors.first().startsWith(QStringLiteral("Cannot write ") + xdg.MimeApps()), qPrintable(ui.errors.first()));
        // Shown again, the box tells the truth: nothing was associated.
        w->optbtnClick();
        // The box is read from the desktop again, and nothing was associated.
        QVERIFY(!opt->agif->isChecked());
    }

    void recentFilesKeepTheTenNewest() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QStringList opened;
        // Eleven paths, each with a second dot in its name.
        for (int i = 0; i < 11; ++i) {
            opened << QStringLiteral("/pics/walk%1.v2.gif").arg(i);
            w->AddRecentFile(opened.last());
        }
        QStringList expected;
        // Newest first, with the oldest dropped: walk10 down to walk1.
        for (int i = 10; i >= 1; --i) expected << opened[i];
        QCOMPARE(RecentEntries(*w), expected);
        // The menu shows the display name, so "walk10.v2.gif" appears as "walk10.gif".
        QCOMPARE(w->findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions().first()->text(),
                 QStringLiteral("walk10.gif"));

        // The same name in another folder shares the entry; the newer path wins.
        w->AddRecentFile(QStringLiteral("C:\\a\\WALK5.gif"));
        // "WALK5.gif" in another folder takes over walk5's entry, matched by name in another case,
        // so the list stays at ten.
        QCOMPARE(RecentEntries(*w).size(), 10);
        QCOMPARE(RecentEntries(*w).first(), QStringLiteral("C:\\a\\WALK5.gif"));
        // The older walk5 path is gone.
        QVERIFY(!RecentEntries(*w).contains(opened[5]));

        // Order survives a restart.
        const QStringList before = RecentEntries(*w);
        // Stored explicitly, so the next window reads the same order.
        w->SaveRecentFiles();
        auto again = StartWindow({}, ui);
        QVERIFY(again);
        // The second window shows the same entries in the same order.
        QCOMPARE(RecentEntries(*again), before);
        QVERIFY(ui.errors.isEmpty());
    }

    void choosingAnEntryOpensInPlaceOrDoesNothing() {
        QTemporaryDir files;
        const QString a = WriteNumberedAnimation(files, QStringLiteral("a.gif"), 2);
        const QString b = WriteNumberedAnimation(files, QStringLiteral("b.gif"), 3);
        const QString gone = files.filePath(QStringLiteral("gone.gif"));
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        w->AddRecentFile(a);
        w->AddRecentFile(gone);
        w->AddRecentFile(b);
        const QStringList before = RecentEntries(*w);
        // Entries are newest first: b.gif, gone.gif, a.gif.
        QList<QAction*> entries = w->findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions();
        entries[1]->trigger(); // the deleted file
        QVERIFY(w->Session().CurrentFileName().isEmpty());
        // A missing file opens nothing, and the list keeps its order.
        QCOMPARE(RecentEntries(*w), before);
        entries[2]->trigger(); // a.gif, at the bottom
        // The bottom entry opens in place with its two frames.
        QCOMPARE(w->Session().CurrentFileName(), a);
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        // Opening from the list does not reorder it.
        QCOMPARE(RecentEntries(*w), before);
        // Opening it by other means moves it to the top.
        w->OpenDocumentFile(a);
        // Opening the file directly moves it to the top.
        QCOMPARE(RecentEntries(*w).first(), a);
    }

    void fileNameRoutines_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("display");
        // Rows give the path, its folder, name and extension, and the name the recent-files menu
        // shows. Both separators count, and a drive letter's colon ends the folder.
        QTest::newRow("windows") << "C:\\pics\\walk.gif" << "C:\\pics" << "walk.gif" << "gif" << "walk.gif";
        // The display keeps the part before the first dot and the last extension, so "walk.v2.gif"
        // shows as "walk.gif".
        QTest::newRow("two dots") << "C:\\pics\\walk.v2.gif" << "C:\\pics" << "walk.v2.gif" << "gif" << "walk.gif";
        // A name with no extension is displayed with a trailing dot.
        QTest::newRow("no extension") << "/home/u/file" << "/home/u" << "file" << "" << "file.";
        QTest::newRow("drive root") << "C:\\prog.exe" << "C:" << "prog.exe" << "exe" << "prog.exe";
        // "C:x.gif" splits at the colon, leaving "C" as the folder.
        QTest::newRow("drive relative") << "C:x.gif" << "C" << "x.gif" << "gif" << "x.gif";
        QTest::newRow("dotted folder") << "C:\\dir.old\\file" << "C:\\dir.old" << "file" << "" << "file.";
        QTest::newRow("unix dotted folder") << "/a.b/c" << "/a.b" << "c" << "" << "c.";
        // A bare name has an empty folder.
        QTest::newRow("bare") << "x.gif" << "" << "x.gif" << "gif" << "x.gif";
    }
    void fileNameRoutines() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, display);
        QCOMPARE(FolderPart(path), folder);
        // The name after the last separator, with all of its dots.
        QCOMPARE(FileNamePart(path), name);
        QCOMPARE(ExtensionOf(path), extension);
        QCOMPARE(HasExtension(path), !extension.isEmpty());
        // The name the recent-files menu would show for this path.
        QCOMPARE(RecentDisplayName(path), display);
        // ReverseText reverses the characters, the same for every row.
        QCOMPARE(ReverseText(QStringLiteral("abc.gif")), QStringLiteral("fig.cba"));
        // NameBeforeDot is the display name up to its first dot: "walk" for "walk.v2.gif".
        QCOMPARE(NameBeforeDot(path), display.left(display.indexOf(u'.')));
    }
};

// Runs every ShellTest slot with the given arguments and returns QTest::qExec's result.
int RunShellTests(int argc, char** argv) {
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShellTest.moc"

// The language loader: every caption, hint and list that follows the
// language is listed here as key -> window, object name and property, so a
// window that joins later only adds its rows. Objects that do not exist (yet)
// are skipped.
#include "Tmain.h"
#include "UiServices.h"
#include "Resources.h"
#include "TPaletteForm.h"
#include "Tresfrm.h"

#include "commands/CommandTable.h"

#include "document/ColorMapping.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QMenuBar>
#include <QSpacerItem>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QDir>
#include <QLocale>
#include <QTranslator>

// Resources compiled into a static library need an explicit start.
static void InitFallbackTexts() { Q_INIT_RESOURCE(fallback_texts); }

namespace korbelt {

namespace {

enum class Kind { Caption, Hint, Window };

struct Target {
    int key;
    const char* window; // nullptr: the main window
    const char* object;
    Kind kind = Kind::Caption;
};

// KeepOr...: a list whose items stay the same keeps the user's choice across
// a language switch; the second word says what a first filling selects.
enum class Selection { None, First, ColorMapping, Second, KeepOrNone, KeepOrFirst };

struct ListTarget {
    const char* window;
    const char* object;
    std::initializer_list<int> keys;
    Selection selection;
    bool dropEmptyLast = false; // an empty last text removes its item again
};

const Target kTargets[] = {
    // The main window's commands and menus take their texts from the command table.
    {29, "PreviewForm", nullptr, Kind::Window}, {63, "Form1", "Label2"},
    // main window, thumbnails and inspector
    {80, nullptr, "gp1"}, {80, "Form1", "Label1"}, {81, "Form1", "Label4"}, {81, "PreviewForm", "Label1"},
    {82, nullptr, "gr2"}, {83, nullptr, "Label8"}, {84, nullptr, "Label11"}, {85, nullptr, "Label9"},
    {85, "propdlg", "CheckBox1"}, {86, nullptr, "Label10"}, {86, "propdlg", "CheckBox2"},
    {87, nullptr, "Label12"}, {87, "newfrm", "Label12"}, {87, "Form1", "Label3"}, {88, nullptr, "Label13"},
    {88, "newfrm", "Label13"}, {88, "propdlg", "CheckBox4"}, {89, nullptr, "TransBox"},
    {89, "propdlg", "CheckBox5"}, {90, nullptr, "TransColorLabel"}, {91, nullptr, "Label3"},
    {91, "propdlg", "CheckBox6"},
    // other windows
    {100, "anim", nullptr, Kind::Window}, {101, "anim", "Label4"}, {102, "anim", "Label5"},
    {103, "anim", "Label6"}, {104, "anim", "Label14"}, {105, "anim", "Label7"}, {105, "newfrm", "Label7"},
    {106, "anim", "LoopBox"}, {106, "newfrm", "LoopBox"}, {107, "anim", "LoopLbl"}, {107, "newfrm", "LoopLbl"},
    {108, "anim", "RepeatForever"}, {108, "newfrm", "RepeatForever"}, {109, "anim", "Label2"},
    {110, "opt", nullptr, Kind::Window}, {111, "opt", "Label1"}, {112, "opt", "ThumbnailsBox"},
    {113, "opt", "LangLabel1"}, {114, "opt", "r1"}, {115, "opt", "r2"}, {116, "opt", "r3"}, {117, "opt", "agif"}, {285, "opt", "UndoLevelsLabel"},
    {286, "opt", "SeeThroughBox"}, {298, "opt", "ThoroughBox"}, {323, "opt", "PictureEditorLabel"},
    {335, "adlg", nullptr, Kind::Window}, {300, "adlg", "Button1"},
    {336, "qfrm", nullptr, Kind::Window}, {337, "qfrm", "Memo1"}, {300, "qfrm", "Button1"},
    {311, "vidfrm", nullptr, Kind::Window}, {312, "vidfrm", "SizeLabel"}, {313, "vidfrm", "RateLabel"},
    {314, "vidfrm", "DurationLabel"}, {315, "vidfrm", "CountLabel"}, {316, "vidfrm", "StartLabel"},
    {317, "vidfrm", "EndLabel"}, {318, "vidfrm", "FpsLabel"}, {320, "vidfrm", "WidthLabel"},
    {321, "vidfrm", "HeightLabel"}, {300, "vidfrm", "OkButton"}, {241, "vidfrm", "CancelButton"},
    {231, "propdlg", nullptr, Kind::Window}, {232, "propdlg", "Button1"}, {230, "propdlg", "CheckBox3"},
    {1, "newfrm", nullptr, Kind::Window}, {206, "newfrm", "GroupBox1"},
    {177, "optim2", nullptr, Kind::Window}, {178, "optim2", "Label1"}, {179, "optim2", "Label2"},
    {180, "optim2", "Label3"}, {181, "optim2", "Label4"}, {182, "optim2", "Label5"},
    {150, "Form1", nullptr, Kind::Window}, {151, "Form1", "GroupBox1"}, {152, "Form1", "GroupBox2"},
    {153, "Form1", "invert1"},
    {154, "Form1", "PlayBtn", Kind::Hint}, {155, "Form1", "StopBtn", Kind::Hint},
    {156, "Form1", "RewindBtn", Kind::Hint}, {157, "Form1", "BackBtn", Kind::Hint},
    {158, "Form1", "NextBtn", Kind::Hint}, {159, "Form1", "ForwardBtn", Kind::Hint},
    {154, "PreviewForm", "PlayBtn", Kind::Hint}, {155, "PreviewForm", "StopBtn", Kind::Hint},
    {156, "PreviewForm", "RewindBtn", Kind::Hint}, {157, "PreviewForm", "BackBtn", Kind::Hint},
    {158, "PreviewForm", "NextBtn", Kind::Hint}, {159, "PreviewForm", "ForwardBtn", Kind::Hint},
    {92, "resfrm", "Label1"}, {93, "resfrm", "Label2"}, {94, "resfrm", "Label3"}, {95, "resfrm", "Label4"},
    {234, "resfrm", "CheckBox1"},
    // The OK and Cancel buttons the windows make themselves (the colour
    // reduction's are Qt's own and follow Qt's translation).
    {300, "anim", "BitBtn1"}, {241, "anim", "BitBtn2"}, {300, "newfrm", "Button2"}, {241, "newfrm", "Button1"},
    {300, "resfrm", "Button2"}, {241, "resfrm", "Button1"}, {300, "opt", "BitBtn1"},
    {300, "Form1", "BitBtn1"}, {241, "Form1", "BitBtn2"},
    // The palette picker is made when it is asked for: see PickerTexts.
    {180, "PaletteForm", nullptr, Kind::Window}, {300, "PaletteForm", "OkBtn"}, {241, "PaletteForm", "CancelBtn"},
    {235, "cfrm", nullptr, Kind::Window}, {236, "cfrm", "Label3"}, {237, "cfrm", "Label1"},
    {238, "cfrm", "Label2"}, {239, "cfrm", "CheckBox1"}, {240, "cfrm", "Button2"}, {241, "cfrm", "Button3"},
};

const ListTarget kLists[] = {
    {nullptr, "DisposalCombo", {123, 124, 125, 126}, Selection::First},
    {"newfrm", "DisposalCombo", {123, 124, 125, 126}, Selection::First},
    {"opt", "ColorDepthCombo", {127, 128, 129, 130, 131}, Selection::ColorMapping},
    {"optim2", "ComboBox3", {183, 184}, Selection::KeepOrFirst},
    {"optim2", "ComboBox1", {211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223}, Selection::KeepOrNone},
    {"Form1", "list", {160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 172, 173, 174, 175, 176},
     Selection::None, true},
    {"cfrm", "ComboBox2", {242, 243, 244, 245, 246}, Selection::Second},
};

// Windows made only while they are asked for (the modal palette picker):
// a language switch finds none of them, so each takes its texts when shown.
constexpr const char* kWindowsOnDemand[] = {"PaletteForm"};

bool IsWindowOnDemand(const char* name) {
    for (const char* w : kWindowsOnDemand)
        if (name && qstrcmp(w, name) == 0) return true;
    return false;
}

// A window as wide as its title needs, so the title bar does not clip it: an
// empty item of that width at the end of the window's layout, which the
// layout's own sizing then follows.
void FitTitle(QWidget& window) {
    QLayout* layout = window.layout();
    if (!layout || window.windowTitle().isEmpty()) return;
    const QMargins margins = layout->contentsMargins();
    const int width = TitleBarNeeds(window) - margins.left() - margins.right();
    auto* strut = static_cast<QSpacerItem*>(window.property("titleStrut").value<void*>());
    if (!strut) {
        strut = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) grid->addItem(strut, grid->rowCount(), 0, 1, grid->columnCount());
        else layout->addItem(strut);
        window.setProperty("titleStrut", QVariant::fromValue<void*>(strut));
    }
    strut->changeSize(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    layout->invalidate();
}

// The windows of the program by their object name: the main window, its
// child windows (dialogs parented to it) and the other top-level windows.
QWidget* FindWindow(QWidget* main, const char* name) {
    if (!name) return main;
    const QString wanted = QLatin1String(name);
    for (QWidget* w : main->findChildren<QWidget*>(wanted))
        if (w->isWindow()) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == wanted) return w;
    return nullptr;
}

// Objects named `name` that belong to `window` itself, not to a window inside it.
QList<QObject*> FindInWindow(QWidget* window, const char* name) {
    QList<QObject*> found;
    for (QObject* o : window->findChildren<QObject*>(QLatin1String(name))) {
        if (auto* w = qobject_cast<QWidget*>(o)) {
            if (w->window() != window || qobject_cast<QMenu*>(w)) continue; // a menu's text is its action's
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            QObject* owner = a->parent();
            while (owner && !(owner->isWidgetType() && static_cast<QWidget*>(owner)->isWindow())) owner = owner->parent();
            if (auto* menu = qobject_cast<QMenu*>(a->parent()); menu && menu->menuAction() == a) owner = window;
            if (owner != window && !(owner && static_cast<QWidget*>(owner)->window() == window)) continue;
        } else {
            continue;
        }
        found << o;
    }
    return found;
}

// "short|long": the short part is the tool tip, the long one goes to the status bar.
// Hints and titles show no mnemonic: a caption's text serves as a hint too.
std::pair<QString, QString> SplitHint(const QString& whole) {
    const QString text = WithoutMnemonic(whole);
    const qsizetype bar = text.indexOf(u'|');
    return {bar < 0 ? text : text.left(bar), bar < 0 ? text : text.mid(bar + 1)};
}

void ApplyHint(QObject* target, const QString& text) {
    const auto [shortHint, longHint] = SplitHint(text);
    if (auto* a = qobject_cast<QAction*>(target)) {
        a->setToolTip(shortHint);
        a->setStatusTip(longHint);
    } else if (auto* w = qobject_cast<QWidget*>(target)) {
        w->setToolTip(shortHint);
        w->setStatusTip(longHint);
    }
}

void ApplyCaption(QObject* target, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(target)) a->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(target)) g->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(target)) b->setText(text);
    // A label leading to no control has no key to offer. Texts are plain: a
    // caption is never read as markup.
    else if (auto* l = qobject_cast<QLabel*>(target)) {
        l->setTextFormat(Qt::PlainText);
        l->setText(l->buddy() ? text : WithoutMnemonic(text));
    }
}

void FillList(QObject* target, const QStringList& texts, const ListTarget& list, ColorMapping mapping) {
    if (auto* combo = qobject_cast<QComboBox*>(target)) {
        // Refilling is not a choice of the user: the combo's reactions must not run.
        const QSignalBlocker quiet(combo);
        const int chosen = combo->count() == texts.size() ? combo->currentIndex() : -1;
        combo->setCurrentIndex(-1);
        combo->clear();
        combo->addItems(texts);
        if (list.dropEmptyLast && !texts.isEmpty() && texts.last().isEmpty()) combo->removeItem(combo->count() - 1);
        switch (list.selection) {
        case Selection::None: combo->setCurrentIndex(-1); break;
        case Selection::First: combo->setCurrentIndex(0); break;
        case Selection::Second: combo->setCurrentIndex(1); break;
        case Selection::ColorMapping: combo->setCurrentIndex(int(mapping)); break;
        case Selection::KeepOrNone: combo->setCurrentIndex(chosen); break;
        case Selection::KeepOrFirst: combo->setCurrentIndex(chosen >= 0 ? chosen : 0); break;
        }
    } else if (auto* box = qobject_cast<QListWidget*>(target)) {
        const QSignalBlocker quiet(box);
        box->clearSelection();
        box->clear();
        box->addItems(texts);
        if (list.dropEmptyLast && !texts.isEmpty() && texts.last().isEmpty()) delete box->takeItem(box->count() - 1);
        if (list.selection == Selection::First) box->setCurrentRow(0);
        else if (list.selection == Selection::Second) box->setCurrentRow(1);
        else if (list.selection == Selection::ColorMapping) box->setCurrentRow(int(mapping));
    }
}

// The language of the language file's section `code`.
QLocale::Language LanguageOfSection(const QString& code) {
    if (code.compare(QLatin1String("RUS"), Qt::CaseInsensitive) == 0) return QLocale::Russian;
    if (code.compare(QLatin1String("UA"), Qt::CaseInsensitive) == 0) return QLocale::Ukrainian;
    return QLocale::English;
}

// Numbers, dates and sizes in Qt's dialogs follow the interface language: the
// desktop's own locale where it speaks that language (en_GB stays en_GB), else
// the language's usual one.
void FollowLocale(const QString& code) {
    const QLocale::Language language = LanguageOfSection(code);
    const QLocale system = QLocale::system();
    QLocale::setDefault(system.language() == language ? system : QLocale(language));
}

// Qt's own texts (file and colour dialogs, message-box buttons) in the
// interface language, from Qt's translations; English needs none. A missing
// translation leaves Qt's English.
void InstallQtTranslation(const QString& code) {
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    QString locale;
    if (code.compare(QLatin1String("RUS"), Qt::CaseInsensitive) == 0) locale = QStringLiteral("ru");
    else if (code.compare(QLatin1String("UA"), Qt::CaseInsensitive) == 0) locale = QStringLiteral("uk");
    if (locale.isEmpty()) return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

void ApplyTarget(const Target& t, QWidget* window, const InterfaceTexts& texts) {
    const QString text = texts.Text(t.key);
    if (t.kind == Kind::Window) {
        window->setWindowTitle(WithoutMnemonic(text));
        return;
    }
    for (QObject* o : FindInWindow(window, t.object)) {
        if (t.kind == Kind::Hint) ApplyHint(o, text);
        else ApplyCaption(o, text);
    }
}

// The texts of a window made on demand, given when it is made.
void ApplyWindowTexts(QWidget& window, const InterfaceTexts& texts) {
    const QByteArray name = window.objectName().toLatin1();
    for (const Target& t : kTargets)
        if (t.window && name == t.window) ApplyTarget(t, &window, texts);
    if (auto* picker = qobject_cast<TPaletteForm*>(&window)) picker->SetColorCaption(texts.Text(msgColorOf));
    FitTitle(window);
    if (window.layout()) window.layout()->activate(); // before the window appears, not after
}


} // namespace

int TitleBarNeeds(const QWidget& window) {
    // Room the title bar takes besides the title: the icon and the buttons,
    // measured on the desktops the program is shown on.
    constexpr int kTitleBarExtras = 110;
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
}

// Each command's caption and hint; a command that appears only on a tool bar
// has no caption of its own and shows its short hint where a caption would be.
void Tmain::ApplyCommandTexts() {
    for (const CommandSpec& row : Commands()) {
        QAction* action = CommandAction(row.id);
        if (row.captionKey) action->setText(texts_.Text(row.captionKey));
        if (row.hintKey) {
            const auto [shortHint, longHint] = SplitHint(texts_.Text(row.hintKey));
            if (!row.captionKey) action->setText(shortHint);
            action->setToolTip(shortHint);
            action->setStatusTip(longHint);
        }
    }
    for (const auto& layout : {MainMenuLayout(), PopupMenuLayout()})
        for (const LayoutEntry& e : layout)
            if (e.kind == EntryKind::SubmenuBegin && e.captionKey)
                submenus_.value(QLatin1String(e.name))->setText(texts_.Text(e.captionKey));
}

QString DesktopLanguageSection(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        const QString language = name.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (language == QLatin1String("ru")) return QStringLiteral("RUS");
        if (language == QLatin1String("uk")) return QStringLiteral("UA");
        if (language == QLatin1String("en")) return QStringLiteral("EN");
    }
    return QStringLiteral("EN");
}

void Tmain::LoadInterfaceTexts(const QString& code) {
    const QString file = FindResourceFile(QStringLiteral("language.lng"), programFolder_);
    texts_.Load(file, code);
    languageCode_ = code.toUpper();
    if (const QString why = texts_.LoadError(); !why.isEmpty()) {
        // A broken install must not leave every menu blank: the English texts
        // built into the program stand in, and the user learns why.
        InitFallbackTexts();
        texts_.Load(QStringLiteral(":/texts/language.lng"), QStringLiteral("EN"));
        languageCode_ = QStringLiteral("EN");
        ui_.ShowError(this, QStringLiteral("The language file %1 could not be used (%2); the English texts are shown.")
                                .arg(QDir::toNativeSeparators(file), why));
    }

    for (const Target& t : kTargets)
        if (QWidget* window = FindWindow(this, t.window)) ApplyTarget(t, window, texts_);
    ApplyCommandTexts();
    // The cells' frame labels are followed by the number after one blank.
    for (int n = 1; n <= 4; ++n)
        if (auto* label = findChild<QLabel*>(QStringLiteral("Frame%1Lbl").arg(n)))
            label->setText(texts_.Text(81) + u' ');

    for (const ListTarget& list : kLists) {
        QWidget* window = FindWindow(this, list.window);
        if (!window) continue;
        QStringList texts;
        for (int key : list.keys) texts << texts_.Text(key);
        for (QObject* o : FindInWindow(window, list.object))
            FillList(o, texts, list, session_->Document().DefaultColorMapping());
    }
    // The resize window is titled like the menu command for a frame, by what it does for the animation.
    if (auto* resize = qobject_cast<Tresfrm*>(FindWindow(this, "resfrm")))
        resize->SetCaptions(WithoutMnemonic(CommandAction(CommandId::ResizeFrame)->text()), texts_.Text(287));

    InstallQtTranslation(languageCode_);
    FollowLocale(languageCode_);
    FitWindowsToTexts();
    if (started_) ShownTextsFollowLanguage();
}

// Every window as wide as its texts: the dialogs' titles, and the main
// window never narrower than its menu bar in one line.
void Tmain::FitWindowsToTexts() {
    QStringList fitted;
    for (const Target& t : kTargets) {
        if (!t.window || fitted.contains(QLatin1String(t.window))) continue;
        fitted << QLatin1String(t.window);
        if (QWidget* window = FindWindow(this, t.window)) FitTitle(*window);
    }
    setMinimumWidth(menuBar()->sizeHint().width());
}

QStringList Tmain::TextPlacesNotFound() {
    QStringList missing;
    const auto check = [&](const char* windowName, const char* object, bool windowOnly) {
        QWidget* window = FindWindow(this, windowName);
        if (!window) missing << QString::fromLatin1(windowName);
        else if (!windowOnly && FindInWindow(window, object).isEmpty())
            missing << QString::fromLatin1(windowName ? windowName : "main") + u'/' + QString::fromLatin1(object);
    };
    for (const Target& t : kTargets)
        if (!IsWindowOnDemand(t.window)) check(t.window, t.object, t.kind == Kind::Window);
    for (const ListTarget& list : kLists) check(list.window, list.object, false);
    missing.removeDuplicates();
    return missing;
}

void Tmain::ApplyTextsOfWindowMadeNow(QWidget& window) {
    if (!texts_.IsEmpty()) ApplyWindowTexts(window, texts_);
}

void Tmain::ShownTextsFollowLanguage() {
    if (!session_->IsLoading()) SetStatusText(0, Message(msgIdle));
    // The cells' labels again, without moving the strip: frame numbers and the seconds unit.
    SelectFrame(session_->Document().CurrentIndex(), false);
    // Panels never filled stay blank, as after start-up.
    if (!StatusPanelText(3).isEmpty()) UpdateStatusBar();
    UpdateInspector();
}

} // namespace korbelt

// The language loader: every caption, hint and list that follows the
// language is listed here as key -> window, object name and property, so a
// window that joins later only adds its rows. Objects that do not exist (yet)
// are skipped.
#include "Tmain.h"

#include "document/ColorMapping.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

namespace korbelt {

namespace {

enum class Kind { Caption, Hint, Window };

struct Target {
    int key;
    const char* window; // nullptr: the main window
    const char* object;
    Kind kind = Kind::Caption;
};

enum class Selection { None, First, ColorMapping, Second };

struct ListTarget {
    const char* window;
    const char* object;
    std::initializer_list<int> keys;
    Selection selection;
    bool dropEmptyLast = false; // an empty last text removes its item again
};

const Target kTargets[] = {
    // main window, tool buttons
    {1, nullptr, "newbtn", Kind::Hint}, {2, nullptr, "openbtn", Kind::Hint}, {3, nullptr, "savebtn", Kind::Hint},
    {4, nullptr, "saveasbtn", Kind::Hint}, {5, nullptr, "previewbtn", Kind::Hint},
    {6, nullptr, "undobtn", Kind::Hint}, {7, nullptr, "cutbtn", Kind::Hint}, {8, nullptr, "copybtn", Kind::Hint},
    {9, nullptr, "pastebtn", Kind::Hint}, {10, nullptr, "optbtn", Kind::Hint}, {11, nullptr, "insertbtn", Kind::Hint},
    {12, nullptr, "deletebtn", Kind::Hint}, {13, nullptr, "clearbtn", Kind::Hint},
    {14, nullptr, "Firstbtn", Kind::Hint}, {15, nullptr, "upbtn", Kind::Hint}, {16, nullptr, "downbtn", Kind::Hint},
    {17, nullptr, "Lastbtn", Kind::Hint}, {18, nullptr, "numbtn", Kind::Hint},
    {19, nullptr, "Getformat1", Kind::Hint}, {50, nullptr, "Setformat1", Kind::Hint},
    {57, nullptr, "edit3", Kind::Hint}, {203, nullptr, "redusbtn", Kind::Hint},
    {233, nullptr, "printbtn", Kind::Hint}, {205, nullptr, "testbtn", Kind::Hint},
    {62, nullptr, "anibtn", Kind::Hint}, {63, nullptr, "efbtn", Kind::Hint}, {76, nullptr, "helpbtn", Kind::Hint},
    {72, nullptr, "centbtn", Kind::Hint}, {71, nullptr, "resizebbtn", Kind::Hint},
    // main window, menus
    {20, nullptr, "File1"}, {21, nullptr, "New1"}, {22, nullptr, "open1"}, {23, nullptr, "Save1"},
    {24, nullptr, "Saveas1"}, {25, nullptr, "Merge1"}, {26, nullptr, "Return1"}, {27, nullptr, "imp1"},
    {28, nullptr, "exp1"}, {29, nullptr, "Preview1"}, {29, "PreviewForm", nullptr, Kind::Window},
    {30, nullptr, "Exit2"}, {38, nullptr, "Send1"}, {70, nullptr, "Saveframeas1"}, {79, nullptr, "Recentfiles1"},
    {233, nullptr, "Print1"}, {205, nullptr, "test2"}, {205, nullptr, "est1"}, {31, nullptr, "Edit1"},
    {32, nullptr, "Undo1"}, {33, nullptr, "Cut1"}, {34, nullptr, "Copy1"}, {35, nullptr, "Paste1"},
    {36, nullptr, "Pasteasnew1"}, {37, nullptr, "ClearBuffer1"}, {40, nullptr, "Frames1"},
    {41, nullptr, "Insertframe1"}, {41, nullptr, "Insertframe2"}, {42, nullptr, "Deleteframe1"},
    {42, nullptr, "Deleteframe2"}, {43, nullptr, "Erase2"}, {43, nullptr, "Erase1"}, {44, nullptr, "First1"},
    {44, nullptr, "Firstframe1"}, {45, nullptr, "Up1"}, {45, nullptr, "Moveup1"}, {46, nullptr, "Down1"},
    {46, nullptr, "Movedown1"}, {47, nullptr, "Last1"}, {47, nullptr, "Lastframe1"},
    {48, nullptr, "Framenumber1"}, {48, nullptr, "Framenumber2"}, {49, nullptr, "GetFrameformat2"},
    {50, nullptr, "SetFrameformat2"}, {51, nullptr, "Setformattoall1"}, {96, nullptr, "Edit2"},
    {96, nullptr, "Editframe1"}, {52, nullptr, "View1"}, {53, nullptr, "Standart1"}, {54, nullptr, "Frame5"},
    {55, nullptr, "ObjectInspector1"}, {56, nullptr, "Statusbar1"}, {60, nullptr, "Options1"},
    {61, nullptr, "Options2"}, {62, nullptr, "Animation1"}, {63, nullptr, "Effects1"}, {63, "Form1", "Label2"},
    {64, nullptr, "Tools"}, {65, nullptr, "Rotate1"}, {65, nullptr, "Rotate2"}, {66, nullptr, "Other1"},
    {66, nullptr, "Jther2"}, {67, nullptr, "Mirrow1"}, {67, nullptr, "Mirrow2"}, {68, nullptr, "Horisontal1"},
    {68, nullptr, "Horisontal2"}, {69, nullptr, "Vertical1"}, {69, nullptr, "Vertical2"}, {71, nullptr, "Resize1"},
    {72, nullptr, "Centered1"}, {72, nullptr, "Centered2"}, {73, nullptr, "Grayscale1"},
    {74, nullptr, "Optimize1"}, {204, nullptr, "Start2"}, {203, nullptr, "Reduce1"},
    {228, nullptr, "Resizeanimation1"}, {229, nullptr, "urnorder1"}, {75, nullptr, "Help1"},
    {76, nullptr, "Help2"}, {77, nullptr, "Homepage1"}, {78, nullptr, "About1"},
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
    {113, "opt", "LangLabel1"}, {114, "opt", "r1"}, {115, "opt", "r2"}, {116, "opt", "r3"}, {117, "opt", "agif"},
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
    {235, "cfrm", nullptr, Kind::Window}, {236, "cfrm", "Label3"}, {237, "cfrm", "Label1"},
    {238, "cfrm", "Label2"}, {239, "cfrm", "CheckBox1"}, {240, "cfrm", "Button2"}, {241, "cfrm", "Button3"},
};

const ListTarget kLists[] = {
    {nullptr, "DisposalCombo", {123, 124, 125, 126}, Selection::First},
    {"newfrm", "DisposalCombo", {123, 124, 125, 126}, Selection::First},
    {"opt", "ColorDepthCombo", {127, 128, 129, 130, 131}, Selection::ColorMapping},
    {"optim2", "ComboBox3", {183, 184}, Selection::None},
    {"optim2", "ComboBox1", {211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223}, Selection::None},
    {"Form1", "list", {160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 172, 173, 174, 175, 176},
     Selection::None, true},
    {"cfrm", "ComboBox2", {242, 243, 244, 245, 246}, Selection::Second},
};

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

void ApplyHint(QObject* target, const QString& text) {
    // "short|long": the short part is the tool tip, the long one goes to the status bar.
    const qsizetype bar = text.indexOf(u'|');
    const QString shortHint = bar < 0 ? text : text.left(bar);
    const QString longHint = bar < 0 ? text : text.mid(bar + 1);
    if (auto* a = qobject_cast<QAction*>(target)) {
        // A tool button's action has no caption of its own; Qt would show its text as the tip.
        a->setText(shortHint);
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
    else if (auto* l = qobject_cast<QLabel*>(target)) l->setText(text);
}

void FillList(QObject* target, const QStringList& texts, const ListTarget& list, ColorMapping mapping) {
    if (auto* combo = qobject_cast<QComboBox*>(target)) {
        // Refilling is not a choice of the user: the combo's reactions must not run.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(-1);
        combo->clear();
        combo->addItems(texts);
        if (list.dropEmptyLast && !texts.isEmpty() && texts.last().isEmpty()) combo->removeItem(combo->count() - 1);
        switch (list.selection) {
        case Selection::None: combo->setCurrentIndex(-1); break;
        case Selection::First: combo->setCurrentIndex(0); break;
        case Selection::Second: combo->setCurrentIndex(1); break;
        case Selection::ColorMapping: combo->setCurrentIndex(int(mapping)); break;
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

} // namespace

void Tmain::LoadInterfaceTexts(const QString& code) {
    Texts.Load(ProgramFolder + QStringLiteral("/language.lng"), code);

    for (const Target& t : kTargets) {
        QWidget* window = FindWindow(this, t.window);
        if (!window) continue;
        const QString text = Texts.Text(t.key);
        if (t.kind == Kind::Window) {
            window->setWindowTitle(text);
            continue;
        }
        QList<QObject*> objects;
        if (!t.window) {
            // The main window's commands: the action carries caption and hint for menu and tool bar alike.
            if (QAction* a = Action(t.object)) objects << a;
            else objects = FindInWindow(this, t.object);
        } else {
            objects = FindInWindow(window, t.object);
        }
        for (QObject* o : objects) {
            if (t.kind == Kind::Hint) ApplyHint(o, text);
            else ApplyCaption(o, text);
        }
    }
    // The transformation sub-menus share one text for all fifteen "Current frame" and "All Frames" items.
    for (int n = 1; n <= 15; ++n) {
        if (QAction* a = Action(QByteArray("Currentframe" + QByteArray::number(n)).constData()))
            a->setText(Texts.Text(226));
        if (QAction* a = Action(QByteArray("AllFrames" + QByteArray::number(n)).constData()))
            a->setText(Texts.Text(227));
    }
    // The cells' frame labels are followed by the number after one blank.
    for (int n = 1; n <= 4; ++n)
        if (auto* label = findChild<QLabel*>(QStringLiteral("Frame%1Lbl").arg(n)))
            label->setText(Texts.Text(81) + u' ');

    for (const ListTarget& list : kLists) {
        QWidget* window = FindWindow(this, list.window);
        if (!window) continue;
        QStringList texts;
        for (int key : list.keys) texts << Texts.Text(key);
        for (QObject* o : FindInWindow(window, list.object))
            FillList(o, texts, list, Document->DefaultColorMapping());
    }
    // The resize window is titled like the menu command that opens it.
    if (QWidget* resize = FindWindow(this, "resfrm"))
        if (QAction* a = Action("Resize1")) resize->setWindowTitle(a->text());
}

} // namespace korbelt

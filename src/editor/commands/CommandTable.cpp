// The rows of the command table and the layout of the menus and tool bars.
#include "CommandTable.h"

#include "CommandHandlers.h"

#include <Qt>

#include <cstring>

namespace korbelt {

namespace {

using enum CommandId;
using E = Enabling;
// The empty key combination of rows without a shortcut. Other rows hold a Ctrl(...) key or a
// combination written out, such as Qt::CTRL | Qt::ALT | Qt::Key_S for Save as.
constexpr QKeyCombination kNone{};
// Adds only the Control modifier: Ctrl(Qt::Key_Z) is the Ctrl+Z of Undo. Shortcuts with more
// modifiers, such as Redo's Ctrl+Shift+Z, are spelt out in their rows.
constexpr QKeyCombination Ctrl(Qt::Key k) { return Qt::CTRL | k; }

// clang-format off
const CommandSpec kCommands[] = {
//  id                handler               caption hint  designed caption   designed hint            icon shortcut              enabling           flags                    menu             tool          pop-up
    {New,             NewCommand,           21,  1,  "New",               "Create new file",        0,  Ctrl(Qt::Key_N),       E::Always,         kNoFlags,                "New1",          "newbtn",     nullptr},
    {Open,            OpenCommand,              22,  2,  "Open",              "Open existent file",     1,  Ctrl(Qt::Key_O),       E::Always,         kNoFlags,                "open1",         "openbtn",    nullptr},
    {Save,            SaveCommand,          23,  3,  "Save",              "Save",                   2,  Ctrl(Qt::Key_S),       E::Frame,          kNoFlags,                "Save1",         "savebtn",    nullptr},
    {SaveAs,          SaveAsCommand,        24,  4,  "Save as",           "Save in a new file",     3,  Qt::CTRL | Qt::ALT | Qt::Key_S, E::Frame, kNoFlags,              "Saveas1",       "saveasbtn",  nullptr},
    {SaveFrameAs,     SaveFrameAsCommand,   70,  0,  "Save frame as",     nullptr,                  -1, kNone,                 E::Frame,          kNoFlags,                "Saveframeas1",  nullptr,      nullptr},
    {Merge,           MergeCommand,         25,  0,  "Merge",             nullptr,                  13, kNone,                 E::Frame,          kUndoableOnChange|kMarksModified,              "Merge1",        nullptr,      nullptr},
    {Return,          ReturnCommand,        26,  0,  "Return",            nullptr,                  -1, kNone,                 E::Frame,          kNoFlags,                "Return1",       nullptr,      nullptr},
    {Send,            SendCommand,          38,  0,  "Send",              nullptr,                  18, kNone,                 E::Frame,          kNoFlags,                "Send1",         nullptr,      nullptr},
    {Print,           PrintCommand,        233,233,  "Print",             nullptr,                  34, kNone,                 E::Frame,          kNoFlags,                "Print1",        "printbtn",   nullptr},
    {Import,          ImportCommand,        27,  0,  "Import",            nullptr,                  14, kNone,                 E::Always,         kMarksModified,"imp1",          nullptr,      nullptr},
    {Export,          ExportCommand,        28,  0,  "Export",            nullptr,                  15, kNone,                 E::Frame,          kNoFlags,                "exp1",          nullptr,      nullptr},
    {TestPage,        TestPageCommand,     205,  0,  "Test",              nullptr,                  36, Ctrl(Qt::Key_T),       E::NotEmpty,       kNoFlags,                "test2",         nullptr,      nullptr},
    {TestPageButton,  TestPageCommand,       0,205,  nullptr,             nullptr,                  36, kNone,                 E::Frame,          kNoFlags,                nullptr,         "testbtn",    nullptr},
    {Preview,         PreviewCommand,       29,  5,  "Preview",           "Preview",                21, Ctrl(Qt::Key_P),       E::Frame,          kNoFlags,                "Preview1",      "previewbtn", nullptr},
    {Exit,            ExitCommand,          30,  0,  "Exit",              nullptr,                  -1, Qt::ALT | Qt::Key_F4,  E::Always,         kWindowOnly,             "Exit2",         nullptr,      nullptr},

    {Undo,            UndoCommand,          32,  6,  "Undo",              "Undo last action",       4,  Ctrl(Qt::Key_Z),       E::AnyDocument,    kNoFlags,                "Undo1",         "undobtn",    nullptr},
    {Redo,            RedoCommand,         283,284,  "Redo",              "Redo|Redo the last undone action", -1, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, E::RedoHeld, kNoFlags,   "Redo1",         nullptr,      nullptr},
    {Cut,             CutCommand,           33,  7,  "Cut",               "Cut frame",              5,  Ctrl(Qt::Key_X),       E::Frame,          kUndoable|kMarksModified,"Cut1",          "cutbtn",     nullptr},
    {Copy,            CopyCommand,          34,  8,  "Copy",              "Copy frame",             6,  Ctrl(Qt::Key_C),       E::Frame,          kNoFlags,                "Copy1",         "copybtn",    nullptr},
    {Paste,           PasteCommand,         35,  0,  "Paste",             nullptr,                  7,  Ctrl(Qt::Key_V),       E::ClipboardAndFrame, kUndoableOnChange,              "Paste1",        nullptr,      nullptr},
    {PasteButton,     PasteCommand,          0,  9,  nullptr,             "Paste frame",            7,  kNone,                 E::Clipboard,      kUndoableOnChange,                nullptr,         "pastebtn",   nullptr},
    {PasteAsNew,      PasteAsNewCommand,    36,  0,  "Paste as new",      nullptr,                  -1, kNone,                 E::Clipboard,      kUndoableOnChange,                "Pasteasnew1",   nullptr,      nullptr},
    {ClearBuffer,     ClearBufferCommand,   37,  0,  "Clear Buffer",      nullptr,                  -1, kNone,                 E::Always,         kNoFlags,                "ClearBuffer1",  nullptr,      nullptr},

    {EditFrame,       EditFrameCommand,     96, 57,  "Edit",              "Edit frame",             19, kNone,                 E::Frame,          kNoFlags,                "Edit2",         "edit3",      "Editframe1"},
    {InsertFrame,     InsertFrameCommand,   41, 11,  "Insert frame",      "Add a new frame",        23, Qt::Key_Insert,        E::AnyDocumentOrNew,kUndoableOnChange|kKeepsDoneOnError,                "Insertframe1",  "insertbtn",  "Insertframe2"},
    {DeleteFrame,     DeleteFrameCommand,   42, 12,  "Delete frame",      "Delete frame",           30, Qt::Key_Delete,        E::Frame,          kUndoable|kMarksModified,"Deleteframe1",  "deletebtn",  "Deleteframe2"},
    {EraseAll,        EraseAllCommand,      43, 13,  "Erase",             "Erase all frames",       29, Ctrl(Qt::Key_D),       E::Frame,          kUndoable|kMarksModified,"Erase2",        "clearbtn",   "Erase1"},
    // One handler, two enabling rules: the tool buttons and the pop-up's
    // moves need a frame to move past, the Frames menu only a frame.
    {FirstFrame,      FirstFrameCommand,    44,  0,  "First",             nullptr,                  28, kNone,                 E::Frame,          kNoFlags,                "First1",        nullptr,      "Firstframe1"},
    {FirstFrameButton,FirstFrameCommand,     0, 14,  nullptr,             "First frame",            28, kNone,                 E::FrameNotFirst,  kNoFlags,                nullptr,         "Firstbtn",   nullptr},
    {UpFrame,         UpFrameCommand,       45,  0,  "Up frame",          nullptr,                  27, kNone,                 E::Frame,          kNoFlags,                "Up1",           nullptr,      nullptr},
    {UpFrameStep,     UpFrameCommand,       45, 15,  "Move up",           "Up frame",               27, kNone,                 E::FrameNotFirst,  kNoFlags,                nullptr,         "upbtn",      "Moveup1"},
    {DownFrame,       DownFrameCommand,     46,  0,  "Down frame",        nullptr,                  31, kNone,                 E::Frame,          kNoFlags,                "Down1",         nullptr,      nullptr},
    {DownFrameStep,   DownFrameCommand,     46, 16,  "Move down",         "Down frame",             31, kNone,                 E::FrameNotLast,   kNoFlags,                nullptr,         "downbtn",    "Movedown1"},
    {LastFrame,       LastFrameCommand,     47,  0,  "Last",              nullptr,                  24, kNone,                 E::Frame,          kNoFlags,                "Last1",         nullptr,      "Lastframe1"},
    {LastFrameButton, LastFrameCommand,      0, 17,  nullptr,             "Last frame",             24, kNone,                 E::FrameNotLast,   kNoFlags,                nullptr,         "Lastbtn",    nullptr},
    {FrameNumber,     FrameNumberCommand,   48, 18,  "Frame number",      "Set the number of frame",25, kNone,                 E::Frame,          kUndoableOnChange|kMarksModified,                "Framenumber1",  "numbtn",     "Framenumber2"},
    {GetFormat,       GetFormatCommand,     49, 19,  "Get Frame format",  "Get frame format",       22, kNone,                 E::Frame,          kNoFlags,                "GetFrameformat2","Getformat1", nullptr},
    {SetFormat,       SetFormatCommand,     50, 50,  "Set Frame format",  "Set frame format",       26, kNone,                 E::Frame,          kUndoable,               "SetFrameformat2","Setformat1", nullptr},
    {SetFormatToAll,  SetFormatToAllCommand,51,  0,  "Set format to all frames", nullptr,           -1, kNone,                 E::Frame,          kUndoable,               "Setformattoall1",nullptr,     nullptr},

    {ViewStandardBar, ViewStandardBarCommand,53, 0,  "Standart",          nullptr,                  -1, kNone,                 E::Always,         kWindowOnly|kCheckable,  "Standart1",     nullptr,      nullptr},
    {ViewFrameBar,    ViewFrameBarCommand,  54,  0,  "Frame",             nullptr,                  -1, kNone,                 E::Always,         kWindowOnly|kCheckable,  "Frame5",        nullptr,      nullptr},
    {ViewInspector,   ViewInspectorCommand, 55,  0,  "Object Inspector",  nullptr,                  -1, kNone,                 E::Always,         kWindowOnly|kCheckable,  "ObjectInspector1", nullptr,   nullptr},
    {ViewStatusBar,   ViewStatusBarCommand, 56,  0,  "Status bar",        nullptr,                  -1, kNone,                 E::Always,         kWindowOnly|kCheckable,  "Statusbar1",    nullptr,      nullptr},

    {EffectManager,   EffectManagerCommand, 63, 63,  "Effect manager",    nullptr,                  37, kNone,                 E::Frame,          kNoFlags,                "Effects1",      "efbtn",      nullptr},
    {OptimizeStart,   OptimizeStartCommand,204,  0,  "Start",             nullptr,                  -1, kNone,                 E::NotEmpty,       kNoFlags,                "Start2",        nullptr,      nullptr},
    {OptimizeTest,    OptimizeTestCommand, 205,  0,  "Test",              nullptr,                  -1, kNone,                 E::NotEmpty,       kNoFlags,                "est1",          nullptr,      nullptr},
    {ReducePalette,   ReducePaletteCommand,203,203,  "Optimize palette",  "Optimize palette",       32, kNone,                 E::Frame,          kNoFlags,                "Reduce1",       "redusbtn",   nullptr},
    // The transformations share one caption each for "Current frame" and "All Frames".
    // "Other" asks its angle before it takes the undo snapshot and marks the document.
    {Rotate90,        Rotate90Command,     226,  0,  "Current frame",     nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"Currentframe1", nullptr,      "Currentframe9"},
    {Rotate90All,     Rotate90AllCommand,  227,  0,  "All Frames",        nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"AllFrames1",    nullptr,      "AllFrames9"},
    {Rotate180,       Rotate180Command,    226,  0,  "Current frame",     nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"Currentframe2", nullptr,      "Currentframe10"},
    {Rotate180All,    Rotate180AllCommand, 227,  0,  "All Frames",        nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"AllFrames2",    nullptr,      "AllFrames10"},
    {Rotate270,       Rotate270Command,    226,  0,  "Current frame",     nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"Currentframe3", nullptr,      "Currentframe11"},
    {Rotate270All,    Rotate270AllCommand, 227,  0,  "All Frames",        nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"AllFrames3",    nullptr,      "AllFrames11"},
    {RotateOther,     RotateOtherCommand,  226,  0,  "Current frame",     nullptr,                  -1, kNone,                 E::Frame,          kUndoableOnChange|kMarksModified,                "Currentframe4", nullptr,      "Currentframe12"},
    {RotateOtherAll,  RotateOtherAllCommand, 227,  0,  "All Frames",        nullptr,                  -1, kNone,                 E::Frame,          kUndoableOnChange|kMarksModified,                "AllFrames4",    nullptr,      "AllFrames12"},
    {MirrorHorizontal,MirrorHorizontalCommand, 226,  0,  "Current frame",     nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"Currentframe5", nullptr,      "Currentframe13"},
    {MirrorHorizontalAll,MirrorHorizontalAllCommand, 227,  0,  "All Frames",        nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"AllFrames5",    nullptr,      "AllFrames13"},
    {MirrorVertical,  MirrorVerticalCommand, 226,  0,  "Current frame",     nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"Currentframe6", nullptr,      "Currentframe14"},
    {MirrorVerticalAll,MirrorVerticalAllCommand, 227,  0,  "All Frames",        nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"AllFrames6",    nullptr,      "AllFrames14"},
    {Center,          CenterCommand,       226, 72,  "Current frame",     nullptr,                  16, kNone,                 E::Frame,          kUndoable|kMarksModified,"Currentframe8", "centbtn",    "Currentframe15"},
    {CenterAll,       CenterAllCommand,    227,  0,  "All Frames",        nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"AllFrames8",    nullptr,      "AllFrames15"},
    {Grayscale,       GrayscaleCommand,    226,  0,  "Current frame",     nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"Currentframe7", nullptr,      nullptr},
    {GrayscaleAll,    GrayscaleAllCommand, 227,  0,  "All Frames",        nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"AllFrames7",    nullptr,      nullptr},
    {ResizeFrame,     ResizeFrameCommand,   71, 71,  "Resize Frame",      nullptr,                  12, kNone,                 E::Frame,          kNoFlags,                "Resize1",       "resizebbtn", nullptr},
    {ResizeAnimation, ResizeAnimationCommand,228, 0,  "Resize animation",  nullptr,                  -1, kNone,                 E::Frame,          kNoFlags,                "Resizeanimation1", nullptr,  nullptr},
    {TurnOrder,       TurnOrderCommand,    229,  0,  "Turn order",        nullptr,                  -1, kNone,                 E::Frame,          kUndoable|kMarksModified,"urnorder1",     nullptr,      nullptr},

    {Options,         OptionsCommand,       61, 10,  "Options",           "Options",                8,  kNone,                 E::Always,         kWindowOnly,             "Options2",      "optbtn",     nullptr},
    {Animation,       AnimationCommand,     62, 62,  "Animation",         nullptr,                  35, kNone,                 E::Frame,          kUndoable,                "Animation1",    "anibtn",     nullptr},
    {Help,            HelpCommand,          76, 76,  "Help",              nullptr,                  9,  Qt::Key_F1,            E::Always,         kWindowOnly,             "Help2",         "helpbtn",    nullptr},
    {HomePage,        HomePageCommand,      77,  0,  "Home page",         nullptr,                  20, kNone,                 E::Always,         kWindowOnly,             "Homepage1",     nullptr,      nullptr},
    {About,           AboutCommand,         78,  0,  "About...",          nullptr,                  33, kNone,                 E::Always,         kWindowOnly,             "About1",        nullptr,      nullptr},
    // Its caption follows the checked language, not the language file.
    {HelpAuthor,      ThanksCommand,         0,  0,  "Help an author",    nullptr,                  -1, kNone,                 E::Always,         kWindowOnly,             "N13",           nullptr,      nullptr},
};
// clang-format on

using K = EntryKind;
// Places one command row by its id. Only the kind and the id are set; the entry carries no
// caption, key, icon or enabling rule of its own.
constexpr LayoutEntry Cmd(CommandId id) { return {K::Command, id}; }
// A visible separator; only the kind is set. The standard bar uses the separate kind
// HiddenSeparator for the gap that should not show.
constexpr LayoutEntry Sep{K::Separator};
// Closes the innermost sub-menu, whether Sub opened it or a SubmenuBegin written out. Each opening
// in these layouts has its one End. A sub-menu may be empty: Recent files is Sub followed at once
// by End.
constexpr LayoutEntry End{K::SubmenuEnd};
// The arguments are the sub-menu's object name, designed caption, caption key, icon (-1 unless
// given) and enabling rule (Always unless given). Sub("Rotate1", "Rotate", 65, 10) therefore has
// key 65, icon 10 and the Always rule, while the pop-up's Sub("Rotate2", "Rotate", 65, 10,
// E::Frame) carries the Frame rule. The id field of a sub-menu entry is always CommandId::New.
constexpr LayoutEntry Sub(const char* name, const char* caption, int key, int icon = -1, Enabling e = E::Always) {
    return {K::SubmenuBegin, CommandId::New, name, caption, key, icon, e};
}

// The menu bar, in the order File, Edit, Frames, View, Tools, Project (object name Options1) and
// Help, then HelpAuthor as a bare command on the bar itself. Tools takes the Frame rule, while its
// own sub-menus keep Always. Screen capture is written out in full because Sub has no parameter
// for the eighth field, true here, which the comment ties to the sub-menu staying hidden. Its
// Start and Options are Inert entries, not command rows.
const LayoutEntry kMainMenu[] = {
    Sub("File1", "File", 20),
        Cmd(New), Cmd(Open), Cmd(Save), Cmd(SaveAs), Cmd(SaveFrameAs), Cmd(Merge), Cmd(Return), Cmd(Send), Sep,
        Cmd(Print), Sep, Cmd(Import), Cmd(Export), Sep, Cmd(TestPage), Cmd(Preview), Sep,
        Sub("Recentfiles1", "Recent files", 79), End,
        Sep, Cmd(Exit),
    End,
    Sub("Edit1", "Edit", 31),
        Cmd(Undo), Cmd(Redo), Cmd(Cut), Cmd(Copy), Cmd(Paste), Cmd(PasteAsNew), Sep, Cmd(ClearBuffer),
    End,
    Sub("Frames1", "Frames", 40),
        Cmd(EditFrame), Sep, Cmd(InsertFrame), Cmd(DeleteFrame), Cmd(EraseAll), Sep,
        Cmd(FirstFrame), Cmd(UpFrame), Cmd(DownFrame), Cmd(LastFrame), Sep, Cmd(FrameNumber), Sep,
        Cmd(GetFormat), Cmd(SetFormat), Cmd(SetFormatToAll),
    End,
    Sub("View1", "View", 52),
        Cmd(ViewStandardBar), Cmd(ViewFrameBar), Cmd(ViewInspector), Cmd(ViewStatusBar),
    End,
    Sub("Tools", "Tools", 64, -1, E::Frame),
        Cmd(EffectManager),
        Sub("Optimize1", "Optimize file", 74), Cmd(OptimizeStart), Cmd(OptimizeTest), End,
        Cmd(ReducePalette), Sep,
        Sub("Rotate1", "Rotate", 65, 10),
            Sub("N901", "90°", 0), Cmd(Rotate90), Cmd(Rotate90All), End,
            Sub("N1801", "180°", 0), Cmd(Rotate180), Cmd(Rotate180All), End,
            Sub("N2701", "270°", 0), Cmd(Rotate270), Cmd(Rotate270All), End,
            Sub("Other1", "Other", 66), Cmd(RotateOther), Cmd(RotateOtherAll), End,
        End,
        Sub("Mirrow1", "Mirror", 67, 11),
            Sub("Horisontal1", "Horisontal", 68), Cmd(MirrorHorizontal), Cmd(MirrorHorizontalAll), End,
            Sub("Vertical1", "Vertical", 69), Cmd(MirrorVertical), Cmd(MirrorVerticalAll), End,
        End,
        Sub("Centered1", "Centered", 72, 16), Cmd(Center), Cmd(CenterAll), End,
        Cmd(ResizeFrame), Cmd(ResizeAnimation), Cmd(TurnOrder), Sep,
        Sub("Grayscale1", "Grayscale", 73, 17), Cmd(Grayscale), Cmd(GrayscaleAll), End,
        // The screen-capture component has no commands: its sub-menu stays hidden.
        {K::SubmenuBegin, CommandId::New, "Screencapture1", "Screen capture", 0, -1, E::Always, true},
            {K::Inert, CommandId::New, "Start1", "Start"}, {K::Inert, CommandId::New, "Options3", "Options"},
        End,
    End,
    Sub("Options1", "Project", 60),
        Cmd(Options), Cmd(Animation),
    End,
    Sub("Help1", "Help", 75),
        Cmd(Help), Cmd(HomePage), Sep, Cmd(About),
    End,
    Cmd(HelpAuthor),
};

// The pop-up menu. It repeats the transformation sub-menus of Tools under their own object names
// (Rotate2, N902, Mirrow2 and so on), and each carries the Frame rule itself. First and Last here
// are the Frame-enabled rows, so they stay enabled at either end. The two moves are the Step rows,
// disabled at the first or the last frame.
const LayoutEntry kPopupMenu[] = {
    Cmd(EditFrame), Sep,
    Sub("Rotate2", "Rotate", 65, 10, E::Frame),
        Sub("N902", "90°", 0), Cmd(Rotate90), Cmd(Rotate90All), End,
        Sub("N1802", "180°", 0), Cmd(Rotate180), Cmd(Rotate180All), End,
        Sub("N2702", "270°", 0), Cmd(Rotate270), Cmd(Rotate270All), End,
        Sub("Jther2", "Other", 66), Cmd(RotateOther), Cmd(RotateOtherAll), End,
    End,
    Sub("Mirrow2", "Mirror", 67, 11, E::Frame),
        Sub("Horisontal2", "Horisontal", 68), Cmd(MirrorHorizontal), Cmd(MirrorHorizontalAll), End,
        Sub("Vertical2", "Vertical", 69), Cmd(MirrorVertical), Cmd(MirrorVerticalAll), End,
    End,
    Sub("Centered2", "Centered", 72, 16, E::Frame), Cmd(Center), Cmd(CenterAll), End,
    Sep,
    Cmd(InsertFrame), Cmd(DeleteFrame), Cmd(EraseAll), Cmd(FrameNumber), Sep,
    Cmd(FirstFrame), Cmd(UpFrameStep), Cmd(DownFrameStep), Cmd(LastFrame),
};

// Test and undo are kept together: the separator between them is hidden.
const LayoutEntry kStandardBar[] = {
    Cmd(New), Cmd(Open), Cmd(Save), Cmd(SaveAs), Cmd(Print), Sep,
    Cmd(Preview), Cmd(TestPageButton), {K::HiddenSeparator}, Cmd(Undo), Sep,
    Cmd(Cut), Cmd(Copy), Cmd(PasteButton), Sep,
    Cmd(EffectManager), Sep,
    Cmd(Animation), Cmd(Options), Sep,
    Cmd(Help),
};

// The frame tool bar uses the button and Step rows for all four moves. With one frame at index 0,
// FrameNotFirst and FrameNotLast both fail and all four are disabled. With three frames at index
// 1, all four are enabled. Center here is the current-frame row only; CenterAll has no tool
// button.
const LayoutEntry kFrameBar[] = {
    Cmd(InsertFrame), Cmd(DeleteFrame), Cmd(EraseAll), Sep,
    Cmd(FirstFrameButton), Cmd(UpFrameStep), Cmd(DownFrameStep), Cmd(LastFrameButton), Sep,
    Cmd(FrameNumber), Sep,
    Cmd(GetFormat), Cmd(SetFormat), Sep,
    Cmd(EditFrame), Sep,
    Cmd(ResizeFrame), Cmd(Center), Sep,
    Cmd(ReducePalette),
};

} // namespace

// Tests one enabling rule against a snapshot of the document state. A frame counts as selected
// only when the document has frames and currentIndex lies in 0..frameCount-1.
bool Holds(Enabling rule, const DocumentState& s) {
    // With frames but a current index of -1 or beyond the end, NotEmpty holds while Frame does
    // not. TestPage and OptimizeStart then stay enabled, and Save does not.
    const bool notEmpty = s.frameCount > 0;
    const bool frame = notEmpty && s.currentIndex >= 0 && s.currentIndex < s.frameCount;
    switch (rule) {
    case E::Always: return true;
    // An empty document still enables Undo while an undo step is held, so erasing every frame can
    // be taken back.
    case E::AnyDocument: return notEmpty || s.undoHeld;
    case E::Clipboard: return s.clipboardHasPicture;
    // Paste also needs a frame, while the paste button and Paste as new need only the picture on
    // the clipboard.
    case E::ClipboardAndFrame: return s.clipboardHasPicture && frame;
    case E::NotEmpty: return notEmpty;
    // With three frames, index 0 passes only FrameNotLast, index 2 only FrameNotFirst, and index 1
    // passes both. With a single frame, neither passes.
    case E::FrameNotFirst: return frame && s.currentIndex > 0;
    case E::FrameNotLast: return frame && s.currentIndex < s.frameCount - 1;
    // The rule of most rows: Save, Cut, every transformation, the resizes and the dialogs on the
    // current frame.
    case E::Frame: return frame;
    // Insert frame also runs on a new animation that has no frames and no undo step yet.
    case E::AnyDocumentOrNew: return notEmpty || s.undoHeld || s.newAnimation;
    // Depends only on a held redo step, whatever the frames.
    case E::RedoHeld: return s.redoHeld;
    }
    // A rule value that no case names leaves its command disabled.
    return false;
}

// Every row, in table order. Several ids share a handler and differ in enabling or placement:
// TestPage (NotEmpty, menu) and TestPageButton (Frame, tool bar) both run TestPageCommand, and
// Paste and PasteButton both run PasteCommand. Rows flagged kWindowOnly, such as Exit, Options and
// Help, are the ones Run lets through while the session is busy.
std::span<const CommandSpec> Commands() { return kCommands; }

// Linear search for the first row carrying the id. An id without a row yields the New row rather
// than a failure.
const CommandSpec& Command(CommandId id) {
    for (const CommandSpec& c : kCommands)
        if (c.id == id) return c;
    // Every id has a row; CommandTableTest checks it.
    return kCommands[0];
}

// Finds the row owning a widget's object name by comparing it with the row's menu item, tool
// button and pop-up item names; the first row in table order wins. "Setformat1" finds SetFormat
// through its tool button and "Currentframe9" finds Rotate90 through its pop-up item. Sub-menu
// names such as "Rotate1" and Inert names such as "Start1" belong to no row and give nullptr.
const CommandSpec* CommandNamed(const char* objectName) {
    // Compares only names a row actually has; the row's empty places are nullptr and never match.
    auto is = [objectName](const char* name) { return name && std::strcmp(name, objectName) == 0; };
    for (const CommandSpec& c : kCommands)
        if (is(c.menuItem) || is(c.toolButton) || is(c.popupItem)) return &c;
    return nullptr;
}

// Each layout accessor returns a view over a static array, valid for the whole run, with the
// entries in the order they are written above.
std::span<const LayoutEntry> MainMenuLayout() { return kMainMenu; }
std::span<const LayoutEntry> PopupMenuLayout() { return kPopupMenu; }
std::span<const LayoutEntry> StandardBarLayout() { return kStandardBar; }
std::span<const LayoutEntry> FrameBarLayout() { return kFrameBar; }

} // namespace korbelt

#pragma once
// The command table: every command of the main window is one row here, and
// the menus, tool bars, the thumbnails' context menu, the language texts of
// the commands and their enabling are all built from these rows. The order of
// the menus and tool bars is kept apart, in the layout lists below the rows.
#include <QKeyCombination>

#include <span>

namespace korbelt {

class CommandContext;

enum class CommandId {
    // document
    New, Open, Save, SaveAs, SaveFrameAs, Merge, Return, Send, Print, Import, Export, TestPage, TestPageButton,
    Preview, Exit,
    // clipboard and undo
    Undo, Redo, Cut, Copy, Paste, PasteButton, PasteAsNew, ClearBuffer,
    // frame list
    EditFrame, InsertFrame, DeleteFrame, EraseAll, FirstFrame, FirstFrameButton, UpFrame, UpFrameStep, DownFrame,
    DownFrameStep, LastFrame, LastFrameButton, FrameNumber, GetFormat, SetFormat, SetFormatToAll,
    // view
    ViewStandardBar, ViewFrameBar, ViewInspector, ViewStatusBar,
    // tools
    EffectManager, OptimizeStart, OptimizeTest, ReducePalette, Rotate90, Rotate90All, Rotate180, Rotate180All,
    Rotate270, Rotate270All, RotateOther, RotateOtherAll, MirrorHorizontal, MirrorHorizontalAll, MirrorVertical,
    MirrorVerticalAll, Center, CenterAll, Grayscale, GrayscaleAll, ResizeFrame, ResizeAnimation, TurnOrder,
    // project and help
    Options, Animation, Help, HomePage, About, HelpAuthor,
};

// When a command can be chosen. A: the document or the undo snapshot holds
// frames; F: the document has a current frame; C: the clipboard offers a picture.
enum class Enabling {
    Always,
    AnyDocument,       // A
    Clipboard,         // C
    ClipboardAndFrame, // C and F
    NotEmpty,          // the document has frames
    FrameNotFirst,     // F and the current frame is not the first
    FrameNotLast,      // F and the current frame is not the last
    Frame,             // F
    AnyDocumentOrNew,  // A, or New's dialog has just started an empty animation
    RedoHeld,          // an undone step can be done again
};

// What the document looks like when the commands are enabled.
struct DocumentState {
    int frameCount = 0;
    int currentIndex = -1;
    bool undoHeld = false;
    bool redoHeld = false;
    bool clipboardHasPicture = false;
    bool newAnimation = false; // New's dialog was confirmed and the animation is still the one it started
};

bool Holds(Enabling rule, const DocumentState& state);

using CommandHandler = void (*)(CommandContext&);

// How the runner wraps a command: its undo kind (at most one of the first
// three; none: no undo step) and what happens around the work.
enum CommandFlag : unsigned {
    kNoFlags = 0,
    kUndoable = 1,          // the document as the work starts is the undo step
    kUndoableOnChange = 16, // the same, taken where the work calls Changing() (after its questions)
    kClearsHistory = 32,    // nothing from before the work comes back with Undo
    kMarksModified = 2,     // the document counts as modified afterwards and the window refreshes
    kKeepsDoneOnError = 64, // what was done before a failure stays
    kWindowOnly = 4,        // touches only the window, so it may run while a long operation pumps events
    kCheckable = 8,         // a switch with a check mark
};

struct CommandSpec {
    CommandId id;
    CommandHandler handler; // nullptr: the work is not built yet, and the command stays disabled
    int captionKey;         // language key of the menu caption, 0: none
    int hintKey;            // language key of the tool-bar hint ("short|long"), 0: none
    const char* caption;    // the designed texts, shown until the language texts load
    const char* hint;
    int icon;               // image-list index, -1: none
    QKeyCombination shortcut;
    Enabling enabling;
    unsigned flags;
    // Object names of the command's appearances; nullptr where it has none.
    const char* menuItem;
    const char* toolButton;
    const char* popupItem;
};

std::span<const CommandSpec> Commands();
const CommandSpec& Command(CommandId id);
// The row with an appearance of this object name, or nullptr.
const CommandSpec* CommandNamed(const char* objectName);

// ---- layout lists ----

enum class EntryKind { Command, Separator, HiddenSeparator, SubmenuBegin, SubmenuEnd, Inert };

// One entry of a menu or tool bar. A submenu's entries stand between its
// begin and end; a submenu may carry its own enabling rule (the whole Tools
// menu needs a frame) and be hidden (the screen-capture menu has no commands).
struct LayoutEntry {
    EntryKind kind;
    CommandId command = CommandId::New; // Command entries: the list says which appearance (menu, tool bar, pop-up)
    const char* name = nullptr;         // submenus and inert items: their object name
    const char* caption = nullptr;      // submenus and inert items
    int captionKey = 0;
    int icon = -1;
    Enabling enabling = Enabling::Always;
    bool hidden = false;
};

std::span<const LayoutEntry> MainMenuLayout();  // top-level submenus of the menu bar, in order
std::span<const LayoutEntry> PopupMenuLayout(); // the thumbnails' context menu
std::span<const LayoutEntry> StandardBarLayout();
std::span<const LayoutEntry> FrameBarLayout();

} // namespace korbelt

#pragma once
// What a command may touch, in three parts: the editing session (document,
// undo history, modified flag, file names, busy state), the work services
// (progress, wait cursor, beep) and the window services (dialogs by id,
// window parts, the clipboard state, opening a file with its progress). The
// main window fills the parts; command tests give fakes of the last two and
// a real session (tests/editor/FakeContext.h).
#include "editor/session/DocumentSession.h"

#include <QString>

#include <memory>
#include <string>

class QWidget;

namespace korbelt {

class TFrameEditOut;
class InterfaceTexts;
class Transaction;
class UiServices;

// Parts of the window the View commands show and hide.
enum class WindowPart { StandardBar, FrameBar, Inspector, StatusBar };

// The dialogs commands open. Each ui/ folder provides its dialog; the window
// registers how each is shown (filled from the session as it is now).
enum class DialogId {
    NewAnimation,      // non-modal; its OK sets up the new animation
    Options,
    FrameFormat,       // Apply onto the current frame
    FrameFormatToAll,  // Apply onto every frame
    Animation,         // filled from the document; writes on its OK
    Preview,           // plays a copy of the document taken as it opens
    ResizeFrame,       // with the current frame's size
    ResizeAnimation,   // with the animation's size
    EffectWizard,      // on a copy of the current frame's picture
    ColorReduction,    // for the current frame; its OK writes
    About,             // non-modal, on top
    Thanks,            // the thank-you window
};

class WorkServices {
public:
    virtual ~WorkServices();
    // The reaction to a picture's or the codec's progress (bar, status text,
    // events pumped); throws EAbort when an opening was asked to stop.
    virtual void ShowProgress(ProgressStage stage, int percent, const std::string& message) = 0;
    // A step of work the user may stop: the bar shows `percent`, the window
    // repaints and hears its input. Throws EAbort when asked to stop.
    virtual void StepProgress(int percent) = 0;
    // The status bar's idle text, after work that wrote its own there.
    virtual void ShowIdleStatus() = 0;
    virtual void PushWaitCursor() = 0;
    virtual void PopWaitCursor() = 0;
    // The window takes in what happened meanwhile (a closed dialog leaves the screen).
    virtual void ProcessEvents() = 0;
};

namespace video {
class TAviWriter;
struct VideoInfo;
struct ImportChoice;
}

class WindowServices {
public:
    virtual ~WindowServices();
    virtual void ShowDialog(DialogId id) = 0;
    virtual QWidget* DialogParent() = 0;
    virtual void SetWindowPartVisible(WindowPart part, bool on) = 0;
    virtual bool IsWindowPartVisible(WindowPart part) const = 0;
    virtual bool ClipboardHasPicture() const = 0;
    // Looks at the clipboard again and enables the paste commands by what it offers.
    virtual void RefreshClipboardState() = 0;
    // Opens a GIF file into the session with the window's progress, status
    // texts and recent list (Return: without them).
    virtual void OpenFile(const QString& path, DocumentSession::OpenStyle style) = 0;
    virtual void CloseWindow() = 0;
    // The Options choice "Thorough file optimisation".
    virtual bool OptimiseThoroughly() const = 0;
    // The AVI writer of the window (loading the video module on first use)
    // and the Compression dialog on it, modal: true for OK.
    virtual video::TAviWriter& AviWriter() = 0;
    virtual bool RunCompressionDialog(video::TAviWriter& writer) = 0;
    // The "Import video" dialog for a clip, modal: true for OK with `choice` filled.
    virtual bool RunImportDialog(const video::VideoInfo& info, video::ImportChoice& choice) = 0;
    // A note in the status bar's first panel, until the next one.
    virtual void ShowStatusNote(const QString& text) = 0;
    // The program's read-only file or folder `name` (help pages, test pages).
    virtual QString ResourceFile(const QString& name) const = 0;
    // The interface language's code in the language file: "EN", "RUS", "UA".
    virtual QString InterfaceLanguage() const = 0;
    // The Options setting "Picture editor", else the desktop's picture editor; empty when none.
    virtual QString PictureEditorCommand() const = 0;
    // A frame is out in the picture editor; the window keeps it and takes the picture back.
    virtual bool IsFrameEditOut() const = 0;
    virtual void AdoptFrameEdit(std::unique_ptr<TFrameEditOut> edit) = 0;
};

class CommandContext {
public:
    CommandContext(DocumentSession& session, WorkServices& work, WindowServices& window, UiServices& ui,
                   const InterfaceTexts& texts)
        : session_(session), work_(work), window_(window), ui_(ui), texts_(texts) {}

    DocumentSession& Session() { return session_; }
    TGIFImage& Document() { return session_.Document(); }
    WorkServices& Work() { return work_; }
    WindowServices& Window() { return window_; }
    UiServices& Ui() { return ui_; }
    QString Message(int key) const;
    // An error message: the English words when the language file has none.
    QString ErrorText(int key, const char* english) const;
    // The whole number typed into an input box; an error in the interface
    // language when the answer is none.
    int IntegerAnswer(const QString& answer) const;

    // The running command has answered its questions and starts changing the
    // document: a command that declares its undo step "on change" takes it here.
    void Changing();
    // Set by the runner for the life of a transaction.
    Transaction* running = nullptr;

private:
    DocumentSession& session_;
    WorkServices& work_;
    WindowServices& window_;
    UiServices& ui_;
    const InterfaceTexts& texts_;
};

} // namespace korbelt

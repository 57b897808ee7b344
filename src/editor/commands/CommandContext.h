#pragma once
// What a command may touch: the document and its undo snapshot, the modified
// flag and file name, the window's refresh routines, the progress and wait
// reactions, the dialogs and a few requests to the window. The main window
// implements it; tests give commands a fake.
#include "FrameFormat.h"
#include "document/GIFImage.h"

#include <QString>

class QWidget;

namespace korbelt {

class UiServices;

// Parts of the window the View commands show and hide.
enum class WindowPart { StandardBar, FrameBar, Inspector, StatusBar };

class CommandContext {
public:
    virtual ~CommandContext();

    // ---- document state ----
    virtual TGIFImage& Document() = 0;
    virtual TGIFImage& UndoSnapshot() = 0;
    // One level of undo: the whole document before the last undoable command.
    // Taking it shares the frames' encoded images and pixels, so it costs one
    // small record per frame. Held even when the document was empty then, so
    // undoing the first frames of a new animation gives the empty one back.
    virtual void TakeUndoSnapshot() = 0;
    virtual bool HasUndoSnapshot() const = 0;
    virtual void DropUndoSnapshot() = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool on) = 0;
    virtual QString CurrentFileName() const = 0;
    virtual void SetCurrentFileName(const QString& path) = 0;
    // Where Save as starts: the file name, or the file a damaged document was read from.
    virtual QString ProposedFileName() const = 0;
    // The document no longer stands for its file: Save asks for a name and
    // proposes the old one.
    virtual void DetachFromFile() = 0;

    // ---- refresh ----
    // After a change inside the document: strip, inspector, command states.
    virtual void DocumentChanged() = 0;
    // After the document was replaced or renamed: thumbnails, caption, command states, status bar.
    virtual void DocumentReplaced() = 0;
    virtual void ShowIdleStatus() = 0;
    // The screen size, total time and frame position in the status bar.
    virtual void UpdateStatusBar() = 0;

    // ---- long operations ----
    // The window's reaction to a picture's or the codec's progress (bar, status text, events pumped).
    virtual void ShowProgress(ProgressStage stage, int percent, const std::string& message) = 0;
    virtual void PushWaitCursor() = 0;
    virtual void PopWaitCursor() = 0;
    // True while a command or an opening runs; events pumped for its progress
    // must not start another one that touches the document.
    virtual bool IsBusy() const = 0;
    virtual void SetBusy(bool on) = 0;
    // Work over every frame that the user may stop. While on, Esc in the
    // window (or closing it) asks the work to stop, and the thumbnail strip
    // and the inspector take no input.
    virtual void SetCancellable(bool on) = 0;
    // A step of such work is done: the progress bar shows `percent` and the
    // window repaints and hears its input. Throws EAbort when asked to stop.
    virtual void StepProgress(int percent) = 0;

    // ---- dialogs and the window ----
    virtual UiServices& Ui() = 0;
    virtual QWidget* DialogParent() = 0;
    virtual QString Message(int key) const = 0;
    virtual bool ClipboardHasPicture() const = 0;
    // Looks at the clipboard again and enables the paste commands by what it offers.
    virtual void RefreshClipboardState() = 0;
    // Returns when there is nothing to save or the user answered Yes or No; throws EAbort on Cancel.
    virtual void AskSaveChanges() = 0;
    virtual void OpenDocumentFile(const QString& path) = 0;
    // Picture files become frames at the end, in order, with the New dialog's delay and
    // disposal; a file that cannot be read stops the rest (its error names it).
    virtual void AppendPictureFiles(const QStringList& paths) = 0;
    // Reads the document's file again in place of the document (Return): no
    // progress, no loading state, the recent list untouched.
    virtual void ReloadDocumentFile() = 0;
    // Shows the New dialog (non-modal); its OK sets up the new animation.
    virtual void ShowNewDialog() = 0;
    virtual void SetWindowPartVisible(WindowPart part, bool on) = 0;
    virtual bool IsWindowPartVisible(WindowPart part) const = 0;
    virtual void ShowOptions() = 0;
    // The frame-format buffer of the run, and its dialog (onto the current frame or onto every frame).
    virtual FrameFormatBuffer& FrameFormat() = 0;
    virtual void ShowFrameFormatDialog(bool toAll) = 0;
    // The Animation dialog, filled from the document; it writes on its OK.
    virtual void ShowAnimation() = 0;
    // Shows the preview window (not modal), which plays a copy of the document taken as it opens.
    virtual void ShowPreview() = 0;
    // Shows the resize dialog for the current frame or the whole animation, with the old size.
    virtual void ShowResizeDialog(bool all, int oldWidth, int oldHeight) = 0;
    // Shows the effect wizard (not modal) on a copy of the current frame's picture.
    virtual void ShowEffectWizard() = 0;
    // Shows the colour reduction dialog (not modal) for the current frame; its OK writes.
    virtual void ShowReductionDialog() = 0;
    virtual void CloseWindow() = 0;
};

} // namespace korbelt

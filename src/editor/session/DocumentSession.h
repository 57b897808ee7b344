#pragma once
// The editing session: the animation being edited and everything that
// belongs to it rather than to the window showing it — the undo history, the
// modified flag, the file it stands for, opening and reloading it, pictures
// appended to it, and whether work on it is running. No widgets: command
// tests use a session without a window.
//
// Nothing may keep a pointer or reference to Document() across an opening:
// it puts another document object in place. Undo, Redo and a failed command
// restore the same object (with new frame objects). Ask the session each time.
#include "UndoHistory.h"
#include "editor/commands/FrameFormat.h"
#include "document/GIFImage.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace korbelt {

class InterfaceTexts;

// What frames added to a new animation get, chosen in the New dialog.
struct NewFrameDefaults {
    uint16_t delayMs = 0;
    uint8_t disposal = 0;
    TColor background = clBlack; // the background colour chosen (black until chosen)
};

class DocumentSession : public QObject {
    Q_OBJECT
public:
    // `texts` gives the messages of failed openings in the interface language.
    explicit DocumentSession(const InterfaceTexts& texts, QObject* parent = nullptr);
    ~DocumentSession() override;

    TGIFImage& Document() { return *document_; }
    const TGIFImage& Document() const { return *document_; }
    // The reaction to the codec's progress, given to every document the session holds.
    void SetProgressReaction(ProgressHandler handler);

    // ---- modified state and file names ----
    bool IsModified() const { return modified_; }
    void SetModified(bool on);
    QString CurrentFileName() const { return fileName_; }
    // Names the file the document stands for; the proposed name goes.
    void SetCurrentFileName(const QString& path);
    // Where Save as starts: the file name, or the file a damaged document was read from.
    QString ProposedFileName() const { return fileName_.isEmpty() ? proposedName_ : fileName_; }
    // The document no longer stands for its file: Save asks for a name and proposes the old one.
    void DetachFromFile();
    FileNames Names() const { return {fileName_, proposedName_}; }
    void SetNames(const FileNames& names);

    // ---- a new animation ----
    NewFrameDefaults& NewFrames() { return newFrames_; }
    // New's dialog was confirmed and the animation is still the one it started
    // (the insert commands are offered on the empty animation).
    bool IsNewAnimation() const { return newAnimation_; }
    // The frame-format buffer of the run ("Get frame format"); documents come and go, it stays.
    FrameFormatBuffer& FrameFormat() { return frameFormat_; }

    // ---- running work ----
    // True while a command or an opening runs and may pump events: nothing
    // else may change or replace the document meanwhile.
    bool IsBusy() const { return busy_; }
    void SetBusy(bool on);
    // An opening reads the file: the window shows no frames until it is done.
    bool IsLoading() const { return loading_; }
    void SetLoading(bool on) { loading_ = on; }
    // Work the user may stop (Esc, closing the window) runs.
    bool IsCancellable() const { return cancellable_; }
    void SetCancellable(bool on);
    void RequestCancel() { cancelRequested_ = true; }
    bool CancelRequested() const { return cancelRequested_; }
    // True once per request: the caller stops its work.
    bool TakeCancelRequest();

    // ---- undo ----
    const UndoHistory& History() const { return history_; }
    void SetUndoLevels(int levels);
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    // With one level Undo acts only on a modified document, as it always did
    // (or on the edits Return threw away); with more it also goes back past a
    // save. Both mark the document modified, and give back the file names a
    // step changed.
    bool Undo();
    bool Redo();
    void ClearHistory();
    // For the transaction: a clone of the document (shares frames and pixels),
    // recording one as an undo step, and making the document what a clone is.
    std::unique_ptr<TGIFImage> CloneDocument() const;
    void RecordUndoStep(UndoStep step);
    void PutInPlace(const TGIFImage& state);

    // ---- opening and adding ----
    struct OpenResult {
        int framesInFile = 0; // frames the file declares
        int framesRead = 0;
        bool damaged = false;
    };
    enum class OpenStyle { Opening, Return };
    // Reads a GIF file into a fresh document that takes the place of the old
    // one only when reading worked: after an error (which propagates, naming
    // the file) the old animation, its name, modified flag and undo history
    // are all still there. Return reads without the loading state. A damaged
    // or cut-short file counts as modified and stands for no file (Save as
    // proposes its name). Opening empties the undo history; Return keeps the
    // document it throws away as the undo step, so its edits are not lost.
    OpenResult Open(const QString& path, OpenStyle style = OpenStyle::Opening);
    // An animation made elsewhere (a video's frames) takes the place of the
    // document: it stands for no file (Save asks for a name), counts as
    // modified, and the document it replaces is the undo step, names included.
    void PutImported(std::unique_ptr<TGIFImage> imported);
    // Picture files become frames at the end, in order, with the new-frame
    // delay and disposal; a file that cannot be read stops the rest (its error
    // names it) and the frames added before it stay.
    // Returns what is worth telling about the pictures read (a drawing larger
    // than the frames it may make, drawn scaled down), one line each.
    QStringList AppendPictureFiles(const QStringList& paths);
    // New: the animation, its names, flag and history go aside and the editor
    // starts empty. Cancel of the dialog gives them back (true) unless the
    // empty animation was changed meanwhile; OK drops them.
    void BeginNewAnimation();
    bool CancelNewAnimation();
    // New's OK: the new frames' defaults and the animation's looping and
    // background. An animation still empty starts afresh (no history, unmodified).
    void StartNewAnimation(const NewFrameDefaults& frames, bool loopOn, uint16_t loopCount);

    // ---- notifications ----
    void NotifyChanged();

    void NotifyReplaced() { emit replaced(); }

signals:
    // Something inside the document changed (a frame, a property).
    void changed();
    // Another document, or the document under another name, is in place.
    void replaced();
    void modifiedChanged(bool modified);
    void busyChanged(bool busy);
    void historyChanged();

private:
    void Attach(TGIFImage& document);
    // Returns the document it replaced, no longer attached.
    std::unique_ptr<TGIFImage> Replace(std::unique_ptr<TGIFImage> document);
    void StepTo(UndoStep step, void (UndoHistory::*keep)(UndoStep));

    const InterfaceTexts& texts_;
    std::unique_ptr<TGIFImage> document_;
    ProgressHandler progress_;
    UndoHistory history_;
    bool modified_ = false;
    QString fileName_, proposedName_;
    NewFrameDefaults newFrames_;
    bool newAnimation_ = false;
    FrameFormatBuffer frameFormat_;
    bool busy_ = false, loading_ = false, cancellable_ = false, cancelRequested_ = false;
    uint64_t changes_ = 0; // every change counts, so a state can be recognised
    struct Aside {
        std::unique_ptr<TGIFImage> document;
        FileNames names;
        bool modified = false, newAnimation = false;
        UndoHistory history;
        uint64_t changes = 0;
    };
    std::unique_ptr<Aside> aside_; // the animation before New, while its dialog is open
};

// Sets the session busy for the guard's life; nests.
class BusyGuard {
public:
    explicit BusyGuard(DocumentSession& s) : s_(s), was_(s.IsBusy()) { s_.SetBusy(true); }
    ~BusyGuard() { s_.SetBusy(was_); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    DocumentSession& s_;
    bool was_;
};

} // namespace korbelt

#include "DocumentSession.h"

#include "platform/picture/Metafile.h"

#include "editor/InterfaceTexts.h"
#include "document/gif/GifError.h"
#include "document/gif/Signature.h"
#include "platform/Errors.h"
#include "platform/picture/Picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace korbelt {

namespace {

// An error whose message already says which file it is about.
class EFileError : public EReadError {
public:
    using EReadError::EReadError;
};

// Message `key` about the file at `path`; with no text for the key, the file's name alone.
QString FileMessage(const InterfaceTexts& texts, int key, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    const QString text = texts.Text(key);
    return text.contains(QLatin1String("%1")) ? text.arg(shown) : text.isEmpty() ? shown : text + u' ' + shown;
}

// What the reader would only report as a broken file (or, for a folder, as
// being out of memory): said for what it is, before anything is read.
void RefuseWhatIsNoGifFile(const QString& path, const InterfaceTexts& texts) {
    const QFileInfo info(path);
    if (info.isDir()) throw EFileError(FileMessage(texts, msgIsFolder, path).toStdString());
    if (!info.exists()) throw EFileError(FileMessage(texts, msgFileMissing, path).toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError((FileMessage(texts, msgCannotOpenFile, path) + u'\n' + file.errorString()).toStdString());
    uint8_t signature[3] = {};
    if (file.read(reinterpret_cast<char*>(signature), 3) != 3 || !gif::HasGifSignature(signature, 3))
        throw EFileError(FileMessage(texts, msgNotGifFile, path).toStdString());
}

// The error being handled, with the file it is about named above the reader's
// own text by message `key`.
[[noreturn]] void RethrowNamingTheFile(const QString& path, const InterfaceTexts& texts,
                                       int key = msgCannotOpenFile) {
    QString reason;
    try {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const EFileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        reason = texts.TextOr(msgOutOfMemory, "Out of memory");
    } catch (const EGIFError& e) {
        reason = QString::fromUtf8(e.what());
        // The reader's fixed texts in the interface language, when the language file has them.
        const int key = e.Kind() == gif::ErrorKind::UnknownVersion  ? msgUnknownVersion
                        : e.Kind() == gif::ErrorKind::BadColorCount ? msgBadColorCount
                                                                    : 0;
        if (key && !texts.Text(key).isEmpty()) reason = texts.Text(key);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    throw EFileError((FileMessage(texts, key, path) + u'\n' + reason).toStdString());
}

} // namespace

DocumentSession::DocumentSession(const InterfaceTexts& texts, QObject* parent)
    : QObject(parent), texts_(texts), document_(std::make_unique<TGIFImage>()) {
    Attach(*document_);
}

DocumentSession::~DocumentSession() {
    document_->OnChange = nullptr;
    document_->OnProgress = nullptr;
}

void DocumentSession::Attach(TGIFImage& document) {
    document.OnProgress = progress_;
    document.OnChange = [this](TGraphic&) { NotifyChanged(); };
}

void DocumentSession::SetProgressReaction(ProgressHandler handler) {
    progress_ = std::move(handler);
    document_->OnProgress = progress_;
}

// The old document lives until everyone has heard of the new one, so nothing
// that still points into it (a thumbnail cache) meets freed frames.
std::unique_ptr<TGIFImage> DocumentSession::Replace(std::unique_ptr<TGIFImage> document) {
    document->SetDefaultColorMapping(document_->DefaultColorMapping());
    std::unique_ptr<TGIFImage> old = std::exchange(document_, std::move(document));
    old->OnChange = nullptr;
    old->OnProgress = nullptr;
    Attach(*document_);
    emit replaced();
    return old;
}

void DocumentSession::NotifyChanged() {
    ++changes_;
    emit changed();
}

void DocumentSession::SetModified(bool on) {
    if (on) ++changes_; // a change the document does not announce (a comment) counts too
    if (modified_ == on) return;
    modified_ = on;
    emit modifiedChanged(on);
}

void DocumentSession::SetCurrentFileName(const QString& path) {
    fileName_ = path;
    proposedName_.clear();
}

void DocumentSession::SetNames(const FileNames& names) {
    fileName_ = names.current;
    proposedName_ = names.proposed;
}

void DocumentSession::DetachFromFile() {
    if (fileName_.isEmpty()) return;
    proposedName_ = fileName_;
    fileName_.clear();
}

void DocumentSession::SetBusy(bool on) {
    if (busy_ == on) return;
    busy_ = on;
    emit busyChanged(on);
}

void DocumentSession::SetCancellable(bool on) {
    cancellable_ = on;
    cancelRequested_ = false;
}

bool DocumentSession::TakeCancelRequest() { return std::exchange(cancelRequested_, false); }

void DocumentSession::SetUndoLevels(int levels) {
    history_.SetLevels(levels);
    emit historyChanged();
}

std::unique_ptr<TGIFImage> DocumentSession::CloneDocument() const { return std::make_unique<TGIFImage>(*document_); }

void DocumentSession::RecordUndoStep(UndoStep step) {
    history_.Record(std::move(step), *document_);
    emit historyChanged();
}

// In place: the document object stays the one everybody asks for; its frames
// are new objects, so the window hears of a replaced document.
void DocumentSession::PutInPlace(const TGIFImage& state) {
    document_->RestoreFrom(state);
    emit replaced();
    NotifyChanged();
}

void DocumentSession::ClearHistory() {
    history_.Clear();
    emit historyChanged();
}

// The state taken from the history goes in place; the state it replaces is
// kept on the other side.
void DocumentSession::StepTo(UndoStep step, void (UndoHistory::*keep)(UndoStep)) {
    UndoStep replaced{CloneDocument(), step.names ? std::optional(Names()) : std::nullopt, step.evenWhenUnmodified};
    if (step.names) SetNames(*step.names); // before the window hears of it, so the caption follows
    PutInPlace(*step.state);
    (history_.*keep)(std::move(replaced));
    SetModified(true);
    emit historyChanged();
}

bool DocumentSession::Undo() {
    if (!history_.CanUndo() || (history_.Levels() == 1 && !modified_ && !history_.LatestUndoesUnmodified()))
        return false;
    StepTo(history_.PopUndo(), &UndoHistory::KeepForRedo);
    return true;
}

bool DocumentSession::Redo() {
    if (!history_.CanRedo()) return false;
    StepTo(history_.PopRedo(), &UndoHistory::KeepForUndo);
    return true;
}

DocumentSession::OpenResult DocumentSession::Open(const QString& path, OpenStyle style) {
    const bool opening = style == OpenStyle::Opening;
    // Decoding pumps events for its progress: nothing may replace the document under it.
    const BusyGuard busy(*this);
    // Read aside: the document stays what it is until the file has been read,
    // so a file that fails loses nothing.
    auto fresh = std::make_unique<TGIFImage>();
    fresh->SetDefaultColorMapping(document_->DefaultColorMapping());
    // The progress reaction of the document in place (the window's, or one a
    // caller put there) follows the file while it is read; the change
    // reaction only once the new document is in place.
    if (opening) fresh->OnProgress = document_->OnProgress;
    OpenResult result;
    {
        struct Loading {
            bool& flag;
            bool was;
            ~Loading() { flag = was; }
        } loading{loading_, loading_};
        if (opening) loading_ = true;
        try {
            RefuseWhatIsNoGifFile(path, texts_);
            fresh->ReadGifFile(QFile::encodeName(path).toStdString());
            result.framesInFile = fresh->FrameCount();
            // Esc while decoding keeps the frames decoded so far and marks the document damaged.
            fresh->DecodeFrames();
        } catch (...) {
            loading_ = false;
            cancelRequested_ = false;
            RethrowNamingTheFile(path, texts_);
        }
    }
    fresh->OnProgress = nullptr;
    cancelRequested_ = false;
    newAnimation_ = false;
    result.framesRead = fresh->FrameCount();
    result.damaged = fresh->HasDamage();
    fileName_ = path;
    proposedName_.clear();
    if (result.damaged) {
        // The document no longer matches the file: a plain Save must not
        // replace the file with what was read of it. Save as proposes the name.
        proposedName_ = path;
        fileName_.clear();
    }
    SetModified(result.damaged); // a damaged or truncated file counts as unsaved
    aside_.reset(); // a New dialog still open can no longer give back what was there before
    std::unique_ptr<TGIFImage> discarded = Replace(std::move(fresh));
    if (opening) history_.Clear();
    else history_.Record({std::move(discarded), std::nullopt, true}, *document_);
    emit historyChanged();
    return result;
}

void DocumentSession::PutImported(std::unique_ptr<TGIFImage> imported) {
    const FileNames names = Names();
    newAnimation_ = false;
    aside_.reset();
    fileName_.clear();
    proposedName_.clear();
    std::unique_ptr<TGIFImage> discarded = Replace(std::move(imported));
    history_.Record({std::move(discarded), names, true}, *document_);
    SetModified(true);
    emit historyChanged();
}

// Each file in the order given becomes the new last frame: the extended
// formats recognised by content first, then the kind registered for the extension.
QStringList DocumentSession::AppendPictureFiles(const QStringList& paths) {
    QStringList notes;
    for (const QString& path : paths) {
        TPicture picture;
        picture.OnProgress = progress_;
        try {
            // A folder would only give a puzzling read error.
            if (QFileInfo(path).isDir()) throw EReadError(texts_.Text(msgFolderNoPicture).toStdString());
            LoadPictureFile(picture, QFile::encodeName(path).toStdString());
        } catch (...) {
            RethrowNamingTheFile(path, texts_, msgCannotAddPicture);
        }
        if (picture.Empty()) continue;
        if (const auto* drawing = dynamic_cast<const TMetafile*>(picture.Graphic()); drawing && drawing->ScaledDown())
            notes << texts_.TextOr(msgDrawingScaledDown, "%1 is a drawing of %2 x %3 pixels: it was drawn at %4 x %5.")
                         .arg(QFileInfo(path).fileName())
                         .arg(drawing->FrameWidth())
                         .arg(drawing->FrameHeight())
                         .arg(drawing->Width())
                         .arg(drawing->Height());
        TGIFFrame& frame = document_->FrameAt(document_->AppendFrame(picture.Graphic()));
        frame.SetDelayMs(newFrames_.delayMs);
        frame.SetDisposalMode(newFrames_.disposal);
        SetModified(true);
        NotifyChanged();
        document_->EncodeFrames();
    }
    return notes;
}

// The animation goes aside, so Cancel of the New dialog can give it back.
void DocumentSession::BeginNewAnimation() {
    // New again while the dialog is open: the empty animation is not worth keeping instead.
    if (aside_ && changes_ == aside_->changes) return;
    auto aside = std::make_unique<Aside>();
    aside->names = Names();
    aside->modified = modified_;
    aside->newAnimation = newAnimation_;
    std::swap(aside->history, history_);
    history_.SetLevels(aside->history.Levels());
    history_.SetByteBudget(aside->history.ByteBudget());
    SetNames({});
    newAnimation_ = false;
    aside->document = Replace(std::make_unique<TGIFImage>());
    SetModified(false);
    aside->changes = changes_;
    aside_ = std::move(aside);
    emit historyChanged();
}

bool DocumentSession::CancelNewAnimation() {
    std::unique_ptr<Aside> aside = std::move(aside_);
    // Frames added to the new animation meanwhile are work of their own: they stay.
    if (!aside || changes_ != aside->changes) return false;
    SetNames(aside->names);
    newAnimation_ = aside->newAnimation;
    std::swap(history_, aside->history);
    Replace(std::move(aside->document));
    SetModified(aside->modified);
    emit historyChanged();
    return true;
}

void DocumentSession::StartNewAnimation(const NewFrameDefaults& frames, bool loopOn, uint16_t loopCount) {
    aside_.reset();
    newFrames_ = frames;
    // Frames may have been dropped on the empty animation while the dialog
    // was open; those must not count as saved.
    const bool stillEmpty = document_->IsEmpty();
    document_->SetLoopCount(loopCount);
    document_->SetLoopOn(loopOn);
    // The colour the user picked becomes the animation's background colour.
    document_->SetBackgroundColor(frames.background);
    if (stillEmpty) {
        ClearHistory();
        SetModified(false);
        newAnimation_ = true;
    } else {
        SetModified(true);
    }
}

} // namespace korbelt

// Start-up and shut-down of the main window, opening a GIF file into the
// document, the progress reaction, the wait cursor and the save question.
#include "TmainContext.h"

#include "commands/CommandHandlers.h"
#include "commands/CommandRunner.h"

#include "KorbeltApplication.h"
#include "Settings.h"
#include "Topt.h"
#include "UiServices.h"
#include "document/gif/ErrorTexts.h"
#include "platform/Errors.h"
#include "platform/picture/Picture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMimeData>
#include "ProgressBar.h"
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <optional>
#include <utility>
#include <QWheelEvent>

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
    char signature[3] = {};
    if (file.read(signature, 3) != 3 || QByteArrayView(signature, 3).compare("GIF", Qt::CaseInsensitive) != 0)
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
        reason = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
        // The reader's fixed texts in the interface language, when the language file has them.
        const std::pair<const char*, int> translated[] = {{gif::text::kUnknownVersion, msgUnknownVersion},
                                                          {gif::text::kBadColorCount, msgBadColorCount}};
        for (const auto& [text, key] : translated)
            if (std::strcmp(e.what(), text) == 0 && !texts.Text(key).isEmpty()) reason = texts.Text(key);
    }
    throw EFileError((FileMessage(texts, key, path) + u'\n' + reason).toStdString());
}

} // namespace

void Tmain::FormCreate() {
    setAcceptDrops(true);
    // The window sees keys before its controls (Esc during loading).
    qApp->installEventFilter(this);
}

void Tmain::FormDestroy() { setAcceptDrops(false); }

void Tmain::showEvent(QShowEvent* event) {
    // The stored bounds are applied before the window is mapped: placed later,
    // the window would jump, and a window manager that has not framed it yet
    // takes the position differently.
    if (!showHandled_) RestoreWindowBounds(*this, *OpenSettings());
    QMainWindow::showEvent(event);
    if (showHandled_) return;
    showHandled_ = true;
    // Runs once the window is on the screen, so a file opened from the
    // command line shows its progress in a visible window.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

// The start-up sequence. The other windows of the program are created before
// it runs, in this order after the main window: animation properties, palette
// picker, options, effect wizard, preview, resize, colour reduction, new
// animation, thank-you text, about, apply properties, video compression. Each
// joins the creation in main() when it is built.
void Tmain::FormShow() {
    FrameFormat = {};
    FrameFormatDialog();
    ProgramFolder = QCoreApplication::applicationDirPath();
    NewDialog(); // before the texts are loaded, which reach it too
    EffectWizard(); // before the texts are loaded into the windows
    PreviewWindow();
    ResizeDialog();
    ReductionDialog();
    LoadSettings();
    LoadRecentFiles();
    FormResize();
    UpdateTitle();
    // Document and UndoSnapshot were created empty with the window.
    FirstVisibleFrame = -1;
    clipboardHasPicture_ = ClipboardHasPicture();
    UpdateCommandStates();
    // The Save as dialog gets its GIF-only filter when the document commands bring it.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) FormActivate();
    });
    // A picture copied in another program is offered at once, and emptying
    // the clipboard anywhere disables pasting.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { FormActivate(); });
    AttachDocumentReactions(*Document);
    SetStatusText(0, Message(msgIdle));
    IsModified = false;
    if (ThumbnailsReflectImagePosition()) RepaintThumbnails();
    if (!arguments_.isEmpty()) {
        try {
            // Resolved against the folder the program was started in, so the
            // caption, the recent list and later saves name the same file
            // whatever folder the program works in afterwards.
            OpenDocumentFile(QFileInfo(arguments_.first()).absoluteFilePath());
        } catch (...) {
            // Shown like any failed open; the start-up goes on.
            ReportException(&ui_, this, std::current_exception());
        }
    }
    // N13 follows the language chosen in the Options dialog; with none chosen
    // it keeps "Help an author".
    CommandAction(CommandId::HelpAuthor)->setText(OptionsDialog()->HelpCaption());
    Timer1->start();
    started_ = true;
}

void Tmain::AttachDocumentReactions(TGIFImage& document) {
    document.OnProgress = [this](ProgressStage stage, int percent, const std::string& message) {
        ShowProgress(stage, percent, message);
    };
    document.OnChange = [this](TGraphic&) { DocumentChanged(); };
}

// The paste commands follow what the clipboard offers now, each by its own
// rule (the Edit menu's Paste also needs a frame).
void Tmain::FormActivate() {
    clipboardHasPicture_ = ClipboardHasPicture();
    UpdateCommandStates();
}

void Tmain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && started_) FormActivate();
}

void Tmain::Timer1Timer() {
    QAction* n13 = CommandAction(CommandId::HelpAuthor);
    QFont font = n13->font();
    font.setBold(!font.bold());
    n13->setFont(font);
}

bool Tmain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ap1 && event->type() == QEvent::Resize) {
        FormResize();
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == ap1 || ap1->isAncestorOf(widget))) {
            ThumbnailsWheel(*static_cast<QWheelEvent*>(event));
            return true;
        }
    }
    if (cancellable_ && RefusesInputDuringWork(watched, event)) return true;
    if (event->type() == QEvent::KeyPress && (IsLoading || cancellable_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_Escape && widget && widget->window() == this) {
            CancelRequested = true;
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// While a command works through every frame, the strip and the inspector
// would change the document under it: their clicks, keys and wheel turns go
// nowhere (a press beeps). Esc passes on to stop the work.
bool Tmain::RefusesInputDuringWork(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                       type == QEvent::KeyPress;
    if (!press && type != QEvent::MouseButtonRelease && type != QEvent::Wheel && type != QEvent::KeyRelease)
        return false;
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !(widget == gp1 || gp1->isAncestorOf(widget) || widget == gr2 || gr2->isAncestorOf(widget)))
        return false;
    if (press) ui_.Beep();
    return true;
}

void Tmain::StepProgress(int percent) {
    Progress->setValue(percent);
    LastProgress = percent;
    QCoreApplication::processEvents();
    if (CancelRequested) {
        CancelRequested = false;
        throw EAbort();
    }
}

void Tmain::PushWaitCursor() {
    if (waitDepth_++ == 0) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void Tmain::PopWaitCursor() {
    if (waitDepth_ == 0) return;
    if (--waitDepth_ == 0) QGuiApplication::restoreOverrideCursor();
}

void Tmain::ShowProgress(ProgressStage stage, int percent, const std::string& message) {
    if (stage != ProgressStage::Running) {
        LastProgress = 0;
        Progress->setValue(0);
        // The window stays responsive between the steps of a long operation.
        QCoreApplication::processEvents();
    } else if (percent / 10 > LastProgress / 10) {
        // Steps inside the same tenth are not shown: 3, 7, 12, 21 move the bar at 12 and 21.
        Progress->setValue(percent);
        LastProgress = percent;
    }
    if (!message.empty()) {
        SetStatusText(0, QString::fromUtf8(message));
        st1->repaint();
    }
    if (IsLoading && CancelRequested) {
        CancelRequested = false;
        throw EAbort();
    }
}

void Tmain::AskSaveChanges() {
    if (!IsModified) return;
    switch (ui_.AskYesNoCancel(this, Message(msgSaveChanges))) {
    case UiServices::Answer::Yes:
        // The Save command's work itself: the runner would refuse it while
        // the command that asked is running. A failed write propagates.
        SaveCommand(*context_);
        // A save that did not happen (its dialog cancelled) must not let the
        // calling command discard the changes.
        if (IsModified) throw EAbort();
        return;
    case UiServices::Answer::No:
        return;
    case UiServices::Answer::Cancel:
        throw EAbort();
    }
}

void Tmain::OpenDocumentFile(const QString& path) { LoadDocumentFile(path, LoadStyle::Opening); }

void Tmain::ReloadDocumentFile() {
    if (CurrentFileName.isEmpty()) return;
    LoadDocumentFile(CurrentFileName, LoadStyle::Return);
}

void Tmain::LoadDocumentFile(const QString& path, LoadStyle style) {
    const bool opening = style == LoadStyle::Opening;
    // Decoding pumps events for its progress: nothing may replace the document under it.
    const BusyGuard busy(*context_);
    // Read aside: the document on the screen stays what it is until the file
    // has been read, so a file that fails loses nothing.
    auto fresh = std::make_unique<TGIFImage>();
    fresh->SetDefaultColorMapping(Document->DefaultColorMapping());
    // The progress reaction of the document slot (the window's, or one a
    // caller put there) follows the file while it is read; the change
    // reaction only once the new document is in place.
    if (opening) fresh->OnProgress = Document->OnProgress;
    int framesInFile = 0;
    {
        std::optional<WaitCursorGuard> wait;
        std::optional<FlagGuard> loading;
        if (opening) {
            wait.emplace(*context_);
            loading.emplace(IsLoading, true);
            SetStatusText(0, Message(msgLoading));
        }
        try {
            RefuseWhatIsNoGifFile(path, Texts);
            fresh->ReadGifFile(QFile::encodeName(path).toStdString());
            framesInFile = fresh->FrameCount();
            // Esc while decoding keeps the frames decoded so far and marks the document damaged.
            fresh->DecodeFrames();
        } catch (...) {
            loading.reset();
            RestoreAfterFailedOpen();
            RethrowNamingTheFile(path, Texts);
        }
        fresh->OnProgress = nullptr;
        thumbnails_.Clear(); // before the frames it may point to go
        Document = std::move(fresh);
        AttachDocumentReactions(*Document);
        newAnimation_ = false;
        CurrentFileName = path;
        proposedFileName_.clear();
        if (opening) AddRecentFile(path);
        UpdateInspector();
    }
    CancelRequested = false;
    IsModified = Document->HasDamage(); // a damaged or truncated file counts as unsaved
    DropUndoSnapshot();
    SetStatusText(0, Message(msgIdle));
    if (Document->HasDamage()) {
        // The document no longer matches the file: a plain Save must not
        // replace the file with what was read of it. Save as proposes the name.
        proposedFileName_ = path;
        CurrentFileName.clear();
        if (Document->FrameCount() < framesInFile)
            SetStatusText(0, Message(msgFramesLoaded).arg(Document->FrameCount()).arg(framesInFile));
        else
            SetStatusText(0, Message(msgDamagedFile));
    }
    RepaintThumbnails();
    UpdateTitle();
    UpdateCommandStates();
    DocumentChanged();
    UpdateStatusBar();
}

// A file that could not be read leaves the window as it was before: the
// document, its name, its modified flag and its undo snapshot were never touched.
void Tmain::RestoreAfterFailedOpen() {
    CancelRequested = false;
    SetStatusText(0, Message(msgIdle));
    Progress->setValue(0);
    LastProgress = 0;
    RepaintThumbnails();
    UpdateCommandStates();
    UpdateStatusBar();
}

void Tmain::closeEvent(QCloseEvent* event) {
    // The window cannot close under a running operation; closing while a file
    // opens asks the opening to stop, as Esc does.
    if (busy_) {
        if (IsLoading || cancellable_) CancelRequested = true;
        event->ignore();
        return;
    }
    try {
        AskSaveChanges();
    } catch (...) {
        // Cancel keeps the program running silently; a failed save is shown and keeps it running too.
        ReportException(&ui_, this, std::current_exception());
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void Tmain::FormClose() {
    Timer1->stop();
    SaveSettings();
    SaveRecentFiles();
}

bool IsGifFileName(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0;
}

// Any files are taken: a GIF first among them opens, other pictures become frames.
void Tmain::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void Tmain::dropEvent(QDropEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    // The file manager that started the drag is told at once; the save
    // question and the loading follow once the drop is over.
    QTimer::singleShot(0, this, [this, paths] { DropFiles(paths); });
}

void Tmain::DropFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    if (busy_) {
        // Dropped while a file opens (the drop waited for the event loop).
        QApplication::beep();
        return;
    }
    try {
        if (IsGifFileName(paths.first())) {
            AskSaveChanges();
            OpenDocumentFile(paths.first());
        } else {
            AddPictureFiles(paths);
        }
    } catch (...) {
        ReportException(&ui_, this, std::current_exception());
    }
}

// Dropped pictures become frames at the end. No undo snapshot is taken.
void Tmain::AddPictureFiles(const QStringList& paths) {
    const BusyGuard busy(*context_);
    QCoreApplication::processEvents();
    const WaitCursorGuard wait(*context_);
    struct IdleAtEnd {
        Tmain& w;
        ~IdleAtEnd() {
            w.Progress->setValue(0);
            w.LastProgress = 0;
            w.SetStatusText(0, w.Message(msgIdle));
        }
    } idle{*this};
    AppendPictureFiles(paths);
}

// Each file in the order given becomes the new last frame, with the delay and
// disposal the New dialog chose: the extended formats recognised by content
// first, then the kind registered for the extension. A file that cannot be
// read stops the rest; the frames added before it stay.
void Tmain::AppendPictureFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        TPicture picture;
        picture.OnProgress = [this](ProgressStage stage, int percent, const std::string& message) {
            ShowProgress(stage, percent, message);
        };
        try {
            // A folder would only give a puzzling read error.
            if (QFileInfo(path).isDir()) throw EReadError(Message(msgFolderNoPicture).toStdString());
            LoadPictureFile(picture, QFile::encodeName(path).toStdString());
        } catch (...) {
            RethrowNamingTheFile(path, Texts, msgCannotAddPicture);
        }
        if (picture.Empty()) continue;
        TGIFFrame& frame = Document->FrameAt(Document->AppendFrame(picture.Graphic()));
        frame.SetDelayMs(NewFrameDelayMs);
        frame.SetDisposalMode(NewFrameDisposal);
        IsModified = true;
        DocumentChanged();
        Document->EncodeFrames();
    }
}

} // namespace korbelt

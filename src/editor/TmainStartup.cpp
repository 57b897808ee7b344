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

#include <optional>
#include <utility>
#include <QWheelEvent>

namespace korbelt {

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
    session_->FrameFormat() = {};
    FrameFormatDialog();
    programFolder_ = QCoreApplication::applicationDirPath();
    NewDialog(); // before the texts are loaded, which reach it too
    EffectWizard(); // before the texts are loaded into the windows
    PreviewWindow();
    ResizeDialog();
    ReductionDialog();
    CompressionDialog();
    ImportVideoDialog();
    LoadSettings();
    LoadRecentFiles();
    FormResize();
    UpdateTitle();
    // The session's document was created empty with the window.
    firstVisibleFrame_ = -1;
    clipboardHasPicture_ = ClipboardHasPicture();
    UpdateCommandStates();
    // The Save as dialog gets its GIF-only filter when the document commands bring it.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) FormActivate();
    });
    // A picture copied in another program is offered at once, and emptying
    // the clipboard anywhere disables pasting.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { FormActivate(); });
    SetStatusText(0, Message(msgIdle));
    session_->SetModified(false);
    if (ThumbnailsReflectImagePosition()) RepaintThumbnails();
    if (!arguments_.isEmpty()) {
        try {
            // Resolved against the folder the program was started in, so the
            // caption, the recent list and later saves name the same file
            // whatever folder the program works in afterwards.
            OpenDocumentFile(QFileInfo(arguments_.first()).absoluteFilePath());
        } catch (...) {
            // Shown like any failed open; the start-up goes on.
            ReportException(&ui_, this, std::current_exception(), &texts_);
        }
    }
    // N13 follows the language chosen in the Options dialog; with none chosen,
    // the language the window speaks (the desktop's, or English).
    CommandAction(CommandId::HelpAuthor)->setText(OptionsDialog()->HelpCaption(languageCode_));
    Timer1->start();
    started_ = true;
}

void Tmain::ConnectSession() {
    session_->SetProgressReaction([this](ProgressStage stage, int percent, const std::string& message) {
        ShowProgress(stage, percent, message);
    });
    // The status bar's screen size and total time follow every change too.
    connect(session_.get(), &DocumentSession::changed, this, [this] {
        DocumentChanged();
        if (!session_->IsLoading()) UpdateStatusBar();
    });
    connect(session_.get(), &DocumentSession::replaced, this, &Tmain::DocumentReplaced);
    connect(session_.get(), &DocumentSession::busyChanged, this, &Tmain::SetCommandsBusy);
    connect(session_.get(), &DocumentSession::historyChanged, this, [this] {
        if (!session_->IsLoading()) UpdateCommandStates();
    });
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
    const bool cancellable = session_->IsCancellable();
    if (cancellable && RefusesInputDuringWork(watched, event)) return true;
    if (event->type() == QEvent::KeyPress && (session_->IsLoading() || cancellable)) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_Escape && widget && widget->window() == this) {
            session_->RequestCancel();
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
    lastProgress_ = percent;
    QCoreApplication::processEvents();
    if (session_->TakeCancelRequest()) throw EAbort();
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
        lastProgress_ = 0;
        Progress->setValue(0);
        // The window stays responsive between the steps of a long operation.
        QCoreApplication::processEvents();
    } else if (percent / 10 > lastProgress_ / 10) {
        // Steps inside the same tenth are not shown: 3, 7, 12, 21 move the bar at 12 and 21.
        Progress->setValue(percent);
        lastProgress_ = percent;
    }
    if (!message.empty()) {
        SetStatusText(0, QString::fromUtf8(message));
        st1->repaint();
    }
    if (session_->IsLoading() && session_->TakeCancelRequest()) throw EAbort();
}

void Tmain::AskSaveChanges() { korbelt::AskSaveChanges(*context_); }

void Tmain::OpenDocumentFile(const QString& path) { LoadDocumentFile(path, DocumentSession::OpenStyle::Opening); }

// Return reads without the wait cursor, the loading text or a change to the
// recent list, so the thumbnails keep repainting.
void Tmain::LoadDocumentFile(const QString& path, DocumentSession::OpenStyle style) {
    const bool opening = style == DocumentSession::OpenStyle::Opening;
    DocumentSession::OpenResult result;
    {
        std::optional<WaitCursorGuard> wait;
        if (opening) {
            wait.emplace(*services_);
            SetStatusText(0, Message(msgLoading));
        }
        try {
            result = session_->Open(path, style);
        } catch (...) {
            RestoreAfterFailedOpen();
            throw;
        }
        if (opening) AddRecentFile(path);
    }
    SetStatusText(0, Message(msgIdle));
    if (result.damaged) {
        if (result.framesRead < result.framesInFile)
            SetStatusText(0, Message(msgFramesLoaded).arg(result.framesRead).arg(result.framesInFile));
        else
            SetStatusText(0, Message(msgDamagedFile));
    }
    // The session's replaced signal refreshed the thumbnails, caption, states
    // and status bar; the strip and the inspector follow the new frames here.
    DocumentChanged();
}

// A file that could not be read leaves the window as it was before: the
// document, its name, its modified flag and its undo snapshot were never touched.
void Tmain::RestoreAfterFailedOpen() {
    SetStatusText(0, Message(msgIdle));
    Progress->setValue(0);
    lastProgress_ = 0;
    RepaintThumbnails();
    UpdateCommandStates();
    UpdateStatusBar();
}

void Tmain::closeEvent(QCloseEvent* event) {
    // The window cannot close under a running operation; closing while a file
    // opens asks the opening to stop, as Esc does.
    if (session_->IsBusy()) {
        if (session_->IsLoading() || session_->IsCancellable()) session_->RequestCancel();
        event->ignore();
        return;
    }
    try {
        AskSaveChanges();
    } catch (...) {
        // Cancel keeps the program running silently; a failed save is shown and keeps it running too.
        ReportException(&ui_, this, std::current_exception(), &texts_);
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
    if (session_->IsBusy()) {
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

// A drop is one change without an undo step: a GIF first in the list opens
// (its save question first), other pictures become frames at the end.
void Tmain::DropFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    // Dropped while a file opens (the drop waited for the event loop): refused with a beep.
    Change({}, [&] {
        if (IsGifFileName(paths.first())) {
            AskSaveChanges();
            OpenDocumentFile(paths.first());
        } else {
            AddPictureFiles(paths);
        }
    });
}

// Dropped pictures become frames at the end.
void Tmain::AddPictureFiles(const QStringList& paths) {
    QCoreApplication::processEvents();
    const WaitCursorGuard wait(*services_);
    struct IdleAtEnd {
        Tmain& w;
        QStringList notes; // said instead of the idle text
        ~IdleAtEnd() {
            w.Progress->setValue(0);
            w.lastProgress_ = 0;
            w.SetStatusText(0, notes.isEmpty() ? w.Message(msgIdle) : notes.join(u' '));
        }
    } idle{*this, {}};
    idle.notes = session_->AppendPictureFiles(paths);
}

} // namespace korbelt

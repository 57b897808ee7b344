// Running the commands of the table: the command context's services over the
// window, the dialogs by id and their OKs (each one change through the
// runner), the enabling of the commands, and the handler names of the window,
// each a one-line forward to its row.
#include "TmainContext.h"

#include "FrameEditing.h"
#include "KorbeltApplication.h"
#include "Resources.h"
#include "Tadlg.h"
#include "Tnewfrm.h"
#include "Topt.h"
#include "Tpropdlg.h"
#include "Tresfrm.h"
#include "UiServices.h"
#include "effects/ui/EffectWizard.h"
#include "reduction/ui/Toptim2.h"
#include "video/AviWriter.h"
#include "video/VideoModule.h"
#include "video/ui/Tcfrm.h"
#include "video/ui/Tvidfrm.h"
#include "playback/ui/PreviewForm.h"
#include "commands/CommandHandlers.h"
#include "commands/CommandRunner.h"
#include "platform/DesktopServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#ifndef KORBELT_HOME_PAGE
// With no home page given at build time, the About dialog falls back to the local help index.
#define KORBELT_HOME_PAGE ""
#endif
#ifndef KORBELT_MAIL_ADDRESS
// With no address given at build time, Tadlg is built with an empty one.
#define KORBELT_MAIL_ADDRESS ""
#endif

namespace korbelt {

// Handles the pending events of the calling thread, so the window can repaint and answer during
// long work.
void Tmain::Services::ProcessEvents() { QCoreApplication::processEvents(); }

// The option is read from the check box each time it is asked for, not copied when the dialog
// closes.
bool Tmain::Services::OptimiseThoroughly() const { return w_.OptionsDialog()->ThoroughBox->isChecked(); }

// Resource names are looked up relative to the program folder.
QString Tmain::Services::ResourceFile(const QString& name) const { return FindResourceFile(name, w_.programFolder_); }

QString Tmain::Services::PictureEditorCommand() const {
    // Trimmed so that text made only of spaces counts as no choice and falls back to the desktop's
    // editor.
    const QString chosen = w_.OptionsDialog()->PictureEditor->text().trimmed();
    return chosen.isEmpty() ? desktop::DefaultPictureEditor() : chosen;
}

void Tmain::AdoptFrameEdit(std::unique_ptr<TFrameEditOut> edit) {
    // The window owns the edit from here on. Its signals are connected to this window, so they
    // stop when either object goes.
    frameEdit_ = std::move(edit);
    TFrameEditOut* out = frameEdit_.get();
    // The frame's position is looked up when a signal arrives, because frames may be inserted or
    // deleted while the picture is out. Index 2 shows as "3", and a frame no longer in the
    // document (-1) shows as "-".
    const auto number = [this, out] {
        const int index = session_->Document().IndexOfFrame(out->FrameIdentity());
        return index < 0 ? QStringLiteral("-") : QString::number(index + 1);
    };
    // Handing off only reports to the status bar; the edit stays out.
    connect(out, &TFrameEditOut::handedOff, this, [this, number] { SetStatusText(0, Message(msgFrameHandedOff).arg(number())); });
    connect(out, &TFrameEditOut::pictureSaved, this, &Tmain::TakeBackEditedFrame);
    // Success and failure both end the edit; `failed` only picks the message.
    connect(out, &TFrameEditOut::endedUnchanged, this, [this, number](bool failed) {
        EndFrameEdit(Message(failed ? msgFrameEditFailed : msgFrameEditUnchanged).arg(number()));
    });
}

void Tmain::TakeBackEditedFrame() {
    // A retry from the timer may arrive after the edit has already ended.
    if (!frameEdit_) return;
    // Another command or an opening is running: the picture waits for it.
    if (session_->IsBusy()) {
        // Retries every 200 ms until the session is free, with no limit on the number of tries.
        QTimer::singleShot(200, this, &Tmain::TakeBackEditedFrame);
        return;
    }
    QString note;
    // The note is captured by reference. If the change does not run the lambda, the note stays
    // empty and the edit only ends.
    Change({UndoKind::SnapshotOnChange, true}, [&] { note = PutEditedFrameBack(*context_, *frameEdit_); });
    EndFrameEdit(note);
}

// The edit may end from inside its own signal: the object goes once that returns.
void Tmain::EndFrameEdit(const QString& note) {
    // Releasing first clears frameEdit_ at once, while the event loop deletes the object after the
    // signal handler returns.
    if (frameEdit_) frameEdit_.release()->deleteLater();
    // An empty note leaves the status bar as it was.
    if (!note.isEmpty()) SetStatusText(0, note);
}

video::TAviWriter& Tmain::Services::AviWriter() {
    // The writer is made on first use with the loaded video backend, and every later call reuses
    // the same one.
    if (!w_.aviWriter_) w_.aviWriter_ = std::make_unique<video::TAviWriter>(video::LoadVideoBackend());
    return *w_.aviWriter_;
}

bool Tmain::Services::RunCompressionDialog(video::TAviWriter& writer) {
    Tcfrm* dialog = w_.CompressionDialog();
    // The writer is attached only while the dialog runs, so the dialog holds no pointer to it
    // after the call.
    dialog->Attach(&writer);
    const bool accepted = w_.ui_.RunModal(*dialog) == QDialog::Accepted;
    dialog->Attach(nullptr);
    // The check box is copied to the writer even when the dialog is cancelled.
    writer.CompressOnTheFly = dialog->CheckBox1->isChecked();
    return accepted;
}

bool Tmain::Services::RunImportDialog(const video::VideoInfo& info, video::ImportChoice& choice) {
    Tvidfrm* dialog = w_.ImportVideoDialog();
    // The texts are set on each opening, before Prepare reads the video's information.
    dialog->SetTexts(w_.Message(msgEveryFrame), w_.Message(msgImportExpected));
    dialog->Prepare(info);
    // On cancel, `choice` is left untouched and false is returned.
    if (w_.ui_.RunModal(*dialog) != QDialog::Accepted) return false;
    choice = dialog->Choice();
    return true;
}

Tvidfrm* Tmain::ImportVideoDialog() {
    // Made on first use with the window as its Qt parent, which deletes it together with the
    // window.
    if (!vidfrm_) vidfrm_ = new Tvidfrm(this);
    return vidfrm_;
}

Tcfrm* Tmain::CompressionDialog() {
    if (!cfrm_) {
        cfrm_ = new Tcfrm(this);
        // The compression dialog reports errors and runs nested dialogs through the window's UI
        // services, not by itself.
        cfrm_->showError = [this](const QString& message) { ui_.ShowError(this, message); };
        cfrm_->runModal = [this](QDialog& dialog) { return ui_.RunModal(dialog) == QDialog::Accepted; };
    }
    return cfrm_;
}

namespace {

// A dialog's OK whose transaction takes the undo step where its work starts changing.
constexpr ChangeRules kDialogChange{UndoKind::SnapshotOnChange, true, false};

} // namespace

// After another document, or the document under another name: every frame is
// a new one, so no thumbnail of the old frames may be taken for it.
void Tmain::DocumentReplaced() {
    // The cache is cleared before the repaint, so the repaint draws no old frame's thumbnail.
    thumbnails_.Clear();
    // The reduction dialog is told only if it has been made.
    if (optim2_) optim2_->DocumentReplaced();
    RepaintThumbnails();
    UpdateTitle();
    UpdateCommandStates();
    UpdateStatusBar();
}

// Fills the table from dialog id to opener. It must run before ShowDialog, which does nothing for
// an id without an entry. Opening with focus (showActive) also activates the window, unlike show.
void Tmain::RegisterDialogs() {
    const auto show = [](QWidget* dialog) {
        dialog->show();
        dialog->raise();
    };
    const auto showActive = [show](QWidget* dialog) {
        show(dialog);
        dialog->activateWindow();
    };
    dialogs_[DialogId::NewAnimation] = [this, showActive] { showActive(NewDialog()); };
    dialogs_[DialogId::Options] = [this, show] {
        // The editor the desktop offers is what an empty "Picture editor" means.
        OptionsDialog()->PictureEditor->setPlaceholderText(
            Message(msgPictureEditorHint).arg(desktop::DefaultPictureEditor()));
        show(OptionsDialog());
    };
    // The About and Thanks dialogs are made here, when the table is filled, unlike the others,
    // which are made on first use.
    adlg_ = new Tadlg(this, QString::fromUtf8(KORBELT_MAIL_ADDRESS));
    qfrm_ = new Tqfrm(this);
    // The thanks request goes through the same table as any other opening.
    connect(adlg_, &Tadlg::thanksRequested, this, [this] { ShowDialog(DialogId::Thanks); });
    connect(adlg_, &Tadlg::linkOpened, this, [this](const QString& address) {
        // When nothing on the desktop opens the address, the address is shown in the status bar
        // instead.
        if (!desktop::OpenWithDesktop(address)) SetStatusText(0, Message(msgNothingOpens).arg(address));
    });
    dialogs_[DialogId::About] = [this] {
        QString home = QString::fromUtf8(KORBELT_HOME_PAGE);
        if (home.isEmpty())
            home = QUrl::fromLocalFile(FindResourceFile(QStringLiteral("help/en/index.html"), programFolder_)).toString();
        // The title is the HelpAuthor action's text, and the link label is text 77 (falling back
        // to "Home page") with its mnemonic removed.
        adlg_->ShowCentred(CommandAction(CommandId::HelpAuthor)->text(), home, WithoutMnemonic(texts_.TextOr(77, "Home page")));
    };
    dialogs_[DialogId::Thanks] = [this] { qfrm_->ShowCentred(); };
    // Both ids share one frame format dialog. ApplyToAll is set on every opening, so the most
    // recent opening decides it.
    for (const bool toAll : {false, true}) {
        dialogs_[toAll ? DialogId::FrameFormatToAll : DialogId::FrameFormat] = [this, show, toAll] {
            Tpropdlg* dialog = FrameFormatDialog();
            dialog->ApplyToAll = toAll;
            show(dialog);
        };
    }
    dialogs_[DialogId::Animation] = [this] { ShowAnimationDialog(); };
    // Showing an open preview again only brings it to the front: it keeps the
    // copy it took when it was opened.
    dialogs_[DialogId::Preview] = [this, showActive] { showActive(PreviewWindow()); };
    dialogs_[DialogId::ResizeFrame] = [this, show] {
        const TGIFImage& doc = session_->Document();
        const TGIFFrame& frame = doc.FrameAt(doc.CurrentIndex());
        // The resize dialog is shared. Here false marks a single frame, prepared with the current
        // frame's pixel size.
        ResizeDialog()->Prepare(false, frame.PixelWidth(), frame.PixelHeight());
        show(ResizeDialog());
    };
    dialogs_[DialogId::ResizeAnimation] = [this, show] {
        const TGIFImage& doc = session_->Document();
        // For the whole animation, the dialog starts from the logical screen size rather than a
        // frame's size.
        ResizeDialog()->Prepare(true, doc.LogicalWidth(), doc.LogicalHeight());
        show(ResizeDialog());
    };
    // The wizard keeps a copy of the current frame's picture, so the frame may change or go while it is open.
    dialogs_[DialogId::EffectWizard] = [this] {
        const TGIFImage& doc = session_->Document();
        EffectWizard()->Open(doc.FrameAt(doc.CurrentIndex()).DecodedBitmap());
    };
    dialogs_[DialogId::ColorReduction] = [this, showActive] { showActive(ReductionDialog()); };
}

void Tmain::ShowDialog(DialogId id) {
    // An id with no entry in the table is ignored.
    if (const auto it = dialogs_.find(id); it != dialogs_.end()) it->second();
}

Tpropdlg* Tmain::FrameFormatDialog() {
    if (!propdlg_) {
        propdlg_ = new Tpropdlg(this);
        // Apply changes the document: refused, like any change, while another
        // one runs. Its undo step was taken when the dialog opened.
        connect(propdlg_, &Tpropdlg::applyRequested, this, [this](bool toAll) {
            // The note is captured from inside the change and shown only after the change returns.
            QString note;
            Change({}, [&] { note = ApplyFrameFormatCommand(*context_, propdlg_->Choice(), toAll); });
            // A transparent colour moved to a frame's nearest entry is said, not kept quiet.
            if (!note.isEmpty()) SetStatusText(0, note);
        });
    }
    return propdlg_;
}

Tresfrm* Tmain::ResizeDialog() {
    if (!resfrm_) {
        resfrm_ = new Tresfrm(this);
        connect(resfrm_, &Tresfrm::resizeRequested, this, [this](bool all, int width, int height) {
            // The dialog's choice of one frame or all frames, and the new size, are passed on
            // unchanged.
            Change(kDialogChange, [&] { ApplyResizeCommand(*context_, all, width, height); });
        });
    }
    return resfrm_;
}

TForm1* Tmain::EffectWizard() {
    if (!wizard_) {
        wizard_ = new TForm1(this, noise_);
        // The frames are built again inside the change, so nothing else may
        // change the document while they are appended.
        connect(wizard_, &TForm1::confirmed, this, [this] {
            Change(
                kDialogChange,
                [&] {
                    // When building stops or yields no animation, nothing is appended and Finish
                    // is not called.
                    if (!wizard_->BuildFrames() || !wizard_->WizardAnimation()) return; // stopped or closed
                    AppendEffectFramesCommand(*context_, *wizard_->WizardAnimation());
                    wizard_->Finish();
                },
                wizard_);
        });
        // Errors are shown over the wizard, not over the main window.
        connect(wizard_, &TForm1::failed, this, [this](const QString& message) { ui_.ShowError(wizard_, message); });
    }
    return wizard_;
}

Toptim2* Tmain::ReductionDialog() {
    if (!optim2_) {
        // The document is fetched through a callback on each use, so the dialog always sees the
        // current document, even after the document is replaced.
        optim2_ = new Toptim2(this, reductionDefaults_, [this] { return &session_->Document(); });
        optim2_->OnError = [this](std::exception_ptr error) { ReportException(&ui_, optim2_, error, &texts_); };
        // Loading a file counts as busy for the dialog, just as a running command does.
        optim2_->EditorBusy = [this] { return session_->IsBusy() || session_->IsLoading(); };
        optim2_->Beep = [this] { ui_.Beep(); };
        connect(optim2_, &Toptim2::reductionRequested, this, [this](const ReductionRequest& request) {
            Change(kDialogChange, [&] { ApplyReductionCommand(*context_, request); });
        });
    }
    return optim2_;
}

void Tmain::ReductionDialogFollows() {
    // A hidden or never-made dialog is skipped.
    if (optim2_ && optim2_->isVisible()) optim2_->FollowCurrentFrame();
}

TPreviewForm* Tmain::PreviewWindow() {
    // The preview also gets the document through a callback. It keeps its own copy from when it
    // opened.
    if (!preview_) preview_ = new TPreviewForm(this, [this] { return &session_->Document(); });
    return preview_;
}

// The qualified name calls the free function; an unqualified call here would find this member and
// call itself.
bool Tmain::RunCommand(CommandId id) { return korbelt::RunCommand(*context_, Command(id)); }

// While busy, every command that touches the document is disabled as well as
// refused, so menus and tool bars show what can be chosen.
void Tmain::SetCommandsBusy(bool busy) {
    if (!busy) {
        // Leaving the busy state recomputes each command from the document state instead of
        // enabling all of them, so commands the state rules out stay disabled.
        UpdateCommandStates();
        ReductionDialogFollows(); // it waited while the work ran
        return;
    }
    for (const CommandSpec& row : Commands())
        if (!(row.flags & kWindowOnly)) CommandAction(row.id)->setEnabled(false);
}

void Tmain::SetCommandEnabled(CommandId id, bool on) {
    const CommandSpec& row = Command(id);
    // A command whose work is not built is never offered.
    CommandAction(id)->setEnabled(on && row.handler && !(session_->IsBusy() && !(row.flags & kWindowOnly)));
}

void Tmain::UpdateCommandStates() {
    const TGIFImage& doc = session_->Document();
    DocumentState state;
    // An empty document counts as zero frames, whatever FrameCount reports.
    state.frameCount = doc.IsEmpty() ? 0 : doc.FrameCount();
    state.currentIndex = doc.CurrentIndex();
    state.undoHeld = session_->CanUndo();
    state.redoHeld = session_->CanRedo();
    state.clipboardHasPicture = clipboardHasPicture_;
    state.newAnimation = session_->IsNewAnimation();
    // Every row is judged against this one snapshot of the state.
    for (const CommandSpec& row : Commands()) SetCommandEnabled(row.id, Holds(row.enabling, state));
    // Redo exists only with more than one undo level.
    CommandAction(CommandId::Redo)->setVisible(session_->History().Levels() > 1);
    // Whole menus with a rule are enabled or disabled by the same state.
    for (const auto& [menu, rule] : ruledMenus_) menu->setEnabled(Holds(rule, state));
    // gr2 follows the Frame rule, like the commands that need a frame.
    gr2->setEnabled(Holds(Enabling::Frame, state));
}

// The handler names of the window.
void Tmain::newbtnClick() { RunCommand(CommandId::New); }
void Tmain::openbtnClick() { RunCommand(CommandId::Open); }
void Tmain::savebtnClick() { RunCommand(CommandId::Save); }
void Tmain::saveasbtnClick() { RunCommand(CommandId::SaveAs); }
void Tmain::Saveframeas1Click() { RunCommand(CommandId::SaveFrameAs); }
void Tmain::Merge1Click() { RunCommand(CommandId::Merge); }
void Tmain::Return1Click() { RunCommand(CommandId::Return); }
void Tmain::Send1Click() { RunCommand(CommandId::Send); }
void Tmain::Print1Click() { RunCommand(CommandId::Print); }
void Tmain::imp1Click() { RunCommand(CommandId::Import); }
void Tmain::exp1Click() { RunCommand(CommandId::Export); }
void Tmain::test2Click() { RunCommand(CommandId::TestPage); }
void Tmain::previewbtnClick() { RunCommand(CommandId::Preview); }
void Tmain::Exit2Click() { RunCommand(CommandId::Exit); }
void Tmain::undobtnClick() { RunCommand(CommandId::Undo); }
void Tmain::Redo1Click() { RunCommand(CommandId::Redo); }
void Tmain::cutbtnClick() { RunCommand(CommandId::Cut); }
void Tmain::copybtnClick() { RunCommand(CommandId::Copy); }
void Tmain::pastebtnClick() { RunCommand(CommandId::Paste); }
void Tmain::Pasteasnew1Click() { RunCommand(CommandId::PasteAsNew); }
void Tmain::ClearBuffer1Click() { RunCommand(CommandId::ClearBuffer); }
void Tmain::Edit2Click() { RunCommand(CommandId::EditFrame); }
void Tmain::insertbtnClick() { RunCommand(CommandId::InsertFrame); }
void Tmain::deletebtnClick() { RunCommand(CommandId::DeleteFrame); }
void Tmain::clearbtnClick() { RunCommand(CommandId::EraseAll); }
void Tmain::FirstbtnClick() { RunCommand(CommandId::FirstFrame); }
void Tmain::upbtnClick() { RunCommand(CommandId::UpFrame); }
void Tmain::downbtnClick() { RunCommand(CommandId::DownFrame); }
void Tmain::LastbtnClick() { RunCommand(CommandId::LastFrame); }
void Tmain::numbtnClick() { RunCommand(CommandId::FrameNumber); }
void Tmain::Getformat1Click() { RunCommand(CommandId::GetFormat); }
void Tmain::Setformat1Click() { RunCommand(CommandId::SetFormat); }
void Tmain::Setformattoall1Click() { RunCommand(CommandId::SetFormatToAll); }
void Tmain::Standart1Click() { RunCommand(CommandId::ViewStandardBar); }
void Tmain::Frame5Click() { RunCommand(CommandId::ViewFrameBar); }
void Tmain::ObjectInspector1Click() { RunCommand(CommandId::ViewInspector); }
void Tmain::Statusbar1Click() { RunCommand(CommandId::ViewStatusBar); }
void Tmain::Effectmanager1Click() { RunCommand(CommandId::EffectManager); }
void Tmain::Start2Click() { RunCommand(CommandId::OptimizeStart); }
void Tmain::est1Click() { RunCommand(CommandId::OptimizeTest); }
void Tmain::Reduce1Click() { RunCommand(CommandId::ReducePalette); }
void Tmain::N901Click() { RunCommand(CommandId::Rotate90); }
void Tmain::AllFrames1Click() { RunCommand(CommandId::Rotate90All); }
void Tmain::N1801Click() { RunCommand(CommandId::Rotate180); }
void Tmain::AllFrames2Click() { RunCommand(CommandId::Rotate180All); }
void Tmain::N2701Click() { RunCommand(CommandId::Rotate270); }
void Tmain::AllFrames3Click() { RunCommand(CommandId::Rotate270All); }
void Tmain::Other1Click() { RunCommand(CommandId::RotateOther); }
void Tmain::AllFrames4Click() { RunCommand(CommandId::RotateOtherAll); }
void Tmain::Horisontal1Click() { RunCommand(CommandId::MirrorHorizontal); }
void Tmain::AllFrames5Click() { RunCommand(CommandId::MirrorHorizontalAll); }
void Tmain::Vertical1Click() { RunCommand(CommandId::MirrorVertical); }
void Tmain::AllFrames6Click() { RunCommand(CommandId::MirrorVerticalAll); }
void Tmain::Centered1Click() { RunCommand(CommandId::Center); }
void Tmain::AllFrames8Click() { RunCommand(CommandId::CenterAll); }
void Tmain::Currentframe7Click() { RunCommand(CommandId::Grayscale); }
void Tmain::AllFrames7Click() { RunCommand(CommandId::GrayscaleAll); }
void Tmain::Resize1Click() { RunCommand(CommandId::ResizeFrame); }
void Tmain::Resizeanimation1Click() { RunCommand(CommandId::ResizeAnimation); }
void Tmain::urnorder1Click() { RunCommand(CommandId::TurnOrder); }
void Tmain::optbtnClick() { RunCommand(CommandId::Options); }
void Tmain::Animation1Click() { RunCommand(CommandId::Animation); }
void Tmain::Help2Click() { RunCommand(CommandId::Help); }
void Tmain::Homepage1Click() { RunCommand(CommandId::HomePage); }
void Tmain::About1Click() { RunCommand(CommandId::About); }
void Tmain::N13Click() { RunCommand(CommandId::HelpAuthor); }

} // namespace korbelt

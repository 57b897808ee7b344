#pragma once
// The main editor window: menus, two tool bars, the strip of four thumbnail
// cells, the inspector group, the progress bar and the status bar, and the
// window's own state (the document and everything about it is the session's,
// session/DocumentSession.h). The implementation is split by concern:
//   TmainLayout.cpp   building the widgets and the strip cells
//   TmainMenus.cpp    menus, tool bars and the context menu, built from the command table
//   TmainCommands.cpp running commands: the context's services, the dialogs by id, command states, the handler forwards
//   TmainStartup.cpp  start-up, opening a file (through the session), dropped files, progress, wait cursor, closing
//   TmainStrip.cpp    the thumbnail strip: selection, scrolling, painting, cell layout
//   TmainStatus.cpp   status bar, caption, window parts
//   TmainShellHooks.cpp settings, recent files, the New dialog
//   TmainInspector.cpp  the frame property inspector, the Animation dialog's wiring, the colour pickers
//   Language.cpp      the language loader
// The commands themselves live in commands/ (see docs/architecture.md).
#include "InterfaceTexts.h"
#include "ThumbnailCache.h"
#include "commands/CommandContext.h"
#include "commands/CommandTable.h"
#include "document/GIFImage.h"
#include "effects/EffectFilters.h"
#include "session/DocumentSession.h"
#include "session/Transaction.h"
#include "reduction/ColorReduction.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QMenu;
class QPainter;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QFrame;
class QWheelEvent;

namespace korbelt {

class TPaintBox;
class Tcfrm;
class Tvidfrm;
namespace video {
class TAviWriter;
}
class Tanim;
class Tadlg;
class Tqfrm;
class TFrameEditOut;
class Tnewfrm;
class Topt;
class Tpropdlg;
class TPreviewForm;
class TForm1;
class Tresfrm;
class Toptim2;
class TProgressBar;
struct NewAnimationSettings;
class UiServices;

// The language file's section for the desktop's languages (QLocale's uiLanguages,
// most wanted first): the first the file has, else "EN".
QString DesktopLanguageSection(const QStringList& uiLanguages);

// True when the file name's extension is ".gif" (any case).
bool IsGifFileName(const QString& path);

// The width a window needs for its whole title in the window manager's title bar.
int TitleBarNeeds(const QWidget& window);

class Tmain : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the command line without the program name.
    Tmain(const QStringList& arguments, UiServices& ui, QWidget* parent = nullptr);
    ~Tmain() override;

    // The editing session: the document, its undo history, modified flag and
    // file names, and whether work runs. The window shows it; it owns no
    // document state of its own.
    DocumentSession& Session() { return *session_; }
    const DocumentSession& Session() const { return *session_; }
    const InterfaceTexts& Texts() const { return texts_; } // filled by the language loader
    // Where the language file is looked for (the program's folder).
    QString ProgramFolder() const { return programFolder_; }
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
    // The first frame the strip shows, -1 while there is none.
    int FirstVisibleFrame() const { return firstVisibleFrame_; }
    // How the colour reduction dialog reduces: its lists write these for the rest of the run.
    reduction::ReductionSettings& ReductionDefaults() { return reductionDefaults_; }

    // ---- start-up and shut-down ----
    bool IsStarted() const { return started_; } // the start-up sequence has run
    void PushWaitCursor();
    void PopWaitCursor();
    int WaitCursorDepth() const { return waitDepth_; }
    // The document's progress notification. Throws EAbort when Esc asked to cancel.
    void ShowProgress(ProgressStage stage, int percent, const std::string& message);
    // A step of a command's work over every frame: the bar moves, the window
    // repaints; throws EAbort when Esc asked to stop.
    void StepProgress(int percent);
    // Returns when there is nothing to save or the user answered Yes or No;
    // throws EAbort (silent) when the user cancelled.
    void AskSaveChanges();
    // Opens a GIF file into the session (DocumentSession::Open) with the
    // window's wait cursor, loading text, progress and recent list. After an
    // error (which propagates) the old animation is still there.
    void OpenDocumentFile(const QString& path);

    // ---- thumbnail strip, status, commands ----
    void SelectFrame(int index, bool force);
    void DocumentChanged();
    void RepaintThumbnails();
    void UpdateStatusBar();
    void UpdateTitle();
    void UpdateCommandStates();
    void ImageScrollChange();
    void FormResize();
    void UpdateInspector();
    bool ClipboardHasPicture() const;
    // Runs a command of the table through the command runner; false when it
    // was refused (another operation is running) or its work is not built.
    bool RunCommand(CommandId id);
    // True while a command or an opening runs and may pump events.
    bool IsBusy() const { return session_->IsBusy(); }
    // The action of a command, by id or by the object name of any of its
    // appearances (menu item, tool button, pop-up item) or of a sub-menu.
    QAction* CommandAction(CommandId id) const;
    QAction* CommandAction(const QString& objectName) const;
    void SetWindowPartVisible(WindowPart part, bool on);
    bool IsWindowPartVisible(WindowPart part) const;
    ThumbnailCache& Thumbnails() { return thumbnails_; }
    QString StatusPanelText(int panel) const;
    // The Options check box "Thumbnails Reflect Image Position"; changing it repaints at once.
    bool ThumbnailsReflectImagePosition() const { return reflectPosition_; }
    void SetThumbnailsReflectImagePosition(bool on);
    // The Options check box "Show see-through pixels in thumbnails" (on by default); changing it repaints at once.
    bool ThumbnailsShowSeeThrough() const { return thumbnails_.SeeThroughShown(); }
    void SetThumbnailsShowSeeThrough(bool on);

    // ---- hooks of the shell work that is not built yet ----
    void LoadSettings();
    void SaveSettings();
    void LoadRecentFiles();
    void SaveRecentFiles();
    void AddRecentFile(const QString& path);
    // Reads section `code` of ProgramFolder/language.lng into the captions,
    // hints and lists of all windows and into the message texts.
    void LoadInterfaceTexts(const QString& code);
    // The places of the language texts that do not exist: "window" or
    // "window/object" for every row of the loader's tables that finds nothing.
    QStringList TextPlacesNotFound();
    // A window made only while it is asked for (the palette picker) takes its
    // texts when made: a language switch cannot find it.
    void ApplyTextsOfWindowMadeNow(QWidget& window);
    Topt* OptionsDialog(); // created with the first use, lives as long as the window
    Tpropdlg* FrameFormatDialog(); // the same
    Tnewfrm* NewDialog();  // likewise
    TPreviewForm* PreviewWindow(); // created at start-up, lives as long as the window
    Tresfrm* ResizeDialog();       // likewise
    TForm1* EffectWizard();        // likewise
    Toptim2* ReductionDialog();    // likewise
    Tcfrm* CompressionDialog();    // likewise; its codec list is filled when an export shows it
    Tvidfrm* ImportVideoDialog();  // likewise
    // An interface text of the current language by its key.
    QString Message(int key) const { return texts_.Text(key); }
    // The AVI writer once an export made it, else null.
    const video::TAviWriter* AviWriterMade() const { return aviWriter_.get(); }
    // Files dropped on the window: a GIF first in the list opens (the others
    // are ignored); otherwise every file becomes a frame at the end.
    void DropFiles(const QStringList& paths);

    // ---- the inspector (gr2) and the Animation dialog ----
    // Its controls are found by object name: wlabel, Hlabel, ImageLeft,
    // ImageTop, DelayTime (hundredths of a second), DisposalCombo, TransBox,
    // TransColorLabel, TransColor, SpeedButton1, FrameComment.
    // Each edit writes the current frame at once; ignored while a file opens,
    // while the inspector is being filled, and without a current frame.
    void TopLeftChange();
    void DelayTimeChange();
    void DisposalComboChange();
    void TransBoxClick();
    void CommentChange();
    void SpeedButton1Click() { PickTransparentColor(); }
    // Choose the current frame's transparent colour or the background colour
    // from the current frame's palette; without one they only beep. The picker
    // belongs to `opener` (the dialog that asked for it; the window when none).
    void PickTransparentColor();
    void PickBackgroundColor(QWidget* opener = nullptr);
    Tanim* AnimationDialog() const { return anim_; }
    // Opens the Animation dialog with the document's values.
    void ShowAnimationDialog();

    // ---- command handlers: each forwards to its row of the command table ----
    void newbtnClick();
    void openbtnClick();
    void savebtnClick();
    void saveasbtnClick();
    void Saveframeas1Click();
    void Merge1Click();
    void Return1Click();
    void Send1Click();
    void Print1Click();
    void imp1Click();
    void exp1Click();
    void test2Click();
    void previewbtnClick();
    void Exit2Click();
    void undobtnClick();
    void Redo1Click();
    void cutbtnClick();
    void copybtnClick();
    void pastebtnClick();
    void Pasteasnew1Click();
    void ClearBuffer1Click();
    void Edit2Click();
    void insertbtnClick();
    void deletebtnClick();
    void clearbtnClick();
    void FirstbtnClick();
    void upbtnClick();
    void downbtnClick();
    void LastbtnClick();
    void numbtnClick();
    void Getformat1Click();
    void Setformat1Click();
    void Setformattoall1Click();
    void Standart1Click();
    void Frame5Click();
    void ObjectInspector1Click();
    void Statusbar1Click();
    void Effectmanager1Click();
    void Start2Click();
    void est1Click();
    void Reduce1Click();
    void N901Click();
    void AllFrames1Click();
    void N1801Click();
    void AllFrames2Click();
    void N2701Click();
    void AllFrames3Click();
    void Other1Click();
    void AllFrames4Click();
    void Horisontal1Click();
    void AllFrames5Click();
    void Vertical1Click();
    void AllFrames6Click();
    void Centered1Click();
    void AllFrames8Click();
    void Resize1Click();
    void Resizeanimation1Click();
    void urnorder1Click();
    void Currentframe7Click();
    void AllFrames7Click();
    void optbtnClick();
    void Animation1Click();
    void Help2Click();
    void Homepage1Click();
    void About1Click();
    void N13Click();

    // Called by the paint boxes of the strip.
    void PaintBoxPaint(TPaintBox& box, QPainter& painter);
    void PaintBoxMouseDown(TPaintBox& box);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    struct Cell {
        QWidget* panel = nullptr; // p1..p4
        QFrame* frame = nullptr;  // Frame1..Frame4
        TPaintBox* box = nullptr; // PaintBox1..PaintBox4
        QLabel* frameLabel = nullptr, *number = nullptr, *clock = nullptr, *time = nullptr;
    };

    class Services;
    friend class Services;

    // layout
    void BuildCommandActions();
    void BuildToolBars();
    void BuildMenus();
    void BuildPopupMenu();
    void AddLayout(QWidget* root, std::span<const LayoutEntry> entries);
    void BuildClientArea();
    Cell BuildCell(int tag);
    void BuildStatusBar();
    QAction* Action(const char* name) const { return CommandAction(QLatin1String(name)); }
    void SetCommandEnabled(CommandId id, bool on);
    void ApplyCommandTexts();
    void BuildInspector();
    bool InspectorEditAllowed() const;
    TGIFFrame& CurrentFrame();
    void AfterInspectorEdit();
    void ShowAnimationFields();
    void AnimationConfirmed(const QString& trailingComment, bool loopOn, int loopCount);

    // start-up and shut-down
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void FormDestroy();
    void Timer1Timer();
    void RestoreAfterFailedOpen();
    void LoadDocumentFile(const QString& path, DocumentSession::OpenStyle style);
    void NewAnimationChosen(const NewAnimationSettings& settings);
    void AddPictureFiles(const QStringList& paths);
    void ConnectSession();
    // After another document (or the document under another name) is in place.
    void DocumentReplaced();
    // The dialogs commands open, by id (CommandContext's window services).
    void RegisterDialogs();
    void ShowDialog(DialogId id);
    // A change that is no row of the table, through the runner; false when
    // refused or failed (the error is shown over `errorParent`, else the window).
    bool Change(const ChangeRules& rules, const std::function<void()>& work, QWidget* errorParent = nullptr);
    // The inspector's edits and the Animation dialog's OK: changes without an undo step.
    void EditDocument(const std::function<void()>& work);

    // After a language switch: the texts on the screen that were built from message texts.
    void ShownTextsFollowLanguage();
    void FitWindowsToTexts();
    void SetStatusText(int panel, const QString& text);
    void SetCommandsBusy(bool busy);
    QWidget* WindowPartWidget(WindowPart part) const;

    UiServices& ui_;
    InterfaceTexts texts_;
    std::unique_ptr<DocumentSession> session_;
    QString programFolder_;
    int firstVisibleFrame_ = -1;
    int lastProgress_ = 0;
    bool fillingInspector_ = false;
    reduction::ReductionSettings reductionDefaults_;
    // The noise of the effects: one sequence for the whole run, so the same
    // work gives the same noise in every run.
    effects::TNoiseRandom noise_;
    QStringList arguments_;
    bool showHandled_ = false, started_ = false, reflectPosition_ = false;
    Topt* opt_ = nullptr;
    Tpropdlg* propdlg_ = nullptr;
    Tanim* anim_ = nullptr; // lives as long as the window
    Tnewfrm* newfrm_ = nullptr;
    TPreviewForm* preview_ = nullptr;
    Tresfrm* resfrm_ = nullptr;
    TForm1* wizard_ = nullptr;
    Toptim2* optim2_ = nullptr;
    Tcfrm* cfrm_ = nullptr;
    Tvidfrm* vidfrm_ = nullptr;
    Tadlg* adlg_ = nullptr;
    Tqfrm* qfrm_ = nullptr;
    // The frame out in the picture editor, while one is.
    std::unique_ptr<TFrameEditOut> frameEdit_;
    void AdoptFrameEdit(std::unique_ptr<TFrameEditOut> edit);
    // The saved picture goes back as one undo step, once no other work runs.
    void TakeBackEditedFrame();
    void EndFrameEdit(const QString& note);
    QString languageCode_ = QStringLiteral("EN"); // the language file's section shown
    // Lives as long as the window once an export made it (the video module loads then).
    std::unique_ptr<video::TAviWriter> aviWriter_;
    // The reduction dialog, while shown, shows the current frame.
    void ReductionDialogFollows();
    bool keepRecentOrder_ = false; // opening from the recent list leaves the entry in place
    void RecentFileClick(const QString& path);
    bool clipboardHasPicture_ = false; // follows the clipboard's change signal and activation
    int waitDepth_ = 0;
    // The wheel over the thumbnails moves one frame per notch; fine-grained wheels add up to notches.
    void ThumbnailsWheel(const QWheelEvent& event);
    int wheelRemainder_ = 0;
    ThumbnailCache thumbnails_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<CommandContext> context_;
    std::map<DialogId, std::function<void()>> dialogs_;
    std::vector<QAction*> commandActions_;                 // one per row of the command table
    std::vector<std::pair<QAction*, Enabling>> ruledMenus_; // sub-menus with an enabling rule
    QHash<QString, QAction*> submenus_;                    // sub-menus by object name
    bool RefusesInputDuringWork(QObject* watched, QEvent* event);
    QString stateText_; // status panel 0 without the hint shown over it

    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QGroupBox* gp1 = nullptr;
    QWidget* ap1 = nullptr;
    QScrollBar* ImageScroll = nullptr;
    QGroupBox* gr2 = nullptr;
    TProgressBar* Progress = nullptr;
    QStatusBar* st1 = nullptr;
    std::array<QLabel*, 5> panels_{};
    std::array<Cell, 4> cells_{};
    QMenu* PopupMenu1 = nullptr;
    QMenu* Tools = nullptr;
    QMenu* Recentfiles1 = nullptr;
    QTimer* Timer1 = nullptr;

    // the inspector's controls
    QLabel *wlabel = nullptr, *Hlabel = nullptr;
    QSpinBox *ImageLeft = nullptr, *ImageTop = nullptr;
    QSpinBox* DelayTime = nullptr; // hundredths of a second
    QComboBox* DisposalCombo = nullptr;
    QCheckBox* TransBox = nullptr;
    QLabel* TransColorLabel = nullptr;
    QLineEdit* TransColor = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPlainTextEdit* FrameComment = nullptr;
};

} // namespace korbelt

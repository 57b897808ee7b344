#pragma once
// The main window as the commands see it: the command context over Tmain.
#include "Tmain.h"

namespace korbelt {

class Tmain::Context final : public CommandContext {
public:
    explicit Context(Tmain& w) : w_(w) {}

    TGIFImage& Document() override { return *w_.Document; }
    TGIFImage& UndoSnapshot() override { return *w_.UndoSnapshot; }
    void TakeUndoSnapshot() override { w_.TakeUndoSnapshot(); }
    bool HasUndoSnapshot() const override { return w_.HasUndoSnapshot(); }
    void DropUndoSnapshot() override { w_.DropUndoSnapshot(); }
    bool IsModified() const override { return w_.IsModified; }
    void SetModified(bool on) override { w_.IsModified = on; }
    QString CurrentFileName() const override { return w_.CurrentFileName; }
    void SetCurrentFileName(const QString& path) override {
        w_.CurrentFileName = path;
        w_.proposedFileName_.clear();
    }
    QString ProposedFileName() const override {
        return w_.CurrentFileName.isEmpty() ? w_.proposedFileName_ : w_.CurrentFileName;
    }
    void DetachFromFile() override;

    void DocumentChanged() override { w_.DocumentChanged(); }
    void DocumentReplaced() override;
    void ShowIdleStatus() override { w_.SetStatusText(0, w_.Message(msgIdle)); }
    void UpdateStatusBar() override { w_.UpdateStatusBar(); }

    void ShowProgress(ProgressStage stage, int percent, const std::string& message) override {
        w_.ShowProgress(stage, percent, message);
    }
    void PushWaitCursor() override { w_.PushWaitCursor(); }
    void PopWaitCursor() override { w_.PopWaitCursor(); }
    bool IsBusy() const override { return w_.busy_; }
    void SetBusy(bool on) override { w_.SetCommandsBusy(on); }
    void SetCancellable(bool on) override {
        w_.cancellable_ = on;
        w_.CancelRequested = false;
    }
    void StepProgress(int percent) override { w_.StepProgress(percent); }

    UiServices& Ui() override { return w_.ui_; }
    QWidget* DialogParent() override { return &w_; }
    QString Message(int key) const override { return w_.Message(key); }
    bool ClipboardHasPicture() const override { return w_.clipboardHasPicture_; }
    void RefreshClipboardState() override { w_.FormActivate(); }
    void AskSaveChanges() override { w_.AskSaveChanges(); }
    void OpenDocumentFile(const QString& path) override { w_.OpenDocumentFile(path); }
    void AppendPictureFiles(const QStringList& paths) override { w_.AppendPictureFiles(paths); }
    void ReloadDocumentFile() override { w_.ReloadDocumentFile(); }
    void ShowNewDialog() override;
    void SetWindowPartVisible(WindowPart part, bool on) override { w_.SetWindowPartVisible(part, on); }
    bool IsWindowPartVisible(WindowPart part) const override { return w_.IsWindowPartVisible(part); }
    void ShowOptions() override;
    FrameFormatBuffer& FrameFormat() override { return w_.FrameFormat; }
    void ShowFrameFormatDialog(bool toAll) override;
    void ShowAnimation() override { w_.ShowAnimationDialog(); }
    void ShowPreview() override;
    void ShowResizeDialog(bool all, int oldWidth, int oldHeight) override;
    void ShowEffectWizard() override;
    void ShowReductionDialog() override;
    void CloseWindow() override { w_.close(); }

private:
    Tmain& w_;
};

} // namespace korbelt

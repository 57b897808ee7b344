/*
 * Adapts the main window to the WorkServices and WindowServices interfaces that the command
 * context hands to commands, so command code reaches the window only through these calls. Each
 * override forwards to the Tmain held by reference. Several read the window's private fields
 * directly, such as clipboardHasPicture_, languageCode_ and frameEdit_. A Services object must not
 * outlive the window it refers to.
 */
#pragma once
// The main window as the commands see it: the work and window services of
// the command context over Tmain.
#include "FrameEditing.h"
#include "Tmain.h"

namespace korbelt {

class Tmain::Services final : public WorkServices, public WindowServices {
public:
    explicit Services(Tmain& w) : w_(w) {}

    // ---- work ----
    void ShowProgress(ProgressStage stage, int percent, const std::string& message) override {
        w_.ShowProgress(stage, percent, message);
    }
    void StepProgress(int percent) override { w_.StepProgress(percent); }
    // The idle message always goes to status part 0, the same part the other notes use.
    void ShowIdleStatus() override { w_.SetStatusText(0, w_.Message(msgIdle)); }
    void PushWaitCursor() override { w_.PushWaitCursor(); }
    void PopWaitCursor() override { w_.PopWaitCursor(); }
    void ProcessEvents() override;

    // ---- window ----
    void ShowDialog(DialogId id) override { w_.ShowDialog(id); }
    QWidget* DialogParent() override { return &w_; }
    void SetWindowPartVisible(WindowPart part, bool on) override { w_.SetWindowPartVisible(part, on); }
    bool IsWindowPartVisible(WindowPart part) const override { return w_.IsWindowPartVisible(part); }
    bool ClipboardHasPicture() const override { return w_.clipboardHasPicture_; }
    // The refresh goes through the window's activation handler rather than a separate query.
    void RefreshClipboardState() override { w_.FormActivate(); }
    void OpenFile(const QString& path, DocumentSession::OpenStyle style) override { w_.LoadDocumentFile(path, style); }
    void CloseWindow() override { w_.close(); }
    bool OptimiseThoroughly() const override;
    video::TAviWriter& AviWriter() override;
    bool RunCompressionDialog(video::TAviWriter& writer) override;
    bool RunImportDialog(const video::VideoInfo& info, video::ImportChoice& choice) override;
    void ShowStatusNote(const QString& text) override { w_.SetStatusText(0, text); }
    QString ResourceFile(const QString& name) const override;
    QString InterfaceLanguage() const override { return w_.languageCode_; }
    QString PictureEditorCommand() const override;
    // This turns false as soon as EndFrameEdit releases the pointer, before the edit object itself
    // is deleted.
    bool IsFrameEditOut() const override { return w_.frameEdit_ != nullptr; }
    void AdoptFrameEdit(std::unique_ptr<TFrameEditOut> edit) override { w_.AdoptFrameEdit(std::move(edit)); }

private:
    Tmain& w_;
};

} // namespace korbelt

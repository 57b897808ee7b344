#pragma once
// A command context without a window: a real editing session with work and
// window services that record what a command asked of them. Commands run
// through the real runner, so their transactions are the ones the editor uses.
#include "TestSupport.h"

#include "editor/FrameEditing.h"
#include "editor/InterfaceTexts.h"
#include "editor/commands/CommandContext.h"
#include "editor/commands/CommandRunner.h"
#include "editor/commands/CommandTable.h"
#include "platform/Errors.h"
#include "video/AviWriter.h"
#include "video/VideoImport.h"
#include "video/VideoModule.h"

#include <QList>
#include <QStringList>

namespace korbelt::test {

class FakeWork final : public WorkServices {
public:
    explicit FakeWork(DocumentSession& session) : session_(session) {}

    QList<int> steps;       // every StepProgress, in order
    int escAtStep = 0;      // the user presses Esc at this step (1 = the first); 0: never
    int waitDepth = 0, idleShown = 0;

    void ShowProgress(ProgressStage, int, const std::string&) override {}
    void StepProgress(int percent) override {
        steps << percent;
        if (steps.size() == escAtStep) session_.RequestCancel();
        if (session_.TakeCancelRequest()) throw EAbort();
    }
    void ShowIdleStatus() override { ++idleShown; }
    void PushWaitCursor() override { ++waitDepth; }
    void PopWaitCursor() override { --waitDepth; }
    void ProcessEvents() override {}

private:
    DocumentSession& session_;
};

class FakeWindow final : public WindowServices {
public:
    explicit FakeWindow(DocumentSession& session) : session_(session) {}

    QList<DialogId> dialogs; // every dialog a command showed
    bool clipboardHasPicture = false;

    void ShowDialog(DialogId id) override { dialogs << id; }
    QWidget* DialogParent() override { return nullptr; }
    void SetWindowPartVisible(WindowPart, bool) override {}
    bool IsWindowPartVisible(WindowPart) const override { return true; }
    bool ClipboardHasPicture() const override { return clipboardHasPicture; }
    void RefreshClipboardState() override {}
    void OpenFile(const QString& path, DocumentSession::OpenStyle style) override { session_.Open(path, style); }
    void CloseWindow() override {}
    bool OptimiseThoroughly() const override { return thorough; }
    video::TAviWriter& AviWriter() override {
        if (!writer) writer = std::make_unique<video::TAviWriter>(video::LoadVideoBackend());
        return *writer;
    }
    bool RunCompressionDialog(video::TAviWriter&) override { return compressionAccepted; }
    bool RunImportDialog(const video::VideoInfo&, video::ImportChoice& choice) override {
        choice = importChoice;
        return importAccepted;
    }
    void ShowStatusNote(const QString& text) override { notes << text; }
    QString ResourceFile(const QString& name) const override { return resourceFolder + u'/' + name; }
    QString InterfaceLanguage() const override { return language; }
    QString PictureEditorCommand() const override { return pictureEditor; }
    bool IsFrameEditOut() const override { return frameEdit != nullptr; }
    void AdoptFrameEdit(std::unique_ptr<TFrameEditOut> edit) override { frameEdit = std::move(edit); }
    QStringList notes; // every status note, in order
    QString resourceFolder, language = QStringLiteral("EN"), pictureEditor;
    std::unique_ptr<TFrameEditOut> frameEdit;
    video::ImportChoice importChoice;
    bool importAccepted = true;
    std::unique_ptr<video::TAviWriter> writer;
    bool compressionAccepted = true;
    bool thorough = false;

private:
    DocumentSession& session_;
};

struct FakeContext {
    InterfaceTexts texts;
    DocumentSession session{texts};
    FakeWork work{session};
    FakeWindow window{session};
    ScriptedUi ui;
    CommandContext c{session, work, window, ui, texts};

    // Runs a row of the command table as the window's menu item would.
    bool Run(CommandId id) { return RunCommand(c, Command(id)); }
};

} // namespace korbelt::test

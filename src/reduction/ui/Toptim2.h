#pragma once
// "Color reduction": the current frame before and after a reduction to the
// chosen palette and dither method, and OK to put the reduced picture in place
// of that frame or to reduce every frame. Shown without blocking the editor
// and kept above it; it reads the document through the getter it is given,
// follows the current frame while shown, and tells the editor what to apply
// through reductionRequested.
#include "document/GIFImage.h"
#include "platform/picture/Bitmap.h"
#include "reduction/ColorReduction.h"
#include "reduction/ReductionRequest.h"

#include <QDialog>

#include <exception>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace korbelt {

class TPictureBox;

class Toptim2 : public QDialog {
    Q_OBJECT
public:
    // `settings` are the editor's reduction defaults, which the lists write;
    // `document` gives the editor's document as it is now (never kept).
    Toptim2(QWidget* parent, reduction::ReductionSettings& settings, std::function<TGIFImage*()> document);

    TPictureBox* ImageBitmap = nullptr; // "Before"
    TPictureBox* ImageGIF = nullptr;    // "After"
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QComboBox* ComboBox1 = nullptr; // palette
    QComboBox* ComboBox2 = nullptr; // dithering
    QComboBox* ComboBox3 = nullptr; // apply to: the current frame or all frames
    QPushButton *Button1 = nullptr, *Button2 = nullptr; // OK, Cancel
    QProgressBar* ProgressBar = nullptr;

    // Errors of a preview or of OK; without it they are dropped.
    std::function<void(std::exception_ptr)> OnError;
    // True while the editor runs work that pumps events: the dialog then
    // waits with following the current frame until FollowCurrentFrame is called again.
    std::function<bool()> EditorBusy;
    // The editor's beep, for a request the dialog cannot serve.
    std::function<void()> Beep;

    // The current frame changed, or the document did: soon after, unless the
    // editor is busy, Before shows the current frame again and a preview the
    // user asked for is redone for it.
    void FollowCurrentFrame();
    // Another document is in place (opened, new, undone to): while hidden, the
    // picture under After belongs to the old one and goes; the next choice makes it anew.
    void DocumentReplaced();

    void ComboBox1Click() { Preview(); }
    void ComboBox2Click() { Preview(); }
    void ComboBox3Click() { Preview(); }
    void Button1Click();
    void Button2Click();

    bool PreviewRunning() const { return previewRunning_; }
    // Where the frame shown under Before stood when it was loaded; -1: none.
    int SourceIndex() const { return source_.revision ? source_.index : -1; }
    // The settings the lists choose now (a list without a selection keeps the last value).
    reduction::ReductionSettings SelectedSettings() const;

signals:
    void reductionRequested(const ReductionRequest& request);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override { Button2Click(); }

private:
    struct Source {
        uint64_t revision = 0; // of the frame when loaded; 0: none
        int index = -1;
        TBitmap pixels; // shares the frame's pixels: the frame still shows them while they are shared
        TColor transparent = clNone;
    };

    void FormShow();
    void LoadSource(TGIFImage& doc);
    bool IsSource(const TGIFImage& doc, int index) const;
    int FindSource(const TGIFImage& doc) const;
    void FollowNow();
    void Preview();
    bool PreviewIsCurrent() const;
    void ImportProgress(ProgressStage stage, int percent);
    void Report(std::exception_ptr error);

    reduction::ReductionSettings& settings_;
    std::function<TGIFImage*()> document_;
    Source source_;
    unsigned generation_ = 0; // counts the pictures loaded under Before

    bool previewRunning_ = false;
    bool restartPreview_ = false; // a new choice or a new picture came while a preview ran
    bool cancelPreview_ = false;
    bool okPending_ = false;      // OK waits for the running preview
    bool followPending_ = false;
    // What the picture under After was made from.
    bool afterValid_ = false;
    unsigned afterGeneration_ = 0;
    reduction::ReductionSettings afterSettings_;
};

} // namespace korbelt

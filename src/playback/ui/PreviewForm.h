#pragma once
// "Preview": a small window above the others that plays a copy of the
// animation being edited, steps through it frame by frame and jumps with a
// slider. The copy is taken each time the window is shown, so edits made
// while it is open are seen the next time it is shown.
#include "document/GIFImage.h"

#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QSlider;
class QToolBar;
class QToolButton;

namespace korbelt {

class TGIFPlayer;

class TPreviewForm : public QWidget {
    Q_OBJECT
public:
    // `source` gives the document to copy when the window is shown (never null).
    TPreviewForm(QWidget* parent, std::function<const TGIFImage*()> source);
    ~TPreviewForm() override;

    TGIFPlayer* Image = nullptr;
    QToolBar* SpeedBar = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* FrameNo = nullptr;
    QToolButton* PlayBtn = nullptr;
    QToolButton* StopBtn = nullptr;
    QToolButton* RewindBtn = nullptr;
    QToolButton* BackBtn = nullptr;
    QToolButton* NextBtn = nullptr;
    QToolButton* ForwardBtn = nullptr;
    QWidget* SliderPanel = nullptr;
    QSlider* Slider = nullptr;
    QFrame* ImagePanel = nullptr;

    // The window's own copy of the document of its last showing.
    const TGIFImage* Copy() const { return copy_.get(); }

    void PlayBtnClick();
    void StopBtnClick();
    void RewindBtnClick();
    void BackBtnClick();
    void NextBtnClick();
    void ForwardBtnClick();
    void SyncButtons();
    void FitToAnimation();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void formshow();
    // True when the key was one of the window's own.
    bool FormKey(QKeyEvent* event);
    void SliderChange(int value);
    void ImageChanged();
    void ImageFrameChanged();
    void ImageStartStop() { SyncButtons(); }
    int FrameCount() const;

    std::function<const TGIFImage*()> source_;
    std::unique_ptr<TGIFImage> copy_;
    bool centred_ = false;
};

} // namespace korbelt

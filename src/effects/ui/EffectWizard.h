#pragma once
// "Effect Wizard": turns one picture into a short animation with one of the
// effects, its strength growing (or shrinking) from frame to frame, and plays
// the result. It stays above the editor without blocking it. OK does not
// touch the editor's document itself: it asks through `confirmed`, and the
// editor builds the frames with BuildFrames and appends them.
#include "document/GIFImage.h"
#include "effects/EffectImage.h"

#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;

namespace korbelt {

class TGIFPlayer;
class TSpinEdit;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `noise` is the editor's noise sequence; it must outlive the window.
    TForm1(QWidget* parent, effects::TNoiseRandom& noise);
    ~TForm1() override;

    QGroupBox* GroupBox1 = nullptr;
    QListWidget* list = nullptr;
    QToolBar* SpeedBar = nullptr;
    QToolButton *PlayBtn = nullptr, *StopBtn = nullptr, *RewindBtn = nullptr, *BackBtn = nullptr,
                *NextBtn = nullptr, *ForwardBtn = nullptr;
    QLabel *Label4 = nullptr, *FrameNo = nullptr;
    QFrame* ImagePanel = nullptr;
    TGIFPlayer* Image = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    TSpinEdit *fc1 = nullptr, *ef1 = nullptr, *time1 = nullptr;
    QCheckBox* invert1 = nullptr;
    QProgressBar* Progress = nullptr; // shown while frames are built
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr; // OK, Cancel

    // Opens the wizard on `picture` (the current frame's bitmap). The wizard
    // keeps a copy converted to 24 bits, so the frame may change or go away
    // while it is open. Opening it again while it is open starts over with
    // the new picture; frames being built for Play are stopped first.
    void Open(const TBitmap& picture);
    // The copy of the picture the effects start from.
    const TBitmap& WizardSource() const { return source_; }
    // The generated frames (the source first, or last when reversed); null
    // while the wizard is closed.
    const TGIFImage* WizardAnimation() const { return animation_.get(); }
    // The list's effect, -1 when none is chosen.
    int SelectedEffect() const;
    // Fills WizardAnimation from the current settings, moving the progress
    // bar and letting the windows run between frames. False when it was
    // stopped (Stop, Esc, closing) or is refused because frames are being
    // built already; an error of a filter propagates, with what was built kept.
    bool BuildFrames();
    bool IsBuilding() const { return building_; }
    // OK's end: hides the wizard and frees its frames.
    void Finish();

    void PlayBtnClick();
    void StopBtnClick();
    void RewindBtnClick();
    void BackBtnClick();
    void NextBtnClick();
    void ForwardBtnClick();
    void UpdatePlayerButtons();
    void BitBtn1Click();
    void BitBtn2Click();

signals:
    // OK with an effect chosen: the editor builds the frames and appends them.
    void confirmed();
    // Building the frames for Play failed; the player shows what was built.
    void failed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void Release();
    void ImageChange();
    void ShowFrameNumber();
    void SetBuilding(bool on);
    effects::EffectFrameSettings Settings();

    effects::TNoiseRandom& noise_;
    TBitmap source_;
    std::unique_ptr<TGIFImage> animation_;
    bool building_ = false;
    bool stopRequested_ = false;
    bool releasePending_ = false; // closed while building: released when the build unwinds
    std::optional<TBitmap> pendingSource_; // opened again while building: opened when the build unwinds
    bool centred_ = false;
};

} // namespace korbelt

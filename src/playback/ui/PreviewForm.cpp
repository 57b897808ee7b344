/*
 * Builds the preview window as three stacked parts (the player in a sunken panel, a slider, and
 * the player buttons) and wires buttons, slider and player signals to handlers. Each showing by
 * the program copies the source document, hands it to the player and starts playing if Play is
 * enabled; hiding by the program stops it. The player's signals keep the slider, counter and
 * button states in step through SyncButtons, and the window is resized to the animation's logical
 * screen. An event filter on the children catches F9, Escape and Enter whichever control has
 * focus.
 */
#include "PreviewForm.h"

#include "GIFPlayer.h"
#include "PlayerButtons.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korbelt {

namespace {
// FitToAnimation adds these heights and borders back when it sizes the window to the picture, so
// they must match the layout below.
constexpr int kSpeedBarHeight = 31;
constexpr int kSliderPanelHeight = 43;
constexpr int kPanelBorder = 5;
} // namespace

TPreviewForm::TPreviewForm(QWidget* parent, std::function<const TGIFImage*()> source)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      source_(std::move(source)) {
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Preview"));

    ImagePanel = new QFrame(this);
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    ImagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ImagePanel->setLineWidth(1);
    auto* imageLayout = new QVBoxLayout(ImagePanel);
    imageLayout->setContentsMargins(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);
    // The player neither sizes itself nor asks the layout for room; Ignored lets the panel give it
    // whatever space the window has, and the picture is centred in it.
    Image = new TGIFPlayer(ImagePanel);
    Image->setObjectName(QStringLiteral("Image"));
    Image->SetAutoSize(false);
    Image->SetCenter(true);
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imageLayout->addWidget(Image);

    SliderPanel = new QWidget(this);
    SliderPanel->setObjectName(QStringLiteral("SliderPanel"));
    SliderPanel->setFixedHeight(kSliderPanelHeight);
    auto* sliderLayout = new QVBoxLayout(SliderPanel);
    sliderLayout->setContentsMargins(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);
    Slider = new QSlider(Qt::Horizontal, SliderPanel);
    Slider->setObjectName(QStringLiteral("Slider"));
    Slider->setSingleStep(1);
    Slider->setPageStep(1);
    // A starting range only; ImageChanged sets the maximum from the frame count.
    Slider->setRange(0, 10);
    Slider->setTickPosition(QSlider::TicksBelow);
    sliderLayout->addWidget(Slider);

    SpeedBar = new QToolBar(this);
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    SpeedBar->setFixedHeight(kSpeedBarHeight);
    SpeedBar->setMovable(false);
    SpeedBar->setContentsMargins(3, 0, 3, 0);
    const TPlayerButtons player = AddPlayerButtons(SpeedBar, "Label1");
    PlayBtn = player.PlayBtn;
    StopBtn = player.StopBtn;
    RewindBtn = player.RewindBtn;
    BackBtn = player.BackBtn;
    NextBtn = player.NextBtn;
    ForwardBtn = player.ForwardBtn;
    Label1 = player.FrameLabel;
    FrameNo = player.FrameNo;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ImagePanel, 1);
    layout->addWidget(SliderPanel);
    layout->addWidget(SpeedBar);
    // A first size, replaced by FitToAnimation once an animation arrives.
    setFixedSize(304, 157);

    connect(PlayBtn, &QToolButton::clicked, this, &TPreviewForm::PlayBtnClick);
    connect(StopBtn, &QToolButton::clicked, this, &TPreviewForm::StopBtnClick);
    connect(RewindBtn, &QToolButton::clicked, this, &TPreviewForm::RewindBtnClick);
    connect(BackBtn, &QToolButton::clicked, this, &TPreviewForm::BackBtnClick);
    connect(NextBtn, &QToolButton::clicked, this, &TPreviewForm::NextBtnClick);
    connect(ForwardBtn, &QToolButton::clicked, this, &TPreviewForm::ForwardBtnClick);
    connect(Slider, &QSlider::valueChanged, this, &TPreviewForm::SliderChange);
    connect(Image, &TGIFPlayer::changed, this, &TPreviewForm::ImageChanged);
    connect(Image, &TGIFPlayer::frameChanged, this, &TPreviewForm::ImageFrameChanged);
    connect(Image, &TGIFPlayer::started, this, &TPreviewForm::ImageStartStop);
    connect(Image, &TGIFPlayer::stopped, this, &TPreviewForm::ImageStartStop);

    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TPreviewForm::~TPreviewForm() = default;

int TPreviewForm::FrameCount() const { return Image->Image().FrameCount(); }

void TPreviewForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown by the program, not brought back by the window system.
    if (!event->spontaneous()) formshow();
}

// A hidden preview plays for nobody: its timer stops with it.
void TPreviewForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) Image->SetAnimate(false);
}

void TPreviewForm::formshow() {
    // The copy is filled before it replaces copy_, so Copy() never returns a half-filled document.
    auto copy = std::make_unique<TGIFImage>();
    copy->CopyFrom(source_());
    copy_ = std::move(copy);
    Image->SetImage(copy_.get());
    Image->SetLoop(copy_->LoopOn());
    // Every showing plays from the first frame.
    if (!copy_->IsEmpty()) Image->Image().SetCurrentIndex(0);
    // Centred on the first showing only; later showings keep wherever the window was left.
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
    }
    // Play is enabled by SyncButtons only for more than one frame with nothing playing.
    if (PlayBtn->isEnabled()) PlayBtnClick();
}

void TPreviewForm::PlayBtnClick() {
    Image->SetAnimate(true);
    SyncButtons();
}

void TPreviewForm::StopBtnClick() {
    Image->SetAnimate(false);
    SyncButtons();
}

void TPreviewForm::RewindBtnClick() { Image->SetFrameIndex(0); }

void TPreviewForm::BackBtnClick() {
    int target = Image->FrameIndex() - 1;
    // With 5 frames at frame 0: target -1 becomes 4 when looping, otherwise stays at 0.
    if (target < 0) target = Image->Loop() ? target + FrameCount() : 0;
    Image->SetFrameIndex(target);
}

void TPreviewForm::NextBtnClick() {
    int target = Image->FrameIndex() + 1;
    // With 5 frames at frame 4: target 5 becomes 0 when looping, otherwise stays at 4.
    if (target >= FrameCount()) target = Image->Loop() ? target - FrameCount() : FrameCount() - 1;
    Image->SetFrameIndex(target);
}

// With no frames the target is -1, which the player ignores.
void TPreviewForm::ForwardBtnClick() { Image->SetFrameIndex(FrameCount() - 1); }

void TPreviewForm::SliderChange(int value) {
    Image->SetFrameIndex(value);
    // Reading the index back snaps the slider to the frame actually shown when the player ignored
    // the value; setting the same value emits no further change.
    Slider->setValue(Image->FrameIndex());
}

void TPreviewForm::SyncButtons() {
    const bool playing = Image->Animate(), loop = Image->Loop();
    const int index = Image->FrameIndex(), count = FrameCount();
    PlayBtn->setEnabled(!playing && count > 1);
    StopBtn->setEnabled(playing);
    RewindBtn->setEnabled(index > 0);
    // Back and Next stay enabled at the ends while looping, as they wrap; Rewind and Forward only
    // when there is a frame to go to. With 3 frames at index 2 without loop, Next and Forward are
    // off, Back and Rewind on.
    BackBtn->setEnabled(count > 1 && !(index <= 0 && !loop));
    NextBtn->setEnabled(count > 1 && !(index >= count - 1 && !loop));
    ForwardBtn->setEnabled(index < count - 1);
}

void TPreviewForm::ImageChanged() {
    // At least 1 so the range never collapses for a single frame; the slider is then disabled
    // instead.
    Slider->setMaximum(std::max(1, FrameCount() - 1));
    FrameNo->setText(QString::number(Image->FrameIndex() + 1));
    SyncButtons();
    Slider->setEnabled(FrameCount() > 1);
    // The whole tool bar follows the slider, so a one-frame animation gets no playing controls.
    SpeedBar->setEnabled(Slider->isEnabled());
    FitToAnimation();
}

void TPreviewForm::ImageFrameChanged() {
    Slider->setValue(Image->FrameIndex());
    FrameNo->setText(QString::number(Image->FrameIndex() + 1));
    SyncButtons();
}

void TPreviewForm::FitToAnimation() {
    const TGIFImage& doc = Image->Image();
    const int b = kPanelBorder + ImagePanel->frameWidth();
    QSize screenSize(INT_MAX, INT_MAX);
    if (QScreen* s = screen()) screenSize = s->geometry().size();
    // With a 100×50 screen and a frame width of 1: b = 6, width = max(104, 270) + 12 = 282, height
    // = max(54, 70) + 12 + 31 + 43 = 156, each capped by the screen size (no cap without a
    // screen).
    const int w = std::min(std::max(doc.LogicalWidth() + 4, 270) + 2 * b, screenSize.width());
    const int h = std::min(std::max(doc.LogicalHeight() + 4, 70) + 2 * b + kSpeedBarHeight + kSliderPanelHeight,
                           screenSize.height());
    setFixedSize(w, h);
}

bool TPreviewForm::FormKey(QKeyEvent* event) {
    // The three keys count as handled even when they do nothing, so no control acts on them;
    // Escape first stops playing, and a second Escape closes the window.
    switch (event->key()) {
    case Qt::Key_F9:
        if (PlayBtn->isEnabled()) PlayBtnClick();
        return true;
    case Qt::Key_Escape:
        if (Image->Animate()) StopBtnClick();
        else close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!Image->Animate()) PlayBtnClick();
        return true;
    default: return false;
    }
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    // Only presses without modifiers are taken (the keypad flag aside, so the numeric-pad Enter
    // counts); others pass on to the control.
    if (event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        FormKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TPreviewForm::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window itself go through the same handling.
    if (!FormKey(event)) QWidget::keyPressEvent(event);
}

} // namespace korbelt

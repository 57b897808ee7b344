#include "EffectWizard.h"

#include "SpinEdit.h"
#include "platform/Errors.h"
#include "playback/ui/GIFPlayer.h"
#include "playback/ui/PlayerButtons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace korbelt {

namespace {

constexpr int kPanelBorder = 5;

// Undoes the building state on every way out of a build, exceptions included.
struct BuildingScope {
    std::function<void()> end;
    ~BuildingScope() { end(); }
};

} // namespace

TForm1::TForm1(QWidget* parent, effects::TNoiseRandom& noise)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      noise_(noise) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Effect Wizard"));

    GroupBox1 = new QGroupBox(QStringLiteral("List of effects"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    list = new QListWidget(GroupBox1);
    list->setObjectName(QStringLiteral("list"));
    for (const char* name : effects::EffectNames()) list->addItem(QLatin1String(name));
    auto* listLayout = new QVBoxLayout(GroupBox1);
    listLayout->addWidget(list);
    // As wide as the longest effect name of the language now loaded, no wider.
    list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    GroupBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    SpeedBar = new QToolBar(QStringLiteral("Tools"), this);
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    SpeedBar->setMovable(false);
    const TPlayerButtons player = AddPlayerButtons(SpeedBar, "Label4");
    PlayBtn = player.PlayBtn;
    StopBtn = player.StopBtn;
    RewindBtn = player.RewindBtn;
    BackBtn = player.BackBtn;
    NextBtn = player.NextBtn;
    ForwardBtn = player.ForwardBtn;
    Label4 = player.FrameLabel;
    FrameNo = player.FrameNo;

    ImagePanel = new QFrame(this);
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    ImagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* imageLayout = new QVBoxLayout(ImagePanel);
    imageLayout->setContentsMargins(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);
    Image = new TGIFPlayer(ImagePanel);
    Image->setObjectName(QStringLiteral("Image"));
    Image->SetAutoSize(false);
    Image->SetCenter(true);
    Image->SetShrinkToFit(true); // a large frame shows whole, not only its middle
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imageLayout->addWidget(Image);

    GroupBox2 = new QGroupBox(QStringLiteral("Options"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto spin = [this](const char* name, int maximum) {
        auto* s = new TSpinEdit(GroupBox2);
        s->setObjectName(QLatin1String(name));
        s->setRange(1, maximum);
        s->setValue(1);
        return s;
    };
    auto label = [this](const char* name, const char* caption, QWidget* buddy) {
        auto* l = new QLabel(QLatin1String(caption), GroupBox2);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    fc1 = spin("fc1", 100);
    ef1 = spin("ef1", 100);
    time1 = spin("time1", 2000);
    Label1 = label("Label1", "Frame`s", fc1);
    Label2 = label("Label2", "Effect", ef1);
    Label3 = label("Label3", "Duration (0,01 s):", time1);
    invert1 = new QCheckBox(QStringLiteral("Reverse order of reproduction"), GroupBox2);
    invert1->setObjectName(QStringLiteral("invert1"));
    auto* options = new QGridLayout(GroupBox2);
    options->addWidget(Label1, 0, 0);
    options->addWidget(fc1, 0, 1);
    options->addWidget(Label2, 0, 2);
    options->addWidget(ef1, 0, 3);
    options->addWidget(Label3, 1, 0, 1, 2);
    options->addWidget(time1, 1, 3);
    options->addWidget(invert1, 2, 0, 1, 4);
    options->setColumnStretch(1, 1);
    options->setColumnStretch(3, 1);

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);
    QSizePolicy keepPlace = Progress->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    Progress->setSizePolicy(keepPlace);
    Progress->hide();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* b : {BitBtn1, BitBtn2}) b->setAutoDefault(false);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(SpeedBar);
    right->addWidget(ImagePanel, 1);
    right->addWidget(GroupBox2);
    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Progress, 1);
    buttons->addSpacing(12);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    setMinimumSize(400, 200);
    resize(560, 420);

    connect(PlayBtn, &QToolButton::clicked, this, &TForm1::PlayBtnClick);
    connect(StopBtn, &QToolButton::clicked, this, &TForm1::StopBtnClick);
    connect(RewindBtn, &QToolButton::clicked, this, &TForm1::RewindBtnClick);
    connect(BackBtn, &QToolButton::clicked, this, &TForm1::BackBtnClick);
    connect(NextBtn, &QToolButton::clicked, this, &TForm1::NextBtnClick);
    connect(ForwardBtn, &QToolButton::clicked, this, &TForm1::ForwardBtnClick);
    connect(Image, &TGIFPlayer::changed, this, &TForm1::ImageChange);
    connect(Image, &TGIFPlayer::frameChanged, this, &TForm1::ImageChange);
    connect(Image, &TGIFPlayer::started, this, &TForm1::UpdatePlayerButtons);
    connect(Image, &TGIFPlayer::stopped, this, &TForm1::UpdatePlayerButtons);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
}

TForm1::~TForm1() = default;

void TForm1::Open(const TBitmap& picture) {
    // A copy shares the pixels until it is converted, and the conversion
    // makes the wizard's own: the frame is never written.
    TBitmap source = picture;
    source.SetPixelFormat(PixelFormat::pf24bit);
    // The frames made from it are plain pictures: no colour of the frame is see-through in them.
    source.SetTransparent(false);
    if (building_) {
        // The build reads the old picture and fills the old frames: it is
        // stopped, and the wizard starts over with the new picture once it has unwound.
        pendingSource_ = std::move(source);
        stopRequested_ = true;
    } else {
        source_ = std::move(source);
        FrameNo->setText(QStringLiteral("0"));
        if (isVisible()) FormShow(); // showing a shown window does not run it
    }
    show();
    raise();
    activateWindow();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown by the program, not brought back by the window system.
    if (event->spontaneous()) return;
    // Never below 400 x 200, nor below what the controls need with the texts
    // of the language now loaded: squeezed further, the options would overlap.
    setMinimumSize(layout()->totalMinimumSize().expandedTo(QSize(400, 200)));
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
    FormShow();
}

// Closing the window (its title bar, or the editor going away) is Cancel.
void TForm1::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) Release();
}

void TForm1::closeEvent(QCloseEvent* event) {
    Release();
    QWidget::closeEvent(event);
}

void TForm1::FormShow() {
    if (building_) return; // the frames are in use: the end of the build opens again
    Image->SetAnimate(false);
    animation_ = std::make_unique<TGIFImage>();
    animation_->AppendFrame(&source_);
    Image->SetImage(animation_.get());
    UpdatePlayerButtons();
    // Focus in the list would mark its first effect as if it were chosen
    // while none is; the list is picked from with the mouse or by Tab.
    fc1->setFocus();
}

void TForm1::Release() {
    if (building_) {
        // The frames are being appended to: they go once the build has stopped.
        stopRequested_ = true;
        releasePending_ = true;
        pendingSource_.reset(); // closed after an opening: it stays closed
        return;
    }
    Image->SetAnimate(false);
    Image->SetImage(nullptr);
    animation_.reset();
    UpdatePlayerButtons();
}

void TForm1::Finish() {
    hide();
    Release();
}

int TForm1::SelectedEffect() const {
    return list->selectedItems().isEmpty() ? -1 : list->currentRow();
}

effects::EffectFrameSettings TForm1::Settings() {
    for (TSpinEdit* s : {fc1, ef1, time1}) s->Commit();
    effects::EffectFrameSettings settings;
    settings.effectIndex = SelectedEffect();
    settings.frameCount = fc1->value();
    settings.strength = ef1->value();
    settings.duration = time1->value();
    settings.reverse = invert1->isChecked();
    return settings;
}

void TForm1::SetBuilding(bool on) {
    building_ = on;
    // While frames are built only Stop, Cancel and the player's stepping
    // stay usable; the settings of the build are fixed once it starts.
    GroupBox1->setEnabled(!on);
    GroupBox2->setEnabled(!on);
    BitBtn1->setEnabled(!on);
    Progress->setValue(0);
    Progress->setVisible(on);
    UpdatePlayerButtons();
}

bool TForm1::BuildFrames() {
    if (building_) return false;
    if (!animation_) animation_ = std::make_unique<TGIFImage>();
    const effects::EffectFrameSettings settings = Settings();
    stopRequested_ = false;
    SetBuilding(true);
    const BuildingScope scope{[this] {
        SetBuilding(false);
        if (pendingSource_) {
            // Opened again meanwhile: that opening's picture, whatever came before it.
            source_ = std::move(*pendingSource_);
            pendingSource_.reset();
            releasePending_ = false;
            FrameNo->setText(QStringLiteral("0"));
            FormShow();
        } else if (releasePending_) {
            releasePending_ = false;
            Release();
        }
    }};
    bool complete = false;
    try {
        complete = effects::BuildEffectFrames(source_, settings, noise_, *animation_,
                                   [this](ProgressStage, int percent, const std::string&) {
                                       Progress->setValue(percent);
                                       // The editor and this window stay usable while frames are built.
                                       QCoreApplication::processEvents(QEventLoop::AllEvents);
                                       if (stopRequested_) throw EAbort();
                                   });
    } catch (const EAbort&) {
        return false;
    }
    return complete && !stopRequested_;
}

void TForm1::PlayBtnClick() {
    if (SelectedEffect() < 0 || building_) return;
    struct ShowBuilt {
        TForm1& w;
        bool play = true;
        ~ShowBuilt() {
            if (!w.animation_) return; // closed while building
            if (!w.animation_->IsEmpty()) {
                w.Image->SetImage(w.animation_.get());
                w.Image->Image().SetCurrentIndex(0);
                w.Image->SetFrameIndex(0);
                if (play) w.Image->SetAnimate(true);
            }
            w.UpdatePlayerButtons();
        }
    } show{*this};
    try {
        // Stopped by the user: what was built is shown, but not played.
        show.play = BuildFrames();
    } catch (const std::exception& e) {
        emit failed(QString::fromUtf8(e.what()));
    }
}

void TForm1::StopBtnClick() {
    if (building_) stopRequested_ = true;
    Image->SetAnimate(false);
    ShowFrameNumber();
    UpdatePlayerButtons();
}

void TForm1::RewindBtnClick() {
    Image->SetFrameIndex(0);
    ShowFrameNumber();
}

void TForm1::BackBtnClick() {
    const int n = Image->Image().FrameCount();
    int target = Image->FrameIndex() - 1;
    if (target < 0) target = Image->Loop() ? target + n : 0;
    Image->SetFrameIndex(target);
    ShowFrameNumber();
}

void TForm1::NextBtnClick() {
    const int n = Image->Image().FrameCount();
    int target = Image->FrameIndex() + 1;
    if (target >= n) target = Image->Loop() ? target - n : n - 1;
    Image->SetFrameIndex(target);
    ShowFrameNumber();
}

void TForm1::ForwardBtnClick() {
    Image->SetFrameIndex(Image->Image().FrameCount() - 1);
    ShowFrameNumber();
}

void TForm1::ShowFrameNumber() { FrameNo->setText(QString::number(Image->FrameIndex() + 1)); }

void TForm1::UpdatePlayerButtons() {
    const int n = Image->Image().FrameCount(), i = Image->FrameIndex();
    const bool running = Image->Animate(), loop = Image->Loop();
    PlayBtn->setEnabled(!running && n > 0 && !building_);
    StopBtn->setEnabled(running || building_);
    RewindBtn->setEnabled(i > 0);
    BackBtn->setEnabled(!((i <= 0 && !loop) || n <= 1));
    NextBtn->setEnabled(!((i >= n - 1 && !loop) || n <= 1));
    ForwardBtn->setEnabled(i < n - 1);
}

void TForm1::ImageChange() {
    if (!animation_ || animation_->IsEmpty()) return;
    ShowFrameNumber();
    UpdatePlayerButtons();
}

void TForm1::BitBtn1Click() {
    if (SelectedEffect() < 0 || building_) return;
    emit confirmed();
}

void TForm1::BitBtn2Click() {
    hide();
    Release();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F9:
        if (PlayBtn->isEnabled()) {
            PlayBtnClick();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!Image->Animate()) PlayBtnClick();
        return;
    case Qt::Key_Escape:
        if (Image->Animate() || building_) StopBtnClick();
        return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace korbelt

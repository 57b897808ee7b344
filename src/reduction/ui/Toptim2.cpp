#include "Toptim2.h"

#include "PictureBox.h"
#include "platform/Errors.h"
#include "reduction/FrameReduction.h"

#include <QApplication>
#include <QHideEvent>
#include <QIcon>
#include <QShowEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korbelt {

using namespace reduction;

namespace {

// The palette list's items, in the order the language file's texts follow.
struct PaletteItem {
    ReductionMethod method;
    int bits; // 0: the bits stay as they were
};
constexpr PaletteItem kPalettes[] = {
    {rdNone, 0},    {rdSystem20, 0}, {rdSystemGray, 0}, {rdGrayScale, 0}, {rdMonochrome, 0},
    {rdWeb, 0},     {rdOctree, 3},   {rdOctree, 4},     {rdOctree, 5},    {rdOctree, 6},
    {rdOctree, 7},  {rdOctree, 8},   {rdOctreeSystem, 0},
};
const char* const kPaletteTexts[] = {
    "None", "Windows system (20 colors)", "Windows grayscale (4 colors)", "Grayscale (256 shades)",
    "Monochrome (black/white)", "Netscape (216 colors)", "Optimized to 8 colors", "Optimized to 16 colors",
    "Optimized to 32 colors", "Optimized to 64 colors", "Optimized to 128 colors", "Optimized to 256 colors",
    "Optimized Windows (256 colors)",
};
constexpr DitherMethod kDithers[] = {dtFloydSteinberg, dtStucki, dtSierra, dtJarvisJudiceNinke,
                                     dtStevensonArce, dtBurkes, dtNearest};
const char* const kDitherTexts[] = {"Floyd Steinberg", "Stucki", "Sierra", "Jarvis, Judice & Ninke",
                                    "Stevenson & Arche", "Burkes", "Nearest color"};

bool SameReduction(const ReductionSettings& a, const ReductionSettings& b) {
    return a.method == b.method && a.reductionBits == b.reductionBits && a.dither == b.dither;
}

} // namespace

Toptim2::Toptim2(QWidget* parent, ReductionSettings& settings, std::function<TGIFImage*()> document)
    : QDialog(parent), settings_(settings), document_(std::move(document)) {
    setObjectName(QStringLiteral("optim2"));
    setWindowTitle(QStringLiteral("Color reduction"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    auto* outer = new QVBoxLayout(this);
    // Before and After share the width equally, whatever the labels below take.
    auto* pictures = new QGridLayout;
    outer->addLayout(pictures, 1);
    const auto label = [&](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label1 = label("Label1", "Before");
    Label2 = label("Label2", "After");
    Label1->setAlignment(Qt::AlignHCenter);
    Label2->setAlignment(Qt::AlignHCenter);
    pictures->addWidget(Label1, 0, 0);
    pictures->addWidget(Label2, 0, 1);
    const auto image = [&](const char* name) {
        auto* box = new TPictureBox(this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    ImageBitmap = image("ImageBitmap");
    ImageGIF = image("ImageGIF");
    pictures->addWidget(ImageBitmap, 1, 0);
    pictures->addWidget(ImageGIF, 1, 1);
    pictures->setRowStretch(1, 1);
    pictures->setColumnStretch(0, 1);
    pictures->setColumnStretch(1, 1);

    const auto combo = [&](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return c;
    };
    Label3 = label("Label3", "Palette");
    ComboBox1 = combo("ComboBox1");
    for (const char* text : kPaletteTexts) ComboBox1->addItem(QString::fromUtf8(text));
    ComboBox1->setCurrentIndex(-1);
    Label4 = label("Label4", "Dithering");
    ComboBox2 = combo("ComboBox2");
    for (const char* text : kDitherTexts) ComboBox2->addItem(QString::fromUtf8(text));
    ComboBox2->setCurrentIndex(0);
    Label5 = label("Label5", "Apply to");
    ComboBox3 = combo("ComboBox3");
    ComboBox3->addItems({QStringLiteral("Current frame"), QStringLiteral("All Frames")});
    // Starting with no target would let OK do nothing while it looks as if it worked.
    ComboBox3->setCurrentIndex(0);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(ComboBox1, 2, 1);
    grid->addWidget(Label4, 2, 2);
    grid->addWidget(ComboBox2, 2, 3);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(ComboBox3, 3, 1);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    outer->addWidget(ProgressBar);

    // The language file has no texts for OK and Cancel: Qt's own follow the
    // interface language through its translations.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Button1 = buttons->button(QDialogButtonBox::Ok);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = buttons->button(QDialogButtonBox::Cancel);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) b->setIcon(QIcon()); // plain, as the other dialogs
    outer->addWidget(buttons);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    resize(680, 460);

    // `activated`: a choice of the user, also of the item already shown; the
    // language loader's refilling does not count.
    connect(ComboBox1, &QComboBox::activated, this, &Toptim2::ComboBox1Click);
    connect(ComboBox2, &QComboBox::activated, this, &Toptim2::ComboBox2Click);
    connect(ComboBox3, &QComboBox::activated, this, &Toptim2::ComboBox3Click);
    connect(Button1, &QPushButton::clicked, this, &Toptim2::Button1Click);
    // Nothing to reduce to until a palette is chosen.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) { Button1->setEnabled(index >= 0); });
    Button1->setEnabled(false);
    connect(Button2, &QPushButton::clicked, this, &Toptim2::Button2Click);
}

ReductionSettings Toptim2::SelectedSettings() const {
    ReductionSettings s = settings_;
    if (const int i = ComboBox1->currentIndex(); i >= 0 && i < int(std::size(kPalettes))) {
        s.method = kPalettes[i].method;
        if (kPalettes[i].bits) s.reductionBits = kPalettes[i].bits;
    }
    if (const int i = ComboBox2->currentIndex(); i >= 0 && i < int(std::size(kDithers))) s.dither = kDithers[i];
    return s;
}

void Toptim2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void Toptim2::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (previewRunning_ && !event->spontaneous()) cancelPreview_ = true;
}

// The screen is drawn in true colour: the option matters to palette screens only.
void Toptim2::FormShow() {
    settings_.ditherWhileDrawing = false;
    TGIFImage* doc = document_ ? document_() : nullptr;
    if (!doc) return;
    try {
        LoadSource(*doc);
    } catch (...) {
        Report(std::current_exception());
    }
}

// Shown, the dialog follows the new document's current frame (FollowCurrentFrame).
void Toptim2::DocumentReplaced() {
    if (isVisible() || previewRunning_) return;
    ImageGIF->Clear();
    afterValid_ = false;
}

void Toptim2::LoadSource(TGIFImage& doc) {
    ++generation_;
    restartPreview_ = previewRunning_;
    const int k = doc.CurrentIndex();
    if (k < 0 || k >= doc.FrameCount()) {
        source_ = {};
        ImageBitmap->Clear();
        return;
    }
    TGIFFrame& frame = doc.FrameAt(k);
    source_ = {frame.Revision(), k, frame.DecodedBitmap(), frame.TransparencyColor()};
    ImageBitmap->SetPicture(source_.pixels);
}

bool Toptim2::IsSource(const TGIFImage& doc, int index) const {
    if (!source_.revision || index < 0 || index >= doc.FrameCount()) return false;
    const TGIFFrame& frame = doc.FrameAt(index);
    // The revision sees every new picture, position and transparent colour;
    // pixels changed in place through the frame's bitmap leave it as it was
    // but stop sharing the pixels the dialog holds.
    return frame.Revision() == source_.revision && frame.HasBitmap() &&
           frame.DecodedBitmap().SharesPixelsWith(source_.pixels);
}

int Toptim2::FindSource(const TGIFImage& doc) const {
    if (IsSource(doc, source_.index)) return source_.index;
    for (int i = 0; i < doc.FrameCount(); ++i)
        if (IsSource(doc, i)) return i;
    return -1;
}

void Toptim2::FollowCurrentFrame() {
    if (!isVisible() || followPending_) return;
    followPending_ = true;
    // Not inside the editor's refresh that reported the change: a preview
    // lets events run, which must not happen in the middle of it.
    QTimer::singleShot(0, this, [this] {
        followPending_ = false;
        FollowNow();
    });
}

void Toptim2::FollowNow() {
    if (!isVisible() || (EditorBusy && EditorBusy())) return;
    TGIFImage* doc = document_ ? document_() : nullptr;
    if (!doc || IsSource(*doc, doc->CurrentIndex())) return;
    try {
        LoadSource(*doc);
    } catch (...) {
        Report(std::current_exception());
        return;
    }
    if (source_.revision && (!ImageGIF->Empty() || previewRunning_)) Preview();
    else ImageGIF->Clear();
}

bool Toptim2::PreviewIsCurrent() const {
    return afterValid_ && afterGeneration_ == generation_ && SameReduction(afterSettings_, SelectedSettings());
}

// The preview lets the window's events run from its progress: a choice made
// meanwhile stops it and starts again with the new choice; OK waits for it;
// Cancel stops it.
void Toptim2::Preview() {
    if (previewRunning_) {
        restartPreview_ = true;
        return;
    }
    const QPointer<Toptim2> alive(this);
    previewRunning_ = true;
    cancelPreview_ = false;
    std::exception_ptr error;
    do {
        restartPreview_ = false;
        error = nullptr;
        ImageGIF->Clear();
        afterValid_ = false;
        settings_ = SelectedSettings();
        // A dither or target chosen before any palette shows nothing yet.
        if (source_.pixels.Empty() || ComboBox1->currentIndex() < 0) break;
        // Copies: the picture and the settings may change while events run.
        const TBitmap picture = source_.pixels;
        const TColor transparent = source_.transparent;
        const ReductionSettings settings = settings_;
        const unsigned generation = generation_;
        const ProgressHandler progress = [this, alive](ProgressStage stage, int percent, const std::string&) {
            if (!alive) throw EAbort();
            ImportProgress(stage, percent);
            if (!alive || restartPreview_ || cancelPreview_) throw EAbort();
        };
        try {
            TBitmap reduced = ReducePicture(picture, transparent, settings, progress);
            if (!alive) return;
            if (restartPreview_ || cancelPreview_) continue;
            ImageGIF->SetPicture(std::move(reduced));
            afterValid_ = true;
            afterGeneration_ = generation;
            afterSettings_ = settings;
        } catch (const EAbort&) {
            if (!alive) return;
        } catch (...) {
            if (!alive) return;
            error = std::current_exception();
        }
        ProgressBar->setValue(0);
    } while (restartPreview_ && !cancelPreview_);
    previewRunning_ = false;
    // OK goes on only with a picture to apply: a preview that gave none
    // would otherwise be asked for again and again.
    const bool ok = okPending_ && afterValid_ && !cancelPreview_ && !error;
    okPending_ = false;
    cancelPreview_ = false;
    if (error) Report(error);
    else if (ok) Button1Click();
}

void Toptim2::ImportProgress(ProgressStage stage, int percent) {
    ProgressBar->setValue(stage == ProgressStage::Running ? percent : 0);
    // Keeps the window answering while a large picture is reduced.
    QCoreApplication::processEvents();
}

void Toptim2::Button1Click() {
    if (previewRunning_) {
        okPending_ = true;
        return;
    }
    TGIFImage* doc = document_ ? document_() : nullptr;
    if (!doc) return;
    // Without a palette there is nothing to reduce to (Enter may come while OK is disabled).
    if (ComboBox1->currentIndex() < 0) {
        if (Beep) Beep();
        return;
    }
    ReductionRequest request;
    switch (ComboBox3->currentIndex()) {
    case 0: {
        const int k = FindSource(*doc);
        if (k < 0) {
            // The frame the picture came from is gone without the dialog
            // hearing of it: show the current frame instead and let the user
            // look at it before anything is replaced.
            if (Beep) Beep();
            try {
                LoadSource(*doc);
            } catch (...) {
                Report(std::current_exception());
                return;
            }
            if (source_.revision) Preview();
            else ImageGIF->Clear();
            return;
        }
        if (source_.pixels.Empty()) { // a frame without pixels has nothing to reduce
            hide();
            return;
        }
        if (!PreviewIsCurrent()) {
            okPending_ = true;
            Preview();
            return;
        }
        request.target = ReductionRequest::Target::CurrentFrame;
        request.frameIndex = k;
        request.picture = ImageGIF->Picture();
        break;
    }
    case 1:
        settings_ = SelectedSettings();
        request.target = ReductionRequest::Target::AllFrames;
        request.settings = settings_;
        break;
    default:
        hide();
        return;
    }
    hide();
    // The editor shows the work's progress and hears Esc: it takes the keyboard.
    if (QWidget* editor = parentWidget()) editor->activateWindow();
    emit reductionRequested(request);
}

void Toptim2::Button2Click() {
    if (previewRunning_) cancelPreview_ = true;
    hide();
}

void Toptim2::Report(std::exception_ptr error) {
    if (OnError) OnError(error);
}

} // namespace korbelt

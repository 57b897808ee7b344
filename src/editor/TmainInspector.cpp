// The frame property inspector: its controls, filling them from the document,
// carrying each edit into the current frame, the colour pickers, and the
// wiring of the Animation dialog.
#include "Tmain.h"

#include "TPaletteForm.h"
#include "Tanim.h"
#include "KorbeltApplication.h"
#include "UiServices.h"
#include "commands/CommandRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace korbelt {

namespace {

constexpr int kMaxPosition = 32767;
// The delay is held in milliseconds in 16 bits: 6553 hundredths is the most
// that fits, so the field never shows a value the frame cannot keep.
constexpr int kMaxDelayHundredths = 65535 / 10;
constexpr size_t kMaxSubBlock = 255;

QString VersionText(GifVersion v) {
    switch (v) {
    case ver89a: return QStringLiteral("89a");
    case ver87a:
    case verNone: break; // a document without a version is written as 87a
    }
    return QStringLiteral("87a");
}

// Comments are bytes: UTF-8 where they are valid UTF-8, else the Cyrillic
// ANSI code page this program's files were written in.
QString DecodeCommentLine(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError()) return text;
    QStringDecoder cyrillic("windows-1251");
    if (!cyrillic.isValid()) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return cyrillic(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Text split at its line breaks (CR LF, CR or LF): the reader separates the
// comments of a file's end by one, and a memo shows each as a line break.
// Works alike on bytes and on their decoded text, since both encodings keep
// CR and LF as single units.
template <class Text>
std::vector<Text> SplitAtLineBreaks(const Text& text) {
    std::vector<Text> pieces;
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        pieces.push_back(text.substr(from, i - from));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        from = i + 1;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// One line of the memo and the bytes it was decoded from.
struct ShownLine {
    QString text;
    std::string bytes;
};

// The lines are joined by line breaks as a memo shows them; bytes and text
// split alike, so each shown line keeps the bytes it came from.
std::vector<ShownLine> ShownLines(const TextLines& lines) {
    std::string bytes;
    QString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            bytes += '\n';
            text += u'\n';
        }
        bytes += lines[i];
        text += DecodeCommentLine(lines[i]);
    }
    const std::vector<std::string> bytePieces = SplitAtLineBreaks(bytes);
    const std::vector<std::u16string> textPieces = SplitAtLineBreaks(text.toStdU16String());
    std::vector<ShownLine> shown;
    for (size_t i = 0; i < bytePieces.size() && i < textPieces.size(); ++i)
        shown.push_back({QString::fromStdU16String(textPieces[i]), bytePieces[i]});
    return shown;
}

// The lines as a memo shows them.
QString TextOfLines(const TextLines& lines) {
    QStringList shown;
    for (const ShownLine& line : ShownLines(lines)) shown << line.text;
    return shown.join(u'\n');
}

// One line of a memo in UTF-8. A line longer than one data sub-block is
// split at a character boundary, so no text is cut off when saved.
void AppendUtf8Line(const QString& line, TextLines& lines) {
    const QByteArray bytes = line.toUtf8();
    if (bytes.size() <= qsizetype(kMaxSubBlock)) {
        lines.emplace_back(bytes.constData(), size_t(bytes.size()));
        return;
    }
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = std::min(bytes.size(), from + qsizetype(kMaxSubBlock));
        while (end < bytes.size() && end > from && (uchar(bytes[end]) & 0xC0) == 0x80) --end;
        lines.emplace_back(bytes.constData() + from, size_t(end - from));
        from = end;
    }
}

// A memo's text as comment lines, where `old` is what the memo was showing.
// The decoding of old bytes is a guess (a Latin-1 comment reads as Cyrillic),
// so nothing the user left alone is encoded again: an unchanged text gives
// `old` itself, and every line still shown as it was, in order, keeps its
// bytes. Lines typed or changed are written as they are seen, in UTF-8.
TextLines EditedCommentLines(const QString& text, const TextLines& old) {
    if (text == TextOfLines(old)) return old;
    const std::vector<ShownLine> shown = ShownLines(old);
    TextLines lines;
    auto next = shown.begin();
    for (const QString& line : text.split(u'\n')) {
        const auto kept = std::find_if(next, shown.end(), [&line](const ShownLine& s) { return s.text == line; });
        if (kept == shown.end()) {
            AppendUtf8Line(line, lines);
            continue;
        }
        lines.push_back(kept->bytes);
        next = kept + 1;
    }
    return lines;
}

void SetSpinValue(QSpinBox& box, int value) {
    // Rewriting an unchanged value would move the cursor of a field being typed in.
    if (box.value() != value || box.cleanText().isEmpty()) box.setValue(value);
}

QLabel* InspectorLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QSpinBox* NumberField(QWidget* parent, const char* name, int maximum) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, maximum);
    box->setKeyboardTracking(true); // every keystroke reaches the frame
    box->setAccelerated(true);
    return box;
}

} // namespace

void Tmain::BuildInspector() {
    // A short window scrolls the inspector instead of being held tall by it.
    auto* outer = new QVBoxLayout(gr2);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(gr2);
    scroll->setObjectName(QStringLiteral("InspectorScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* inside = new QWidget(scroll);
    inside->setObjectName(QStringLiteral("InspectorControls"));
    scroll->setWidget(inside);
    auto* grid = new QGridLayout(inside);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    int row = 0;
    auto fieldRow = [&](QLabel* label, QWidget* field) {
        // Long captions (other languages) wrap rather than push the fields out of the group.
        label->setWordWrap(true);
        // The caption's key reaches its field; shown values take no focus and keep none.
        if (field->focusPolicy() != Qt::NoFocus) label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    };
    auto bevel = [&](const char* name) {
        auto* shown = new QLabel(QStringLiteral("0"), inside);
        shown->setObjectName(QLatin1String(name));
        shown->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        shown->setIndent(3);
        return shown;
    };
    wlabel = bevel("wlabel");
    Hlabel = bevel("Hlabel");
    fieldRow(InspectorLabel(inside, "Label8", "Image Width:  "), wlabel);
    fieldRow(InspectorLabel(inside, "Label11", "Image Height:  "), Hlabel);
    ImageLeft = NumberField(inside, "ImageLeft", kMaxPosition);
    ImageTop = NumberField(inside, "ImageTop", kMaxPosition);
    DelayTime = NumberField(inside, "DelayTime", kMaxDelayHundredths);
    fieldRow(InspectorLabel(inside, "Label9", "Left:  "), ImageLeft);
    fieldRow(InspectorLabel(inside, "Label10", "Top"), ImageTop);
    fieldRow(InspectorLabel(inside, "Label12", "Duration (0,01 s):  "), DelayTime);

    QLabel* disposalLabel = InspectorLabel(inside, "Label13", "Undraw Method");
    grid->addWidget(disposalLabel, row++, 0, 1, 2);
    DisposalCombo = new QComboBox(inside);
    DisposalCombo->setObjectName(QStringLiteral("DisposalCombo"));
    disposalLabel->setBuddy(DisposalCombo);
    for (int mode = 0; mode <= int(kLastDisposal); ++mode)
        DisposalCombo->addItem(QString::fromLatin1(DisposalName(Disposal(mode))));
    DisposalCombo->setCurrentIndex(0);
    grid->addWidget(DisposalCombo, row++, 0, 1, 2);

    TransBox = new QCheckBox(QStringLiteral("Transparency "), inside);
    TransBox->setObjectName(QStringLiteral("TransBox"));
    grid->addWidget(TransBox, row++, 0, 1, 2);
    TransColorLabel = InspectorLabel(inside, "TransColorLabel", "Transparent Color:  ");
    TransColorLabel->setEnabled(false);
    TransColor = new QLineEdit(inside);
    TransColor->setObjectName(QStringLiteral("TransColor"));
    TransColor->setReadOnly(true);
    TransColor->setFocusPolicy(Qt::NoFocus);
    TransColor->setEnabled(false);
    ShowColorInBox(*TransColor, clBlack, false);
    SpeedButton1 = new QPushButton(QStringLiteral(". . ."), inside);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFixedWidth(30);
    SpeedButton1->setAccessibleName(QStringLiteral("Transparent Color"));
    TransColorLabel->setBuddy(SpeedButton1);
    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(2);
    colorRow->addWidget(TransColor, 1);
    colorRow->addWidget(SpeedButton1);
    grid->addWidget(TransColorLabel, row++, 0, 1, 2);
    grid->addLayout(colorRow, row++, 0, 1, 2);

    QLabel* commentLabel = InspectorLabel(inside, "Label3", "Image Comment ");
    grid->addWidget(commentLabel, row++, 0, 1, 2);
    FrameComment = new QPlainTextEdit(inside);
    FrameComment->setObjectName(QStringLiteral("FrameComment"));
    commentLabel->setBuddy(FrameComment);
    FrameComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FrameComment->setTabChangesFocus(true);
    FrameComment->setMinimumHeight(40);
    // The memo takes what the rows above leave; its own wish for height would call for a scroll bar.
    FrameComment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    grid->addWidget(FrameComment, row, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(ImageLeft, &QSpinBox::valueChanged, this, &Tmain::TopLeftChange);
    connect(ImageTop, &QSpinBox::valueChanged, this, &Tmain::TopLeftChange);
    connect(DelayTime, &QSpinBox::valueChanged, this, &Tmain::DelayTimeChange);
    connect(DisposalCombo, &QComboBox::currentIndexChanged, this, &Tmain::DisposalComboChange);
    connect(TransBox, &QCheckBox::toggled, this, &Tmain::TransBoxClick);
    connect(FrameComment, &QPlainTextEdit::textChanged, this, &Tmain::CommentChange);
    connect(SpeedButton1, &QPushButton::clicked, this, &Tmain::SpeedButton1Click);

    // The Animation dialog exists for the whole run, so the language reaches it like every window.
    anim_ = new Tanim(this);
    connect(anim_, &Tanim::backgroundColorRequested, this, [this] {
        PickBackgroundColor(anim_);
        anim_->ShowChosenBackground(session_->Document().BackgroundColor());
    });
    connect(anim_, &Tanim::confirmed, this, &Tmain::AnimationConfirmed);
}

void Tmain::UpdateInspector() {
    const FlagGuard filling(fillingInspector_, true);
    ShowAnimationFields();
    const TGIFImage& doc = session_->Document();
    const int current = doc.CurrentIndex();
    if (current < 0 || current >= doc.FrameCount()) {
        FrameComment->clear();
        wlabel->setText(QStringLiteral("0"));
        Hlabel->setText(QStringLiteral("0"));
        return;
    }
    const TGIFFrame& frame = doc.FrameAt(current);
    const TextLines* comment = frame.Comment();
    const QString text = comment ? TextOfLines(*comment) : QString();
    if (FrameComment->toPlainText() != text) FrameComment->setPlainText(text);
    wlabel->setText(QString::number(frame.PixelWidth()));
    Hlabel->setText(QString::number(frame.PixelHeight()));
    SetSpinValue(*ImageLeft, frame.LeftTop().x);
    SetSpinValue(*ImageTop, frame.LeftTop().y);
    SetSpinValue(*DelayTime, frame.DelayMs() / 10);
    // Modes 4..7 from files show as "Undefined" and stay in the frame until another item is picked.
    DisposalCombo->setCurrentIndex(frame.DisposalMethod() > kLastDisposal ? 0 : frame.DisposalMode());
    const TColor transparency = frame.TransparencyColor();
    TransBox->setChecked(transparency != clNone);
    TransColor->setEnabled(TransBox->isChecked());
    TransColorLabel->setEnabled(TransBox->isChecked());
    ShowColorInBox(*TransColor, transparency, TransColor->isEnabled());
}

void Tmain::ShowAnimationFields() {
    const TGIFImage& doc = session_->Document();
    anim_->ShowFields({doc.LogicalWidth(), doc.LogicalHeight(), doc.FrameCount(), VersionText(doc.Version()),
                       doc.BackgroundColor(), doc.LoopOn(), doc.LoopCount()});
}

bool Tmain::InspectorEditAllowed() const {
    return !session_->IsLoading() && !fillingInspector_ && session_->Document().CurrentIndex() >= 0 &&
           session_->Document().CurrentIndex() < session_->Document().FrameCount();
}

// The frame's setters refreshed the strip and the inspector; what they do not
// refresh follows here: the total time and screen size in the status bar.
void Tmain::AfterInspectorEdit() {
    UpdateStatusBar();
    UpdateTitle();
}

// A change that is no row of the table (a dialog's OK, a drop, an inspector
// edit): refused with a beep while other work runs; its error, if any, is
// shown over the window it came from.
bool Tmain::Change(const ChangeRules& rules, const std::function<void()>& work, QWidget* errorParent) {
    try {
        return RunChange(*context_, rules, work);
    } catch (...) {
        ReportException(&ui_, errorParent ? errorParent : this, std::current_exception(), &texts_);
        return false;
    }
}

// An inspector edit is a change without an undo step.
void Tmain::EditDocument(const std::function<void()>& work) { Change({}, work); }

TGIFFrame& Tmain::CurrentFrame() { return session_->Document().FrameAt(session_->Document().CurrentIndex()); }

void Tmain::TopLeftChange() {
    if (!InspectorEditAllowed() || ImageLeft->cleanText().isEmpty() || ImageTop->cleanText().isEmpty()) return;
    if (CurrentFrame().LeftTop() == TPoint{ImageLeft->value(), ImageTop->value()}) return;
    EditDocument([this] {
        session_->SetModified(true);
        CurrentFrame().SetLeftTop(ImageLeft->value(), ImageTop->value()); // the screen grows to hold the frame
        AfterInspectorEdit();
    });
}

void Tmain::DelayTimeChange() {
    if (!InspectorEditAllowed() || DelayTime->cleanText().isEmpty()) return;
    const auto ms = uint16_t(DelayTime->value() * 10);
    if (CurrentFrame().DelayMs() == ms) return;
    EditDocument([this, ms] {
        session_->SetModified(true);
        CurrentFrame().SetDelayMs(ms);
        AfterInspectorEdit();
    });
}

void Tmain::DisposalComboChange() {
    if (!InspectorEditAllowed() || DisposalCombo->currentIndex() < 0) return;
    const auto mode = uint8_t(DisposalCombo->currentIndex());
    if (CurrentFrame().DisposalMode() == mode) return;
    EditDocument([this, mode] {
        session_->SetModified(true);
        CurrentFrame().SetDisposalMode(mode);
        AfterInspectorEdit();
    });
}

void Tmain::TransBoxClick() {
    TransColor->setEnabled(TransBox->isChecked());
    TransColorLabel->setEnabled(TransBox->isChecked());
    if (!InspectorEditAllowed() || TransBox->isChecked()) return; // checking alone sets no colour
    if (CurrentFrame().TransparencyColor() == clNone) return;
    EditDocument([this] {
        session_->SetModified(true);
        CurrentFrame().SetTransparencyColor(clNone);
        AfterInspectorEdit();
    });
}

void Tmain::CommentChange() {
    if (!InspectorEditAllowed()) return;
    const QString text = FrameComment->toPlainText();
    const TextLines* old = CurrentFrame().Comment();
    if (!old && text.isEmpty()) return;
    TextLines lines = EditedCommentLines(text, old ? *old : TextLines{});
    if (old && *old == lines) return;
    EditDocument([this, &lines] {
        // The comment setter does not notify: nothing else on the screen shows it.
        CurrentFrame().SetCommentLines(lines);
        session_->SetModified(true);
    });
}

void Tmain::PickTransparentColor() {
    const int current = session_->Document().CurrentIndex();
    if (session_->IsLoading() || current < 0 || current >= session_->Document().FrameCount()) {
        ui_.Beep();
        return;
    }
    const TColor old = session_->Document().FrameAt(current).TransparencyColor();
    const TColor chosen = PickPaletteColor(this, ui_, DocumentPalette(session_->Document()), old,
                                           [this](QWidget& picker) { ApplyTextsOfWindowMadeNow(picker); });
    EditDocument([&] {
        // The picker is modal, but the document is asked again rather than trusted across it.
        TGIFImage& doc = session_->Document();
        if (chosen == old || doc.CurrentIndex() != current || current >= doc.FrameCount()) return;
        session_->SetModified(true);
        doc.FrameAt(current).SetTransparencyColor(chosen);
        AfterInspectorEdit();
    });
}

void Tmain::PickBackgroundColor(QWidget* opener) {
    if (session_->IsLoading()) {
        ui_.Beep();
        return;
    }
    const TColor old = session_->Document().BackgroundColor();
    const TColor chosen = PickPaletteColor(opener ? opener : this, ui_, DocumentPalette(session_->Document()), old,
                                           [this](QWidget& picker) { ApplyTextsOfWindowMadeNow(picker); });
    if (chosen == old) return;
    EditDocument([&] {
        session_->SetModified(true);
        session_->Document().SetBackgroundColor(chosen);
    });
}

void Tmain::ShowAnimationDialog() {
    ShowAnimationFields();
    anim_->TrailingComment->setPlainText(TextOfLines(session_->Document().ClosingComment()));
    if (!anim_->isVisible()) {
        anim_->adjustSize();
        if (const QScreen* screen = this->screen())
            anim_->move(screen->availableGeometry().center() - QPoint(anim_->width() / 2, anim_->height() / 2));
    }
    anim_->show();
    anim_->raise();
    anim_->activateWindow();
}

// OK of the Animation dialog: a change whose undo step was taken when the
// dialog opened. Refused (with a beep) while another operation reads or
// writes the document; the dialog stays open with what was typed.
void Tmain::AnimationConfirmed(const QString& trailingComment, bool loopOn, int loopCount) {
    bool done = false;
    EditDocument([&] {
        TGIFImage& doc = session_->Document();
        doc.SetClosingComment(trailingComment.isEmpty() ? TextLines{} : EditedCommentLines(trailingComment, doc.ClosingComment()));
        doc.SetLoopCount(uint16_t(std::clamp(loopCount, 0, Tanim::kMaxRepeatCount)));
        doc.SetLoopOn(loopOn);
        session_->SetModified(true);
        done = true;
    });
    if (!done) return;
    anim_->hide();
    SetStatusText(0, Message(msgIdle));
    RepaintThumbnails();
    UpdateTitle();
    UpdateCommandStates();
    UpdateStatusBar();
}

} // namespace korbelt

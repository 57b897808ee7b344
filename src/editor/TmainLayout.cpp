// Building the main window: the strip of thumbnail cells, the inspector
// group, the progress bar and the status bar.
#include "TmainContext.h"
#include "video/AviWriter.h"

#include "EditorIcons.h"
#include "PaintBox.h"
#include "UiServices.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include "ProgressBar.h"
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace korbelt {

namespace {
// The window's starting size; the constructor centres that size on the primary screen, and the
// splitter gives the strip what the inspector leaves, 560 - 231 = 329 pixels.
constexpr int kDesignedWidth = 560, kDesignedHeight = 624;
constexpr int kInspectorWidth = 231;
constexpr int kLabelRowHeight = 25;
// Minimum widths of the status bar panels, read as kPanelWidths[i] for each entry of panels_, so
// panels_ must hold no more than five.
constexpr std::array<int, 5> kPanelWidths{150, 70, 60, 80, 50};
} // namespace

// The order of steps matters: the context takes references to the session and services made just
// before it, and the tool bars and menus take their actions from commandActions_, so
// BuildCommandActions must run first or CommandAction gives null. PopupMenu1 is only read when a
// cell is right-clicked, so it can be built after the cells. FormCreate runs last, when every
// widget exists.
Tmain::Tmain(const QStringList& arguments, UiServices& ui, QWidget* parent)
    : QMainWindow(parent), ui_(ui), arguments_(arguments) {
    setObjectName(QStringLiteral("main"));
    // The session exists for the whole life of the window; start-up finds its document empty.
    session_ = std::make_unique<DocumentSession>(texts_);
    services_ = std::make_unique<Services>(*this);
    context_ = std::make_unique<CommandContext>(*session_, *services_, *services_, ui_, texts_);
    ConnectSession();
    RegisterDialogs();
    BuildCommandActions();
    BuildToolBars();
    BuildClientArea();
    BuildStatusBar();
    BuildMenus();
    BuildPopupMenu();

    // The timer gets its one-second interval and handler here but is not started here.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tmain::Timer1Timer);

    resize(kDesignedWidth, kDesignedHeight);
    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kDesignedWidth / 2, kDesignedHeight / 2));
    }
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    FormCreate();
}

// session_ is a member and is destroyed only after this body, so it is still alive to be
// disconnected here.
Tmain::~Tmain() {
    FormDestroy();
    // Painting and notifications must not reach a half-destroyed window.
    session_->disconnect(this);
    session_->SetProgressReaction(nullptr);
    qApp->removeEventFilter(this);
}

void Tmain::BuildClientArea() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    Splitter1->setOpaqueResize(false); // drawn as a line while dragging
    Splitter1->setChildrenCollapsible(false);

    gp1 = new QGroupBox(QStringLiteral("Frame's"), Splitter1);
    gp1->setObjectName(QStringLiteral("gp1"));
    auto* strip = new QHBoxLayout(gp1);
    strip->setContentsMargins(4, 4, 4, 4);
    strip->setSpacing(0);
    ap1 = new QWidget(gp1);
    ap1->setObjectName(QStringLiteral("ap1"));
    ap1->installEventFilter(this); // every resize lays out the cells again
    ImageScroll = new QScrollBar(Qt::Vertical, gp1);
    ImageScroll->setObjectName(QStringLiteral("ImageScroll"));
    ImageScroll->setFixedWidth(16);
    // Starts with an empty range and disabled; a single step moves one, a page moves four, the
    // number of cells built below.
    ImageScroll->setPageStep(4);
    ImageScroll->setSingleStep(1);
    ImageScroll->setRange(0, 0);
    ImageScroll->setEnabled(false);
    ImageScroll->setFocusPolicy(Qt::StrongFocus);
    connect(ImageScroll, &QScrollBar::valueChanged, this, [this] { ImageScrollChange(); });
    strip->addWidget(ap1, 1);
    strip->addWidget(ImageScroll);
    // Cells are tagged 0 to 3, and their object names are numbered 1 to 4.
    for (int tag = 0; tag < 4; ++tag) cells_[size_t(tag)] = BuildCell(tag);

    gr2 = new QGroupBox(QStringLiteral("Object Inspector"), Splitter1);
    gr2->setObjectName(QStringLiteral("gr2"));
    gr2->setMinimumWidth(120);
    BuildInspector();

    Splitter1->addWidget(gp1);
    Splitter1->addWidget(gr2);
    // When the window is resized, the strip takes the change and the inspector keeps its width.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({kDesignedWidth - kInspectorWidth, kInspectorWidth});

    // The progress bar sits under the splitter and takes no stretch, so the splitter gets all the
    // extra height.
    Progress = new TProgressBar(central);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setFixedHeight(15);

    column->addWidget(Splitter1, 1);
    column->addWidget(Progress);
    setCentralWidget(central);
}

// The tag is 0-based and the names are 1-based: tag 2 gives "p3", "Frame3", "PaintBox3" and "No3".
// The paint box keeps the tag, and its paint and mouse callbacks hand the box itself to Tmain, so
// one handler serves all four cells.
Tmain::Cell Tmain::BuildCell(int tag) {
    const int n = tag + 1;
    auto named = [n](QWidget* w, const char* pattern) {
        w->setObjectName(QString::asprintf(pattern, n));
        return w;
    };
    Cell cell;
    cell.panel = named(new QWidget(ap1), "p%d");
    auto* column = new QVBoxLayout(cell.panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    cell.frame = static_cast<QFrame*>(named(new QFrame(cell.panel), "Frame%d"));
    cell.frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* inside = new QVBoxLayout(cell.frame);
    inside->setContentsMargins(1, 1, 1, 1);
    cell.box = static_cast<TPaintBox*>(named(new TPaintBox(tag, cell.frame), "PaintBox%d"));
    cell.box->setContextMenuPolicy(Qt::CustomContextMenu);
    cell.box->OnPaint = [this](TPaintBox& box, QPainter& painter) { PaintBoxPaint(box, painter); };
    cell.box->OnMouseDown = [this](TPaintBox& box) { PaintBoxMouseDown(box); };
    // The click point is mapped to screen coordinates, so the menu opens under the pointer.
    connect(cell.box, &QWidget::customContextMenuRequested, this,
            [this, box = cell.box](const QPoint& at) { PopupMenu1->popup(box->mapToGlobal(at)); });
    inside->addWidget(cell.box);
    column->addWidget(cell.frame, 1);

    auto* labels = new QWidget(cell.panel);
    // The label row keeps a fixed height so the framed paint box above takes all the cell's spare
    // height.
    labels->setFixedHeight(kLabelRowHeight);
    auto* row = new QHBoxLayout(labels);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);
    cell.frameLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Frame #"), labels), "Frame%dLbl"));
    cell.frameLabel->setMinimumWidth(39);
    cell.number = static_cast<QLabel*>(named(new QLabel(labels), "No%d"));
    cell.number->setMinimumWidth(24);
    cell.number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell.clock = static_cast<QLabel*>(named(new QLabel(labels), "img_l%d"));
    cell.clock->setFixedWidth(36);
    cell.clock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The clock picture is 3 pixels shorter than the row: 25 - 3 = 22.
    cell.clock->setPixmap(AlarmClockPicture(kLabelRowHeight - 3));
    cell.time = static_cast<QLabel*>(named(new QLabel(labels), "time_l%d"));
    cell.time->setMinimumWidth(24);
    cell.time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(cell.frameLabel);
    row->addWidget(cell.number);
    row->addStretch(1);
    row->addWidget(cell.clock);
    row->addWidget(cell.time);
    column->addWidget(labels);
    // A new cell shows none of its labels.
    for (QWidget* w : {static_cast<QWidget*>(cell.frameLabel), static_cast<QWidget*>(cell.number),
                       static_cast<QWidget*>(cell.clock), static_cast<QWidget*>(cell.time)})
        w->setVisible(false);
    return cell;
}

// Each entry of panels_ gets one sunken label. Only the last one gets stretch 1 and takes the
// bar's remaining width; the others stay at their minimum widths.
void Tmain::BuildStatusBar() {
    st1 = new QStatusBar(this);
    st1->setObjectName(QStringLiteral("st1"));
    st1->setSizeGripEnabled(true);
    for (size_t i = 0; i < panels_.size(); ++i) {
        auto* panel = new QLabel(st1);
        panel->setObjectName(QStringLiteral("st1Panel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumWidth(kPanelWidths[i]);
        panel->setIndent(2);
        st1->addWidget(panel, i + 1 == panels_.size() ? 1 : 0);
        panels_[i] = panel;
    }
    setStatusBar(st1);
}

// Panel 0's text is stored in stateText_ before the range check. A panel outside panels_ changes
// no label.
void Tmain::SetStatusText(int panel, const QString& text) {
    if (panel == 0) stateText_ = text;
    if (panel >= 0 && panel < int(panels_.size())) panels_[size_t(panel)]->setText(text);
}

// A panel outside panels_ gives an empty string.
QString Tmain::StatusPanelText(int panel) const {
    return panel >= 0 && panel < int(panels_.size()) ? panels_[size_t(panel)]->text() : QString();
}

} // namespace korbelt

/*
 * Colour helpers and a modal palette picker. PickPaletteColor builds a TPaletteForm, lets the
 * caller adjust it, preselects the entry nearest the given colour and returns the chosen colour
 * only on OK. The form copies at most TColorGrid::kCells entries, fills the rest of the grid with
 * black, and relays the grid's cellSelected signal to its label. TColorGrid paints every cell with
 * a sunken frame, tracks one selected cell, and moves it by mouse or keys through SetCell, which
 * clamps, updates the accessible description and emits the signal.
 */
#include "TPaletteForm.h"

#include "UiServices.h"
#include "document/GIFImage.h"
#include "platform/picture/Palettes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace korbelt {

namespace {

QColor ToQColor(TColor c) {
    // ColorToRGB runs first so that special colour values resolve to plain RGB before the channels
    // are split.
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Black on light colours, white on dark ones (perceived brightness).
QColor ReadableOn(TColor c) {
    const TColor rgb = ColorToRGB(c);
    // The weights sum to 1000. Red (255,0,0) scores 76 and gets white; yellow (255,255,0) scores
    // 225 and gets black.
    const int brightness = (299 * GetRValue(rgb) + 587 * GetGValue(rgb) + 114 * GetBValue(rgb)) / 1000;
    return brightness >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

QString ColorToHtml(TColor color) {
    const TColor rgb = ColorToRGB(color);
    // Each channel becomes two zero-padded hex digits, upper-cased: (10,200,255) gives "#0AC8FF".
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(rgb), 2, 16, QLatin1Char('0'))
        .toUpper();
}

void ShowColorInBox(QLineEdit& box, TColor color, bool withText) {
    // The palette starts from the parent's, so clNone or clDefault returns the box to its
    // surroundings' look; without a parent, the style's standard palette is used.
    QPalette palette = box.parentWidget() ? box.parentWidget()->palette() : box.style()->standardPalette();
    if (color != clNone && color != clDefault) {
        palette.setColor(QPalette::Base, ToQColor(color));
        palette.setColor(QPalette::Text, ReadableOn(color));
    }
    box.setPalette(palette);
    // Passing withText as false shows the colour as the box's background only.
    box.setText(withText && color != clNone && color != clDefault ? ColorToHtml(color) : QString());
}

// A frame read from a file has the colour table it was encoded with; a
// picture not yet encoded has its own palette only when it is indexed.
std::vector<RGBQuad> DocumentPalette(const TGIFImage& doc) { return doc.PaletteEntries(); }

TColor PickPaletteColor(QWidget* parent, UiServices& ui, const std::vector<RGBQuad>& palette, TColor color,
                        const std::function<void(QWidget&)>& prepare) {
    // An empty palette opens no dialog; the caller gets back the colour it passed in.
    if (palette.empty()) {
        ui.Beep();
        return color;
    }
    TPaletteForm form(parent, palette);
    // prepare runs before Preselect, so a caption set there is shown with the preselected cell.
    if (prepare) prepare(form);
    form.Preselect(color);
    // Cancel, Esc or closing the window all return the original colour.
    if (ui.RunModal(form) != QDialog::Accepted) return color;
    return form.SelectedColor();
}

// ---- the grid ----

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorGrid"));
    setAccessibleName(QStringLiteral("Palette"));
    setFocusPolicy(Qt::StrongFocus);
    // The size is fixed once, from kColumns, kCellSize and RowCount().
    setFixedSize(sizeHint());
}

QSize TColorGrid::sizeHint() const { return {kColumns * kCellSize, RowCount() * kCellSize}; }

void TColorGrid::SetColors(const std::array<TColor, kCells>& colors) {
    colors_ = colors;
    update();
}

void TColorGrid::SetCell(int row, int col) {
    row = std::clamp(row, 0, RowCount() - 1);
    col = std::clamp(col, 0, kColumns - 1);
    // After clamping, a cell past the last entry, in a partly filled last row, is refused: the
    // selection stays put and no signal is emitted.
    if (row * kColumns + col >= kCells) return;
    const bool moved = row != row_ || col != col_;
    row_ = row;
    col_ = col;
    // The chosen entry in words, for whoever cannot see the grid.
    setAccessibleDescription(QStringLiteral("%1: %2").arg(row * kColumns + col).arg(ColorToHtml(CellColor(row, col))));
    // Repainting happens only on a move, but the signal is always emitted, so listeners refresh
    // even when the same cell is set again.
    if (moved) update();
    emit cellSelected(row_, col_);
}

void TColorGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button), shadow = pal.color(QPalette::Dark),
                 light = pal.color(QPalette::Light);
    // All kCells cells are painted; cells beyond the palette show the black the form filled them
    // with.
    for (int i = 0; i < kCells; ++i) {
        const int row = i / kColumns, col = i % kColumns;
        QRect cell(col * kCellSize, row * kCellSize, kCellSize, kCellSize);
        p.fillRect(cell, face);
        // This leaves a one-pixel border of the face colour around each cell.
        cell.adjust(1, 1, -1, -1);
        // A sunken frame two pixels wide: shadow above and left, highlight below and right.
        for (int ring = 0; ring < 2; ++ring) {
            p.fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), shadow);
            p.fillRect(QRect(cell.left(), cell.top(), 1, cell.height()), shadow);
            p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), light);
            p.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), light);
            // Each ring shrinks the rectangle by one pixel a side, so the swatch ends up inset by
            // three: a cell of S pixels has a swatch of S-6.
            cell.adjust(1, 1, -1, -1);
        }
        p.fillRect(cell, ToQColor(colors_[size_t(i)]));
        if (row == row_ && col == col_) {
            // The selected cell's focus rectangle, one pixel further in; kept
            // visible without the focus too, so the choice always shows.
            QPen pen(ReadableOn(colors_[size_t(i)]), 1, hasFocus() ? Qt::DotLine : Qt::SolidLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen covers the right and bottom edges one pixel further out, hence -2
            // there to keep the rectangle inset by one pixel on all four sides.
            p.drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
}

void TColorGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Pixel coordinates divide into row and column; SetCell refuses cells past the last entry.
    if (event->button() == Qt::LeftButton && rect().contains(at)) SetCell(at.y() / kCellSize, at.x() / kCellSize);
    QWidget::mousePressEvent(event);
}

void TColorGrid::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left: SetCell(row_, col_ - 1); break;
    case Qt::Key_Right: SetCell(row_, col_ + 1); break;
    case Qt::Key_Up: SetCell(row_ - 1, col_); break;
    case Qt::Key_Down: SetCell(row_ + 1, col_); break;
    // PageUp and PageDown jump to the first and last row in the same column.
    case Qt::Key_PageUp: SetCell(0, col_); break; // the whole grid is one page
    case Qt::Key_PageDown: SetCell(RowCount() - 1, col_); break;
    // Home and End go to the row's ends; with Ctrl, they go to the top-left or bottom-right
    // corner.
    case Qt::Key_Home: SetCell(ctrl ? 0 : row_, 0); break;
    case Qt::Key_End: SetCell(ctrl ? RowCount() - 1 : row_, kColumns - 1); break;
    default: QWidget::keyPressEvent(event); return; // Enter and Esc reach the dialog's buttons
    }
    // Accepting keeps handled keys from reaching the dialog.
    event->accept();
}

void TColorGrid::focusInEvent(QFocusEvent* event) {
    // The repaint switches the focus rectangle between dotted and solid.
    update();
    QWidget::focusInEvent(event);
}

void TColorGrid::focusOutEvent(QFocusEvent* event) {
    // Same as above, for losing focus.
    update();
    QWidget::focusOutEvent(event);
}

// ---- the window ----

TPaletteForm::TPaletteForm(QWidget* parent, const std::vector<RGBQuad>& palette) : QDialog(parent) {
    setObjectName(QStringLiteral("PaletteForm"));
    setWindowTitle(QStringLiteral("Palette"));
    // A picker asked for by a dialog kept above the editor must stay above
    // that dialog too, or it opens behind it, out of reach.
    Qt::WindowFlags flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    // The test uses the parent's top-level window, since a child widget never carries the
    // stays-on-top flag itself.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setModal(true);

    // Palettes of more than 256 entries show their first 256.
    count_ = int(std::min<size_t>(palette.size(), TColorGrid::kCells));
    // entries_ holds only the shown entries, so the nearest-index search in Preselect always lands
    // on a grid cell.
    entries_.assign(palette.begin(), palette.begin() + count_);
    std::array<TColor, TColorGrid::kCells> colors{};
    // Cells beyond the palette read black.
    colors.fill(clBlack);
    for (int i = 0; i < count_; ++i) colors[size_t(i)] = ColorOf(entries_[size_t(i)]);

    auto* gridPanel = new QFrame(this);
    gridPanel->setObjectName(QStringLiteral("Panel1"));
    auto* gridBorder = new QVBoxLayout(gridPanel);
    gridBorder->setContentsMargins(5, 5, 5, 5);
    ColorGrid = new TColorGrid(gridPanel);
    ColorGrid->SetColors(colors);
    gridBorder->addWidget(ColorGrid);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("Panel2"));
    auto* buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(4, 5, 5, 5);
    OkBtn = new QPushButton(QStringLiteral("OK"), buttons);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // Enter accepts the dialog.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), buttons);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Cancel never takes over as default on focus, so Enter still means OK.
    CancelBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    buttonColumn->addWidget(OkBtn);
    buttonColumn->addWidget(CancelBtn);
    // The stretch keeps the buttons at the top of their column.
    buttonColumn->addStretch(1);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setContentsMargins(5, 0, 5, 5);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(gridPanel);
    top->addWidget(buttons);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addWidget(Label1);
    // The client area fits the grid and the buttons exactly.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(ColorGrid, &TColorGrid::cellSelected, this, &TPaletteForm::ShowCellColor);
    // The label is filled for the grid's initial cell before any Preselect.
    ShowCellColor();
    // Focus goes to the grid so the arrow keys work at once.
    ColorGrid->setFocus();
}

void TPaletteForm::Preselect(TColor color) {
    // A negative index from the search is taken as 0.
    const int index = std::max(0, NearestPaletteIndex(entries_, ColorToRGB(color)));
    ColorGrid->SetCell(index / TColorGrid::kColumns, index % TColorGrid::kColumns);
    // This also covers SetCell returning early without emitting the signal.
    ShowCellColor();
}

void TPaletteForm::SetColorCaption(const QString& caption) {
    colorCaption_ = caption;
    ShowCellColor();
}

// The label shows the caption, if any, followed directly by the colour in "#RRGGBB" form.
void TPaletteForm::ShowCellColor() { Label1->setText(colorCaption_ + ColorToHtml(SelectedColor())); }

} // namespace korbelt

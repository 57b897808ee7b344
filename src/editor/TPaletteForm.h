#pragma once
// The palette picker and the colour routines around it: the text of a colour,
// the boxes that show a colour, and the modal choice of a palette entry.
#include "platform/picture/Color.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korbelt {

class TGIFImage;
class UiServices;

// "#" and red, green, blue as two upper-case hexadecimal digits each; system
// colours are resolved first.
QString ColorToHtml(TColor color);

// A read-only box showing a colour as its background, and as "#RRGGBB" text
// when `withText` is set, in black or white, whichever reads on that colour.
// None shows the box's ordinary background and no text.
void ShowColorInBox(QLineEdit& box, TColor color, bool withText);

// The palette the pickers offer: that of the current frame's picture (the
// first frame's without a current one); empty when the picture has none.
std::vector<RGBQuad> DocumentPalette(const TGIFImage& document);

// Lets the user choose an entry of `palette` (the first 256 entries) in a
// modal picker, the entry nearest to `color` preselected. Returns the chosen
// entry's colour, or `color` when the picker is cancelled or closed. Without
// a palette it only beeps and returns `color`.
// `prepare` gets the picker once it is made (the interface texts).
TColor PickPaletteColor(QWidget* parent, UiServices& ui, const std::vector<RGBQuad>& palette, TColor color,
                        const std::function<void(QWidget&)>& prepare = {});

// The owner-drawn grid of the picker: 16 columns of 18 x 18 cells, one cell
// per entry, moved through with the mouse and the arrow, Home, End, Page Up
// and Page Down keys.
class TColorGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 16, kCellSize = 18, kCells = 256;

    explicit TColorGrid(QWidget* parent);
    void SetColors(const std::array<TColor, kCells>& colors);
    int Row() const { return row_; }
    int Col() const { return col_; }
    int RowCount() const { return kCells / kColumns + (kCells % kColumns ? 1 : 0); }
    void SetCell(int row, int col);
    TColor CellColor(int row, int col) const { return colors_[size_t(row * kColumns + col)]; }
    QSize sizeHint() const override;

signals:
    void cellSelected(int row, int col);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::array<TColor, kCells> colors_{};
    int row_ = 0, col_ = 0;
};

class TPaletteForm : public QDialog {
    Q_OBJECT
public:
    // Holds a copy of the first 256 entries; the cells past the palette's own entries are black.
    TPaletteForm(QWidget* parent, const std::vector<RGBQuad>& palette);

    TColorGrid* ColorGrid = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QLabel* Label1 = nullptr;

    // Selects the cell of the entry nearest to `color` (the first cell for none).
    void Preselect(TColor color);
    TColor SelectedColor() const { return ColorGrid->CellColor(ColorGrid->Row(), ColorGrid->Col()); }
    int EntryCount() const { return count_; }
    // The words before the chosen colour's text, in the interface language.
    void SetColorCaption(const QString& caption);

private:
    void ShowCellColor();
    QString colorCaption_ = QStringLiteral("Color: ");

    std::vector<RGBQuad> entries_;
    int count_ = 0;
};

} // namespace korbelt

/*
 * Lays an animation's frames out on the printer in reading order, each image above its caption,
 * cells filling a row left to right, then a new row, then a new page. The whole layout is repeated
 * for each copy the printer cannot make itself. `step` is called once per printed frame, and any
 * exception from it or from drawing aborts the job before being passed on.
 */
#include "FramePrinting.h"

#include "FrameEditing.h"
#include "platform/Errors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace korbelt {

void PrintFrames(TGIFImage& doc, QPrinter& printer, const QString& caption, const std::function<void(int)>& step) {
    const int count = doc.FrameCount();
    if (count == 0) return;
    // A printer that makes copies itself gets one pass, otherwise the layout is repeated copyCount
    // times, each starting on a new page.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer)) throw EWriteError("The printer could not be started");
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // pixels stay pixels
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);
    // Measured on the printer so widths and heights are in printer pixels, like `area`.
    const QFontMetrics metrics(font, &printer);
    const QRect area(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    // A picture's pixel is printed the size it has on a 96 dpi screen.
    const double pixel = printer.resolution() / 96.0;
    // A quarter inch between cells, for example 150 printer pixels at 600 dpi.
    const int gap = printer.resolution() / 4;
    const int captionHeight = metrics.height() + metrics.descent();

    int done = 0;
    try {
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0) printer.newPage();
        int x = 0, y = 0, rowHeight = 0;
        for (int i = 0; i < count; ++i) {
            const TGIFFrame& frame = doc.FrameAt(i);
            const QImage image = SeeThroughImage(frame);
            const QString text = caption.arg(i + 1).arg(count).arg(frame.DelayMs());
            // Larger than the page: shrunk to fit, keeping its proportions.
            double scale = pixel;
            // Example: a 100-pixel-wide frame at 600 dpi wants 625, but a 400-wide page gives a
            // scale of 4.
            scale = std::min(scale, double(area.width()) / std::max(1, image.width()));
            scale = std::min(scale, double(std::max(1, area.height() - captionHeight)) / std::max(1, image.height()));
            const int w = std::max(1, int(std::lround(image.width() * scale)));
            const int h = std::max(1, int(std::lround(image.height() * scale)));
            // The caption may widen the cell beyond the image but never beyond the page.
            const int cellWidth = std::max(w, std::min(area.width(), metrics.horizontalAdvance(text)));
            const int cellHeight = h + captionHeight;
            // Only a cell that is not first in its row wraps, so one wider than the page is still
            // placed.
            if (x > 0 && x + cellWidth > area.width()) {
                x = 0;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            // Only a cell below the top breaks the page, so one taller than the page still prints.
            if (y > 0 && y + cellHeight > area.height()) {
                printer.newPage();
                y = 0;
            }
            painter.drawImage(QRect(x, y, w, h), image);
            painter.drawText(QRect(x, y + h, cellWidth, captionHeight), Qt::AlignLeft | Qt::AlignBottom, text);
            x += cellWidth + gap;
            rowHeight = std::max(rowHeight, cellHeight);
            // Progress over all copies: with 3 frames and 2 copies, the third frame reports 50.
            step(int(std::lround(double(++done) * 100.0 / (double(count) * copies))));
        }
    }
    } catch (...) {
        printer.abort(); // a stopped job prints nothing
        throw;
    }
    painter.end();
}

} // namespace korbelt

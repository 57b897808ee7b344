/*
 * Copies pixels between TBitmap and QImage row by row. 8-bit bitmaps keep their indexes and
 * palette; everything else passes through 32-bit BGRA rows.
 */
#include "QtImage.h"

#include <cstring>

namespace korbelt {

QImage ToQImage(const TBitmap& bitmap) {
    if (bitmap.Empty()) return {};
    const int w = bitmap.Width(), h = bitmap.Height();
    if (bitmap.GetPixelFormat() == PixelFormat::pf8bit) {
        QImage img(w, h, QImage::Format_Indexed8);
        QList<QRgb> table;
        // The table is padded to 256 entries so that every possible byte value has a colour, even
        // when the palette is shorter.
        for (const auto& q : bitmap.Palette()) table.push_back(qRgb(q.red, q.green, q.blue));
        while (table.size() < 256) table.push_back(qRgb(0, 0, 0));
        img.setColorTable(table);
        // Each pixel is one byte, so each row copies exactly w bytes; any padding at the row ends
        // is not copied.
        for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), bitmap.ConstScanLine(y), size_t(w));
        return img;
    }
    const bool alpha = bitmap.AlphaDefined() && bitmap.BitsPerPixel() == 32;
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) bitmap.ReadRowBGRA(y, 0, w, reinterpret_cast<uint32_t*>(img.scanLine(y)));
    return img;
}

TBitmap FromQImage(const QImage& image) {
    if (image.isNull()) return {};
    const bool alpha = image.hasAlphaChannel();
    // Converting first lets every source format be read as 32-bit rows.
    QImage src = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    TBitmap out(w, h, alpha ? PixelFormat::pf32bit : PixelFormat::pf24bit);
    out.SetAlphaDefined(alpha);
    for (int y = 0; y < h; ++y) out.WriteRowBGRA(y, 0, w, reinterpret_cast<const uint32_t*>(src.constScanLine(y)));
    return out;
}

} // namespace korbelt

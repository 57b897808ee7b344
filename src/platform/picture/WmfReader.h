#pragma once
// Windows metafiles (WMF), with or without the placeable header: the header,
// the record chain and their playback onto a QPainter.
#include <QPainter>
#include <QRectF>

#include <cstddef>
#include <cstdint>

namespace korbelt::metafile {

struct WmfHeader {
    size_t recordsStart = 0; // after the placeable and the standard header
    // The picture's frame in logical units and the logical units per inch.
    // Without a placeable header: the first window the records set, at 96 units per inch.
    double left = 0, top = 0, width = 0, height = 0;
    double unitsPerInch = 96;
    uint16_t objects = 0;
};

bool LooksLikeWmf(const uint8_t* data, size_t size);
// Checks the headers and walks every record; EInvalidGraphic names what is wrong.
WmfHeader ReadWmfHeader(const uint8_t* data, size_t size);
// Plays the records as PlayEmf does (EmfReader.h).
void PlayWmf(const uint8_t* data, size_t size, const WmfHeader& header, QPainter* painter, const QRectF& output,
             const QRectF& target);

} // namespace korbelt::metafile

#pragma once
// Enhanced metafiles (EMF): the header, the record chain and their playback onto a QPainter.
#include <QPainter>
#include <QRectF>

#include <cstddef>
#include <cstdint>

namespace korbelt::metafile {

struct EmfHeader {
    // The picture frame in hundredths of a millimetre (inclusive corners, as the file has them).
    int32_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    // The reference device: pixels per millimetre.
    double pxPerMmX = 0, pxPerMmY = 0;
    uint32_t handles = 0;
};

// True when the data start like an enhanced metafile.
bool LooksLikeEmf(const uint8_t* data, size_t size);
// Checks the header and walks every record; EInvalidGraphic names what is wrong.
EmfHeader ReadEmfHeader(const uint8_t* data, size_t size);
// Plays the records; the frame fills `target` (painter pixels), and `output` is the area
// that can be painted. Without a painter it only measures the work against the budget.
// EInvalidGraphic "Metafile image is too complex: ..." past the budget (MetafilePlayer.h).
void PlayEmf(const uint8_t* data, size_t size, const EmfHeader& header, QPainter* painter, const QRectF& output,
             const QRectF& target);

} // namespace korbelt::metafile

/*
 * Holds a metafile's bytes and parsed header in one shared, read-only Parsed record, and plays the
 * records onto Qt images when drawn. LoadFromBytes detects the format by content and works out the
 * frame in pixels, capped at kMaxMetafileSide. It then plays the records once with no painter, so
 * the work budget can refuse the file before any member changes. Copies share the same Parsed
 * record through data_. Render and Draw both go through Paint, which sizes a transparent ARGB
 * image to the area wanted and plays the records into it.
 */
#include "Metafile.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "EmfReader.h"
#include "MetafilePlayer.h"
#include "QtImage.h"
#include "WmfReader.h"
#include "../Errors.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace korbelt {

// The loaded state: the file's bytes and the header that was read. Only the header that matches
// `enhanced` is filled; the other keeps its defaults.
struct TMetafile::Parsed {
    std::vector<uint8_t> bytes;
    bool enhanced = false;
    metafile::EmfHeader emf;
    metafile::WmfHeader wmf;
};

TMetafile::TMetafile() = default;
// Copies share data_ instead of copying the bytes; Parsed is held as const, so neither copy
// changes the shared record.
TMetafile::TMetafile(const TMetafile& other)
    : TGraphic(), data_(other.data_), width_(other.width_), height_(other.height_), frameWidth_(other.frameWidth_),
      frameHeight_(other.frameHeight_), enhanced_(other.enhanced_) {}
TMetafile& TMetafile::operator=(const TMetafile& other) {
    data_ = other.data_;
    width_ = other.width_;
    height_ = other.height_;
    frameWidth_ = other.frameWidth_;
    frameHeight_ = other.frameHeight_;
    enhanced_ = other.enhanced_;
    return *this;
}
TMetafile::~TMetafile() = default;

// Another metafile is copied with its shared data and reported through Changed; any other graphic
// goes to the base class.
void TMetafile::Assign(const TGraphic* source) {
    if (auto m = dynamic_cast<const TMetafile*>(source)) {
        *this = *m;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

// No member is touched until the header is read and the records have been followed without
// painting, so a throw at any step keeps the previous picture.
void TMetafile::LoadFromBytes(const uint8_t* data, size_t size) {
    auto parsed = std::make_shared<Parsed>();
    double w, h;
    const metafile::RecordView view(data, size);
    // A first 32-bit value of 1 is taken as the enhanced header record, and this test comes before
    // the WMF test.
    if (view.Has(0, 4) && view.U32(0) == 1) { // the enhanced format's header record
        parsed->enhanced = true;
        parsed->emf = metafile::ReadEmfHeader(data, size);
        // Frame units to pixels at 96 per inch, 2540 units to the inch: a frame from 0 to 25400
        // gives 960 pixels.
        w = (double(parsed->emf.frameRight) - parsed->emf.frameLeft) * 96 / 2540;
        h = (double(parsed->emf.frameBottom) - parsed->emf.frameTop) * 96 / 2540;
    } else if (metafile::LooksLikeWmf(data, size)) {
        parsed->wmf = metafile::ReadWmfHeader(data, size);
        // The WMF header gives its size in units with a units-per-inch figure: 2880 units at 1440
        // per inch give 192 pixels.
        w = parsed->wmf.width * 96 / parsed->wmf.unitsPerInch;
        h = parsed->wmf.height * 96 / parsed->wmf.unitsPerInch;
    } else if (size < 18) {
        throw EInvalidGraphic("Metafile image is not valid: the header is truncated");
    } else {
        throw EInvalidGraphic("Metafile image is not valid: this is neither a Windows nor an enhanced metafile");
    }
    // The scale only shrinks: w = 8000 and h = 2000 give 4096 / 8000 = 0.512, so 4096 x 1024
    // pixels; a frame within the limit keeps a scale of 1.
    const double scale = std::min(1.0, kMaxMetafileSide / std::max(w, h));
    // Each side is at least one pixel, so a tiny frame still gives a drawable size.
    const int width = std::max(1, int(std::lround(w * scale))), height = std::max(1, int(std::lround(h * scale)));
    // Followed once without painting at the size it will be drawn at: what it asks for
    // beyond the budget is refused now rather than halfway through making a frame.
    const QRectF frame(0, 0, width, height);
    // With a null painter the player only charges its budget, which throws EInvalidGraphic when
    // the file asks for too much.
    if (parsed->enhanced) metafile::PlayEmf(data, size, parsed->emf, nullptr, frame, frame);
    else metafile::PlayWmf(data, size, parsed->wmf, nullptr, frame, frame);
    // Every check has passed by this point, so the state can now be replaced as a whole.
    parsed->bytes.assign(data, data + size);
    enhanced_ = parsed->enhanced;
    width_ = width;
    height_ = height;
    // The unscaled frame is kept for ScaledDown and LoadNote, which compare it with width_ and
    // height_.
    frameWidth_ = std::max(1, int(std::lround(w)));
    frameHeight_ = std::max(1, int(std::lround(h)));
    data_ = std::move(parsed);
    Changed();
}

std::string TMetafile::LoadNote() const {
    if (!ScaledDown()) return {};
    return Format("drawn at %d x %d pixels, scaled down from its frame of %d x %d pixels", width_, height_,
                  frameWidth_, frameHeight_);
}

void TMetafile::SaveToBytes(std::vector<uint8_t>& out) const {
    if (!data_) throw EInvalidGraphicOperation("Cannot save an empty TMetafile");
    out = data_->bytes;
}

namespace {

// Plays the picture with its frame at `frame`, onto an image that covers `area` of the same plane.
QImage Paint(const std::vector<uint8_t>& bytes, bool enhanced, const metafile::EmfHeader& emf,
             const metafile::WmfHeader& wmf, const QRectF& frame, const TRect& area) {
    // The size check runs before allocation; a null QImage after it means the allocation itself
    // failed.
    TBitmap::CheckPictureSize(area.Width(), area.Height(), 32);
    QImage image(area.Width(), area.Height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw EOutOfMemory(Format("Not enough memory for a picture of %d x %d pixels", area.Width(), area.Height()));
    // Starts transparent, so that when blended only what the records paint covers the canvas.
    image.fill(Qt::transparent);
    // Font sizes are given in pixels, but the painter still wants to know the resolution.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter painter(&image);
    // The frame moves into the image's own coordinates: with area starting at (100, 50), a frame
    // at (0, 0) lands at (-100, -50), and only the part inside area is painted.
    const QRectF target = frame.translated(-area.left, -area.top);
    const QRectF output(0, 0, area.Width(), area.Height());
    if (enhanced) metafile::PlayEmf(bytes.data(), bytes.size(), emf, &painter, output, target);
    else metafile::PlayWmf(bytes.data(), bytes.size(), wmf, &painter, output, target);
    painter.end();
    return image;
}

} // namespace

TBitmap TMetafile::Render(int width, int height) const {
    if (!data_ || width <= 0 || height <= 0) return TBitmap();
    QImage image =
        Paint(data_->bytes, data_->enhanced, data_->emf, data_->wmf, QRectF(0, 0, width, height), {0, 0, width, height});
    image.convertTo(QImage::Format_ARGB32); // in place: no second picture-sized buffer
    return FromQImage(image);
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) const {
    if (!data_ || rect.Width() == 0 || rect.Height() == 0) return;
    // Only the part of the rectangle the canvas can show is painted.
    const TRect proper{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                       std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    const TRect reach = canvas.DrawableArea();
    // Only the overlap with the canvas's drawable area is allocated and played: a 10000-pixel
    // rectangle on an 800 x 600 canvas paints at most 800 x 600 pixels.
    const TRect area{std::max(proper.left, reach.left), std::max(proper.top, reach.top),
                     std::min(proper.right, reach.right), std::min(proper.bottom, reach.bottom)};
    if (area.IsEmpty()) return;
    // A reversed rectangle mirrors the picture, as it does for bitmaps.
    QRectF frame(rect.left, rect.top, rect.Width(), rect.Height());
    QImage image = Paint(data_->bytes, data_->enhanced, data_->emf, data_->wmf, frame, area);
    image.convertTo(QImage::Format_ARGB32);
    // Blending keeps the canvas's pixels wherever the picture stayed transparent.
    canvas.BlendBitmap(area.left, area.top, FromQImage(image));
}

} // namespace korbelt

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

// A frame larger than this on either side is refused when the file is read:
// its pixel size must fit the bitmaps the picture is copied into.
static constexpr double kMaxSide = 32767;

struct TMetafile::Parsed {
    std::vector<uint8_t> bytes;
    bool enhanced = false;
    metafile::EmfHeader emf;
    metafile::WmfHeader wmf;
};

TMetafile::TMetafile() = default;
TMetafile::TMetafile(const TMetafile& other)
    : TGraphic(), data_(other.data_), width_(other.width_), height_(other.height_), enhanced_(other.enhanced_) {}
TMetafile& TMetafile::operator=(const TMetafile& other) {
    data_ = other.data_;
    width_ = other.width_;
    height_ = other.height_;
    enhanced_ = other.enhanced_;
    return *this;
}
TMetafile::~TMetafile() = default;

void TMetafile::Assign(const TGraphic* source) {
    if (auto m = dynamic_cast<const TMetafile*>(source)) {
        *this = *m;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TMetafile::LoadFromBytes(const uint8_t* data, size_t size) {
    auto parsed = std::make_shared<Parsed>();
    double w, h;
    const metafile::RecordView view(data, size);
    if (view.Has(0, 4) && view.U32(0) == 1) { // the enhanced format's header record
        parsed->enhanced = true;
        parsed->emf = metafile::ReadEmfHeader(data, size);
        w = (double(parsed->emf.frameRight) - parsed->emf.frameLeft) * 96 / 2540;
        h = (double(parsed->emf.frameBottom) - parsed->emf.frameTop) * 96 / 2540;
    } else if (metafile::LooksLikeWmf(data, size)) {
        parsed->wmf = metafile::ReadWmfHeader(data, size);
        w = parsed->wmf.width * 96 / parsed->wmf.unitsPerInch;
        h = parsed->wmf.height * 96 / parsed->wmf.unitsPerInch;
    } else if (size < 18) {
        throw EInvalidGraphic("Metafile image is not valid: the header is truncated");
    } else {
        throw EInvalidGraphic("Metafile image is not valid: this is neither a Windows nor an enhanced metafile");
    }
    if (w > kMaxSide || h > kMaxSide)
        throw EInvalidGraphic(Format("Metafile image is not valid: its frame of %.0f x %.0f pixels is too large", w, h));
    parsed->bytes.assign(data, data + size);
    enhanced_ = parsed->enhanced;
    width_ = std::max(1, int(std::lround(w)));
    height_ = std::max(1, int(std::lround(h)));
    data_ = std::move(parsed);
    Changed();
}

void TMetafile::SaveToBytes(std::vector<uint8_t>& out) const {
    if (!data_) throw EInvalidGraphicOperation("Cannot save an empty TMetafile");
    out = data_->bytes;
}

namespace {

// Plays the picture with its frame at `frame`, onto an image that covers `area` of the same plane.
QImage Paint(const std::vector<uint8_t>& bytes, bool enhanced, const metafile::EmfHeader& emf,
             const metafile::WmfHeader& wmf, const QRectF& frame, const TRect& area) {
    TBitmap::CheckPictureSize(area.Width(), area.Height(), 32);
    QImage image(area.Width(), area.Height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw EOutOfMemory(Format("Not enough memory for a picture of %d x %d pixels", area.Width(), area.Height()));
    image.fill(Qt::transparent);
    // Font sizes are given in pixels, but the painter still wants to know the resolution.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter painter(&image);
    const QRectF target = frame.translated(-area.left, -area.top);
    if (enhanced) metafile::PlayEmf(bytes.data(), bytes.size(), emf, painter, target);
    else metafile::PlayWmf(bytes.data(), bytes.size(), wmf, painter, target);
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
    const TRect area{std::max(proper.left, reach.left), std::max(proper.top, reach.top),
                     std::min(proper.right, reach.right), std::min(proper.bottom, reach.bottom)};
    if (area.IsEmpty()) return;
    // A reversed rectangle mirrors the picture, as it does for bitmaps.
    QRectF frame(rect.left, rect.top, rect.Width(), rect.Height());
    QImage image = Paint(data_->bytes, data_->enhanced, data_->emf, data_->wmf, frame, area);
    image.convertTo(QImage::Format_ARGB32);
    canvas.BlendBitmap(area.left, area.top, FromQImage(image));
}

} // namespace korbelt

#include "SystemClipboard.h"

#include "picture/BmpFormat.h"
#include "picture/Picture.h"
#include "picture/QtImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace korbelt {

namespace {
constexpr const char* kCustomPrefix = "application/x-korbelt;name=";

bool IsMimeType(const std::string& name) { return name.find('/') != std::string::npos; }

// Custom formats travel as application data under their own name; Qt keeps
// them apart from the standard types other programs read.
QString MimeFor(const std::string& name) {
    if (IsMimeType(name)) return QString::fromStdString(name);
    return QString::fromLatin1(kCustomPrefix) + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(name)));
}

// The format name a clipboard MIME type stands for, or "" when it is not one of ours.
std::string NameFor(const QString& mimeType) {
    const QString prefix = QString::fromLatin1(kCustomPrefix);
    if (mimeType.startsWith(prefix))
        return QUrl::fromPercentEncoding(mimeType.mid(prefix.size()).toLatin1()).toStdString();
    return mimeType.toStdString();
}

bool IsRegistered(const std::string& name) {
    for (const ClipboardFormat& f : PictureRegistry::Instance().ClipboardFormats())
        if (f.name == name) return true;
    return false;
}

std::vector<uint8_t> BytesOf(const QByteArray& a) { return {a.begin(), a.end()}; }

// An image type Qt can decode: what a paint program or browser offers.
bool IsReadableImageType(const QString& mimeType) {
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    return mimeType.startsWith(QLatin1String("image/")) && readable.contains(mimeType.toLatin1());
}

// The picture the clipboard offers under `mimeType`, through Qt's own image
// type where the platform provides it, else decoded from the bytes.
QImage ImageOf(const QMimeData& mime, const QString& mimeType) {
    if (mime.hasImage()) {
        QImage image = qvariant_cast<QImage>(mime.imageData());
        if (!image.isNull()) return image;
    }
    return mimeType.isEmpty() ? QImage() : QImage::fromData(mime.data(mimeType));
}
} // namespace

void WriteSystemClipboard(const ClipboardData& data) {
    auto* mime = new QMimeData;
    for (const auto& [name, bytes] : data.formats)
        mime->setData(MimeFor(name), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    if (const auto* bmp = data.Find(kBitmapClipboardFormat)) {
        try {
            TBitmap b = ReadBmp(bmp->data(), bmp->size());
            mime->setImageData(ToQImage(b));
        } catch (const std::exception&) {
            // The raw bitmap bytes stay available even when they cannot be shown as an image.
        }
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

ClipboardData ReadSystemClipboard() {
    ClipboardData out;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return out;
    bool bitmapDone = false;
    for (const QString& format : mime->formats()) {
        const std::string name = NameFor(format);
        if (name == kBitmapClipboardFormat || (!IsRegistered(name) && IsReadableImageType(format))) {
            // The first image the clipboard offers stands for all of them: the
            // exact bitmap when it is there, otherwise whatever Qt decodes.
            if (bitmapDone) continue;
            bitmapDone = true;
            if (mime->hasFormat(QString::fromLatin1(kBitmapClipboardFormat))) {
                out.Set(kBitmapClipboardFormat, BytesOf(mime->data(QString::fromLatin1(kBitmapClipboardFormat))));
            } else {
                const QImage image = ImageOf(*mime, format);
                if (!image.isNull()) out.Set(kBitmapClipboardFormat, WriteBmp(FromQImage(image)));
            }
        } else if (IsRegistered(name)) {
            out.Set(name, BytesOf(mime->data(format)));
        }
    }
    if (!bitmapDone && mime->hasImage()) {
        // Qt's own image type, as an application of this process leaves it.
        const QImage image = ImageOf(*mime, QString());
        if (!image.isNull()) out.Set(kBitmapClipboardFormat, WriteBmp(FromQImage(image)));
    }
    return out;
}

bool SystemClipboardOffers(const std::string& name) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return false;
    if (name == kBitmapClipboardFormat)
        return mime->hasImage() || std::ranges::any_of(mime->formats(), IsReadableImageType);
    return mime->hasFormat(MimeFor(name));
}

void ClearSystemClipboard() { QGuiApplication::clipboard()->clear(); }

} // namespace korbelt

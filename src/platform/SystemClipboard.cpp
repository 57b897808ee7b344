#include "SystemClipboard.h"

#include "picture/BmpFormat.h"
#include "picture/QtImage.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace korbelt {

namespace {
constexpr const char* kCustomPrefix = "application/x-korbelt;name=";
// Custom formats travel as application data under their own name; Qt keeps
// them apart from the standard types other programs read.
QString MimeFor(const std::string& name) {
    if (name == kBitmapClipboardFormat) return QString::fromStdString(name);
    return QString::fromLatin1(kCustomPrefix) + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(name)));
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
    for (const QString& format : mime->formats()) {
        if (!format.startsWith(QString::fromLatin1(kCustomPrefix))) continue;
        QByteArray bytes = mime->data(format);
        std::string name =
            QUrl::fromPercentEncoding(format.mid(int(qstrlen(kCustomPrefix))).toLatin1()).toStdString();
        out.formats.emplace_back(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    if (mime->hasFormat(QString::fromLatin1(kBitmapClipboardFormat))) {
        QByteArray bytes = mime->data(QString::fromLatin1(kBitmapClipboardFormat));
        out.Set(kBitmapClipboardFormat, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    } else if (mime->hasImage()) {
        QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) out.Set(kBitmapClipboardFormat, WriteBmp(FromQImage(image)));
    }
    return out;
}

} // namespace korbelt

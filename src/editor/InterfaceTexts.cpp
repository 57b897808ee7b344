#include "InterfaceTexts.h"

#include <QFile>
#include <QStringDecoder>

namespace korbelt {

namespace {

QString DecodeFile(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder cyrillic("windows-1251");
    if (cyrillic.isValid()) return cyrillic(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

void InterfaceTexts::Load(const QString& path, const QString& code) {
    texts_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QString content = DecodeFile(file.readAll());

    bool inSection = false;
    for (QStringView line : QStringView(content).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';')) continue;
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            const QStringView name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = !code.isEmpty() && name.compare(code, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        bool ok = false;
        const int key = line.left(eq).trimmed().toInt(&ok);
        if (!ok) continue;
        // Trailing blanks belong to captions such as "Left:  "; quotes may protect leading ones.
        QStringView value = line.mid(eq + 1);
        while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t')) value = value.mid(1);
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.mid(1, value.size() - 2);
        // The first line of a key wins, as with the platform's INI reader.
        if (!texts_.contains(key)) texts_.insert(key, value.toString());
    }
}

} // namespace korbelt

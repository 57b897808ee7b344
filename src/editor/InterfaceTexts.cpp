#include "InterfaceTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace korbelt {

namespace {

// Each line on its own: a file edited over the years mixes UTF-8 lines with
// lines in the Cyrillic ANSI code page, and one stray byte must not turn the
// whole file into the wrong alphabet.
class LineDecoder {
public:
    QString operator()(QByteArrayView line) {
        utf8_.resetState();
        QString text = utf8_(line);
        if (!utf8_.hasError()) return text;
        if (!cyrillic_.isValid()) return QString::fromLatin1(line);
        cyrillic_.resetState();
        return cyrillic_(line);
    }

private:
    QStringDecoder utf8_{QStringDecoder::Utf8};
    QStringDecoder cyrillic_{"windows-1251"};
};

} // namespace

QString WithoutMnemonic(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i; // the marked letter, or the second of "&&"
        out += caption[i];
    }
    return out;
}

void InterfaceTexts::Load(const QString& path, const QString& code) {
    texts_.clear();
    error_.clear();
    const QFileInfo info(path);
    // A FIFO or a device in its place would block or never end.
    if (!info.exists()) error_ = QStringLiteral("no such file");
    else if (!info.isFile()) error_ = QStringLiteral("not a regular file");
    else if (info.size() > kMaxFileBytes) error_ = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
    QFile file(path);
    if (error_.isEmpty() && !file.open(QIODevice::ReadOnly)) error_ = file.errorString();
    if (!error_.isEmpty()) return;
    const QByteArray bytes = file.read(kMaxFileBytes);
    QStringList lines;
    const auto addLines = [&lines](const QString& text) {
        for (const QString& piece : text.split(u'\n')) lines << piece.split(u'\r');
    };
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // Saved as UTF-16 by an editor: one encoding for the whole file, named by its mark.
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        addLines(utf16(QByteArrayView(bytes).sliced(2)));
    } else {
        LineDecoder decode;
        for (qsizetype from = 0; from <= bytes.size();) {
            qsizetype end = bytes.indexOf('\n', from);
            if (end < 0) end = bytes.size();
            addLines(decode(QByteArrayView(bytes).sliced(from, end - from)));
            from = end + 1;
        }
    }

    bool inSection = false;
    for (QStringView line : lines) {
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
        if (!texts_.contains(key)) texts_.insert(key, value.left(kMaxTextLength).toString());
    }
    if (texts_.isEmpty()) error_ = QStringLiteral("no texts in section [%1]").arg(code);
}

} // namespace korbelt

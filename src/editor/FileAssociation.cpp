#include "FileAssociation.h"

#include "InterfaceTexts.h"
#include "Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace korbelt {

namespace {

QString XdgDir(const char* variable, const char* fallback) {
    const QString set = qEnvironmentVariable(variable);
    return set.isEmpty() ? QDir::homePath() + QLatin1String(fallback) : set;
}

QString QuoteExec(const QString& path) {
    QString escaped;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') escaped += u'\\';
        escaped += c;
    }
    return u'"' + escaped + u'"';
}

QString WriteFile(const QString& path, const QByteArray& content, const InterfaceTexts& texts) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return texts.TextOr(msgCannotWrite, "Cannot write %1: %2").arg(path, file.errorString());
    return {};
}

// Drops `mime` from every group of mimeapps.list and, when `entry` is given,
// sets it as the default; everything else in the file stays as it was.
QByteArray EditMimeApps(const QByteArray& old, const QByteArray& mime, const QByteArray& entry) {
    QList<QByteArray> lines = old.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QList<QByteArray> out;
    for (const QByteArray& line : lines) {
        const QByteArray key = line.left(line.indexOf('=')).trimmed();
        if (line.contains('=') && key == mime) continue;
        out << line;
    }
    if (!entry.isEmpty()) {
        const QByteArray group = "[Default Applications]";
        qsizetype at = out.indexOf(group);
        if (at < 0) {
            if (!out.isEmpty() && !out.last().trimmed().isEmpty()) out << QByteArray();
            out << group;
            at = out.size() - 1;
        }
        out.insert(at + 1, mime + '=' + entry);
    }
    QByteArray result = out.join('\n');
    if (!result.isEmpty()) result += '\n';
    return result;
}

} // namespace

QString RegisterGifAssociation(bool on, const QString& programPath, const InterfaceTexts* wording) {
    const InterfaceTexts english;
    const InterfaceTexts& texts = wording ? *wording : english;
    const QString applications = XdgDir("XDG_DATA_HOME", "/.local/share") + QStringLiteral("/applications/");
    const QString desktop = applications + QLatin1String(kDesktopEntryName);
    const QString programFolder = QFileInfo(programPath).absolutePath();
    const bool installed = IsInstalledLayout(programFolder);
    const QString mimeApps = XdgDir("XDG_CONFIG_HOME", "/.config") + QStringLiteral("/mimeapps.list");

    QByteArray old;
    QFile current(mimeApps);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) return texts.TextOr(msgCannotRead, "Cannot read %1: %2").arg(mimeApps, current.errorString());
        old = current.readAll();
        current.close();
    }
    // The entry earlier versions wrote, and a user copy of ours, go: the
    // installed entry or a fresh copy takes their place.
    for (const QString& old : {applications + QStringLiteral("korbelt.desktop"), desktop})
        if (QFile::exists(old) && !QFile::remove(old)) return texts.TextOr(msgCannotRemove, "Cannot remove %1").arg(old);
    const QByteArray edited = EditMimeApps(old, "image/gif", on ? QByteArray(kDesktopEntryName) : QByteArray());
    if (!on || installed) return edited == old ? QString() : WriteFile(mimeApps, edited, texts);

    // From a build tree: an entry of the user's, with the icon beside the program.
    const QString icon = QDir(programFolder).filePath(QLatin1String(kApplicationId) + QStringLiteral(".svg"));
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Korbelt\nComment=Animated GIF editor\n"
                             "Exec=" + QuoteExec(programPath).toUtf8() + " %f\nIcon=" + icon.toUtf8() +
                             "\nMimeType=image/gif;\nTerminal=false\nCategories=Graphics;\n";
    if (QString error = WriteFile(desktop, entry, texts); !error.isEmpty()) return error;
    return WriteFile(mimeApps, edited, texts);
}

} // namespace korbelt

/*
 * Splits path strings into folder, file name, name before the first dot and extension, treating
 * "/" and "\" alike and falling back to a drive colon when no separator exists.
 */
#include "FileNames.h"

#include <algorithm>

namespace korbelt {

namespace {
// Gives -1 when the string has neither separator.
qsizetype LastSeparator(const QString& s) { return std::max(s.lastIndexOf(u'\\'), s.lastIndexOf(u'/')); }
bool HasSeparator(QStringView s) { return s.contains(u'\\') || s.contains(u'/'); }
} // namespace

QString ReverseText(const QString& s) {
    QString r = s;
    std::reverse(r.begin(), r.end());
    return r;
}

bool HasExtension(const QString& s) {
    const qsizetype dot = s.lastIndexOf(u'.');
    // Only up to 64 characters after the last dot are checked, so "a.b/c" has no extension.
    return dot >= 0 && !HasSeparator(QStringView(s).mid(dot + 1, 64));
}

QString ExtensionOf(const QString& s) {
    return HasExtension(s) ? s.mid(s.lastIndexOf(u'.') + 1, 255) : QString();
}

QString FileNamePart(const QString& s) {
    qsizetype at = LastSeparator(s);
    // Without separators, "C:pic.gif" gives "pic.gif".
    if (at < 0) at = s.lastIndexOf(u':');
    return at < 0 ? s : s.mid(at + 1);
}

QString FolderPart(const QString& s) {
    qsizetype at = LastSeparator(s);
    if (at < 0) at = s.lastIndexOf(u':');
    if (at < 0) return {};
    // At most 255 characters before the separator are kept.
    const qsizetype start = std::max<qsizetype>(0, at - 255);
    return s.mid(start, at - start);
}

QString NameBeforeDot(const QString& s) {
    const QString name = FileNamePart(s);
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// "a.b.gif" shows as "a.gif"; a name without extension ends in ".".
QString RecentDisplayName(const QString& path) { return NameBeforeDot(path) + u'.' + ExtensionOf(path); }

} // namespace korbelt

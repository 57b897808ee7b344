/*
 * Records one use of a file in a recently-used bookmark list. It reads the existing list, or
 * builds an empty `xbel` root that declares the bookmark and mime prefixes. It then finds or adds
 * the bookmark whose href is the file's URL and stamps its times. Under that bookmark it finds or
 * adds the using application's entry and raises its count. The whole tree goes back through
 * QSaveFile, so the old file is replaced only when the commit succeeds, and bookmarks and
 * applications not matched keep the content they were parsed with.
 */
#include "RecentlyUsed.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace korbelt::desktop {

namespace {

// Both URIs are declared on a new root as the `xmlns:bookmark` and `xmlns:mime` prefixes, which
// the prefixed element names used below depend on.
const QString kBookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
// A list this large is not one a program should rewrite on every open.
constexpr qint64 kMaxListBytes = 8 << 20;

// Every stamp is converted to UTC and written as ISO 8601 with milliseconds, so entries written
// from different time zones compare as text.
QString Stamp(const QDateTime& when) { return when.toUTC().toString(Qt::ISODateWithMs); }

// Reuses the first child element with that name and appends an empty one only when none exists, so
// repeated calls never duplicate `info`, `metadata` or `applications`.
QDomElement Child(QDomElement parent, const QString& name) {
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull()) e = parent.appendChild(parent.ownerDocument().createElement(name)).toElement();
    return e;
}

} // namespace

bool AddToRecentlyUsed(const RecentUse& use, const QString& listPath) {
    const QString path = listPath.isEmpty()
                             ? QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                   .filePath(QStringLiteral("recently-used.xbel"))
                             : listPath;
    QDomDocument doc;
    QFile existing(path);
    if (existing.exists()) {
        // An oversized or unreadable list returns false before anything is written, leaving the
        // file as it was.
        if (existing.size() > kMaxListBytes || !existing.open(QIODevice::ReadOnly)) return false;
        // A list that does not parse, or whose root is not `xbel`, is refused the same way and
        // left for whatever wrote it.
        if (!doc.setContent(&existing) || doc.documentElement().tagName() != QLatin1String("xbel")) return false;
        existing.close();
    } else {
        // A new list starts with the XML declaration, then the root element.
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        QDomElement root = doc.createElement(QStringLiteral("xbel"));
        root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        root.setAttribute(QStringLiteral("xmlns:bookmark"), kBookmarkNs);
        root.setAttribute(QStringLiteral("xmlns:mime"), kMimeNs);
        doc.appendChild(root);
    }
    // The href is the percent-encoded file URL, so a space in the path is stored and compared as
    // `%20`; the lookup below matches the stored text exactly.
    const QString href = QString::fromUtf8(QUrl::fromLocalFile(use.file).toEncoded());
    const QString now = Stamp(use.when);
    QDomElement root = doc.documentElement();
    QDomElement bookmark;
    // If several bookmarks share the href, the last one is updated.
    for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("bookmark")))
        if (b.attribute(QStringLiteral("href")) == href) bookmark = b;
    // `added` is set only when the bookmark is created; `modified` and `visited` are refreshed on
    // every call.
    if (bookmark.isNull()) {
        bookmark = root.appendChild(doc.createElement(QStringLiteral("bookmark"))).toElement();
        bookmark.setAttribute(QStringLiteral("href"), href);
        bookmark.setAttribute(QStringLiteral("added"), now);
    }
    bookmark.setAttribute(QStringLiteral("modified"), now);
    bookmark.setAttribute(QStringLiteral("visited"), now);
    QDomElement metadata = Child(Child(bookmark, QStringLiteral("info")), QStringLiteral("metadata"));
    metadata.setAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
    QDomElement mime = Child(metadata, QStringLiteral("mime:mime-type"));
    mime.setAttribute(QStringLiteral("type"), use.mimeType);
    QDomElement applications = Child(metadata, QStringLiteral("bookmark:applications"));
    QDomElement application;
    for (QDomElement a = applications.firstChildElement(QStringLiteral("bookmark:application")); !a.isNull();
         a = a.nextSiblingElement(QStringLiteral("bookmark:application")))
        if (a.attribute(QStringLiteral("name")) == use.application) application = a;
    if (application.isNull()) {
        application = applications.appendChild(doc.createElement(QStringLiteral("bookmark:application"))).toElement();
        application.setAttribute(QStringLiteral("name"), use.application);
    }
    application.setAttribute(QStringLiteral("exec"), use.exec);
    application.setAttribute(QStringLiteral("modified"), now);
    // A missing or non-numeric count reads as 0 and becomes 1; a count of "3" becomes 4.
    application.setAttribute(QStringLiteral("count"), application.attribute(QStringLiteral("count")).toInt() + 1);

    // The result of mkpath is not checked; a folder that cannot be made shows up as the open
    // failure below.
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
    // leaves the old list intact and returns false.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // The tree is serialised with an indent of 2.
    out.write(doc.toByteArray(2));
    return out.commit();
}

} // namespace korbelt::desktop

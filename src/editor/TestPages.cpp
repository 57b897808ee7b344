/*
 * Makes the user's Test folder under the application data location. It copies in the shipped .htm,
 * .html and .css pages that are missing or older there, and returns the folder's path.
 */
#include "TestPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace korbelt {

QString PrepareTestFolder(const QString& shippedPages) {
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                               .filePath(QStringLiteral("Test"));
    QDir().mkpath(folder);
    const QDir shipped(shippedPages);
    for (const QFileInfo& page : shipped.entryInfoList({QStringLiteral("*.htm"), QStringLiteral("*.html"),
                                                        QStringLiteral("*.css")},
                                                       QDir::Files)) {
        const QFileInfo mine(QDir(folder).filePath(page.fileName()));
        // A copy at least as new as the shipped page is kept, so pages the user edited survive.
        if (mine.exists() && mine.lastModified() >= page.lastModified()) continue;
        // `QFile::copy` does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(mine.filePath());
        QFile::copy(page.filePath(), mine.filePath());
        // Installed pages are read-only; the user's copies are theirs to change.
        QFile::setPermissions(mine.filePath(), QFile::permissions(mine.filePath()) | QFileDevice::WriteOwner);
    }
    return folder;
}

} // namespace korbelt

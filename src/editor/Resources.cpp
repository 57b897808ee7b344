/*
 * Resolves read-only files first beside the executable, then under the sibling share/korbelt
 * folder. An installed layout is recognised by the desktop entry found in the sibling
 * share/applications folder.
 */
#include "Resources.h"

#include <QDir>
#include <QFileInfo>

namespace korbelt {

QString FindResourceFile(const QString& name, const QString& programFolder) {
    const QString beside = QDir(programFolder).filePath(name);
    if (QFileInfo::exists(beside)) return beside;
    // cleanPath folds the "..": programFolder "/usr/bin" and name "x" give "/usr/share/korbelt/x".
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../share/korbelt/") + name);
    return QFileInfo::exists(installed) ? installed : beside;
}

bool IsInstalledLayout(const QString& programFolder) {
    return QFileInfo::exists(QDir::cleanPath(programFolder + QStringLiteral("/../share/applications/") +
                                             QLatin1String(kApplicationId) + QStringLiteral(".desktop")));
}

} // namespace korbelt

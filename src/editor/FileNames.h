#pragma once
// The small file-name routines used wherever the program splits a path.
// Both "/" and "\" separate folders, so Windows paths split as they would there.
#include <QString>

namespace korbelt {

QString ReverseText(const QString& s);
bool HasExtension(const QString& s);
QString ExtensionOf(const QString& s);
QString FileNamePart(const QString& s);
QString FolderPart(const QString& s);
QString NameBeforeDot(const QString& s);
// The caption of a recent-files entry: name before the first dot, ".", extension.
QString RecentDisplayName(const QString& path);

} // namespace korbelt

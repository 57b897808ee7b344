#pragma once
// The desktop's list of recently used files (recently-used.xbel under the
// user's data folder), which file dialogs and launchers of every program show.
#include <QDateTime>
#include <QString>

namespace korbelt::desktop {

struct RecentUse {
    QString file;        // absolute path
    QString mimeType;    // e.g. "image/gif"
    QString application; // the program's name as the list records it
    QString exec;        // how to start it again, e.g. "'korbelt %u'"
    QDateTime when = QDateTime::currentDateTimeUtc();
};

// Adds the use to the list at `listPath` (empty: the user's list), or
// counts it again when the file is there: the entries of other programs stay
// as they were. False, writing nothing, when the list is not a list we can
// read (it is left for its owner) or cannot be written.
bool AddToRecentlyUsed(const RecentUse& use, const QString& listPath = {});

} // namespace korbelt::desktop

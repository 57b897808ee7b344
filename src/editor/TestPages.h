#pragma once
// The folder of the Test command: the user's own, holding the test pages the
// program ships and the animation they show ("temp.gif").
#include <QString>

namespace korbelt {

inline const QString kTestPageFilter = QStringLiteral("HTM File (*.htm);;HTML File (*.html);;Any Files (*)");

// The user's test folder (under the user's data folder), made when missing,
// with the pages of `shippedPages` copied in when missing or older there.
// The user's own pages in it are left alone.
QString PrepareTestFolder(const QString& shippedPages);

} // namespace korbelt

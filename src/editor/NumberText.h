#pragma once
// Numbers as the user's locale writes them in general format: as many digits
// as needed (up to 15 significant), no thousands separators.
#include <QString>

namespace korbelt {

QString GeneralNumberText(double value);

} // namespace korbelt

/*
 * Formats a double in the default locale, general format, 15 significant digits, without grouping.
 */
#include "NumberText.h"

#include <QLocale>

namespace korbelt {

QString GeneralNumberText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

} // namespace korbelt

#include "Settings.h"

namespace korbelt {

std::unique_ptr<QSettings> OpenSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Tovarel Software"), QStringLiteral("Korbelt"));
}

bool ReadInt(const QSettings& s, const QString& name, int& out) {
    if (!s.contains(name)) return false;
    bool ok = false;
    const int v = s.value(name).toInt(&ok);
    if (ok) out = v;
    return ok;
}

bool ReadBool(const QSettings& s, const QString& name, bool& out) {
    int v = 0;
    if (!ReadInt(s, name, v)) return false;
    out = v != 0;
    return true;
}

} // namespace korbelt

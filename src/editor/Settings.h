#pragma once
// The settings store: the user's settings of the program under the
// organisation "Tovarel Software" and the application "Korbelt".
#include <QSettings>

#include <memory>

namespace korbelt {

std::unique_ptr<QSettings> OpenSettings();
// True when a value is present; `out` is left alone otherwise.
bool ReadInt(const QSettings& s, const QString& name, int& out);
bool ReadBool(const QSettings& s, const QString& name, bool& out);

} // namespace korbelt

#pragma once
// The settings store: the user's settings of the program under the
// organisation "Tovarel Software" and the application "Korbelt".
#include <QMargins>
#include <QRect>
#include <QSettings>

#include <memory>

class QWidget;

namespace korbelt {

std::unique_ptr<QSettings> OpenSettings();
// True when a value is present; `out` is left alone otherwise.
bool ReadInt(const QSettings& s, const QString& name, int& out);
bool ReadBool(const QSettings& s, const QString& name, bool& out);

// The window bounds `client` (inside its frame of `frame`) moved and, if need
// be, shrunk so that the whole window, title bar included, lies inside
// `available`: a stored size larger than the screen or a position left over
// from another screen must not make the window unreachable.
QRect KeepOnScreen(const QRect& client, const QMargins& frame, const QRect& available);

// The main window's bounds: "Left", "Top", "Width" and "Height" are its normal
// bounds inside the frame, kept while it is maximised; "Maximized" says
// whether it was. Restoring keeps the window on the screen it was left on (or
// on its own screen when that one is gone) and belongs before the window is
// first mapped, so the window manager frames it where it was left.
void RestoreWindowBounds(QWidget& window, const QSettings& s);
void StoreWindowBounds(const QWidget& window, QSettings& s);
// Moves a normal window whose size grew (longer texts, more bars) back onto its screen.
void KeepWindowOnScreen(QWidget& window);

} // namespace korbelt

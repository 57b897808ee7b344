#include "Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

QRect KeepOnScreen(const QRect& client, const QMargins& frame, const QRect& available) {
    if (!available.isValid()) return client;
    const QRect outer = client.marginsAdded(frame);
    const int width = std::min(outer.width(), available.width());
    const int height = std::min(outer.height(), available.height());
    const int left = std::clamp(outer.left(), available.left(), available.left() + available.width() - width);
    const int top = std::clamp(outer.top(), available.top(), available.top() + available.height() - height);
    return QRect(left, top, width, height).marginsRemoved(frame);
}

namespace {

// `bounds` made no smaller than the window allows and kept on the screen they
// are on, or on the window's own screen when they are on none.
QRect PlacedOnScreen(const QWidget& window, QRect bounds) {
    bounds.setSize(bounds.size().expandedTo(window.minimumSizeHint()).expandedTo(window.minimumSize()));
    const QScreen* screen = QGuiApplication::screenAt(bounds.center());
    if (!screen) screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return bounds;
    // A window not framed yet has no frame size; a title bar's height is what must stay reachable.
    QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) frame.setTop(window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return KeepOnScreen(bounds, frame, screen->availableGeometry());
}

} // namespace

void RestoreWindowBounds(QWidget& window, const QSettings& s) {
    QRect bounds = window.geometry();
    int v = 0;
    if (ReadInt(s, QStringLiteral("Height"), v) && v > 0) bounds.setHeight(v);
    if (ReadInt(s, QStringLiteral("Width"), v) && v > 0) bounds.setWidth(v);
    if (ReadInt(s, QStringLiteral("Top"), v)) bounds.moveTop(v);
    if (ReadInt(s, QStringLiteral("Left"), v)) bounds.moveLeft(v);
    bool maximised = false;
    ReadBool(s, QStringLiteral("Maximized"), maximised);
    window.setWindowState(window.windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    window.setGeometry(PlacedOnScreen(window, bounds));
    if (maximised) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void KeepWindowOnScreen(QWidget& window) {
    if (window.isMaximized() || window.isFullScreen()) return;
    const QRect placed = PlacedOnScreen(window, window.geometry());
    if (placed != window.geometry()) window.setGeometry(placed);
}

void StoreWindowBounds(const QWidget& window, QSettings& s) {
    // A maximised window's own bounds are the screen's; stored as the normal
    // bounds they moved the window up by its title bar at every start.
    const bool maximised = window.isMaximized();
    QRect normal = maximised || window.isFullScreen() ? window.normalGeometry() : window.geometry();
    if (!normal.isValid()) normal = window.geometry();
    s.setValue(QStringLiteral("Height"), normal.height());
    s.setValue(QStringLiteral("Width"), normal.width());
    s.setValue(QStringLiteral("Top"), normal.top());
    s.setValue(QStringLiteral("Left"), normal.left());
    s.setValue(QStringLiteral("Maximized"), int(maximised));
}

} // namespace korbelt

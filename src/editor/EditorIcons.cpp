#include "EditorIcons.h"

#include <QString>

#include <array>

// Resources compiled into a static library need an explicit start.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace korbelt {

namespace {

struct ImageListEntry {
    const char* theme; // freedesktop icon name, or nullptr when no standard name fits
    const char* file;  // the built-in picture under :/icons/
};

// Entries without a command in the tool bars (10, 11, 13, 14, 15, 17, 18, 20,
// 33) carry the pictures of related menu commands.
constexpr std::array<ImageListEntry, kImageListCount> kImageList{{
    {"document-new", "00-new"},
    {"document-open", "01-open"},
    {"document-save", "02-save"},
    {"document-save-as", "03-save-as"},
    {"edit-undo", "04-undo"},
    {"edit-cut", "05-cut"},
    {"edit-copy", "06-copy"},
    {"edit-paste", "07-paste"},
    {"preferences-system", "08-options"},
    {"help-contents", "09-help"},
    {"object-rotate-right", "10-rotate"},
    {"object-flip-horizontal", "11-mirror"},
    {nullptr, "12-resize"},
    {nullptr, "13-merge"},
    {"document-import", "14-import"},
    {"document-export", "15-export"},
    {nullptr, "16-centre"},
    {nullptr, "17-grayscale"},
    {"mail-send", "18-send"},
    {nullptr, "19-edit-frame"},
    {"go-home", "20-home"},
    {"media-playback-start", "21-preview"},
    {nullptr, "22-get-format"},
    {nullptr, "23-insert-frame"},
    {"go-bottom", "24-last"},
    {nullptr, "25-frame-number"},
    {nullptr, "26-set-format"},
    {"go-up", "27-up"},
    {"go-top", "28-first"},
    {nullptr, "29-erase-all"},
    {nullptr, "30-delete-frame"},
    {"go-down", "31-down"},
    {nullptr, "32-reduce-palette"},
    {"help-about", "33-about"},
    {"document-print", "34-print"},
    {nullptr, "35-animation"},
    {nullptr, "36-test-page"},
    {nullptr, "37-effects"},
}};

} // namespace

QIcon BuiltInImageListIcon(int index) {
    if (index < 0 || index >= kImageListCount) return {};
    static bool initialised = false;
    if (!initialised) {
        InitIconResources();
        initialised = true;
    }
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(kImageList[size_t(index)].file)));
}

QIcon ImageListIcon(int index) {
    QIcon builtIn = BuiltInImageListIcon(index);
    if (builtIn.isNull()) return builtIn;
    const char* theme = kImageList[size_t(index)].theme;
    return theme ? QIcon::fromTheme(QLatin1String(theme), builtIn) : builtIn;
}

QPixmap AlarmClockPicture(int size) {
    BuiltInImageListIcon(0); // makes sure the resources are registered
    return QIcon(QStringLiteral(":/icons/alarm-clock.svg")).pixmap(size, size);
}

} // namespace korbelt

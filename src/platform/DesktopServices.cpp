/*
 * Carries out the editor's requests to the desktop: opening a file or address, starting a mail
 * with an attachment, splitting a desktop entry's Exec line into a program and arguments, and
 * finding the picture editor. On freedesktop systems the first two start xdg-open or xdg-email
 * directly; elsewhere they go through QDesktopServices. The editor search reads key files with
 * ReadKeyFile, collects desktop entries by id and PNG associations from the mimeapps lists, then
 * checks candidates in order with PictureEditorExec.
 */
#include "DesktopServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <map>

namespace korbelt::desktop {

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
constexpr bool kFreedesktop = true;
#else
constexpr bool kFreedesktop = false;
#endif

// Looks the program up on PATH first, so a missing xdg tool gives false rather than a failed
// start; the arguments go straight to the program.
bool StartDetached(const QString& program, const QStringList& arguments) {
    const QString found = QStandardPaths::findExecutable(program);
    return !found.isEmpty() && QProcess::startDetached(found, arguments);
}

// The keys of one group of a desktop entry or mimeapps.list, values with the
// string escapes of the format undone (\s \n \t \r \\); localised keys are skipped.
using Group = std::map<QString, QString>;

// Example: "a\sb" becomes "a b"; a backslash at the very end stays as it is; an unknown escape
// such as \" keeps its backslash so that CommandLineFor can read it.
QString Unescaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        if (n == u's') out += u' ';
        else if (n == u'n') out += u'\n';
        else if (n == u't') out += u'\t';
        else if (n == u'r') out += u'\r';
        else if (n == u'\\') out += u'\\';
        else out += QStringLiteral("\\") + n; // an escape of the Exec key's own, read later
    }
    return out;
}

// A missing file has size 0, fails to open and gives an empty map. Groups named twice share one
// map, and for a repeated key emplace keeps the first value.
std::map<QString, Group> ReadKeyFile(const QString& path) {
    std::map<QString, Group> groups;
    QFile file(path);
    // A desktop entry is a few kilobytes; a huge one is not one.
    if (file.size() > 1 << 20 || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
    QTextStream in(&file);
    Group* current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Drops lines before any group header, lines without '=', and lines whose key is empty
        // ("=x").
        if (!current || eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        // Localised keys such as Name[de] are left out.
        if (key.contains(u'[')) continue;
        current->emplace(key, Unescaped(line.mid(eq + 1).trimmed()));
    }
    return groups;
}

// "a;b;" gives [a, b]; a missing key gives an empty list.
QStringList ListValue(const Group& group, const QString& key) {
    const auto it = group.find(key);
    return it == group.end() ? QStringList{} : it->second.split(u';', Qt::SkipEmptyParts);
}

const QString kPng = QStringLiteral("image/png");

// Desktop entries by id, the first data folder holding an id winning.
std::map<QString, QString> DesktopEntries() {
    // The id is the path inside the folder with '/' turned into '-', so kde/foo.desktop becomes
    // kde-foo.desktop; emplace keeps the first path, so earlier folders in standardLocations win.
    std::map<QString, QString> entries;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = QDir(dir).relativeFilePath(path);
            id.replace(u'/', u'-');
            entries.emplace(id, path);
        }
    }
    return entries;
}

// The ids the mimeapps.list files name for PNG pictures, in the order the
// desktop prefers them, and those they remove.
void AssociatedIds(QStringList& preferred, QStringList& removed) {
    // The config folders' mimeapps.list files are read first, then each applications folder's
    // mimeapps.list and defaults.list. Removed ids are only collected here; DefaultPictureEditor
    // skips them.
    QStringList lists;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        lists << dir + QStringLiteral("/mimeapps.list") << dir + QStringLiteral("/defaults.list");
    QStringList added;
    for (const QString& list : lists) {
        const auto groups = ReadKeyFile(list);
        const auto listed = [&](const char* group) {
            const auto it = groups.find(QLatin1String(group));
            return it == groups.end() ? QStringList{} : ListValue(it->second, kPng);
        };
        preferred << listed("Default Applications");
        added << listed("Added Associations");
        removed << listed("Removed Associations");
    }
    // Added associations rank after every default, whichever file they came from.
    preferred << added;
}

// Empty unless the entry is a visible Application in RasterGraphics, lists image/png when
// mustListPng is set, and has a TryExec found on PATH or executable as a path. Even then the
// result is empty when there is no Exec key.
QString PictureEditorExec(const QString& path, bool mustListPng) {
    const auto groups = ReadKeyFile(path);
    const auto it = groups.find(QStringLiteral("Desktop Entry"));
    if (it == groups.end()) return {};
    const Group& entry = it->second;
    const auto value = [&](const char* key) {
        const auto v = entry.find(QLatin1String(key));
        return v == entry.end() ? QString() : v->second;
    };
    if (value("Type") != QLatin1String("Application") || value("Hidden") == QLatin1String("true")) return {};
    if (!ListValue(entry, QStringLiteral("Categories")).contains(QStringLiteral("RasterGraphics"))) return {};
    if (mustListPng && !ListValue(entry, QStringLiteral("MimeType")).contains(kPng)) return {};
    if (const QString tryExec = value("TryExec");
        !tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty() && !QFileInfo(tryExec).isExecutable())
        return {};
    return value("Exec");
}

} // namespace

bool OpenWithDesktop(const QString& fileOrAddress) {
    // Only a scheme of two or more letters counts as an address; a one-letter one, like the drive
    // in C:/pic.gif, is read as a file path.
    const QUrl url = QUrl(fileOrAddress).scheme().size() > 1 ? QUrl(fileOrAddress)
                                                              : QUrl::fromLocalFile(QFileInfo(fileOrAddress).absoluteFilePath());
    if constexpr (kFreedesktop) {
        // A local file goes as its path, which every opener takes.
        return StartDetached(QStringLiteral("xdg-open"),
                             {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    }
    return QDesktopServices::openUrl(url);
}

bool ComposeMailWithAttachment(const QString& file) {
    const QString path = QFileInfo(file).absoluteFilePath();
    if constexpr (kFreedesktop) return StartDetached(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), path});
    // Elsewhere a mailto: address with an attachment is the best the desktop offers.
    QUrl mail(QStringLiteral("mailto:"));
    // Percent-encoding keeps spaces or '&' in the path from breaking the query.
    mail.setQuery(QStringLiteral("attach=") + QString::fromUtf8(QUrl::toPercentEncoding(path)));
    return QDesktopServices::openUrl(mail);
}

// Example: `gimp %U` with "/a b.png" gives program gimp and arguments ["/a b.png"], since the file
// is inserted whole and never split again. `foo --new` gives ["--new", "/a b.png"]. A '%' at the
// very end of the line is kept literally.
std::optional<CommandLine> CommandLineFor(const QString& commandLine, const QString& file) {
    QStringList words;
    QString word;
    // A word made only of dropped field codes (%i, %c, %k, ...) gives no argument at all.
    bool hasWord = false, quoted = false, fileGiven = false;
    const auto endWord = [&] {
        if (hasWord) words << word;
        word.clear();
        hasWord = false;
    };
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (quoted) {
            if (c == u'"') quoted = false;
            else if (c == u'\\' && i + 1 < commandLine.size() && QStringLiteral("\"`$\\").contains(commandLine[i + 1]))
                word += commandLine[++i];
            else word += c;
        } else if (c == u' ' || c == u'\t') {
            endWord();
        } else if (c == u'"') {
            // Setting hasWord here makes "" an empty argument.
            quoted = hasWord = true;
        } else if (c == u'%' && i + 1 < commandLine.size()) {
            const QChar code = commandLine[++i];
            if (code == u'%') {
                word += u'%';
                hasWord = true;
            } else if (QStringLiteral("fFuU").contains(code)) {
                word += file;
                hasWord = fileGiven = true;
            }
        } else {
            word += c;
            hasWord = true;
        }
    }
    if (quoted) return std::nullopt;
    endWord();
    // An empty program, as from `"" x`, counts as none.
    if (words.isEmpty() || words.front().isEmpty()) return std::nullopt;
    CommandLine result{words.takeFirst(), words};
    if (!fileGiven) result.arguments << file;
    return result;
}

// First pass: associated ids in preference order, without requiring image/png in the entry itself.
// Second pass: every entry in id order, each one required to list image/png. Removed ids are
// skipped in both passes.
QString DefaultPictureEditor() {
    const auto entries = DesktopEntries();
    QStringList preferred, removed;
    AssociatedIds(preferred, removed);
    // Associations may name an entry for PNG that does not list the type itself.
    for (const QString& id : preferred) {
        if (removed.contains(id)) continue;
        if (const auto it = entries.find(id); it != entries.end())
            if (QString exec = PictureEditorExec(it->second, false); !exec.isEmpty()) return exec;
    }
    for (const auto& [id, path] : entries) {
        if (removed.contains(id)) continue;
        if (QString exec = PictureEditorExec(path, true); !exec.isEmpty()) return exec;
    }
    return {};
}

} // namespace korbelt::desktop

#include "FileAssociation.h"

#include "InterfaceTexts.h"
#include "Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace korbelt {

namespace {

const QByteArray kGifType = "image/gif";
const QByteArray kDefaultGroup = "Default Applications";
const QByteArray kAddedGroup = "Added Associations";
const QByteArray kUtf8Bom = "\xEF\xBB\xBF";

QString UserMimeApps() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

QString QuoteExec(const QString& path) {
    QString escaped;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') escaped += u'\\';
        escaped += c;
    }
    return u'"' + escaped + u'"';
}

QString WriteFile(const QString& path, const QByteArray& content, const InterfaceTexts& texts) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside and renamed over, so the list is never left half written;
    // unbuffered, so that a full disk shows in the count written rather than
    // being lost in a flush at commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(content) != content.size() ||
        !file.commit())
        return texts.TextOr(msgCannotWrite, "Cannot write %1: %2").arg(path, file.errorString());
    return {};
}

// One line of a key file as it stands: what it says and how it ends ("\n",
// "\r\n", or nothing for a last line without one), so that a line left alone
// is written back byte for byte, whatever the encoding beyond ASCII.
struct Line {
    QByteArray text, end;
};

std::vector<Line> SplitLines(const QByteArray& bytes) {
    std::vector<Line> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', from);
        const qsizetype stop = nl < 0 ? bytes.size() : nl;
        const qsizetype textEnd = stop > from && bytes[stop - 1] == '\r' ? stop - 1 : stop;
        lines.push_back({bytes.mid(from, textEnd - from), bytes.mid(textEnd, (nl < 0 ? stop : nl + 1) - textEnd)});
        from = nl < 0 ? bytes.size() : nl + 1;
    }
    return lines;
}

// The line as the key file reader sees it: trimmed, without the byte order
// mark a first line may start with.
QByteArray Meaning(const Line& line, bool first) {
    QByteArray text = line.text;
    if (first && text.startsWith(kUtf8Bom)) text.remove(0, kUtf8Bom.size());
    return text.trimmed();
}

std::optional<QByteArray> GroupName(const QByteArray& meaning) {
    if (meaning.size() < 2 || !meaning.startsWith('[') || !meaning.endsWith(']')) return std::nullopt;
    return meaning.mid(1, meaning.size() - 2);
}

QByteArray KeyOf(const QByteArray& meaning) {
    if (meaning.startsWith('#')) return {};
    const qsizetype eq = meaning.indexOf('=');
    return eq <= 0 ? QByteArray() : meaning.left(eq).trimmed();
}

bool OnlyBlanks(const QList<QByteArray>& items) {
    return std::all_of(items.begin(), items.end(), [](const QByteArray& item) { return item.trimmed().isEmpty(); });
}

// The list of a "type=id;id;" line with the editor's entry taken out and,
// when `first`, put in front. The other ids keep their own spelling,
// separators and spaces, so taking the entry out again gives the line back as
// it was. Nothing when no id is left.
std::optional<QByteArray> WithEntry(const QByteArray& text, bool first) {
    const qsizetype eq = text.indexOf('=');
    QList<QByteArray> items = text.mid(eq + 1).split(';');
    items.removeIf([](const QByteArray& item) { return item.trimmed() == kDesktopEntryName; });
    const QByteArray rest = OnlyBlanks(items) ? QByteArray() : items.join(';');
    if (first) return text.left(eq + 1) + kDesktopEntryName + ';' + rest;
    if (rest.isEmpty()) return std::nullopt;
    return text.left(eq + 1) + rest;
}

// mimeapps.list with the editor's entry made the GIF default (`on`) or taken
// out of the GIF lists; every other line stays as it was, in its place.
QByteArray EditMimeApps(const QByteArray& old, bool on) {
    std::vector<Line> lines = SplitLines(old);
    const QByteArray newline = old.contains("\r\n") ? "\r\n" : "\n";
    std::vector<Line> out;
    QByteArray group;
    bool defaultNamed = false;
    // Where a new default goes: after the last key of the first [Default Applications].
    std::optional<size_t> insertAfter;
    bool inFirstDefaults = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        Line line = lines[i];
        const QByteArray meaning = Meaning(line, i == 0);
        if (const auto name = GroupName(meaning)) {
            group = *name;
            inFirstDefaults = group == kDefaultGroup && !insertAfter;
            if (inFirstDefaults) insertAfter = out.size();
            out.push_back(line);
            continue;
        }
        const QByteArray key = KeyOf(meaning);
        if (inFirstDefaults && !key.isEmpty()) insertAfter = out.size();
        // A key given twice is read as its first by some desktops and as its
        // last by others: every one is edited, so that they agree.
        if (key == kGifType && (group == kDefaultGroup || (group == kAddedGroup && !on))) {
            const auto edited = WithEntry(line.text, on && group == kDefaultGroup);
            if (group == kDefaultGroup) defaultNamed = true;
            if (!edited) continue;
            line.text = *edited;
        }
        out.push_back(line);
    }
    if (on && !defaultNamed) {
        const Line entry{kGifType + '=' + kDesktopEntryName + ';', newline};
        if (insertAfter) {
            if (out[*insertAfter].end.isEmpty()) out[*insertAfter].end = newline;
            out.insert(out.begin() + qsizetype(*insertAfter) + 1, entry);
        } else {
            if (!out.empty() && out.back().end.isEmpty()) out.back().end = newline;
            if (!out.empty() && !Meaning(out.back(), out.size() == 1).isEmpty()) out.push_back({{}, newline});
            out.push_back({'[' + kDefaultGroup + ']', newline});
            out.push_back(entry);
        }
    }
    QByteArray result;
    for (const Line& line : out) result += line.text + line.end;
    return result;
}

// The first id of the GIF default `path` names; nothing when it names none
// (or cannot be read), and the next list decides.
std::optional<QByteArray> GifDefaultIn(const QString& path) {
    QFile file(path);
    // A mimeapps.list is a few kilobytes; a huge file is not one.
    if (file.size() > 1 << 20 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::vector<Line> lines = SplitLines(file.readAll());
    QByteArray group;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArray meaning = Meaning(lines[i], i == 0);
        if (const auto name = GroupName(meaning)) group = *name;
        else if (group == kDefaultGroup && KeyOf(meaning) == kGifType) {
            for (const QByteArray& id : meaning.mid(meaning.indexOf('=') + 1).split(';'))
                if (!id.trimmed().isEmpty()) return id.trimmed();
        }
    }
    return std::nullopt;
}

} // namespace

QString GifDefaultApplication() {
    QStringList lists;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    for (const QString& list : lists)
        if (const auto id = GifDefaultIn(list)) return QString::fromUtf8(*id);
    return {};
}

bool GifOpensWithEditor() { return GifDefaultApplication() == QLatin1String(kDesktopEntryName); }

QString RegisterGifAssociation(bool on, const QString& programPath, const InterfaceTexts* wording) {
    const InterfaceTexts english;
    const InterfaceTexts& texts = wording ? *wording : english;
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + u'/';
    const QString desktop = applications + QLatin1String(kDesktopEntryName);
    const QString programFolder = QFileInfo(programPath).absolutePath();
    const bool installed = IsInstalledLayout(programFolder);
    const QString mimeApps = UserMimeApps();

    QByteArray old;
    QFile current(mimeApps);
    const bool existed = current.exists();
    if (existed) {
        if (!current.open(QIODevice::ReadOnly)) return texts.TextOr(msgCannotRead, "Cannot read %1: %2").arg(mimeApps, current.errorString());
        old = current.readAll();
        current.close();
    }
    // The list goes first: when it cannot be written, nothing else has been
    // touched. When the entry then fails, the list is put back as it was.
    const QByteArray edited = EditMimeApps(old, on);
    const bool listChanged = edited != old;
    if (listChanged)
        if (QString error = WriteFile(mimeApps, edited, texts); !error.isEmpty()) return error;
    const auto undoList = [&](const QString& error) {
        if (!error.isEmpty() && listChanged) {
            if (existed) WriteFile(mimeApps, old, texts);
            else QFile::remove(mimeApps);
        }
        return error;
    };

    // The entry earlier versions wrote, and a user copy of ours, go: the
    // installed entry or a fresh copy takes their place.
    for (const QString& stale : {applications + QStringLiteral("korbelt.desktop"), desktop})
        if (QFile::exists(stale) && !QFile::remove(stale))
            return undoList(texts.TextOr(msgCannotRemove, "Cannot remove %1").arg(stale));
    if (!on || installed) return {};

    // From a build tree: an entry of the user's, with the icon beside the program.
    const QString icon = QDir(programFolder).filePath(QLatin1String(kApplicationId) + QStringLiteral(".svg"));
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Korbelt\nComment=Animated GIF editor\n"
                             "Exec=" + QuoteExec(programPath).toUtf8() + " %f\nIcon=" + icon.toUtf8() +
                             "\nMimeType=image/gif;\nTerminal=false\nCategories=Graphics;\n";
    return undoList(WriteFile(desktop, entry, texts));
}

} // namespace korbelt

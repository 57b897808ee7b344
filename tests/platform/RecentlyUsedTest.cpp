// The desktop's recently-used list: our entry is added or counted again, the
// entries of other programs stay, and a list we cannot read is left alone.
#include "platform/RecentlyUsed.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace korbelt::desktop;

namespace {

// A list as another program leaves it: one bookmark with a mime type and one application with
// count 7. Both must come through our writes unchanged.
const char kOtherProgramsList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
    "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <bookmark href=\"file:///home/u/letter.odt\" added=\"2026-01-01T10:00:00Z\" modified=\"2026-01-01T10:00:00Z\" "
    "visited=\"2026-01-01T10:00:00Z\">\n"
    "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"application/vnd.oasis.opendocument.text\"/>"
    "<bookmark:applications><bookmark:application name=\"Writer\" exec=\"'writer %u'\" "
    "modified=\"2026-01-01T10:00:00Z\" count=\"7\"/></bookmark:applications></metadata></info>\n"
    "  </bookmark>\n"
    "</xbel>\n";

// Gives an empty array when the file cannot be opened, so a missing file reads as no bytes instead
// of failing.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT in a void helper returns only from this helper, not from the test. Truncate makes the
// file hold exactly the given bytes.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// href -> (mime type, "application:count" of each application)
std::map<QString, std::pair<QString, QStringList>> Entries(const QString& path) {
    QDomDocument doc;
    // A parse failure is recorded, but a map is still built from whatever document resulted.
    EXPECT_TRUE(doc.setContent(Read(path)));
    std::map<QString, std::pair<QString, QStringList>> out;
    // Walks only the root's direct bookmark children, in document order.
    for (QDomElement b = doc.documentElement().firstChildElement(QStringLiteral("bookmark")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("bookmark"))) {
        const QDomElement metadata = b.firstChildElement(QStringLiteral("info")).firstChildElement(QStringLiteral("metadata"));
        QStringList apps;
        // The application elements are searched by their prefixed name, exactly as it appears in
        // the file.
        const QDomNodeList list = metadata.elementsByTagName(QStringLiteral("bookmark:application"));
        for (int i = 0; i < list.size(); ++i)
            apps << list.at(i).toElement().attribute(QStringLiteral("name")) + u':' +
                        list.at(i).toElement().attribute(QStringLiteral("count"));
        // Keyed by href, so a later bookmark with the same href replaces an earlier one in the
        // map.
        out[b.attribute(QStringLiteral("href"))] = {
            metadata.firstChildElement(QStringLiteral("mime:mime-type")).attribute(QStringLiteral("type")), apps};
    }
    return out;
}

TEST(RecentlyUsedTest, addsOursAndKeepsEveryOtherEntry) {
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("recently-used.xbel"));
    const RecentUse use{QStringLiteral("/home/u/my anim.gif"), QStringLiteral("image/gif"), QStringLiteral("Korbelt"),
                        QStringLiteral("'korbelt %u'")};
    // The href is the encoded file URL, so the space in "my anim.gif" is escaped. The lookups
    // below rely on this exact string.
    const QString href = QString::fromUtf8(QUrl::fromLocalFile(use.file).toEncoded());

    // No list yet: one is made with our entry.
    ASSERT_TRUE(AddToRecentlyUsed(use, list));
    EXPECT_EQ(Entries(list).size(), 1u);
    EXPECT_EQ(Entries(list).at(href).second, QStringList{QStringLiteral("Korbelt:1")});

    // Another program's list: its entry stays as it was, ours joins it, and a
    // second use counts again instead of adding a second entry.
    Write(list, kOtherProgramsList);
    ASSERT_TRUE(AddToRecentlyUsed(use, list));
    ASSERT_TRUE(AddToRecentlyUsed(use, list));
    const auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 2u);
    // The other program's entry compares equal on mime type and on application count, so it was
    // left as it was.
    EXPECT_EQ(entries.at(QStringLiteral("file:///home/u/letter.odt")),
              (std::pair<QString, QStringList>{QStringLiteral("application/vnd.oasis.opendocument.text"),
                                               {QStringLiteral("Writer:7")}}));
    EXPECT_EQ(entries.at(href), (std::pair<QString, QStringList>{QStringLiteral("image/gif"), {QStringLiteral("Korbelt:2")}}));
}

TEST(RecentlyUsedTest, aListItCannotReadIsLeftAlone) {
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("recently-used.xbel"));
    // Two unreadable inputs: XML cut off mid-attribute, and well-formed XML whose root is not
    // xbel.
    for (const QByteArray& foreign : {QByteArray("<xbel><bookmark href="), QByteArray("<html></html>")}) {
        Write(list, foreign);
        EXPECT_FALSE(AddToRecentlyUsed({QStringLiteral("/a.gif"), QStringLiteral("image/gif"), QStringLiteral("Korbelt"),
                                        QStringLiteral("korbelt")},
                                       list));
        // The file is byte-for-byte as before: a failed add writes nothing over the foreign
        // content.
        EXPECT_EQ(Read(list), foreign);
    }
}

} // namespace

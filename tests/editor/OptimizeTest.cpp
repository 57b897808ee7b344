// Tools > Optimize file from the window: Start saves when asked, makes the
// file smaller, reads it again and can be undone; Test measures without
// leaving a file anywhere.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "editor/Topt.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// The sizes and the reduction of the result message, whatever the language's words around them.
struct Sizes {
    qint64 oldSize = -1, newSize = -1;
    int percent = 0;
};
Sizes SizesIn(const QString& message) {
    const auto m = QRegularExpression(QStringLiteral("(\\d+)\\D*\\n\\D*(\\d+)\\D*\\n\\D*(-?\\d+)%")).match(message);
    if (!m.hasMatch()) return {};
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toInt()};
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Three frames of a second each, one repeating the one before it: the
// optimiser merges it away and gives its time to the one before.
QString CopyRepeatingAnimation(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile::remove(path);
    QFile::copy(QStringLiteral(KORBELT_TESTDATA_DIR "/pillow/duplicate_frame.gif"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

int Sum(const QList<int>& delays) {
    int sum = 0;
    for (int d : delays) sum += d;
    return sum;
}

} // namespace

class OptimizeTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Answered OK the changes are saved and optimised with the rest; answered
    // No the file is optimised as last saved and the changes live on in the
    // undo step only. Either way Undo gives back the animation as it was.
    void startOptimisesTheFileReadsItAgainAndUndoes_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("total"); // of the delays after
        QTest::newRow("OK: saved first") << true << 2770;
        QTest::newRow("No: as last saved") << false << 3000;
    }
    void startOptimisesTheFileReadsItAgainAndUndoes() {
        QFETCH(bool, save);
        QFETCH(int, total);
        const QString path = CopyRepeatingAnimation(dir_, QStringLiteral("start.gif"));
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        w->Session().Document().FrameAt(2).SetDelayMs(770);
        w->Session().SetModified(true);
        ui.answers = {save ? UiServices::Answer::Yes : UiServices::Answer::No};

        Choose(*w, "Start2");
        QCOMPARE(ui.questions.size(), 1);
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(ui.messages.size(), 1);
        const Sizes sizes = SizesIn(ui.messages.first());
        QVERIFY2(sizes.newSize > 0 && sizes.newSize < sizes.oldSize, qPrintable(ui.messages.first()));
        QCOMPARE(QFileInfo(path).size(), sizes.newSize);
        QCOMPARE(Delays(w->Session().Document()).size(), 2);
        QCOMPARE(Sum(Delays(w->Session().Document())), total);
        QCOMPARE(w->Session().CurrentFileName(), path);
        QVERIFY(w->Session().IsModified());

        Choose(*w, "Undo1");
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{1000, 1000, 770}));
        w->Session().SetModified(false);
    }

    // A file gone since it was opened: the error, and the animation stays.
    void startWithoutItsFileChangesNothing() {
        const QString path = CopyRepeatingAnimation(dir_, QStringLiteral("gone.gif"));
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        QFile::remove(path);
        const QString error = ErrorShownBy(ui, [&] { Choose(*w, "Start2"); });
        QVERIFY(error.contains(QStringLiteral("gone.gif")));
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{1000, 1000, 1000}));
        QVERIFY(!w->Session().IsModified());
    }

    // With "Thorough file optimisation" chosen in Options, Test measures the thorough result.
    void testFollowsTheThoroughChoice() {
        const QString path = dir_.filePath(QStringLiteral("comment.gif"));
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(KORBELT_TESTDATA_DIR "/pillow/comment_after_last_frame.gif"), path));
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        QCheckBox* thorough = w->OptionsDialog()->ThoroughBox;
        Sizes sizes[2];
        for (const bool on : {false, true}) {
            thorough->setChecked(on);
            Choose(*w, "est1");
            QCOMPARE(ui.messages.size(), on ? 2 : 1);
            sizes[on] = SizesIn(ui.messages.last());
        }
        thorough->setChecked(false);
        QCOMPARE(sizes[0].oldSize, sizes[1].oldSize);
        QVERIFY2(sizes[1].newSize < sizes[0].newSize, qPrintable(ui.messages.join(u'|')));
    }

    // Test works on the animation as it is, named or not, in a private
    // temporary folder that is gone afterwards.
    void testLeavesNoFileAnywhere() {
        const QString path = CopyRepeatingAnimation(dir_, QStringLiteral("test.gif"));
        const QByteArray bytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ScriptedUi ui;
        auto w = StartWindow({path}, ui);
        QVERIFY(w);
        w->Session().DetachFromFile();
        const QString temp = dir_.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        const QStringList before = Entries(dir_.path());

        Choose(*w, "est1");
        qputenv("TMPDIR", oldTemp);
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(ui.messages.size(), 1);
        const Sizes sizes = SizesIn(ui.messages.first());
        QVERIFY2(sizes.newSize > 0 && sizes.newSize < sizes.oldSize, qPrintable(ui.messages.first()));
        QCOMPARE(Entries(temp), QStringList());
        QCOMPARE(Entries(dir_.path()), before);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{1000, 1000, 1000}));
        QVERIFY(w->Session().CurrentFileName().isEmpty());
        w->Session().SetModified(false);
    }
};

int RunOptimizeTests(int argc, char** argv) {
    OptimizeTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "OptimizeTest.moc"

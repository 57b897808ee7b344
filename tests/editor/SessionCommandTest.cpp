// Commands without a window: a real session and runner, fake work and window
// services. What a command does to the document, its undo history and its
// modified flag, including the ways it can stop half-way.
#include "FakeContext.h"

#include "document/GIFImage.h"
#include "document/gif/BlockScanner.h"
#include "document/gif/ErrorTexts.h"
#include "editor/commands/CommandHandlers.h"
#include "platform/SystemClipboard.h"
#include "platform/picture/Picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <vector>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// A file another program wrote: four frames of different delays.
const QString kRealFile = QStringLiteral(KORBELT_TESTDATA_DIR "/gif-test-suite/animated_loop_variable_delay.gif");

// Everything a frame is made of, to compare documents frame by frame.
struct FrameBytes {
    std::vector<uint8_t> data;
    int width, height, left, top, delay, disposal;
    uint32_t transparency;
    bool operator==(const FrameBytes&) const = default;
};

std::vector<FrameBytes> Frames(const TGIFImage& doc) {
    std::vector<FrameBytes> out;
    for (int i = 0; i < doc.FrameCount(); ++i) {
        const TGIFFrame& f = doc.FrameAt(i);
        out.push_back({f.Item().data, f.PixelWidth(), f.PixelHeight(), f.LeftTop().x, f.LeftTop().y, f.DelayMs(),
                       f.DisposalMode(), uint32_t(f.TransparencyColor())});
    }
    return out;
}

// The file the document would be saved as.
std::vector<uint8_t> Written(DocumentSession& s) { return s.Document().WriteGif(); }

void Resize(FakeContext& f, int width, int height) {
    RunChange(f.c, {UndoKind::SnapshotOnChange, true, false},
              [&] { ApplyResizeCommand(f.c, true, width, height); });
}

} // namespace

class SessionCommandTest : public QObject {
    Q_OBJECT
private slots:
    // A file cut short inside an image's description opens with the frames
    // before it, as a damaged file: unsaved, and no longer named (Save as
    // proposes the name). A file that ends before its first image opens the
    // same way, empty, as korbelt-tool check calls it damaged.
    void aFileCutShortOpensItsWholeFramesAsDamaged_data() {
        QTest::addColumn<int>("image"); // the image the cut falls in
        QTest::addColumn<int>("into");  // bytes of its block kept
        QTest::newRow("header and screen only") << 0 << 0;
        QTest::newRow("inside the first image's description") << 0 << 5;
        QTest::newRow("inside the third image's description") << 2 << 7;
    }
    void aFileCutShortOpensItsWholeFramesAsDamaged() {
        QFETCH(int, image);
        QFETCH(int, into);
        QFile in(kRealFile);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray file = in.readAll();
        std::vector<size_t> images;
        const gif::Bytes bytes(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()));
        gif::BlockScanner scanner(bytes);
        for (gif::Block b = scanner.Next(); b.kind != gif::BlockKind::End; b = scanner.Next())
            if (b.kind == gif::BlockKind::Image) images.push_back(b.offset);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.gif"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.left(qsizetype(images.at(size_t(image)) + size_t(into))));
        out.close();

        FakeContext whole;
        whole.session.Open(kRealFile);
        FakeContext f;
        const DocumentSession::OpenResult result = f.session.Open(path);
        QVERIFY(result.damaged);
        QCOMPARE(result.framesRead, image);
        std::vector<FrameBytes> expected = Frames(whole.session.Document());
        expected.resize(size_t(image));
        QVERIFY(Frames(f.session.Document()) == expected);
        QVERIFY(f.session.IsModified());
        QVERIFY(f.session.CurrentFileName().isEmpty());
    }

    // Esc during a command over every frame gives the document back as it
    // was, with its modified flag. One level keeps the snapshot as the undo
    // step, as it always did; more levels keep no step that changed nothing.
    void escDuringEveryFrameWorkPutsTheDocumentBack_data() {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("undoSteps");
        QTest::newRow("one level") << 1 << 1;
        QTest::newRow("five levels") << 5 << 0;
    }
    void escDuringEveryFrameWorkPutsTheDocumentBack() {
        QFETCH(int, levels);
        QFETCH(int, undoSteps);
        FakeContext f;
        f.session.SetUndoLevels(levels);
        f.session.Open(kRealFile);
        const auto before = Frames(f.session.Document());
        const std::vector<uint8_t> file = Written(f.session);
        f.work.escAtStep = 1;
        QVERIFY(f.Run(CommandId::Rotate90All));
        QVERIFY(!f.work.steps.isEmpty());
        QVERIFY(Frames(f.session.Document()) == before);
        QVERIFY(Written(f.session) == file);
        QVERIFY(!f.session.IsModified());
        QCOMPARE(f.session.History().UndoCount(), undoSteps);
        QVERIFY(!f.session.IsCancellable());
        QCOMPARE(f.work.waitDepth, 0);
    }

    // Rotate "Other": the angle is asked first; Cancel or a wrong answer
    // leaves the document, its history and its flag alone.
    void rotateOtherChangesNothingUntilAnswered_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("turned");
        QTest::newRow("cancelled") << QString() << QString() << false;
        QTest::newRow("not a number") << "abc" << "'abc' is not a valid integer value" << false;
        QTest::newRow("an emptied box") << QStringLiteral("") << "'' is not a valid integer value" << false;
        QTest::newRow("a number") << "30" << QString() << true;
    }
    void rotateOtherChangesNothingUntilAnswered() {
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QFETCH(bool, turned);
        FakeContext f;
        f.session.SetUndoLevels(5);
        f.session.Open(kRealFile);
        QVERIFY(f.Run(CommandId::DeleteFrame)); // an earlier step that must survive a cancelled turn
        f.session.SetModified(false);
        const auto before = Frames(f.session.Document());
        if (!answer.isNull()) f.ui.texts << answer;
        QString thrown;
        try {
            f.Run(CommandId::RotateOther);
        } catch (const std::exception& e) {
            thrown = QString::fromUtf8(e.what());
        }
        QCOMPARE(thrown, error);
        QCOMPARE(f.ui.prompts.size(), 1);
        QCOMPARE(Frames(f.session.Document()) != before, turned);
        QCOMPARE(f.session.IsModified(), turned);
        QCOMPARE(f.session.History().UndoCount(), turned ? 2 : 1);
    }

    // A paste whose clipboard data cannot be read shows the reader's error and
    // changes nothing; its snapshot stays, so Undo gives the document before the paste.
    void pasteOfUnreadableClipboardData() {
        FakeContext f;
        f.session.Open(kRealFile);
        QVERIFY(f.Run(CommandId::DeleteFrame));
        const auto afterDelete = Frames(f.session.Document());
        ClipboardData bad;
        bad.Set(kGifClipboardFormat, {200, 0, 0, 0, 'G', 'I', 'F'});
        WriteSystemClipboard(bad);
        f.window.clipboardHasPicture = true;
        QString thrown;
        try {
            f.Run(CommandId::Paste);
        } catch (const std::exception& e) {
            thrown = QString::fromUtf8(e.what());
        }
        QCOMPARE(thrown, QString::fromUtf8(gif::text::kStreamRead));
        QVERIFY(Frames(f.session.Document()) == afterDelete);
        QVERIFY(f.session.IsModified()); // the delete's
        QVERIFY(f.session.Undo());
        QVERIFY(Frames(f.session.Document()) == afterDelete);
        ClearSystemClipboard();
    }

    // Cut puts the current frame on the clipboard and takes it out; one Undo gives it back.
    void cutTakesTheFrameOut() {
        FakeContext f;
        f.session.Open(kRealFile);
        const auto before = Frames(f.session.Document());
        f.session.Document().SetCurrentIndex(1);
        QVERIFY(f.Run(CommandId::Cut));
        auto expected = before;
        expected.erase(expected.begin() + 1);
        QVERIFY(Frames(f.session.Document()) == expected);
        TPicture pasted;
        pasted.LoadFromClipboard(ReadSystemClipboard());
        QVERIFY(!pasted.Empty());
        QCOMPARE(pasted.Graphic()->Width(), before[1].width);
        QVERIFY(f.Run(CommandId::Undo));
        QVERIFY(Frames(f.session.Document()) == before);
        ClearSystemClipboard();
    }

    // Five levels: three undoable edits with a move between them, then Undo
    // three times gives the opened file's frames back byte for byte, and Redo
    // three times the edited ones. The move is no step of its own.
    void undoAndRedoWalkTheSteps() {
        FakeContext f;
        f.session.SetUndoLevels(5);
        f.session.Open(kRealFile);
        const std::vector<uint8_t> opened = Written(f.session);
        const auto original = Frames(f.session.Document());
        QVERIFY(f.Run(CommandId::DeleteFrame));
        f.session.Document().SetCurrentIndex(0);
        QVERIFY(f.Run(CommandId::Rotate90));
        QVERIFY(f.Run(CommandId::LastFrame)); // a move: outside the history
        Resize(f, 30, 20);
        QCOMPARE(f.session.History().UndoCount(), 3);
        const std::vector<uint8_t> edited = Written(f.session);
        const auto editedFrames = Frames(f.session.Document());
        QCOMPARE(f.session.Document().LogicalWidth(), 30);

        for (int i = 0; i < 3; ++i) QVERIFY(f.Run(CommandId::Undo));
        QVERIFY(Frames(f.session.Document()) == original);
        QVERIFY(Written(f.session) == opened);
        QVERIFY(!f.session.CanUndo());
        QVERIFY(f.Run(CommandId::Undo)); // nothing left: does nothing
        QVERIFY(Frames(f.session.Document()) == original);

        for (int i = 0; i < 3; ++i) QVERIFY(f.Run(CommandId::Redo));
        QVERIFY(Frames(f.session.Document()) == editedFrames);
        QVERIFY(Written(f.session) == edited);
        QVERIFY(!f.session.CanRedo());
        QVERIFY(f.session.IsModified());

        // A new step after an Undo drops what could be redone.
        QVERIFY(f.Run(CommandId::Undo));
        QVERIFY(f.session.CanRedo());
        QVERIFY(f.Run(CommandId::MirrorHorizontal));
        QVERIFY(!f.session.CanRedo());
    }

    // One level: Undo acts once, only on a modified document, and there is no Redo.
    void oneLevelIsTheClassicUndo() {
        FakeContext f;
        f.session.Open(kRealFile);
        const int frames = f.session.Document().FrameCount();
        QVERIFY(!f.session.Undo()); // right after opening: nothing to undo
        QVERIFY(f.Run(CommandId::DeleteFrame));
        QVERIFY(f.Run(CommandId::DeleteFrame));
        QVERIFY(f.Run(CommandId::Undo));
        QCOMPARE(f.session.Document().FrameCount(), frames - 1);
        QVERIFY(f.session.IsModified());
        QVERIFY(f.Run(CommandId::Undo));
        QCOMPARE(f.session.Document().FrameCount(), frames - 1); // the second does nothing
        QVERIFY(!f.session.CanRedo());
        // An unmodified document is not undone, even with a step held.
        QVERIFY(f.Run(CommandId::DeleteFrame));
        f.session.SetModified(false);
        QVERIFY(!f.session.Undo());
        QCOMPARE(f.session.Document().FrameCount(), frames - 2);
    }

    // Fewer levels drop the oldest steps; the history's own memory is bounded
    // by its budget, keeping at least the newest step.
    void historyIsBounded() {
        FakeContext f;
        f.session.SetUndoLevels(10);
        f.session.Open(kRealFile);
        for (int i = 0; i < 6; ++i) QVERIFY(f.Run(CommandId::GrayscaleAll));
        QCOMPARE(f.session.History().UndoCount(), 6);
        f.session.SetUndoLevels(3);
        QCOMPARE(f.session.History().UndoCount(), 3);

        UndoHistory history;
        history.SetLevels(50);
        history.SetByteBudget(1); // smaller than any step
        TGIFImage& doc = f.session.Document();
        for (int i = 0; i < 4; ++i) {
            history.Record({f.session.CloneDocument()}, doc);
            doc.PutFramePicture(0, TBitmap(doc.FrameAt(0).DecodedBitmap())); // a picture the steps hold alone
        }
        QCOMPARE(history.UndoCount(), 1);
        QVERIFY(history.OwnBytes(doc) > 0);
    }
};

int RunSessionCommandTests(int argc, char** argv) {
    SessionCommandTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "SessionCommandTest.moc"

// File > Export from the window: the Compression dialog's choices reach the
// file, Cancel writes nothing, a typed .mp4 writes MP4.
#include "TestSupport.h"
#include "video/AviWriter.h"
#include "video/ui/Tcfrm.h"
#include "video/ui/Tvidfrm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// ffprobe's codec name and frame count of the first video stream.
QString Probe(const QString& file) {
    QProcess p;
    // -count_frames decodes the stream so that nb_read_frames is counted, and csv=p=0 prints just
    // "codec,count", for example "mjpeg,6".
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                        QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                        QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,nb_read_frames"),
                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    // Waits up to 30 s. If ffprobe cannot run or prints nothing, the result is an empty string and
    // the caller's comparison fails.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Picks the item of `combo` whose text starts with `text`, as a click would.
void Pick(QComboBox* combo, const QString& text, const std::function<void()>& changed) {
    // The first item whose text starts with the given prefix is taken, so "8 Bit" can match a
    // longer item text.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(text)) {
            combo->setCurrentIndex(i);
            // The dialog's change handler runs only after the new index is set, so it reads the
            // item just picked.
            changed();
            return;
        }
    // QFAIL records the failure and returns from Pick only; the calling test keeps running.
    QFAIL(qPrintable(QStringLiteral("no item ") + text));
}

} // namespace

class VideoTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Three frames of 100, 200 and 0 ms: 2 + 3 + 1 video frames.
    void exportThroughTheCompressionDialog_data() {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<bool>("onTheFly");
        QTest::addColumn<QString>("probed");
        // codec and pixelFormat are prefixes handed to Pick; onTheFly sets CheckBox1.
        QTest::newRow("Motion JPEG, 8 bits") << "MJPG" << "8 Bit" << true << "mjpeg,6";
        QTest::newRow("FFV1, 24 bits, compressed at the end") << "FFV1" << "24 Bit" << false << "ffv1,6";
        QTest::newRow("no compression") << "No Compression" << "32 Bit" << true << "rawvideo,6";
    }
    void exportThroughTheCompressionDialog() {
        QFETCH(QString, codec);
        QFETCH(QString, pixelFormat);
        QFETCH(bool, onTheFly);
        QFETCH(QString, probed);
        // Every frame is 8 x 6 pixels.
        const QString gif = WriteAnimation(dir_, QStringLiteral("clip.gif"),
                                           {{8, 6, clRed, 100}, {8, 6, clBlue, 200}, {8, 6, clLime, 0}});
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);
        const QString chosen = dir_.filePath(QStringLiteral("clip.avi"));
        // The file is expected under an upper-case .AVI extension, even though the name typed ends
        // in .avi.
        const QString written = dir_.filePath(QStringLiteral("clip.AVI"));
        // dir_ is shared by the data rows, so a file left by an earlier row is removed first.
        QFile::remove(written);
        ui.saveNames << chosen;
        // Only the Compression dialog is scripted; any other modal dialog is rejected.
        ui.modal = [&](QDialog& dialog) {
            auto* cfrm = qobject_cast<Tcfrm*>(&dialog);
            if (!cfrm) return int(QDialog::Rejected);
            // The pixel format is picked before the codec.
            Pick(cfrm->ComboBox3, pixelFormat, [cfrm] { cfrm->ComboBox3Change(); });
            Pick(cfrm->ComboBox1, codec, [cfrm] { cfrm->ComboBox1Change(); });
            cfrm->CheckBox1->setChecked(onTheFly);
            return int(QDialog::Accepted);
        };
        Choose(*w, "exp1");
        QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(u'|')));
        // Exactly one modal dialog ran: the Compression dialog.
        QCOMPARE(ui.modalDialogs, 1);
        QVERIFY(QFile::exists(written));
        QCOMPARE(Probe(written), probed);
        QFile::remove(written);
    }

    // "Configurate" is off for "No Compression"; for a compressor it lists the
    // compressor's own settings, and a changed one goes to the writer.
    void configurateEditsTheCompressorsOwnSettings() {
        // A single 100 ms frame, which the final probe expects as 2 video frames.
        const QString gif = WriteAnimation(dir_, QStringLiteral("conf.gif"), {{8, 6, clRed, 100}});
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);
        ui.saveNames << dir_.filePath(QStringLiteral("conf.avi"));
        QStringList listed;
        std::vector<std::pair<std::string, std::string>> given;
        ui.modal = [&](QDialog& dialog) {
            if (auto* cfrm = qobject_cast<Tcfrm*>(&dialog)) {
                // A Configurate button that is already on is treated as a failure: the dialog is
                // rejected, so given stays empty and the later checks fail.
                if (cfrm->Button2->isEnabled()) return int(QDialog::Rejected); // must be off at first
                Pick(cfrm->ComboBox1, QStringLiteral("MJPG"), [cfrm] { cfrm->ComboBox1Change(); });
                if (!cfrm->Button2->isEnabled()) return int(QDialog::Rejected);
                // This opens the settings window, which comes back through this same lambda as a
                // dialog that is not a Tcfrm.
                cfrm->Button2Click();
                // The writer's options are copied after the settings window has closed, so they
                // include the changed "huffman".
                given = w->AviWriterMade()->CodecOptions;
                return int(QDialog::Accepted);
            }
            // The settings window: one row per setting; "huffman" changed.
            for (QWidget* field : dialog.findChildren<QWidget*>())
                if (!field->objectName().isEmpty()) listed << field->objectName();
            auto* huffman = dialog.findChild<QComboBox*>(QStringLiteral("huffman"));
            if (!huffman) return int(QDialog::Rejected);
            huffman->setCurrentText(QStringLiteral("default"));
            return int(QDialog::Accepted);
        };
        Choose(*w, "exp1");
        QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(u'|')));
        QVERIFY2(listed.contains(QStringLiteral("huffman")), qPrintable(listed.join(u',')));
        QCOMPARE(given.size(), size_t(1));
        QCOMPARE(QString::fromStdString(given[0].first), QStringLiteral("huffman"));
        // As in the first test, the writer adds the upper-case .AVI extension.
        QCOMPARE(Probe(dir_.filePath(QStringLiteral("conf.AVI"))), QStringLiteral("mjpeg,2"));
    }

    void cancelWritesNothingAndATypedMp4WritesMp4() {
        // Two 100 ms frames, which the MP4 probe expects as 2 video frames.
        const QString gif = WriteAnimation(dir_, QStringLiteral("two.gif"), {{8, 6, clRed, 100}, {8, 6, clBlue, 100}});
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);
        ui.saveNames << dir_.filePath(QStringLiteral("cancelled.avi"));
        // With no ui.modal script set, the Compression dialog is cancelled.
        Choose(*w, "exp1"); // the dialog is cancelled: no script
        QCOMPARE(ui.modalDialogs, 1);
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("cancelled.AVI"))));
        // Neither spelling of the extension may exist after the cancel.
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("cancelled.avi"))));

        ui.saveNames << dir_.filePath(QStringLiteral("two.mp4"));
        Choose(*w, "exp1");
        // modalDialogs counts over the whole test, so a value still at 1 means no new modal dialog
        // ran for the MP4.
        QCOMPARE(ui.modalDialogs, 1); // no Compression dialog for MP4
        QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(u'|')));
        QCOMPARE(Probe(dir_.filePath(QStringLiteral("two.mp4"))), QStringLiteral("h264,2"));
        QCOMPARE(ui.saveTitles.last(), QStringLiteral("Export animation to Video"));

        // The file exists now: replacing it is asked, and No keeps it.
        const qint64 size = QFileInfo(dir_.filePath(QStringLiteral("two.mp4"))).size();
        ui.saveNames << dir_.filePath(QStringLiteral("two.mp4"));
        // No answers the replace question, so the existing file must be kept.
        ui.answers = {UiServices::Answer::No};
        Choose(*w, "exp1");
        QCOMPARE(ui.questions.size(), 1);
        // An unchanged size shows the file was not written again.
        QCOMPARE(QFileInfo(dir_.filePath(QStringLiteral("two.mp4"))).size(), size);
    }

    // Import asks about unsaved changes as Open does, replaces the animation
    // with the clip's frames (no file name: Save asks for one), and Undo gives
    // the old animation back; a file without video changes nothing.
    void importReplacesTheAnimationAndUndoes() {
        const QString clip = dir_.filePath(QStringLiteral("clip.avi"));
        const QString sound = dir_.filePath(QStringLiteral("sound.avi"));
        // testsrc at 25 fps for 0.4 s gives 10 frames of 32 x 24, each lasting 1000 / 25 = 40 ms.
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                    QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=32x24:rate=25"),
                                    QStringLiteral("-t"), QStringLiteral("0.4"), QStringLiteral("-c:v"), QStringLiteral("mjpeg"), clip}),
                 0);
        // An audio-only file with no video stream, used for the error case.
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                    QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=1"), QStringLiteral("-c:a"),
                                    QStringLiteral("pcm_s16le"), sound}),
                 0);
        const QString gif = WriteAnimation(dir_, QStringLiteral("old.gif"), {{8, 6, clRed, 70}, {8, 6, clBlue, 80}});
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);

        ui.openNames << sound;
        const QString error = ErrorShownBy(ui, [&] { Choose(*w, "imp1"); });
        QCOMPARE(error, QStringLiteral("The file has no video stream."));
        // The failed import left the document as it was.
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{70, 80}));
        QCOMPARE(w->Session().CurrentFileName(), gif);

        // The edit and the modified flag make the next import ask about unsaved changes.
        w->Session().Document().FrameAt(0).SetDelayMs(90);
        w->Session().SetModified(true);

        // Cancel in the Import video dialog changes nothing.
        ui.answers = {UiServices::Answer::No};
        ui.openNames << clip;
        Choose(*w, "imp1");
        QCOMPARE(ui.modalDialogs, 1);
        // The cancelled import keeps the edited 90 ms delay.
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{90, 80}));

        // The clip at half its width: the height follows, every frame comes.
        QString shown;
        ui.modal = [&](QDialog& dialog) {
            auto* importing = qobject_cast<Tvidfrm*>(&dialog);
            if (!importing) return int(QDialog::Rejected);
            shown = importing->SizeValue->text() + u'|' + importing->CountValue->text();
            // Half of 32 is 16; the height is expected to follow at 24 × 16 / 32 = 12.
            importing->WidthBox->setValue(16);
            return int(QDialog::Accepted);
        };
        ui.answers = {UiServices::Answer::No};
        ui.openNames << clip;
        Choose(*w, "imp1");
        // The dialog showed the clip's own 32 x 24 size and its 10 frames.
        QCOMPARE(shown, QStringLiteral("32 x 24|10"));
        // One question for each import made after the edit: the cancelled one and this one.
        QCOMPARE(ui.questions.size(), 2);
        // The only error is the earlier "no video stream" one; this import added none.
        QVERIFY2(ui.errors.size() == 1, qPrintable(ui.errors.join(u'|')));
        // Ten frames of 40 ms each, one per video frame at 25 fps.
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{40, 40, 40, 40, 40, 40, 40, 40, 40, 40}));
        QCOMPARE(w->Session().Document().FrameAt(0).PixelWidth(), 16);
        QCOMPARE(w->Session().Document().FrameAt(0).PixelHeight(), 12);
        QCOMPARE(ui.openTitles.last(), QStringLiteral("Import animation from Video"));
        // No file name: Save asks for one (the dialog is cancelled here).
        const qsizetype saveDialogs = ui.saveDialogs.size();
        Choose(*w, "savebtn");
        // The save dialog is shown because the imported animation has no file name, and it is
        // cancelled.
        QCOMPARE(ui.saveDialogs.size(), saveDialogs + 1);
        QVERIFY(w->Session().CurrentFileName().isEmpty());
        QVERIFY(w->Session().IsModified());

        // One Undo brings back both the old frames and the old file name.
        Choose(*w, "Undo1");
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{90, 80}));
        QCOMPARE(w->Session().CurrentFileName(), gif);
        w->Session().SetModified(false);
    }
};

// Runs every private slot of VideoTest; the result is nonzero when any test fails.
int RunVideoTests(int argc, char** argv) {
    VideoTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "VideoTest.moc"

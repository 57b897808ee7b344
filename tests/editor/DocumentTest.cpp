// The document commands from the window: New and its dialog, files dropped on
// the window, Return, opening that fails without losing the open animation,
// the file dialogs' filter and folder, and writing that fails.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "editor/InterfaceTexts.h"
#include "editor/Tnewfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace korbelt;
using namespace korbelt::test;
using Answer = UiServices::Answer;

namespace {

// A UNIX socket at `path`: it exists and is no folder, but opening it as a file fails for everyone.
bool MakeSocketFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (size_t(name.size()) >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

QString Jpeg() { return QStringLiteral(KORBELT_SOURCE_DIR "/tests/data/formats/rgb.jpg"); }

// Drags the files over the window and drops them, as a file manager does;
// returns whether the window took them. The window works on a drop once the
// drop itself is over.
bool Drop(Tmain& w, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

Tnewfrm* NewDialogOf(Tmain& w) { return w.findChild<Tnewfrm*>(QStringLiteral("newfrm")); }

QStringList RecentEntries(Tmain& w) {
    QStringList paths;
    for (QAction* a : w.findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions()) paths << a->statusTip();
    return paths;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// What a command that fails leaves for the event loop to show; empty when it did not fail.
template <class F>
QString ErrorOf(F&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}


} // namespace

class DocumentTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // New, then OK with a duration and an undraw method: a picture dropped
    // afterwards becomes a frame with that delay and disposal.
    void newSetsWhatDroppedPicturesGet_data() {
        QTest::addColumn<int>("duration"); // typed into DelayTime, hundredths
        QTest::addColumn<int>("disposal");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("10 and Leave") << 10 << 1 << 100;
        QTest::newRow("nothing chosen") << 0 << 0 << 0;
        QTest::newRow("the largest delay a frame holds") << 6553 << 3 << 65530;
        QTest::newRow("more is cut to the largest") << 32767 << 2 << 65530;
    }
    void newSetsWhatDroppedPicturesGet() {
        QFETCH(int, duration);
        QFETCH(int, disposal);
        QFETCH(int, delayMs);
        const QString gif = WriteNumberedAnimation(dir_, QStringLiteral("before-new.gif"), 3);
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);
        HoldUndoStep(*w);
        w->CommandAction(QStringLiteral("New1"))->trigger();
        Tnewfrm* dialog = NewDialogOf(*w);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(w->Session().Document().FrameCount(), 0);
        QVERIFY(w->Session().CurrentFileName().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3"));
        QVERIFY(!w->Session().IsModified());
        QVERIFY(!w->Session().CanUndo());

        dialog->DelayTime->setValue(duration);
        dialog->DisposalCombo->setCurrentIndex(disposal);
        dialog->Button2->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(!w->Session().IsModified());
        QCOMPARE(int(w->Session().NewFrames().delayMs), delayMs);

        QVERIFY(Drop(*w, {Jpeg()}));
        QCOMPARE(w->Session().Document().FrameCount(), 1);
        QCOMPARE(int(w->Session().Document().FrameAt(0).DelayMs()), delayMs);
        QCOMPARE(int(w->Session().Document().FrameAt(0).DisposalMode()), disposal);
        QVERIFY(w->Session().Document().FrameAt(0).HasEncodedData());
        QVERIFY(w->Session().IsModified());
        QVERIFY(w->Session().CurrentFileName().isEmpty());
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(w->StatusPanelText(0), w->Texts().Text(msgIdle));
        QCOMPARE(w->WaitCursorDepth(), 0);
        w->Session().SetModified(false);
    }

    // The looping part of the dialog and its colour button.
    void newDialogLoopingAndColour_data() {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("endless"); // checked after the count was typed
        QTest::addColumn<int>("loopCount");
        QTest::newRow("repeat forever") << true << 5 << true << 0;
        QTest::newRow("repeat 7 times") << true << 7 << false << 7;
        QTest::newRow("no looping") << false << 0 << false << 0;
    }
    void newDialogLoopingAndColour() {
        QFETCH(bool, loop);
        QFETCH(int, count);
        QFETCH(bool, endless);
        QFETCH(int, loopCount);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        w->newbtnClick();
        Tnewfrm* d = NewDialogOf(*w);
        QVERIFY(d && d->isVisible());
        // Repeating is offered only with looping.
        d->LoopBox->setChecked(false);
        QVERIFY(!d->RepeatCnt->isEnabled() && !d->RepeatForever->isEnabled() && !d->LoopLbl->isEnabled());
        d->LoopBox->setChecked(true);
        QVERIFY(d->RepeatCnt->isEnabled() && d->RepeatForever->isEnabled() && d->LoopLbl->isEnabled());
        // A count above 0 unchecks "forever"; checking "forever" leaves the count.
        d->RepeatForever->setChecked(true);
        d->RepeatCnt->setValue(3);
        QVERIFY(!d->RepeatForever->isChecked());
        d->RepeatCnt->setValue(count);
        d->RepeatForever->setChecked(endless);
        QCOMPARE(d->RepeatCnt->value(), count);
        d->LoopBox->setChecked(loop);

        // The colour box starts black and empty; a cancelled colour dialog changes nothing.
        QVERIFY(d->BackColor->text().isEmpty());
        QCOMPARE(d->BackColor->palette().color(QPalette::Base), QColor(Qt::black));
        d->SpeedButton1->click();
        QCOMPARE(ui.colorDialogs, 1);
        QVERIFY(d->BackColor->text().isEmpty());
        ui.colors.push_back(QColor(255, 0, 0));
        d->SpeedButton1->click();
        QCOMPARE(d->BackColor->text(), QStringLiteral("#FF0000"));
        QCOMPARE(d->BackColor->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(d->BackColor->palette().color(QPalette::Text), QColor(16, 0, 0)); // round(sqrt(255))

        d->Button2->click();
        QCOMPARE(w->Session().Document().LoopOn(), loop);
        QCOMPARE(int(w->Session().Document().LoopCount()), loopCount);
        // The picked colour is the new animation's background colour.
        QCOMPARE(w->Session().Document().BackgroundColor(), clRed);
        QCOMPARE(w->Session().NewFrames().background, clRed);
        QVERIFY(!w->Session().IsModified());
        QVERIFY(ui.errors.isEmpty());

        // It reaches the file, although the frame's own colours do not include it.
        QVERIFY(Drop(*w, {Jpeg()}));
        QTemporaryDir files;
        const QString saved = files.filePath(QStringLiteral("red-background.gif"));
        ui.saveNames << saved;
        w->saveasbtnClick();
        TGIFImage back;
        back.ReadGifFile(QFile::encodeName(saved).toStdString());
        QCOMPARE(back.BackgroundColor(), clRed);
        QCOMPARE(back.FrameCount(), 1);
    }

    // New asks about unsaved changes first; Cancel there, or a save that does
    // not happen after Yes, leaves everything as it was and shows no dialog.
    void newAsksAboutChanges_data() {
        QTest::addColumn<bool>("named");    // the animation has a file name
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("unmodified") << true << false << int(Answer::Cancel) << true;
        QTest::newRow("No") << true << true << int(Answer::No) << true;
        QTest::newRow("Cancel") << true << true << int(Answer::Cancel) << false;
        QTest::newRow("Yes, saved") << true << true << int(Answer::Yes) << true;
        QTest::newRow("Yes, save as cancelled") << false << true << int(Answer::Yes) << false;
    }
    void newAsksAboutChanges() {
        QFETCH(bool, named);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        const QString gif = WriteNumberedAnimation(dir_, QStringLiteral("ask-new.gif"), 2);
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);
        if (!named) w->Session().SetCurrentFileName({});
        w->Session().Document().FrameAt(0).SetDelayMs(770);
        w->Session().SetModified(modified);
        ui.answers = {Answer(answer)};
        w->newbtnClick();
        QCOMPARE(ui.questions.size(), modified ? 1 : 0);
        QCOMPARE(NewDialogOf(*w)->isVisible(), cleared);
        QCOMPARE(w->Session().Document().FrameCount(), cleared ? 0 : 2);
        QCOMPARE(w->Session().CurrentFileName(), cleared || !named ? QString() : gif);
        QCOMPARE(w->Session().IsModified(), cleared ? false : modified);
        if (answer == int(Answer::Yes) && named) {
            TGIFImage back;
            back.ReadGifFile(QFile::encodeName(gif).toStdString());
            QCOMPARE(int(back.FrameAt(0).DelayMs()), 770);
        }
        QVERIFY(ui.errors.isEmpty());
        w->Session().SetModified(false);
    }

    // Cancel of the New dialog (its button, Esc or the close box) gives back
    // the animation, its name, flag and undo step; once the empty animation
    // got frames meanwhile, those stay.
    void cancellingNewGivesTheAnimationBack_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("dropFirst");
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("Cancel after a drop") << "cancel" << true;
    }
    void cancellingNewGivesTheAnimationBack() {
        QFETCH(QString, how);
        QFETCH(bool, dropFirst);
        const QString gif = WriteNumberedAnimation(dir_, QStringLiteral("kept-by-cancel.gif"), 3);
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);
        w->CommandAction(QStringLiteral("Deleteframe1"))->trigger();
        ui.answers = {Answer::No}; // do not save the deletion
        w->newbtnClick();
        Tnewfrm* dialog = NewDialogOf(*w);
        QVERIFY(dialog->isVisible());
        QCOMPARE(w->Session().Document().FrameCount(), 0);
        if (dropFirst) QVERIFY(Drop(*w, {Jpeg()}));
        if (how == QLatin1String("cancel")) dialog->Button1->click();
        else if (how == QLatin1String("esc")) QTest::keyClick(dialog, Qt::Key_Escape);
        else dialog->close();
        QVERIFY(!dialog->isVisible());
        if (dropFirst) {
            QCOMPARE(w->Session().Document().FrameCount(), 1);
            QVERIFY(w->Session().CurrentFileName().isEmpty());
        } else {
            QCOMPARE(Delays(w->Session().Document()), (QList<int>{20, 30}));
            QCOMPARE(w->Session().CurrentFileName(), gif);
            QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3 - kept-by-cancel.gif"));
            QVERIFY(w->Session().IsModified());
            w->undobtnClick();
            QCOMPARE(w->Session().Document().FrameCount(), 3);
        }
        w->Session().SetModified(false);
    }

    // The dialog is not modal: pictures dropped before its OK are not saved
    // yet, so OK must not mark the animation unmodified.
    void okAfterDroppingPicturesKeepsThemUnsaved() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        w->newbtnClick();
        QVERIFY(Drop(*w, {Jpeg()}));
        QCOMPARE(w->Session().Document().FrameCount(), 1);
        Tnewfrm* d = NewDialogOf(*w);
        d->LoopBox->setChecked(true);
        d->Button2->click();
        QVERIFY(w->Session().IsModified());
        QCOMPARE(w->Session().Document().FrameCount(), 1);
        QVERIFY(w->Session().Document().LoopOn());
        w->Session().SetModified(false);
    }

    // A GIF first among the dropped files opens it and the rest are ignored;
    // otherwise every file, a GIF too, becomes a frame at the end.
    void droppingAGifAndAJpeg_data() {
        QTest::addColumn<bool>("gifFirst");
        QTest::newRow("GIF first") << true;
        QTest::newRow("JPEG first") << false;
    }
    void droppingAGifAndAJpeg() {
        QFETCH(bool, gifFirst);
        const QString open = WriteNumberedAnimation(dir_, QStringLiteral("open-two.gif"), 2);
        const QString gif = WriteAnimation(dir_, QStringLiteral("drop-three.gif"),
                                           {{8, 8, clRed, 10}, {8, 8, clBlue, 20}, {8, 8, clLime, 30}});
        ScriptedUi ui;
        auto w = StartWindow({open}, ui);
        QVERIFY(w);
        w->Session().NewFrames().delayMs = 40;
        QVERIFY(Drop(*w, gifFirst ? QStringList{gif, Jpeg()} : QStringList{Jpeg(), gif}));
        QVERIFY(ui.errors.isEmpty());
        if (gifFirst) {
            QCOMPARE(w->Session().Document().FrameCount(), 3);
            QCOMPARE(w->Session().CurrentFileName(), gif);
            QCOMPARE(RecentEntries(*w).first(), gif);
            QVERIFY(!w->Session().IsModified());
        } else {
            QCOMPARE(w->Session().Document().FrameCount(), 4);
            QCOMPARE(w->Session().Document().CurrentIndex(), 3);
            QCOMPARE(w->Session().CurrentFileName(), open);
            QCOMPARE(w->Session().Document().FrameAt(2).PixelWidth(), 7); // the JPEG
            QCOMPARE(w->Session().Document().FrameAt(2).DelayMs(), uint16_t(40));
            QCOMPARE(w->Session().Document().FrameAt(3).PixelWidth(), 8); // the GIF's picture
            QCOMPARE(w->Session().Document().FrameAt(3).DelayMs(), uint16_t(40));
            QVERIFY(w->Session().IsModified());
            QVERIFY(!w->Session().CanUndo()); // adding dropped pictures takes no snapshot
        }
        w->Session().SetModified(false);
    }

    // A dropped file that cannot be read is named in the error; the files
    // after it are skipped and the frames added before it stay.
    void aDroppedFileThatCannotBeReadStopsTheRest_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: nothing is written
        QTest::addColumn<bool>("folder");
        QTest::newRow("unknown extension") << "notes.txt" << QByteArray("hello") << false;
        QTest::newRow("damaged picture") << "broken.jpg" << QByteArray("\xFF\xD8 not really") << false;
        QTest::newRow("removed meanwhile") << "gone.bmp" << QByteArray() << false;
        QTest::newRow("a folder") << "pictures.png" << QByteArray() << true;
    }
    void aDroppedFileThatCannotBeReadStopsTheRest() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QTemporaryDir files;
        const QString bad = files.filePath(name);
        if (folder) QVERIFY(QDir().mkdir(bad));
        if (!content.isEmpty()) WriteFile(bad, content);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QVERIFY(Drop(*w, {Jpeg(), bad, Jpeg()}));
        QCOMPARE(ui.errors.size(), 1);
        QVERIFY2(ui.errors.first().contains(QDir::toNativeSeparators(bad)), qPrintable(ui.errors.first()));
        QVERIFY(ui.errors.first().startsWith(w->Texts().Text(msgCannotAddPicture).arg(QDir::toNativeSeparators(bad))));
        QCOMPARE(w->Session().Document().FrameCount(), 1);
        QVERIFY(w->Session().IsModified());
        QCOMPARE(w->WaitCursorDepth(), 0);
        QVERIFY(!w->IsBusy());
        QCOMPARE(w->StatusPanelText(0), w->Texts().Text(msgIdle));
        w->Session().SetModified(false);
    }

    // Return reads the file again only when there are changes; no question,
    // the caption and the recent list stay, and one Undo brings the edits back.
    void returnGoesBackToTheSavedFile_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("removed"); // the file is gone by then
        QTest::newRow("no changes") << false << false;
        QTest::newRow("changes") << true << false;
        QTest::newRow("changes, file removed meanwhile") << true << true;
    }
    void returnGoesBackToTheSavedFile() {
        QFETCH(bool, modified);
        QFETCH(bool, removed);
        QTemporaryDir files;
        const QString gif = WriteNumberedAnimation(files, QStringLiteral("return.gif"), 3);
        const QString other = WriteNumberedAnimation(files, QStringLiteral("other.gif"), 1);
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);
        w->AddRecentFile(other);
        const QStringList recent = RecentEntries(*w);
        HoldUndoStep(*w);
        w->Session().Document().RemoveFrame(0);
        w->Session().SetModified(modified);
        if (removed) QVERIFY(QFile::remove(gif));
        QVERIFY(w->CommandAction(QStringLiteral("Return1"))->isEnabled());
        const QString error = ErrorOf([&] { w->Return1Click(); });
        const bool reloaded = modified && !removed;
        QCOMPARE(w->Session().Document().FrameCount(), reloaded ? 3 : 2);
        QCOMPARE(w->Session().IsModified(), reloaded ? false : modified);
        QVERIFY(w->Session().CanUndo());
        QCOMPARE(w->Session().CurrentFileName(), gif);
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3 - return.gif"));
        QCOMPARE(RecentEntries(*w), recent);
        QVERIFY(ui.questions.isEmpty());
        QCOMPARE(error.contains(QDir::toNativeSeparators(gif)), removed);
        QCOMPARE(w->WaitCursorDepth(), 0);
        if (reloaded) {
            // The discarded edits are the undo step, even though the document now equals its file.
            QVERIFY(w->CommandAction(QStringLiteral("Undo1"))->isEnabled());
            w->undobtnClick();
            QCOMPARE(w->Session().Document().FrameCount(), 2);
            QVERIFY(w->Session().IsModified());
            QCOMPARE(w->Session().CurrentFileName(), gif);
        }
        w->Session().SetModified(false);
    }

    // After "No" at the save question, a file that cannot be read must not
    // take the open animation with it: its frames, name, modified flag and
    // undo snapshot all stay.
    void openThatFailsKeepsTheOpenAnimation_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a GIF") << "text";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("removed meanwhile") << "removed";
        QTest::newRow("cannot be opened") << "locked";
    }
    void openThatFailsKeepsTheOpenAnimation() {
        QFETCH(QString, kind);
        QTemporaryDir files;
        const QString good = WriteNumberedAnimation(files, QStringLiteral("good.gif"), 4);
        QString bad = files.filePath(QStringLiteral("bad.gif"));
        if (kind == QLatin1String("text")) WriteFile(bad, "plain words");
        if (kind == QLatin1String("folder")) QVERIFY(QDir().mkdir(bad));
        // A file that exists and cannot be opened, for every user root included:
        // permissions do not stop root, a socket stops anyone.
        if (kind == QLatin1String("locked")) QVERIFY(MakeSocketFile(bad));
        ScriptedUi ui;
        auto w = StartWindow({good}, ui);
        QVERIFY(w);
        HoldUndoStep(*w);
        w->Session().Document().RemoveFrame(3);
        w->Session().SetModified(true);
        ui.answers = {Answer::No};
        ui.openNames << bad;
        const QString error = ErrorOf([&] { w->openbtnClick(); });
        QCOMPARE(ui.questions.size(), 1);
        QVERIFY2(error.contains(QDir::toNativeSeparators(bad)), qPrintable(error));
        QCOMPARE(w->Session().Document().FrameCount(), 3);
        QCOMPARE(w->Session().CurrentFileName(), good);
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3 - good.gif"));
        QVERIFY(w->Session().IsModified());
        QVERIFY(w->Session().CanUndo());
        QCOMPARE(w->Session().History().Latest()->FrameCount(), 4);
        QVERIFY(!w->Session().IsLoading());
        QCOMPARE(w->WaitCursorDepth(), 0);
        QCOMPARE(RecentEntries(*w).first(), good);
        w->Session().SetModified(false);
    }

    // The dialogs list the registered GIF kind and start where the last file was chosen.
    void fileDialogsOfferGifAndRememberTheFolder() {
        QTemporaryDir files;
        QVERIFY(QDir(files.path()).mkdir(QStringLiteral("deep")));
        const QString first = WriteNumberedAnimation(files, QStringLiteral("deep/first.gif"), 2);
        const QString second = WriteNumberedAnimation(files, QStringLiteral("second.gif"), 2);
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        ui.openNames << first << second;
        w->openbtnClick();
        QCOMPARE(ui.filters.first(), QStringLiteral("CompuServe GIF Image (*.gif)"));
        QCOMPARE(w->Session().CurrentFileName(), first);
        w->openbtnClick();
        QCOMPARE(ui.openFolders.at(1), QFileInfo(first).absolutePath());
        QCOMPARE(w->Session().CurrentFileName(), second);
        // A new animation has no file: Save as starts in that folder too.
        w->newbtnClick();
        NewDialogOf(*w)->Button2->click();
        QVERIFY(Drop(*w, {Jpeg()}));
        w->saveasbtnClick();
        QCOMPARE(ui.saveDialogs.last(), QFileInfo(second).absolutePath());
        w->Session().SetModified(false);
    }

    // A recent-files entry whose file was deleted does nothing, not even the save question.
    void aDeletedRecentFileDoesNothing() {
        QTemporaryDir files;
        const QString gif = WriteNumberedAnimation(files, QStringLiteral("kept.gif"), 2);
        const QString gone = WriteNumberedAnimation(files, QStringLiteral("gone.gif"), 5);
        ScriptedUi ui;
        auto w = StartWindow({gif}, ui);
        QVERIFY(w);
        w->AddRecentFile(gone);
        QVERIFY(QFile::remove(gone));
        w->Session().SetModified(true);
        w->findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions().first()->trigger();
        QVERIFY(ui.questions.isEmpty());
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        QCOMPARE(w->Session().CurrentFileName(), gif);
        QCOMPARE(RecentEntries(*w).first(), gone);
        w->Session().SetModified(false);
    }

    // The name Save as writes, through the window.
    void saveAsWritesTheFinalName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("anim") << "anim" << "anim.gif";
        QTest::newRow("anim.GIF") << "anim.GIF" << "anim.GIF";
        QTest::newRow("anim.png") << "anim.png" << "anim.png.gif";
    }
    void saveAsWritesTheFinalName() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir files;
        const QString source = WriteNumberedAnimation(files, QStringLiteral("source.gif"), 3);
        ScriptedUi ui;
        auto w = StartWindow({source}, ui);
        QVERIFY(w);
        w->Session().SetModified(true);
        ui.saveNames << files.filePath(chosen);
        w->saveasbtnClick();
        QCOMPARE(w->Session().CurrentFileName(), files.filePath(written));
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3 - ") + written);
        QVERIFY(!w->Session().IsModified());
        QVERIFY(ui.questions.isEmpty());
        QVERIFY(!RecentEntries(*w).contains(files.filePath(written))); // saved files are not listed
        TGIFImage back;
        back.ReadGifFile(QFile::encodeName(files.filePath(written)).toStdString());
        QCOMPARE(back.FrameCount(), 3);
        if (chosen != written) QVERIFY(!QFile::exists(files.filePath(chosen)));
    }

    // Writing that fails shows the writer's error; the modified flag, the
    // caption and the file name stay as they were.
    void writingThatFailsKeepsTheState_data() {
        QTest::addColumn<bool>("saveAs");
        // A folder nobody may write in, root included (/proc: permissions do
        // not stop root); otherwise the folder's place is taken by a file.
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("Save, folder replaced by a file") << false << false;
        QTest::newRow("Save as into a file's place") << true << false;
        QTest::newRow("Save, read-only folder") << false << true;
        QTest::newRow("Save as, read-only folder") << true << true;
    }
    void writingThatFailsKeepsTheState() {
        QFETCH(bool, saveAs);
        QFETCH(bool, readOnly);
        QTemporaryDir files;
        const QString folder = files.filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkdir(folder));
        const QString source = WriteNumberedAnimation(files, QStringLiteral("sub/kept.gif"), 2);
        ScriptedUi ui;
        auto w = StartWindow({source}, ui);
        QVERIFY(w);
        w->Session().Document().RemoveFrame(1);
        w->Session().SetModified(true);
        QString named = source;
        if (readOnly) {
            named = QStringLiteral("/proc/kept.gif"); // as if opened from there
            w->Session().SetCurrentFileName(named);
        } else {
            QVERIFY(QDir(folder).removeRecursively());
            WriteFile(folder, "a file now");
        }
        if (saveAs) ui.saveNames << (readOnly ? QStringLiteral("/proc/renamed") : folder + QStringLiteral("/renamed"));
        const QString error = ErrorOf([&] { saveAs ? w->saveasbtnClick() : w->savebtnClick(); });
        QVERIFY(!error.isEmpty());
        QVERIFY(w->Session().IsModified());
        QCOMPARE(w->Session().CurrentFileName(), named);
        QCOMPARE(w->windowTitle(), QStringLiteral("Korbelt v 2.3 - kept.gif"));
        QCOMPARE(w->WaitCursorDepth(), 0);
        QCOMPARE(w->StatusPanelText(0), w->Texts().Text(msgIdle));
        w->Session().SetModified(false);
    }
};

int RunDocumentTests(int argc, char** argv) {
    DocumentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DocumentTest.moc"

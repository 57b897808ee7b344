// The whole-animation commands of the Tools and File menus: the resize dialog
// (the current frame, or every frame with its position scaled), turn order and merge.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "editor/Tresfrm.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace korbelt;
using namespace korbelt::test;

namespace {

QString SizeAndPlace(const TGIFFrame& f) {
    return QStringLiteral("%1x%2 at %3,%4").arg(f.PixelWidth()).arg(f.PixelHeight()).arg(f.LeftTop().x).arg(f.LeftTop().y);
}

QStringList Shapes(const TGIFImage& doc) {
    QStringList out;
    for (int i = 0; i < doc.FrameCount(); ++i) out << SizeAndPlace(doc.FrameAt(i));
    return out;
}

} // namespace

class ResizeTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    Tresfrm* Dialog(Tmain& w) { return w.findChild<Tresfrm*>(QStringLiteral("resfrm")); }

private slots:
    // The dialog's OK while a file opens (its progress pumps events) is
    // refused with a beep: the document being read is not resized under it,
    // and the file comes in as it is.
    void okWhileAFileOpensIsRefused() {
        const QString first = WriteNumberedAnimation(dir_, QStringLiteral("first.gif"), 2);
        const QString second = WriteAnimation(dir_, QStringLiteral("second.gif"), {{30, 20, clRed, 10}, {30, 20, clBlue, 20}});
        ScriptedUi ui;
        auto w = StartWindow({first}, ui);
        QVERIFY(w);
        bool pressed = false;
        auto show = w->Session().Document().OnProgress;
        w->Session().Document().OnProgress = [&](ProgressStage stage, int percent, const std::string& message) {
            if (!pressed && w->IsBusy()) {
                pressed = true;
                emit w->ResizeDialog()->resizeRequested(true, 64, 48);
            }
            show(stage, percent, message);
        };
        const int beeps = ui.beeps;
        w->OpenDocumentFile(second);
        QVERIFY(pressed);
        QCOMPARE(ui.beeps, beeps + 1);
        QCOMPARE(w->Session().Document().LogicalWidth(), 30);
        QCOMPARE(w->Session().Document().LogicalHeight(), 20);
        QVERIFY(!w->Session().IsModified());
        QVERIFY(!w->Session().CanUndo());
    }

    // Frames that patch the screen stay in place: each frame and its position are scaled.
    void resizeAnimationScalesFramesAndPositions() {
        ScriptedUi ui;
        auto w = StartWindow({WriteAnimation(dir_, QStringLiteral("patches.gif"),
                                             {{100, 100, clRed, 10}, {40, 30, clBlue, 20, 10, 10}, {100, 100, clLime, 30}})},
                             ui);
        QVERIFY(w);
        w->CommandAction(QStringLiteral("Resizeanimation1"))->trigger();
        Tresfrm* dialog = Dialog(*w);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->w1->text(), QStringLiteral("100"));
        QCOMPARE(dialog->Edit2->value(), 100);
        QVERIFY(!w->Session().CanUndo()); // opening the dialog changes nothing
        dialog->Edit1->setValue(50);
        dialog->Edit2->setValue(50);
        dialog->Button2->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(Shapes(w->Session().Document()), (QStringList{"50x50 at 0,0", "20x15 at 5,5", "50x50 at 0,0"}));
        QCOMPARE(w->Session().Document().LogicalWidth(), 50);
        QCOMPARE(w->Session().Document().FrameAt(1).DecodedBitmap().Pixel(19, 14), clBlue);
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{10, 20, 30}));
        QVERIFY(w->Session().IsModified());
        // One Undo gives every frame back.
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(Shapes(w->Session().Document()), (QStringList{"100x100 at 0,0", "40x30 at 10,10", "100x100 at 0,0"}));
        w->Session().SetModified(false);
    }

    // Resize Frame stretches the current frame only and leaves its position.
    void resizeFrameStretchesTheCurrentFrame() {
        ScriptedUi ui;
        auto w = StartWindow({WriteAnimation(dir_, QStringLiteral("two.gif"),
                                             {{10, 10, clRed, 10}, {4, 2, clBlue, 20, 3, 3}})},
                             ui);
        QVERIFY(w);
        w->SelectFrame(1, false);
        w->CommandAction(QStringLiteral("resizebbtn"))->trigger();
        Tresfrm* dialog = Dialog(*w);
        QCOMPARE(dialog->w1->text(), QStringLiteral("4"));
        QCOMPARE(dialog->h1->text(), QStringLiteral("2"));
        dialog->Edit1->setValue(8);
        dialog->Edit2->setValue(6);
        dialog->Button2->click();
        QCOMPARE(Shapes(w->Session().Document()), (QStringList{"10x10 at 0,0", "8x6 at 3,3"}));
        QCOMPARE(w->Session().Document().CurrentIndex(), 1);
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{10, 20}));
        w->Session().SetModified(false);
    }

    // Stepping keeps the proportions (a half rounds to the even neighbour);
    // typing does not; a size of 0 cannot be applied.
    void proportionsAndTheSizesAccepted() {
        ScriptedUi ui;
        auto w = StartWindow({WriteAnimation(dir_, QStringLiteral("wide.gif"), {{200, 100, clRed, 10}})}, ui);
        QVERIFY(w);
        w->CommandAction(QStringLiteral("Resize1"))->trigger();
        Tresfrm* dialog = Dialog(*w);
        dialog->CheckBox1->setChecked(true);
        dialog->Edit1->stepUp();
        QCOMPARE(dialog->Edit2->value(), 100); // 201 x 0.5 = 100.5: the even neighbour
        dialog->Edit1->stepUp();
        QCOMPARE(dialog->Edit2->value(), 101);
        dialog->Edit2->stepDown();
        QCOMPARE(dialog->Edit1->value(), 200);
        dialog->Edit1->setValue(300); // typed
        QCOMPARE(dialog->Edit2->value(), 100);
        dialog->CheckBox1->setChecked(false);
        dialog->Edit1->stepUp();
        QCOMPARE(dialog->Edit2->value(), 100);

        dialog->Edit1->setValue(0);
        QVERIFY(!dialog->Button2->isEnabled());
        dialog->Edit1->setValue(2001);
        QCOMPARE(dialog->Edit1->value(), 2000); // the largest size
        QVERIFY(dialog->Button2->isEnabled());

        // Without an old width there are no proportions to keep.
        dialog->Prepare(false, 0, 0);
        dialog->CheckBox1->setChecked(true);
        dialog->Edit1->setValue(10);
        dialog->Edit1->stepUp();
        QCOMPARE(dialog->Edit2->value(), 0);
        dialog->Button1->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(!w->Session().IsModified());
    }

    // With "Save proportions" a typed size gives the other side as a step
    // does; without it, typing changes only the side typed in.
    void typedSizesKeepTheProportions_data() {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("width"); // typed into the width, else into the height
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QSize>("size");
        QTest::newRow("width typed") << true << true << "300" << QSize(300, 150);
        QTest::newRow("height typed") << true << false << "25" << QSize(50, 25);
        QTest::newRow("half to the even neighbour") << true << true << "203" << QSize(203, 102);
        QTest::newRow("not kept") << false << true << "300" << QSize(300, 100);
    }
    void typedSizesKeepTheProportions() {
        QFETCH(bool, keep);
        QFETCH(bool, width);
        QFETCH(QString, keys);
        QFETCH(QSize, size);
        ScriptedUi ui;
        auto w = StartWindow({WriteAnimation(dir_, QStringLiteral("wide.gif"), {{200, 100, clRed, 10}})}, ui);
        QVERIFY(w);
        w->CommandAction(QStringLiteral("Resize1"))->trigger();
        Tresfrm* dialog = Dialog(*w);
        dialog->CheckBox1->setChecked(keep);
        QSpinBox* field = width ? dialog->Edit1 : dialog->Edit2;
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, keys);
        QCOMPARE(QSize(dialog->Edit1->value(), dialog->Edit2->value()), size);
        dialog->Button2->click();
        QCOMPARE(Shapes(w->Session().Document()), QStringList{QStringLiteral("%1x%2 at 0,0").arg(size.width()).arg(size.height())});
        w->Session().SetModified(false);
    }

    // The dialog's title says what it resizes, in the interface language.
    void theTitleNamesWhatIsResized_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("EN") << "EN";
        QTest::newRow("RUS") << "RUS";
        QTest::newRow("UA") << "UA";
    }
    void theTitleNamesWhatIsResized() {
        QFETCH(QString, language);
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("titles.gif"), 2)}, ui);
        QVERIFY(w);
        w->LoadInterfaceTexts(language);
        Tresfrm* dialog = Dialog(*w);
        w->CommandAction(QStringLiteral("Resizeanimation1"))->trigger();
        QCOMPARE(dialog->windowTitle(), w->Texts().Text(287));
        QVERIFY(!dialog->windowTitle().isEmpty());
        w->CommandAction(QStringLiteral("Resize1"))->trigger();
        QCOMPARE(dialog->windowTitle(), WithoutMnemonic(w->CommandAction(QStringLiteral("Resize1"))->text()));
        QVERIFY(dialog->windowTitle() != w->Texts().Text(287));
        w->CommandAction(QStringLiteral("Resizeanimation1"))->trigger();
        QCOMPARE(dialog->windowTitle(), w->Texts().Text(287));
        dialog->hide();
        w->LoadInterfaceTexts(QStringLiteral("EN"));
    }

    // A, B, C turned gives C, B, A with their own properties and A current; one Undo.
    void turnOrderThroughItsMenuItem() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("abc.gif"), 3)}, ui);
        QVERIFY(w);
        w->Session().Document().SetLoopOn(true);
        w->CommandAction(QStringLiteral("urnorder1"))->trigger();
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{30, 20, 10}));
        QCOMPARE(w->Session().Document().CurrentIndex(), 2);
        QVERIFY(w->Session().Document().LoopOn());
        QVERIFY(w->Session().IsModified());
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{10, 20, 30}));
        w->Session().SetModified(false);
    }

    // Two frames merged into three give five, the merged keep their delays and
    // image data, the last is current; a cancelled dialog changes nothing.
    void mergeThroughTheFileMenu() {
        ScriptedUi ui;
        auto w = StartWindow({WriteNumberedAnimation(dir_, QStringLiteral("three.gif"), 3)}, ui);
        QVERIFY(w);
        w->CommandAction(QStringLiteral("Merge1"))->trigger(); // cancelled
        QCOMPARE(w->Session().Document().FrameCount(), 3);
        QVERIFY(!w->Session().IsModified());
        QVERIFY(!w->Session().CanUndo());
        const QString other =
            WriteAnimation(dir_, QStringLiteral("two.gif"), {{8, 8, clBlue, 40}, {5, 5, clRed, 50, 1, 1}});
        TGIFImage source;
        source.ReadGifFile(QFile::encodeName(other).toStdString());
        ui.openNames << other;
        w->CommandAction(QStringLiteral("Merge1"))->trigger();
        QCOMPARE(Delays(w->Session().Document()), (QList<int>{10, 20, 30, 40, 50}));
        QCOMPARE(w->Session().Document().CurrentIndex(), 4);
        QCOMPARE(w->Session().Document().FrameAt(4).Item().data, source.FrameAt(1).Item().data);
        QCOMPARE(w->Session().Document().FrameAt(4).LeftTop(), (TPoint{1, 1}));
        QVERIFY(w->Session().IsModified());
        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(w->Session().Document().FrameCount(), 3);
        w->Session().SetModified(false);
    }
};

int RunResizeTests(int argc, char** argv) {
    ResizeTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ResizeTest.moc"

// The colour reduction dialog from the Tools menu: Before and After, the
// preview that answers new choices while it runs, OK on the current frame or
// on every frame with what each keeps, following the current frame, and the
// smallest colour tables in the saved file.
#include "TestSupport.h"
#include "document/GIFImage.h"
#include "editor/ProgressBar.h"
#include "reduction/ui/PictureBox.h"
#include "reduction/ui/Toptim2.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// Items of the palette list.
enum PaletteItem { kNone = 0, kGray4 = 2, kMonochrome = 4, kWeb = 5, k8Colors = 6, k16Colors = 7 };
constexpr int kNearestColor = 6; // item of the dither list

// 256 colours that differ from their neighbours by a few steps, none of them
// black, white or a web colour: reduced without care, the transparent one
// among them is lost.
TColor RichColor(int i) { return RGB(1 + i % 254, 254 - (i * 3) % 253, 2 + (i * 7) % 251); }

// An 8-bit picture of the 256 rich colours, shifted by `shift`.
TBitmap RichPicture(int width, int height, int shift) {
    TBitmap picture(width, height, PixelFormat::pf8bit);
    std::vector<RGBQuad> palette;
    for (int i = 0; i < 256; ++i) palette.push_back(QuadOf(RichColor(i)));
    picture.SetPalette(palette);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) row[x] = uint8_t((x * 5 + y * 3 + shift) & 255);
    }
    return picture;
}

// A true-colour picture of smooth gradients (many thousands of colours).
TBitmap Photo(int width, int height) {
    TBitmap picture(width, height, PixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uint8_t(255 * x / width);
            row[3 * x + 1] = uint8_t(255 * y / height);
            row[3 * x + 2] = uint8_t((x * y) & 255);
        }
    }
    return picture;
}

// Three frames of 256 colours with properties of their own, in an animation
// that loops three times, has a background colour and a closing comment.
// Frame 1 is transparent.
QString WriteRichAnimation(const QTemporaryDir& dir) {
    TGIFImage doc;
    const QSize sizes[] = {{40, 30}, {24, 20}, {40, 30}};
    for (int i = 0; i < 3; ++i) {
        const TBitmap picture = RichPicture(sizes[i].width(), sizes[i].height(), 40 * i);
        const int k = doc.AppendFrame(&picture);
        TGIFFrame& f = doc.FrameAt(k);
        f.SetDelayMs(uint16_t(100 * (i + 1)));
        f.SetLeftTop(i * 4, i * 3);
        f.SetDisposalMode(uint8_t(i == 1 ? 2 : 1));
        f.SetCommentLines({"frame " + std::to_string(i)});
    }
    doc.FrameAt(1).SetTransparencyColor(RichColor(77));
    doc.SetLoopOn(true);
    doc.SetLoopCount(3);
    doc.SetClosingComment({"the end"});
    doc.EncodeFrames();
    doc.SetBackgroundColor(RichColor(9));
    const QString path = dir.filePath(QStringLiteral("rich.gif"));
    doc.WriteGifFile(QFile::encodeName(path).toStdString());
    return path;
}

// One frame of two colours (decoded as a 1-bit picture).
QString WriteMonochrome(const QTemporaryDir& dir) {
    TGIFImage doc;
    TBitmap picture(13, 7, PixelFormat::pf1bit);
    picture.SetPalette({QuadOf(RGB(200, 30, 40)), QuadOf(RGB(10, 120, 250))});
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            if ((x + y) % 3 == 0) picture.ScanLine(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    doc.AppendFrame(&picture);
    doc.EncodeFrames();
    const QString path = dir.filePath(QStringLiteral("mono.gif"));
    doc.WriteGifFile(QFile::encodeName(path).toStdString());
    return path;
}

QList<TColor> Pixels(const TBitmap& b) {
    QList<TColor> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out << b.Pixel(x, y);
    return out;
}

int ColourCount(const TBitmap& b) {
    const QList<TColor> pixels = Pixels(b);
    return int(QSet<TColor>(pixels.begin(), pixels.end()).size());
}

// Which pixels show `colour`.
QList<bool> Mask(const TBitmap& b, TColor colour) {
    QList<bool> out;
    for (TColor c : Pixels(b)) out << (c == colour);
    return out;
}

struct Properties {
    int delay, left, top, disposal;
    TColor transparent;
    TextLines comment;
    friend bool operator==(const Properties&, const Properties&) = default;
};
Properties PropertiesOf(TGIFFrame& f) {
    return {f.DelayMs(), f.LeftTop().x, f.LeftTop().y, f.DisposalMode(), f.TransparencyColor(), f.CommentLines()};
}
QList<Properties> AllProperties(TGIFImage& doc) {
    QList<Properties> out;
    for (int i = 0; i < doc.FrameCount(); ++i) out << PropertiesOf(doc.FrameAt(i));
    return out;
}
QList<QList<TColor>> AllPixels(TGIFImage& doc) {
    QList<QList<TColor>> out;
    for (int i = 0; i < doc.FrameCount(); ++i) out << Pixels(doc.FrameAt(i).DecodedBitmap());
    return out;
}

// Each frame's image data as the file holds it: its colour table and its LZW data.
QList<QByteArray> EncodedFrames(const TGIFImage& doc) {
    QList<QByteArray> out;
    for (int i = 0; i < doc.FrameCount(); ++i) {
        const TGIFItem& item = doc.FrameAt(i).Item();
        QByteArray bytes(reinterpret_cast<const char*>(item.palette.rgb.data()), item.palette.count * 3);
        bytes.append(reinterpret_cast<const char*>(item.data.data()), qsizetype(item.data.size()));
        out << bytes;
    }
    return out;
}

// The pixels the frame's graphic control makes transparent (by index, as
// players see them).
QList<bool> TransparentPixels(TGIFFrame& f) {
    int transparent = -1;
    if (const auto* blocks = f.Extensions())
        for (const TExtension& e : *blocks)
            if (e.kind == ekControl && e.FixedPart.size() >= 5 && (e.FixedPart[1] & 1)) transparent = e.FixedPart[4];
    const TBitmap& b = f.DecodedBitmap();
    QList<bool> out;
    std::vector<uint8_t> row(size_t(b.Width()));
    for (int y = 0; y < b.Height(); ++y) {
        b.ReadRowIndices(y, 0, b.Width(), row.data());
        for (uint8_t index : row) out << (index == transparent);
    }
    return out;
}

void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

class ReductionDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    static Toptim2* Dialog(Tmain& w) { return w.findChild<Toptim2*>(QStringLiteral("optim2")); }

    // Opens the dialog through the menu item.
    static Toptim2* Open(Tmain& w) {
        QAction* item = w.CommandAction(QStringLiteral("Reduce1"));
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        Toptim2* dialog = Dialog(w);
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // The window shows a true-colour frame of `size` after the first one, current.
    static void AddPhotoFrame(Tmain& w, QSize size) {
        const TBitmap photo = Photo(size.width(), size.height());
        const int k = w.Session().Document().AppendFrame(&photo);
        w.DocumentChanged();
        w.SelectFrame(k, true);
    }

private slots:
    // Before shows the current frame at once, After nothing until a choice;
    // opening takes no snapshot and marks nothing; Cancel changes nothing and
    // the next opening still shows the last preview under After.
    void openingShowsTheCurrentFrameAndAfterOnlyAfterAChoice() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        w->SelectFrame(2, true);
        w->Session().SetModified(false);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        QVERIFY(dialog->isWindow() && !dialog->isModal());
        QCOMPARE(dialog->windowTitle(), w->Texts().Text(177));
        QCOMPARE(dialog->ComboBox1->count(), 13);
        QCOMPARE(dialog->ComboBox1->itemText(k16Colors), w->Texts().Text(211 + k16Colors));
        QCOMPARE(dialog->ComboBox1->currentIndex(), -1);
        QCOMPARE(dialog->ComboBox2->currentText(), QStringLiteral("Floyd Steinberg"));
        QCOMPARE(dialog->ComboBox3->currentText(), w->Texts().Text(183)); // "Current frame" from the start
        QCOMPARE(Pixels(dialog->ImageBitmap->Picture()), Pixels(w->Session().Document().FrameAt(2).DecodedBitmap()));
        QVERIFY(dialog->ImageGIF->Empty());
        QVERIFY(!w->Session().CanUndo());
        QVERIFY(!w->Session().IsModified());
        QVERIFY(!w->ReductionDefaults().ditherWhileDrawing);

        Choose(dialog->ComboBox1, k16Colors);
        QVERIFY(!dialog->ImageGIF->Empty());
        const TBitmap after = dialog->ImageGIF->Picture();
        QVERIFY(ColourCount(after) <= 16);
        QCOMPARE(w->ReductionDefaults().method, reduction::rdOctree);
        QCOMPARE(w->ReductionDefaults().reductionBits, 4);
        QCOMPARE(w->ReductionDefaults().dither, reduction::dtFloydSteinberg);
        QCOMPARE(dialog->ProgressBar->value(), 0);

        dialog->Button2->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(!w->Session().CanUndo());
        QVERIFY(!w->Session().IsModified());
        QCOMPARE(ColourCount(w->Session().Document().FrameAt(2).DecodedBitmap()), 256);

        // The tool button opens it again on the frame now current.
        w->SelectFrame(0, true);
        w->CommandAction(QStringLiteral("redusbtn"))->trigger();
        QVERIFY(dialog->isVisible());
        QCOMPARE(Pixels(dialog->ImageBitmap->Picture()), Pixels(w->Session().Document().FrameAt(0).DecodedBitmap()));
        QCOMPARE(Pixels(dialog->ImageGIF->Picture()), Pixels(after));
        QCOMPARE(dialog->ComboBox1->currentIndex(), int(k16Colors));
        dialog->Button2->click();
    }

    // OK stays disabled until a palette is chosen, and OK reached meanwhile
    // (Enter) only beeps: nothing is reduced, on one frame or on all; a
    // dither chosen first shows no preview.
    void withoutAPaletteOkReducesNothing_data() {
        QTest::addColumn<int>("target");
        QTest::newRow("current frame") << 0;
        QTest::newRow("all frames") << 1;
    }
    void withoutAPaletteOkReducesNothing() {
        QFETCH(int, target);
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        w->Session().SetModified(false);
        const QList<QByteArray> encoded = EncodedFrames(w->Session().Document());
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        QCOMPARE(dialog->ComboBox1->currentIndex(), -1);
        Choose(dialog->ComboBox2, kNearestColor);
        Choose(dialog->ComboBox3, target);
        QVERIFY(dialog->ImageGIF->Empty());
        QVERIFY(!dialog->Button1->isEnabled());
        dialog->Button1Click();
        QCOMPARE(ui.beeps, 1);
        QVERIFY(dialog->isVisible());
        QCOMPARE(EncodedFrames(w->Session().Document()), encoded);
        QVERIFY(!w->Session().IsModified());
        QVERIFY(!w->Session().CanUndo());
        Choose(dialog->ComboBox1, kMonochrome);
        QVERIFY(dialog->Button1->isEnabled());
        dialog->Button2->click();
    }

    // After never shows a frame of a file opened while the dialog was closed:
    // it is empty until a choice, and OK reduces the frame Before shows.
    void afterShowsNothingOfAFileOpenedMeanwhile() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox1, k8Colors);
        QCOMPARE(dialog->ImageGIF->Picture().Width(), 40);
        dialog->Button2->click();

        w->OpenDocumentFile(WriteMonochrome(dir_));
        QVERIFY(Open(*w));
        QCOMPARE(Pixels(dialog->ImageBitmap->Picture()), Pixels(w->Session().Document().FrameAt(0).DecodedBitmap()));
        QVERIFY(dialog->ImageGIF->Empty());
        QCOMPARE(dialog->ComboBox1->currentIndex(), int(k8Colors)); // the choice stays
        dialog->Button1->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(w->Session().Document().FrameAt(0).PixelWidth(), 13);
        QVERIFY(w->Session().IsModified());
        w->Session().SetModified(false);
    }

    // Switching the interface language while the dialog is shown changes its
    // texts, not the choices made in it.
    void aLanguageSwitchKeepsTheChoices() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox1, k16Colors);
        Choose(dialog->ComboBox3, 1);
        const QString english = dialog->ComboBox1->currentText();
        w->LoadInterfaceTexts(QStringLiteral("RUS"));
        QCOMPARE(dialog->ComboBox1->currentIndex(), int(k16Colors));
        QCOMPARE(dialog->ComboBox1->currentText(), w->Texts().Text(211 + k16Colors));
        QVERIFY(dialog->ComboBox1->currentText() != english);
        QCOMPARE(dialog->ComboBox3->currentIndex(), 1);
        QCOMPARE(dialog->windowTitle(), w->Texts().Text(177));
        QCOMPARE(dialog->Label3->text(), w->Texts().Text(180));
        w->LoadInterfaceTexts(QStringLiteral("EN"));
        QCOMPARE(dialog->ComboBox1->currentText(), english);
        dialog->Button2->click();
    }

    void withoutAFrameNothingOpens() {
        ScriptedUi ui;
        auto w = StartWindow({}, ui);
        QVERIFY(w);
        QVERIFY(!w->CommandAction(QStringLiteral("Reduce1"))->isEnabled());
        w->Reduce1Click();
        QVERIFY(!Dialog(*w)->isVisible());
    }

    // OK on the current frame: one frame replaced in its place by the picture
    // After shows, keeping its delay, position, comment, transparent colour
    // and disposal; the others untouched; one Undo gives it back.
    void okOnTheCurrentFrame_data() {
        QTest::addColumn<int>("palette");
        QTest::addColumn<int>("dither");
        QTest::addColumn<int>("maxColours");
        QTest::newRow("16 colours, Floyd Steinberg") << int(k16Colors) << 0 << 16;
        QTest::newRow("8 colours, nearest") << int(k8Colors) << kNearestColor << 8;
        QTest::newRow("monochrome, Stucki") << int(kMonochrome) << 1 << 3; // with the transparent colour
        QTest::newRow("Windows grayscale, Burkes") << int(kGray4) << 5 << 5;
        QTest::newRow("Netscape, Sierra") << int(kWeb) << 2 << 217;
        QTest::newRow("none: the colours as they are") << int(kNone) << 0 << 256;
    }
    void okOnTheCurrentFrame() {
        QFETCH(int, palette);
        QFETCH(int, dither);
        QFETCH(int, maxColours);
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        TGIFImage& doc = w->Session().Document();
        const QList<Properties> properties = AllProperties(doc);
        const QList<QList<TColor>> pixels = AllPixels(doc);
        w->SelectFrame(1, true);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox2, dither);
        Choose(dialog->ComboBox1, palette);
        const TBitmap after = dialog->ImageGIF->Picture();
        QVERIFY(!after.Empty());
        dialog->Button1->click();
        QVERIFY(ui.errors.isEmpty());
        QVERIFY(!dialog->isVisible());

        TGIFImage& now = w->Session().Document();
        QCOMPARE(now.FrameCount(), 3);
        QCOMPARE(now.CurrentIndex(), 1);
        QCOMPARE(AllProperties(now), properties);
        TGIFFrame& reduced = now.FrameAt(1);
        QCOMPARE(Pixels(reduced.DecodedBitmap()), Pixels(after));
        QVERIFY(ColourCount(reduced.DecodedBitmap()) <= maxColours);
        if (palette == kNone) QCOMPARE(Pixels(reduced.DecodedBitmap()), pixels[1]);
        else QVERIFY(Pixels(reduced.DecodedBitmap()) != pixels[1]);
        // The transparent pixels are those that were.
        QCOMPARE(Mask(reduced.DecodedBitmap(), RichColor(77)), Mask(RichPicture(24, 20, 40), RichColor(77)));
        QCOMPARE(Pixels(now.FrameAt(0).DecodedBitmap()), pixels[0]);
        QCOMPARE(Pixels(now.FrameAt(2).DecodedBitmap()), pixels[2]);
        QVERIFY(w->Session().IsModified());
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("%1x%2").arg(now.LogicalWidth()).arg(now.LogicalHeight()));

        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(AllPixels(w->Session().Document()), pixels);
        QCOMPARE(AllProperties(w->Session().Document()), properties);
        w->Session().SetModified(false);
    }

    // "None" keeps the colours as they are: a picture of more than 256 of them
    // cannot, and says so, in the preview and again at OK, changing nothing.
    void tooManyColoursForNoneAreReportedAndChangeNothing() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        AddPhotoFrame(*w, {64, 48});
        w->Session().SetModified(false);
        const QList<QList<TColor>> pixels = AllPixels(w->Session().Document());
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        QCOMPARE(ErrorShownBy(ui, [&] { Choose(dialog->ComboBox1, kNone); }), QStringLiteral("Color table overflow"));
        QVERIFY(dialog->ImageGIF->Empty());
        QCOMPARE(dialog->ProgressBar->value(), 0);
        QCOMPARE(ErrorShownBy(ui, [&] { dialog->Button1->click(); }), QStringLiteral("Color table overflow"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(AllPixels(w->Session().Document()), pixels);
        QVERIFY(!w->Session().CanUndo());
        QVERIFY(!w->Session().IsModified());
        // On every frame the error comes from the frame that has too many, and
        // the frames before it are given back.
        Choose(dialog->ComboBox3, 1);
        QCOMPARE(ErrorShownBy(ui, [&] { dialog->Button1->click(); }), QStringLiteral("Color table overflow"));
        QCOMPARE(AllPixels(w->Session().Document()), pixels);
        QVERIFY(!w->Session().IsModified());
    }

    // A two-colour frame keeps its picture whatever palette is chosen.
    void aMonochromeFrameIsTakenOverUnchanged_data() {
        QTest::addColumn<int>("palette");
        QTest::newRow("8 colours") << int(k8Colors);
        QTest::newRow("Netscape") << int(kWeb);
        QTest::newRow("Windows grayscale") << int(kGray4);
    }
    void aMonochromeFrameIsTakenOverUnchanged() {
        QFETCH(int, palette);
        ScriptedUi ui;
        auto w = StartWindow({WriteMonochrome(dir_)}, ui);
        QVERIFY(w);
        const QList<TColor> before = Pixels(w->Session().Document().FrameAt(0).DecodedBitmap());
        QCOMPARE(ColourCount(w->Session().Document().FrameAt(0).DecodedBitmap()), 2);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox1, palette);
        dialog->Button1->click();
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(Pixels(w->Session().Document().FrameAt(0).DecodedBitmap()), before);
        w->Session().SetModified(false);
    }

    // A frame reduced once is reduced again by a smaller palette.
    void aReducedFrameCanBeReducedFurther() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox1, k16Colors);
        dialog->Button1->click();
        QVERIFY(ColourCount(w->Session().Document().FrameAt(0).DecodedBitmap()) > 8);
        QVERIFY(Open(*w));
        Choose(dialog->ComboBox1, kMonochrome);
        dialog->Button1->click();
        QCOMPARE(ColourCount(w->Session().Document().FrameAt(0).DecodedBitmap()), 2);
        w->Session().SetModified(false);
    }

    // "All Frames": every frame reduced in its place; the animation keeps its
    // looping, repeat count, background colour and closing comment; one Undo
    // gives back the animation as it was, byte for byte.
    void allFramesKeepTheAnimationAndUndoInOneStep() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        TGIFImage& doc = w->Session().Document();
        QVERIFY(doc.LoopOn());
        QCOMPARE(int(doc.LoopCount()), 3);
        QCOMPARE(doc.ClosingComment(), TextLines{"the end"});
        const TColor background = doc.BackgroundColor();
        QVERIFY(background != clNone);
        const QList<QByteArray> encoded = EncodedFrames(doc);
        const QList<Properties> properties = AllProperties(doc);
        const QList<QList<TColor>> pixels = AllPixels(doc);
        w->SelectFrame(1, true);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox1, k8Colors);
        Choose(dialog->ComboBox3, 1);
        dialog->Button1->click();
        QVERIFY(ui.errors.isEmpty());
        QVERIFY(!dialog->isVisible());

        TGIFImage& now = w->Session().Document();
        QCOMPARE(now.FrameCount(), 3);
        QCOMPARE(now.CurrentIndex(), 1);
        QVERIFY(now.LoopOn());
        QCOMPARE(int(now.LoopCount()), 3);
        QCOMPARE(now.BackgroundColor(), background);
        QCOMPARE(now.ClosingComment(), TextLines{"the end"});
        QCOMPARE(AllProperties(now), properties);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(ColourCount(now.FrameAt(i).DecodedBitmap()) <= 8);
            QVERIFY(Pixels(now.FrameAt(i).DecodedBitmap()) != pixels[i]);
        }
        QCOMPARE(Mask(now.FrameAt(1).DecodedBitmap(), RichColor(77)), Mask(RichPicture(24, 20, 40), RichColor(77)));
        QVERIFY(w->Session().IsModified());
        QCOMPARE(w->findChild<TProgressBar*>(QStringLiteral("Progress"))->value(), 100);

        w->CommandAction(QStringLiteral("Undo1"))->trigger();
        QCOMPARE(AllPixels(w->Session().Document()), pixels);
        QCOMPARE(EncodedFrames(w->Session().Document()), encoded);
        w->Session().SetModified(false);
    }

    // Esc while every frame is reduced gives the animation back as it was; a
    // click on the strip meanwhile is refused with a beep.
    void escStopsReducingEveryFrame() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        const QList<QByteArray> encoded = EncodedFrames(w->Session().Document());
        w->Session().SetModified(false);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox1, k16Colors);
        Choose(dialog->ComboBox3, 1);
        QWidget* cell = w->findChild<QWidget*>(QStringLiteral("PaintBox3"));
        QVERIFY(cell);
        QCoreApplication::postEvent(cell, new QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 3), cell->mapToGlobal(QPointF(3, 3)),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(w.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        dialog->Button1->click();
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(w->Session().Document().CurrentIndex(), 0);
        QCOMPARE(EncodedFrames(w->Session().Document()), encoded);
        QVERIFY(!w->Session().IsModified());
        QVERIFY(w->CommandAction(QStringLiteral("Reduce1"))->isEnabled());
    }

    // A transparent animation of other programs: the transparent pixels of
    // every frame stay transparent, in a palette that has no such colour.
    void transparencySurvivesInARealFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("palette");
        // 256-colour frames whose transparent colour is neither black nor white.
        const QString welcome = QStringLiteral(KORBELT_TESTDATA_DIR "/giflib/pic/welcome2.gif");
        QTest::newRow("welcome2, monochrome") << welcome << int(kMonochrome);
        QTest::newRow("welcome2, 16 colours") << welcome << int(k16Colors);
        // Two-colour frames, transparent on a colour of their own table.
        QTest::newRow("test suite, 16 colours")
            << QStringLiteral(KORBELT_TESTDATA_DIR "/gif-test-suite/animated_transparent_frame_norestore_loop.gif")
            << int(k16Colors);
    }
    void transparencySurvivesInARealFile() {
        QFETCH(QString, file);
        QFETCH(int, palette);
        ScriptedUi ui;
        auto w = StartWindow({file}, ui);
        QVERIFY(w);
        TGIFImage& doc = w->Session().Document();
        QList<TColor> transparent;
        QList<QList<bool>> masks;
        for (int i = 0; i < doc.FrameCount(); ++i) {
            transparent << doc.FrameAt(i).TransparencyColor();
            masks << TransparentPixels(doc.FrameAt(i));
        }
        QVERIFY(transparent[1] != clNone && masks[1].contains(true));
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox1, palette);
        Choose(dialog->ComboBox3, 1);
        dialog->Button1->click();
        QVERIFY(ui.errors.isEmpty());
        // Written and read again, as the player and other programs see it.
        const std::vector<uint8_t> written = w->Session().Document().WriteGif();
        TGIFImage read;
        read.ReadGif(written.data(), written.size());
        QCOMPARE(read.FrameCount(), masks.size());
        for (int i = 0; i < read.FrameCount(); ++i) {
            TGIFFrame& f = read.FrameAt(i);
            QCOMPARE(f.TransparencyColor(), transparent[i]);
            QCOMPARE(TransparentPixels(f), masks[i]);
        }
        w->Session().SetModified(false);
    }

    // While the dialog is shown it shows the current frame: another frame
    // chosen in the strip, or the frame deleted, reloads Before and redoes
    // the preview, and OK replaces the frame shown.
    void theDialogFollowsTheCurrentFrame() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        const QList<QList<TColor>> pixels = AllPixels(w->Session().Document());
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        QCOMPARE(dialog->SourceIndex(), 0);
        Choose(dialog->ComboBox1, kMonochrome);
        w->SelectFrame(2, true);
        QTRY_COMPARE(dialog->SourceIndex(), 2);
        QCOMPARE(Pixels(dialog->ImageBitmap->Picture()), pixels[2]);
        QTRY_VERIFY(!dialog->ImageGIF->Empty());
        const TBitmap after = dialog->ImageGIF->Picture();
        QCOMPARE(after.Width(), 40);
        dialog->Button1->click();
        QCOMPARE(Pixels(w->Session().Document().FrameAt(2).DecodedBitmap()), Pixels(after));
        QCOMPARE(AllPixels(w->Session().Document()).mid(0, 2), pixels.mid(0, 2));

        // Deleting the frame shown makes the next one current and shown.
        w->Session().Document().SetCurrentIndex(0);
        w->DocumentChanged();
        QVERIFY(Open(*w));
        w->CommandAction(QStringLiteral("deletebtn"))->trigger();
        QCOMPARE(w->Session().Document().FrameCount(), 2);
        QTRY_COMPARE(Pixels(dialog->ImageBitmap->Picture()), pixels[1]);
        QTRY_VERIFY(!dialog->ImageGIF->Empty());
        QCOMPARE(dialog->ImageGIF->Picture().Width(), 24);
        w->Session().SetModified(false);
    }

    // A frame that went away without the window hearing of it is never
    // replaced blindly: OK shows the current frame and waits for another OK.
    void aFrameGoneUnnoticedIsNotReplaced() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        w->SelectFrame(1, true);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox1, kMonochrome);
        TGIFImage& doc = w->Session().Document();
        const auto onChange = std::exchange(doc.OnChange, nullptr);
        doc.RemoveFrame(1);
        doc.SetCurrentIndex(0);
        doc.OnChange = onChange;
        const QList<QList<TColor>> pixels = AllPixels(doc);
        dialog->Button1->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(AllPixels(w->Session().Document()), pixels);
        QVERIFY(!w->Session().CanUndo());
        QCOMPARE(dialog->SourceIndex(), 0);
        QCOMPARE(Pixels(dialog->ImageBitmap->Picture()), pixels[0]);
        QVERIFY(ColourCount(dialog->ImageGIF->Picture()) <= 2);
        dialog->Button1->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(ColourCount(w->Session().Document().FrameAt(0).DecodedBitmap()), 2);
        w->Session().SetModified(false);
    }

    // A large picture: the window answers while it is reduced. A new choice
    // meanwhile stops that preview and shows the new one; Cancel stops it;
    // OK waits for it and applies it.
    void aRunningPreviewAnswersNewChoices() {
        ScriptedUi ui;
        auto w = StartWindow({WriteRichAnimation(dir_)}, ui);
        QVERIFY(w);
        AddPhotoFrame(*w, {400, 300});
        const int k = w->Session().Document().CurrentIndex();
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        QCOMPARE(dialog->SourceIndex(), k);

        bool ranMeanwhile = false;
        int progressSeen = 0;
        QTimer sampler; // runs whenever the preview lets events run
        sampler.setInterval(0);
        connect(&sampler, &QTimer::timeout, dialog, [&] { progressSeen = std::max(progressSeen, dialog->ProgressBar->value()); });
        sampler.start();
        QTimer::singleShot(0, dialog, [&] {
            ranMeanwhile = dialog->PreviewRunning();
            Choose(dialog->ComboBox1, kMonochrome);
        });
        Choose(dialog->ComboBox1, k16Colors);
        sampler.stop();
        QVERIFY(ranMeanwhile);
        QVERIFY(progressSeen > 0);
        QVERIFY(!dialog->PreviewRunning());
        QCOMPARE(dialog->ComboBox1->currentIndex(), int(kMonochrome));
        QCOMPARE(ColourCount(dialog->ImageGIF->Picture()), 2);
        QCOMPARE(dialog->ProgressBar->value(), 0);

        QTimer::singleShot(0, dialog, [&] { dialog->Button2->click(); });
        Choose(dialog->ComboBox1, k8Colors);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->PreviewRunning());
        QVERIFY(dialog->ImageGIF->Empty());
        QVERIFY(!w->Session().CanUndo());

        QVERIFY(Open(*w));
        QTimer::singleShot(0, dialog, [&] { dialog->Button1->click(); });
        Choose(dialog->ComboBox1, k8Colors);
        QVERIFY(!dialog->isVisible());
        QVERIFY(ui.errors.isEmpty());
        const int colours = ColourCount(w->Session().Document().FrameAt(k).DecodedBitmap());
        QVERIFY(colours > 2 && colours <= 8);
        w->Session().SetModified(false);
    }

    // "Optimized to 16 colors" on every frame: the saved file has at most 16
    // colours in each frame, every table of 16 entries, and is smaller.
    void sixteenColoursAreSavedWithSixteenEntryTables() {
        ScriptedUi ui;
        const QString original = WriteRichAnimation(dir_);
        auto w = StartWindow({original}, ui);
        QVERIFY(w);
        Toptim2* dialog = Open(*w);
        QVERIFY(dialog);
        Choose(dialog->ComboBox1, k16Colors);
        Choose(dialog->ComboBox2, kNearestColor);
        Choose(dialog->ComboBox3, 1);
        dialog->Button1->click();
        const QString saved = dir_.filePath(QStringLiteral("sixteen.gif"));
        ui.saveNames << saved;
        w->CommandAction(QStringLiteral("saveasbtn"))->trigger();
        QVERIFY(ui.errors.isEmpty());
        QVERIFY(!w->Session().IsModified());

        TGIFImage read;
        read.ReadGifFile(QFile::encodeName(saved).toStdString());
        QCOMPARE(read.FrameCount(), 3);
        for (int i = 0; i < read.FrameCount(); ++i) {
            TGIFFrame& f = read.FrameAt(i);
            QVERIFY(ColourCount(f.DecodedBitmap()) <= 16);
            const GifPalette& table = f.OwnPalette() ? f.Item().palette : read.Header().globalPalette;
            QCOMPARE(table.count, 16);
            QCOMPARE(int(f.Item().bitsPerPixel), 4);
        }
        QVERIFY(QFileInfo(saved).size() < QFileInfo(original).size());
        // No frame uses the global table any more: it keeps only the background colour.
        QCOMPARE(read.Header().globalPalette.count, 2);
        QCOMPARE(read.BackgroundColor(), w->Session().Document().BackgroundColor());
    }
};

int RunReductionDialogTests(int argc, char** argv) {
    ReductionDialogTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ReductionDialogTest.moc"

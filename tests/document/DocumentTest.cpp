/*
 * Tests for the GIF document object. They cover its defaults, editing the frame list (append,
 * remove, move, reverse), keeping the current index in range, and change notification counted
 * through OnChange. They also check how the version and logical screen follow the frames, palette
 * and image sharing on encode and copy, saving through the read-only picture interface, and how an
 * aborted decode or encode is reported. Each test builds its own document from solid-colour
 * bitmaps or hand-built GIF bytes.
 */
#include "GifBuilder.h"
#include "LzwTestSupport.h"
#include "document/ColorMapping.h"
#include "document/GIFImage.h"
#include "platform/Errors.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

using namespace korbelt;
using korbelt::test::ErrorOf;

namespace {
// Counts OnChange calls. The handler captures this, so the counter must stay alive as long as the
// document can notify.
struct Counter {
    int changes = 0;
    void Attach(TGIFImage& doc) {
        doc.OnChange = [this](TGraphic&) { ++changes; };
    }
};

// Returns a w x h bitmap in format pf (24-bit unless given) with every pixel set to c.
TBitmap Solid(int w, int h, TColor c, PixelFormat pf = PixelFormat::pf24bit) {
    TBitmap b(w, h, pf);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, c);
    return b;
}

} // namespace

// An empty document: FrameAt on the empty list raises a bounds error naming index 0, and SetWidth
// is refused with an error whatever the size.
TEST(Document, NewDocumentDefaults) {
    TGIFImage doc;
    EXPECT_EQ(doc.FrameCount(), 0);
    EXPECT_EQ(doc.CurrentIndex(), -1);
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.LogicalWidth(), 0);
    EXPECT_EQ(doc.LoopCount(), 1);
    EXPECT_FALSE(doc.LoopOn());
    EXPECT_EQ(doc.BackgroundColor(), clNone);
    EXPECT_EQ(doc.Version(), verNone);
    EXPECT_EQ(doc.DefaultColorMapping(), cmFrequency);
    EXPECT_EQ(ErrorOf([&] { doc.FrameAt(0); }), "List index out of bounds (0)");
    EXPECT_EQ(ErrorOf([&] { doc.SetWidth(3); }), "Невозможно изменить размер изображения GIF");
}

// AppendFrame returns the new index and makes it current without firing OnChange. One frame gives
// ver87a and a second raises it to ver89a. The logical screen takes the 3 x 2 frame's size.
TEST(Document, AppendFrameRaisesTheVersionWithoutNotifying) {
    TGIFImage doc;
    Counter c;
    c.Attach(doc);
    TBitmap b = Solid(3, 2, clRed);
    EXPECT_EQ(doc.AppendFrame(&b), 0);
    EXPECT_EQ(doc.Version(), ver87a);
    EXPECT_EQ(doc.AppendFrame(&b), 1);
    EXPECT_EQ(doc.Version(), ver89a);
    EXPECT_EQ(doc.CurrentIndex(), 1);
    EXPECT_EQ(c.changes, 0);
    EXPECT_EQ(doc.LogicalWidth(), 3);
    EXPECT_EQ(doc.LogicalHeight(), 2);
    // The frame shares the picture's pixels instead of copying them.
    EXPECT_TRUE(doc.FrameAt(0).DecodedBitmap().SharesPixelsWith(b));
}

// Traced from current index 2 after three appends: 99 clamps to 2 (no change), 0 notifies (1), -5
// clamps to -1 (2), -1 again is no change, and 1 notifies (3).
TEST(Document, CurrentIndexIsClampedAndNotifiesOnlyOnChange) {
    TGIFImage doc;
    TBitmap b = Solid(1, 1, clRed);
    for (int i = 0; i < 3; ++i) doc.AppendFrame(&b);
    Counter c;
    c.Attach(doc);
    struct Case {
        int set, stored, changes;
    };
    for (Case k : {Case{99, 2, 0}, Case{0, 0, 1}, Case{-5, -1, 2}, Case{-1, -1, 2}, Case{1, 1, 3}}) {
        doc.SetCurrentIndex(k.set);
        EXPECT_EQ(doc.CurrentIndex(), k.stored) << k.set;
        EXPECT_EQ(c.changes, k.changes) << k.set;
    }
}

// 65000 caps to 30000 and notifies. 40000 also caps to 30000, equal to the stored value, so it
// stays silent. The second SetLoopOn(true) is a repeat, which leaves 3 notifications.
TEST(Document, LoopCountIsCappedAndSettersNotifyOnce) {
    TGIFImage doc;
    Counter c;
    c.Attach(doc);
    doc.SetLoopCount(65000);
    EXPECT_EQ(doc.LoopCount(), 30000);
    doc.SetLoopCount(40000); // caps to the stored value: no change
    doc.SetLoopOn(true);
    doc.SetLoopOn(true);
    doc.SetBackgroundColor(clRed);
    EXPECT_EQ(c.changes, 3);
}

// Removing the 5 x 4 frame leaves two 2 x 2 frames, so the screen shrinks to 2. The current index
// 2 moves down to 1, then 0 when the last frame goes, then -1 when the list is empty.
TEST(Document, RemoveFrameKeepsTheCurrentIndexValid) {
    TGIFImage doc;
    TBitmap small = Solid(2, 2, clRed), big = Solid(5, 4, clBlue);
    doc.AppendFrame(&small);
    doc.AppendFrame(&big);
    doc.AppendFrame(&small);
    EXPECT_EQ(doc.LogicalWidth(), 5);
    doc.RemoveFrame(1);
    EXPECT_EQ(doc.LogicalWidth(), 2) << "the screen shrinks to the remaining frames";
    EXPECT_EQ(doc.CurrentIndex(), 1);
    doc.RemoveFrame(1);
    EXPECT_EQ(doc.CurrentIndex(), 0);
    doc.RemoveFrame(0);
    EXPECT_EQ(doc.CurrentIndex(), -1);
    EXPECT_EQ(ErrorOf([&] { doc.RemoveFrame(0); }), "List index out of bounds (0)");
}

// The frames' red channels are 0..3. Moving frame 0 to position 2 gives red order 1, 2, 0, 3 and
// makes index 2 current.
TEST(Document, ShiftFrameMovesAndMakesCurrent) {
    TGIFImage doc;
    std::vector<TBitmap> pics;
    for (int i = 0; i < 4; ++i) pics.push_back(Solid(1, 1, RGB(uint8_t(i), 0, 0)));
    for (auto& p : pics) doc.AppendFrame(&p);
    doc.ShiftFrame(0, 2);
    EXPECT_EQ(doc.CurrentIndex(), 2);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) order.push_back(GetRValue(doc.FrameAt(i).DecodedBitmap().Pixel(0, 0)));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 3}));
}

// Taking many frames at once and turning the order: the frame objects stay
// themselves, the current index stays valid, the screen fits what is left.
TEST(Document, RemoveFramesAndReverseOrderKeepFramesWhole) {
    // Widths are 1..5, which reverse to 5, 4, 3, 2, 1. Removing two from the front leaves widths
    // 3, 2, 1, so the screen is 3 wide and the current index lands on the last frame.
    TGIFImage doc;
    std::vector<TBitmap> pics;
    for (int i = 0; i < 5; ++i) pics.push_back(Solid(i + 1, 1, RGB(uint8_t(i), 0, 0)));
    for (auto& p : pics) doc.AppendFrame(&p);
    // Collects each frame's Identity in list order, so the checks compare frame objects rather
    // than pixels.
    const auto identities = [&] {
        std::vector<uint64_t> out;
        for (int i = 0; i < doc.FrameCount(); ++i) out.push_back(doc.FrameAt(i).Identity());
        return out;
    };
    const std::vector<uint64_t> before = identities();
    doc.ReverseFrameOrder();
    EXPECT_EQ(identities(), std::vector<uint64_t>(before.rbegin(), before.rend()));
    doc.RemoveFrames(0, 2); // the frames 5 and 4 pixels wide
    EXPECT_EQ(identities(), (std::vector<uint64_t>{before[2], before[1], before[0]}));
    EXPECT_EQ(doc.LogicalWidth(), 3);
    EXPECT_EQ(doc.CurrentIndex(), 2);
    // Asking for two frames from index 2 of three fails, naming index 3, and leaves all three
    // frames in place.
    EXPECT_EQ(ErrorOf([&] { doc.RemoveFrames(2, 2); }), "List index out of bounds (3)");
    EXPECT_EQ(doc.FrameCount(), 3);
    doc.RemoveFrames(0, 3);
    EXPECT_EQ(doc.CurrentIndex(), -1);
}

// Each setter runs on a fresh one-frame ver87a document. The first call raises the version to
// ver89a and notifies once; repeating the same value does not notify again.
TEST(Document, FrameSettersRaiseTheVersionAndNotify) {
    struct Case {
        const char* name;
        void (*apply)(TGIFFrame&);
    };
    // Captureless lambdas convert to the plain function pointers this table holds.
    const Case cases[] = {
        {"delay", [](TGIFFrame& f) { f.SetDelayMs(100); }},
        {"disposal", [](TGIFFrame& f) { f.SetDisposalMode(2); }},
        {"transparency", [](TGIFFrame& f) { f.SetTransparencyColor(clRed); }},
    };
    for (const auto& k : cases) {
        TGIFImage doc;
        TBitmap b = Solid(1, 1, clRed);
        doc.AppendFrame(&b);
        Counter c;
        c.Attach(doc);
        k.apply(doc.FrameAt(0));
        EXPECT_EQ(doc.Version(), ver89a) << k.name;
        EXPECT_EQ(c.changes, 1) << k.name;
        k.apply(doc.FrameAt(0));
        EXPECT_EQ(c.changes, 1) << k.name << ": the same value again changes nothing";
    }
}

// Once encoded, the 3 x 2 frame moved to (10, 5) grows the screen to 10 + 3 by 5 + 2, that is 13 x
// 7.
TEST(Document, LeftTopGrowsTheScreen) {
    TGIFImage doc;
    TBitmap b = Solid(3, 2, clRed);
    doc.AppendFrame(&b);
    doc.EncodeFrames();
    doc.FrameAt(0).SetLeftTop(10, 5);
    EXPECT_EQ(doc.LogicalWidth(), 13);
    EXPECT_EQ(doc.LogicalHeight(), 7);
}

// Encoding hands the first frame's palette to the header as the global table. That frame keeps no
// palette of its own, while the second frame, with a different colour, keeps one.
TEST(Document, FirstEncodedFrameDonatesTheGlobalPalette) {
    TGIFImage doc;
    TBitmap a = Solid(2, 2, clRed), b = Solid(2, 2, clBlue);
    doc.AppendFrame(&a);
    doc.AppendFrame(&b);
    doc.EncodeFrames();
    EXPECT_FALSE(doc.FrameAt(0).OwnPalette());
    EXPECT_TRUE(doc.FrameAt(1).OwnPalette());
    EXPECT_EQ(doc.Header().globalPalette, doc.FrameAt(0).Item().palette);
    // Re-decoding shows the mapped colours.
    EXPECT_EQ(doc.FrameAt(1).DecodedBitmap().Pixel(1, 1), clBlue);
}

// CopyFrom shares the source's header and each frame's encoded item instead of duplicating them.
TEST(Document, CopyingFramesBetweenDocumentsSharesTheirEncodedImages) {
    TGIFImage src;
    TBitmap a = Solid(2, 2, clRed), b = Solid(2, 2, clBlue);
    src.AppendFrame(&a);
    src.AppendFrame(&b);
    src.EncodeFrames();

    TGIFImage whole;
    whole.CopyFrom(&src);
    EXPECT_TRUE(whole.SharesHeaderWith(src));
    EXPECT_FALSE(whole.FrameAt(0).OwnPalette());
    EXPECT_TRUE(whole.FrameAt(1).OwnPalette());
    EXPECT_EQ(whole.FrameAt(1).SharedItem(), src.FrameAt(1).SharedItem());

    TGIFImage other;
    TBitmap c = Solid(1, 1, clLime);
    other.AppendFrame(&c);
    // Appending a whole document adds only its current frame, here the blue one at index 1,
    // sharing its encoded item and own palette.
    other.AppendFrame(&src); // a document gives its current frame (1)
    EXPECT_TRUE(other.FrameAt(1).OwnPalette());
    EXPECT_EQ(other.FrameAt(1).SharedItem(), src.FrameAt(1).SharedItem());

    // Changing the copy's closing comment leaves the source alone.
    whole.SetClosingComment({"mine"});
    EXPECT_TRUE(src.ClosingComment().empty());
    EXPECT_FALSE(whole.SharesHeaderWith(src));
}

// Reading CommentLines on a fresh frame adds one empty extension block. WriteGif drops it, and the
// single frame is still written with the GIF87a signature.
TEST(Document, ReadingCommentLinesAddsAnEmptyBlockThatSavingRemoves) {
    TGIFImage doc;
    TBitmap b = Solid(1, 1, clRed, PixelFormat::pf8bit);
    doc.AppendFrame(&b);
    EXPECT_TRUE(doc.FrameAt(0).CommentLines().empty());
    ASSERT_NE(doc.FrameAt(0).Extensions(), nullptr);
    EXPECT_EQ(doc.FrameAt(0).Extensions()->size(), 1u);
    auto bytes = doc.WriteGif();
    EXPECT_TRUE(doc.FrameAt(0).Extensions()->empty());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
}

// Pure red under cmTripel would stay red, but a frame marked grey is encoded as grey; 255, 0, 0 is
// expected to decode to 76, 76, 76.
TEST(Document, GrayFramesAreMappedToGrayWhateverTheDefault) {
    TGIFImage doc;
    doc.SetDefaultColorMapping(cmTripel);
    TBitmap b = Solid(2, 1, RGB(255, 0, 0));
    doc.AppendFrame(&b);
    doc.FrameAt(0).SetIsGray(true);
    doc.EncodeFrames();
    EXPECT_TRUE(doc.FrameAt(0).IsGray());
    EXPECT_EQ(doc.FrameAt(0).DecodedBitmap().Pixel(0, 0), RGB(76, 76, 76));
}

// Under cmCut666 each channel goes to the nearest of 0, 51, 102, 153, 204, 255, so 200, 100, 50
// becomes 204, 102, 51. cmFrequency keeps a single colour as it is.
TEST(Document, TrueColourFramesAreEncodedWithTheDocumentsOwnMethod) {
    const TColor colour = RGB(200, 100, 50);
    TBitmap b = Solid(4, 4, colour);
    TGIFImage frequency, cube;
    cube.SetDefaultColorMapping(cmCut666);
    for (TGIFImage* doc : {&frequency, &cube}) {
        doc->AppendFrame(&b);
        doc->EncodeFrames();
    }
    EXPECT_EQ(frequency.FrameAt(0).DecodedBitmap().Pixel(0, 0), colour) << "one colour is kept exactly";
    EXPECT_EQ(cube.FrameAt(0).DecodedBitmap().Pixel(0, 0), RGB(204, 102, 51)) << "the nearest of 6 x 6 x 6 levels";

    // A setting of the document object: what it holds may change, the method stays.
    const std::vector<uint8_t> gif = frequency.WriteGif();
    // Reading a file, copying another document, clearing, and copy-constructing each keep the
    // document's own mapping setting.
    cube.ReadGif(gif.data(), gif.size());
    EXPECT_EQ(cube.DefaultColorMapping(), cmCut666);
    cube.CopyFrom(&frequency);
    EXPECT_EQ(cube.DefaultColorMapping(), cmCut666);
    cube.ClearDocument();
    EXPECT_EQ(cube.DefaultColorMapping(), cmCut666);
    EXPECT_EQ(TGIFImage(cube).DefaultColorMapping(), cmCut666) << "a clone is the same object's twin";
}

TEST(Document, SavingThroughThePictureInterfaceLeavesTheDocumentAsItWas) {
    // A frame read with a graphic control block that has the user-input bit,
    // which only the kept block carries, and a frame still to be encoded.
    const auto file = korbelt::test::GifBuilder()
                          .Header("GIF89a", 4, 2)
                          .Control(0x02, 0, 0)
                          .Image(4, 2, {0, 1, 2, 3, 3, 2, 1, 0})
                          .Trailer()
                          .bytes;
    // Frame 0 is read with its control block and frame 1 is a raw bitmap with no encoded data yet.
    TGIFImage doc;
    doc.ReadGif(file.data(), file.size());
    TBitmap b = Solid(3, 2, RGB(9, 8, 7));
    doc.AppendFrame(&b);
    const GifVersion version = doc.Version();

    // Saving through a const reference must not encode frames in place, drop the kept control
    // block, or change the version.
    const TGIFImage& picture = doc;
    std::vector<uint8_t> saved;
    picture.SaveToBytes(saved);
    ClipboardData clip;
    picture.SaveToClipboardFormat(clip);
    EXPECT_FALSE(doc.FrameAt(1).HasEncodedData()) << "nothing was encoded in place";
    EXPECT_EQ(doc.FrameAt(0).Extensions()->size(), 1u);
    EXPECT_EQ(doc.Version(), version);
    // Because frame 1 has no encoded data, the clipboard gets no GIF-format entry.
    EXPECT_EQ(clip.Find(kGifClipboardFormat), nullptr) << "a frame without encoded data keeps GIF data off";

    EXPECT_EQ(saved, doc.WriteGif()) << "the same bytes as writing the document itself";
}

TEST(Document, AZeroWidthFrameHasOneSizeBeforeAndAfterDecoding) {
    // The logical screen is 0 wide, so the second image's width 0 stays 0.
    auto file = korbelt::test::GifBuilder().Header("GIF89a", 0, 9).Image(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}).bytes;
    // An LZW block with minimum code size 2 carrying codes 4 and 5, the clear and end codes for
    // that size, so the 0 x 9 image holds no pixels.
    const std::vector<uint8_t> data = lzwtest::CodeStream(2).Add({4, 5}).Block();
    // An image descriptor: separator 0x2C, then little-endian left 0, top 0, width 0 and height 9,
    // and packed flags 0 for no local table.
    file.insert(file.end(), {0x2C, 0, 0, 0, 0, 0, 0, 9, 0, 0});
    file.insert(file.end(), data.begin(), data.end());
    file.push_back(0x3B);

    TGIFImage doc;
    // Frame 1 stays undecoded here, so its size comes from the descriptor; after DecodeFrames the
    // size and the written bytes must be unchanged.
    doc.ReadGif(file.data(), file.size()); // decodes frame 0 only
    TGIFFrame& zero = doc.FrameAt(1);
    EXPECT_EQ(std::make_pair(zero.PixelWidth(), zero.PixelHeight()), std::make_pair(0, 9));
    const auto undecoded = doc.WriteGif();
    doc.DecodeFrames();
    EXPECT_EQ(std::make_pair(zero.PixelWidth(), zero.PixelHeight()), std::make_pair(0, 9));
    EXPECT_EQ(zero.DecodedBitmap().Height(), 9);
    EXPECT_EQ(doc.WriteGif(), undecoded) << "the saved screen does not depend on decoding";
    EXPECT_EQ(doc.LogicalHeight(), 9);
}

TEST(Document, AFailedDecodeOrEncodeEndsItsProgressWithTheMessage) {
    struct Call {
        ProgressStage stage;
        int percent;
        std::string message;
    };
    std::vector<Call> calls;
    // Records every progress call and throws EAbort at the first Running report of 50 percent or
    // more.
    auto abortMidway = [&](ProgressStage stage, int percent, const std::string& message) {
        calls.push_back({stage, percent, message});
        if (stage == ProgressStage::Running && percent >= 50) throw EAbort();
    };
    auto expectAbortReported = [&](const char* what) {
        ASSERT_FALSE(calls.empty()) << what;
        EXPECT_EQ(calls.back().stage, ProgressStage::Ending) << what;
        EXPECT_EQ(calls.back().percent, 0) << what;
        EXPECT_EQ(calls.back().message, "Operation aborted") << what;
    };

    const std::vector<uint8_t> gif = korbelt::test::GifBuilder()
                                         .Header("GIF89a", 100, 100)
                                         .Image(100, 100, korbelt::test::NoisyPixels())
                                         .Trailer()
                                         .bytes;
    TGIFImage decoding;
    // A 4-byte little-endian length prefix. Only the two low bytes carry gif.size(), which fits
    // because the noisy 100 x 100 file is expected to stay under 65536 bytes.
    std::vector<uint8_t> prefixed = {uint8_t(gif.size()), uint8_t(gif.size() >> 8), 0, 0};
    prefixed.insert(prefixed.end(), gif.begin(), gif.end());
    decoding.ReadGifWithLength(prefixed.data(), prefixed.size(), false);
    decoding.OnProgress = abortMidway;
    // DecodeFrames is expected to absorb the abort, while EncodeFrames below rethrows it; both
    // must still end with an Ending report at 0 percent carrying the abort message.
    decoding.DecodeFrames();
    expectAbortReported("decoding");

    calls.clear();
    TGIFImage encoding;
    TBitmap b(200, 200, PixelFormat::pf8bit);
    encoding.AppendFrame(&b);
    encoding.OnProgress = abortMidway;
    EXPECT_THROW(encoding.EncodeFrames(), EAbort);
    expectAbortReported("encoding");
}

TEST(Document, EncodingErrors) {
    TGIFImage doc;
    // Writing fails with the same no-data message both with no frames and with one frame from an
    // empty bitmap.
    EXPECT_EQ(ErrorOf([&] { doc.WriteGif(); }), "Нет данных для записи в формате GIF");
    TBitmap empty;
    doc.AppendFrame(&empty);
    EXPECT_EQ(ErrorOf([&] { doc.WriteGif(); }), "Нет данных для записи в формате GIF");
    TBitmap b(1, 1);
    EXPECT_EQ(ErrorOf([&] { b.Assign(&doc); }), "(no error)");
    // A minimal graphic of another class. CopyFrom refuses it, naming both class names in the
    // message.
    struct NotAPicture : TGraphic {
        const char* ClassName() const override { return "TOther"; }
        std::unique_ptr<TGraphic> Clone() const override { return nullptr; }
        void Draw(TCanvas&, const TRect&) const override {}
        bool Empty() const override { return false; }
        int Width() const override { return 1; }
        int Height() const override { return 1; }
        void LoadFromBytes(const uint8_t*, size_t) override {}
    } other;
    EXPECT_EQ(ErrorOf([&] { doc.CopyFrom(&other); }), "Cannot assign a TOther to a TGIFImage");
}

TEST(Document, AbortWhileDecodingAllFramesDropsTheRestAndMarksDamage) {
    TGIFImage src;
    std::vector<TBitmap> pics;
    for (int i = 0; i < 4; ++i) pics.push_back(Solid(8, 8, RGB(uint8_t(i * 40), 0, 0), PixelFormat::pf8bit));
    for (auto& p : pics) src.AppendFrame(&p);
    auto bytes = src.WriteGif();

    TGIFImage doc;
    // ReadGif decodes only frame 0, so DecodeFrames starts frames 1, 2 and 3. The second Starting
    // report, for frame 2, throws, which drops that frame and those after it, leaving 2 frames and
    // the document marked damaged.
    doc.ReadGif(bytes.data(), bytes.size()); // frame 0 decoded now
    int decodes = 0;
    doc.OnProgress = [&](ProgressStage s, int, const std::string&) {
        if (s == ProgressStage::Starting && ++decodes == 2) throw EAbort(); // the third frame
    };
    doc.DecodeFrames();
    EXPECT_EQ(doc.FrameCount(), 2);
    EXPECT_TRUE(doc.HasDamage());
}

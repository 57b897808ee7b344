// Appending the frames of another GIF file: nothing decoded or encoded again.
#include "transform/Merge.h"
#include "TransformFixtures.h"
#include "support/GifFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace korbelt;
using namespace korbelt::test;

namespace {

// Encodes two frames that differ in size, offset, disposal, transparency, delay and comment, each
// a solid picture with a centred square of a second colour, so any property or colour lost in
// merging shows.
std::vector<uint8_t> TwoFrameFile() {
    TGIFImage doc;
    BuildFrames(doc, {{8, 6, clRed, 0, 0, 1, clNone, 400, "m1", clBlue}, {4, 4, clGreen, 2, 1, 2, clGreen, 700, "m2", clYellow}});
    return doc.WriteGif();
}

// Binary mode keeps the bytes exactly as given, with no newline translation.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

// The three built frames keep indexes 0 to 2 and the file's two frames follow at 3 and 4; loop,
// loop count and background colour are set on the target beforehand and must stay as set after the
// merge.
TEST(Merge, twoFramesIntoThreeGiveFiveKeepingTheirPropertiesAndEncodedData) {
    TempDir dir;
    const std::string path = (dir / "merged.gif").string();
    const std::vector<uint8_t> file = TwoFrameFile();
    WriteBytes(path, file);

    TGIFImage doc;
    BuildFrames(doc, {{10, 10, clNavy}, {10, 10, clMaroon}, {10, 10, clOlive}});
    doc.SetLoopOn(true);
    doc.SetLoopCount(0);
    doc.SetBackgroundColor(clTeal);
    MergeGifFile(doc, path);

    ASSERT_EQ(doc.FrameCount(), 5);
    // The current frame moves to the last appended one, index 4 of 5.
    EXPECT_EQ(doc.CurrentIndex(), 4);
    EXPECT_EQ(doc.FrameAt(3).DelayMs(), 400);
    EXPECT_EQ(doc.FrameAt(4).DelayMs(), 700);
    EXPECT_EQ(doc.FrameAt(4).LeftTop(), (TPoint{2, 1}));
    EXPECT_EQ(doc.FrameAt(4).DisposalMode(), 2);
    EXPECT_EQ(doc.FrameAt(4).TransparencyColor(), clGreen);
    EXPECT_EQ(doc.FrameAt(3).CommentLines(), TextLines{"m1"});
    EXPECT_FALSE(doc.FrameAt(4).HasBitmap()) << "merging decodes nothing but what reading decodes";
    EXPECT_TRUE(doc.LoopOn());
    EXPECT_EQ(doc.LoopCount(), 0);
    EXPECT_EQ(doc.BackgroundColor(), clTeal);

    // Written out, the merged images are the file's image data byte for byte,
    // and show the same pixels (the global table went along as a local one).
    const std::vector<uint8_t> saved = doc.WriteGif();
    // Image 3 + j of the written file must carry the same encoded data as image j of the source
    // file, e.g. written image 4 against the file's second image.
    const auto original = ImagesOf(file), written = ImagesOf(saved);
    ASSERT_EQ(original.size(), 2u);
    ASSERT_EQ(written.size(), 5u);
    for (size_t j = 0; j < 2; ++j) EXPECT_EQ(written[3 + j].data, original[j].data) << j;
    // Equal data alone could still show other colours, so both files are decoded and their
    // pictures compared pixel by pixel.
    TGIFImage again, source;
    again.ReadGif(saved.data(), saved.size());
    source.ReadGif(file.data(), file.size());
    for (int j = 0; j < 2; ++j) {
        const TBitmap& a = again.FrameAt(3 + j).DecodedBitmap();
        const TBitmap& b = source.FrameAt(j).DecodedBitmap();
        ASSERT_EQ(a.Width(), b.Width());
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << j;
    }
}

TEST(Merge, everyRealFileKeepsItsImageData) {
    // One 3x3 frame comes first, so each image j of the file must appear as image j + 1 of the
    // written result.
    for (const auto& path : AllGifFiles(TestDataDir() / "gif-test-suite")) {
        TGIFImage doc;
        BuildFrames(doc, {{3, 3, clRed}});
        MergeGifFile(doc, path.string());
        const auto original = ImagesOf(ReadFile(path));
        const auto written = ImagesOf(doc.WriteGif());
        ASSERT_EQ(written.size(), original.size() + 1) << path;
        for (size_t j = 0; j < original.size(); ++j) EXPECT_EQ(written[j + 1].data, original[j].data) << path << " " << j;
    }
}

// Three inputs: plain text, a path with no file behind it, and the opening bytes of a PNG under a
// .gif name.
TEST(Merge, aFileThatIsNotAGifStopsWithTheReadersErrorAndAppendsNothing) {
    TempDir dir;
    const std::string text = (dir / "notes.gif").string();
    WriteBytes(text, {'h', 'e', 'l', 'l', 'o'});
    const std::string missing = (dir / "missing.gif").string();
    const std::string png = (dir / "picture.gif").string();
    WriteBytes(png, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    for (const std::string& path : {text, missing, png}) {
        TGIFImage doc;
        BuildFrames(doc, {{10, 10, clNavy}, {10, 10, clMaroon}});
        // BuildFrames leaves the last frame current, so index 0 shows whether a failed merge moved
        // the current frame.
        doc.SetCurrentIndex(0);
        std::string message;
        try {
            MergeGifFile(doc, path);
        } catch (const std::exception& e) {
            message = e.what();
        }
        // An empty message means nothing was thrown, which fails here; frame count and current
        // index must stay as before the call.
        EXPECT_FALSE(message.empty()) << path;
        EXPECT_EQ(doc.FrameCount(), 2) << path;
        EXPECT_EQ(doc.CurrentIndex(), 0) << path;
    }
}

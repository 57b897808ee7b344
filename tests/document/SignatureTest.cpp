// One answer to "is this GIF data?" for everything that asks before reading.
#include "document/GIFImage.h"
#include "document/gif/GifError.h"
#include "document/gif/Signature.h"
#include "document/Lzw.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

using namespace korbelt;

// Each byte string is checked three ways: in memory, as a file on disk, and, when long enough, by
// the reader. SCOPED_TRACE tags any failure with the string that caused it.
TEST(GifSignature, isGifInAnyLetterCaseAsTheReaderTakesIt) {
    struct Case {
        std::string bytes;
        bool signature;
        bool readable; // with a screen descriptor and trailer after it
    };
    const Case cases[] = {
        {"GIF89a", true, true},  {"gif89a", true, true},  {"gIf87A", true, true},
        {"GIF90a", true, false}, // a GIF file, refused for its version
        {"PNG89a", false, false}, {"GI", false, false},   {"", false, false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(gif::HasGifSignature(data, c.bytes.size()), c.signature);
        const std::string path = (dir / "file.gif").string();
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the file check. Each case overwrites the same file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(gif::FileHasGifSignature(path), c.signature);
        // Strings shorter than kHeaderSize get only the two signature checks and are never handed
        // to the reader.
        if (c.bytes.size() < gif::kHeaderSize) continue;
        std::string file = c.bytes + std::string("\x01\x00\x01\x00\x00\x00\x00\x3B", 8);
        TGIFImage doc;
        bool read = true;
        try {
            doc.ReadGif(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        } catch (const EGIFError& e) {
            read = false;
            // Every refusal in this table must carry UnknownVersion, whether the version or the
            // signature itself is wrong.
            EXPECT_EQ(e.Kind(), gif::ErrorKind::UnknownVersion);
        }
        EXPECT_EQ(read, c.readable);
    }
    // A path that does not exist counts as no signature rather than an error.
    EXPECT_FALSE(gif::FileHasGifSignature((dir / "missing.gif").string()));
}

// Callers tell the codec's errors apart by kind, not by comparing texts.
TEST(GifCodec, errorsCarryTheirKindAndTheirText) {
    struct Case {
        const char* name;
        std::function<void()> action;
        gif::ErrorKind kind;
    };
    // The string is taken by value, so its buffer lives for the whole ReadGif call that reads from
    // it.
    const auto read = [](std::string bytes) {
        TGIFImage doc;
        doc.ReadGif(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    const Case cases[] = {
        {"not a GIF", [&] { read("PNG89a...."); }, gif::ErrorKind::UnknownVersion},
        {"unknown version", [&] { read("GIF90a...."); }, gif::ErrorKind::UnknownVersion},
        {"no frame", [] { TGIFImage().WriteGif(); }, gif::ErrorKind::NothingToWrite},
        {"a frame without pixels",
         [] {
             TGIFImage doc;
             const TBitmap empty;
             doc.AppendFrame(&empty);
             doc.WriteGif();
         },
         gif::ErrorKind::NothingToWrite},
        {"a size set", [] { TGIFImage().SetWidth(3); }, gif::ErrorKind::CannotResize},
        {"pixels of 2 bits",
         [] {
             std::vector<uint8_t> out;
             const uint8_t pixels[4] = {};
             LzwEncode(pixels, 1, 1, 4, 2, false, out);
         },
         gif::ErrorKind::EncodeError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action();
            // Reached only when the action returned normally. An exception of another type escapes
            // the catch, and gtest reports it as a failure.
            ADD_FAILURE() << "no error";
        } catch (const EGIFError& e) {
            EXPECT_EQ(e.Kind(), c.kind);
            // The message must equal TextOf(kind) exactly, so each kind has one fixed text.
            EXPECT_STREQ(e.what(), gif::TextOf(c.kind));
        }
    }
}

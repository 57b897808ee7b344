#pragma once
// GIF files for tests: the real ones of the test data folder, and each
// image's LZW data block cut out of a file by the codec's own block scanner.
#include "document/gif/BlockScanner.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korbelt::test {

// The real files copied into the project (tests/data/real).
inline std::filesystem::path TestDataDir() { return KORBELT_TESTDATA_DIR; }

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every .gif below a folder (the test data folder by default), sorted so
// failures name the same file each run.
inline std::vector<std::filesystem::path> AllGifFiles(const std::filesystem::path& dir = TestDataDir()) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (e.is_regular_file() && ext == ".gif") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct GifImage {
    std::vector<uint8_t> data; // code size byte, sub-blocks, terminator (as far as the file goes)
    int width = 0;
    int height = 0;
    int bits = 8; // of the local table, else of the global one, else 8
    bool interlaced = false;
};

// Each image's data block as stored, a sub-block cut off by the end of the
// file included. Stops quietly at anything that is not an extension, an image
// or zero padding.
inline std::vector<GifImage> ImagesOf(const std::vector<uint8_t>& file) {
    std::vector<GifImage> images;
    gif::BlockScanner scanner(file);
    scanner.Next(); // header
    const gif::ScreenDescriptor screen = scanner.Next().screen;
    const int globalBits = screen.HasGlobalTable() ? gif::TableBits(screen.packed) : 0;
    for (gif::Block block = scanner.Next();; block = scanner.Next()) {
        if (block.kind == gif::BlockKind::Extension || (block.kind == gif::BlockKind::Other && block.byte == 0))
            continue;
        if (block.kind != gif::BlockKind::Image) break;
        const gif::ImageBlock& b = block.image;
        GifImage img;
        img.width = b.width ? b.width : screen.width;
        img.height = b.height ? b.height : screen.height;
        img.interlaced = b.Interlaced();
        img.bits = b.HasLocalTable() ? gif::TableBits(b.packed) : globalBits;
        if (img.bits == 0) img.bits = 8;
        img.data.assign(b.data.begin(), b.data.end());
        img.data.insert(img.data.end(), b.tail.begin(), b.tail.end());
        images.push_back(std::move(img));
    }
    return images;
}

// The payloads of an image data block's sub-blocks (after its code size byte),
// one after another, as far as the data go. Zero-length sub-blocks are stepped
// over, as the decoder does: the codes, not the blocks, say where an image ends.
inline std::vector<uint8_t> PayloadOf(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> payload;
    for (size_t pos = 1; pos < block.size();) {
        const size_t n = block[pos++];
        const size_t take = std::min(n, block.size() - pos);
        payload.insert(payload.end(), block.begin() + ptrdiff_t(pos), block.begin() + ptrdiff_t(pos + take));
        pos += take;
    }
    return payload;
}

} // namespace korbelt::test

/*
 * Reads a GIF file whole and walks its blocks with gif::BlockScanner, keeping each image's raw LZW
 * block, size, interlace flag and colour-table depth in a BenchFrame. The first two blocks are
 * taken as the header and the screen descriptor, whose global table depth is the default for
 * images without a local table.
 */
#include "GifFrames.h"

#include "document/gif/BlockScanner.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace korbelt::bench {

uint64_t BenchFile::Pixels() const {
    uint64_t n = 0;
    for (const BenchFrame& f : frames) n += uint64_t(f.width) * uint64_t(f.height);
    return n;
}

BenchFile LoadGif(const std::string& path) {
    BenchFile file;
    // find_last_of gives npos when there is no slash, and npos + 1 wraps to 0, so the whole path
    // becomes the name.
    file.name = path.substr(path.find_last_of('/') + 1);
    std::ifstream in(path, std::ios::binary);
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    gif::BlockScanner scanner(file.bytes);
    scanner.Next(); // header
    const gif::ScreenDescriptor screen = scanner.Next().screen;
    file.screenWidth = screen.width;
    file.screenHeight = screen.height;
    const int globalBits = screen.HasGlobalTable() ? gif::TableBits(screen.packed) : 0;
    for (gif::Block block = scanner.Next();; block = scanner.Next()) {
        // Extensions and zero bytes between blocks are skipped; the first block that is neither
        // these nor an image ends the loop.
        if (block.kind == gif::BlockKind::Extension || (block.kind == gif::BlockKind::Other && block.byte == 0))
            continue;
        if (block.kind != gif::BlockKind::Image) break;
        const gif::ImageBlock& img = block.image;
        BenchFrame frame;
        frame.width = img.width;
        frame.height = img.height;
        frame.interlaced = img.Interlaced();
        frame.bits = img.HasLocalTable() ? gif::TableBits(img.packed) : globalBits;
        // An image with no colour table at all is given 8 bits.
        if (frame.bits == 0) frame.bits = 8;
        frame.data.assign(img.data.begin(), img.data.end());
        file.frames.push_back(std::move(frame));
        // A cut image keeps the data read so far as the last frame.
        if (img.cut) break;
    }
    return file;
}

} // namespace korbelt::bench

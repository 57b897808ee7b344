#include "GifFrames.h"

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
    file.name = path.substr(path.find_last_of('/') + 1);
    std::ifstream in(path, std::ios::binary);
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::vector<uint8_t>& f = file.bytes;
    const size_t size = f.size();
    if (size < 13) return file;
    file.screenWidth = f[6] | (f[7] << 8);
    file.screenHeight = f[8] | (f[9] << 8);
    int globalBits = 0;
    size_t pos = 13;
    if (f[10] & 0x80) {
        globalBits = (f[10] & 7) + 1;
        pos += size_t(3) << globalBits;
    }
    auto skipSubBlocks = [&] {
        while (pos < size) {
            const size_t n = f[pos++];
            if (n == 0) break;
            pos += n;
        }
    };
    while (pos < size) {
        const uint8_t b = f[pos++];
        if (b == 0x21) {
            ++pos;
            skipSubBlocks();
        } else if (b == 0x2C) {
            if (pos + 9 > size) break;
            BenchFrame frame;
            frame.width = f[pos + 4] | (f[pos + 5] << 8);
            frame.height = f[pos + 6] | (f[pos + 7] << 8);
            const uint8_t packed = f[pos + 8];
            pos += 9;
            frame.interlaced = (packed & 0x40) != 0;
            frame.bits = globalBits;
            if (packed & 0x80) {
                frame.bits = (packed & 7) + 1;
                pos += size_t(3) << frame.bits;
            }
            if (frame.bits == 0) frame.bits = 8;
            if (pos >= size) break;
            const size_t start = pos++;
            skipSubBlocks();
            frame.data.assign(f.begin() + ptrdiff_t(start), f.begin() + ptrdiff_t(std::min(pos, size)));
            file.frames.push_back(std::move(frame));
        } else if (b != 0) {
            break;
        }
    }
    return file;
}

} // namespace korbelt::bench

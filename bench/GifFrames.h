#pragma once
// Each image's LZW data block and its geometry, cut out of a GIF file for the
// codecs under measurement.
#include <cstdint>
#include <string>
#include <vector>

namespace korbelt::bench {

struct BenchFrame {
    std::vector<uint8_t> data; // code size byte, sub-blocks, terminator
    int width = 0;
    int height = 0;
    int bits = 8; // of the local colour table, else of the global one
    bool interlaced = false;
};

struct BenchFile {
    std::string name;
    std::vector<uint8_t> bytes; // the whole file
    std::vector<BenchFrame> frames;
    int screenWidth = 0;
    int screenHeight = 0;

    uint64_t Pixels() const;
};

// Reads the file and collects its images; stops quietly at anything malformed.
BenchFile LoadGif(const std::string& path);

} // namespace korbelt::bench

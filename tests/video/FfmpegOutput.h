#pragma once
// What FFmpeg's own programs make of a video, for comparing with ours.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace korbelt::test {

// The standard output of a shell command.
inline std::string Run(const std::string& command) {
    std::string output;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
        ::pclose(p);
    }
    return output;
}

// Every frame of a video as ffmpeg decodes it, 0xAARRGGBB pixels.
inline std::vector<std::vector<uint32_t>> DecodedByFfmpeg(const std::filesystem::path& file, int width, int height) {
    const std::string bytes = Run("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt bgra -");
    const size_t frameBytes = size_t(width) * size_t(height) * 4;
    std::vector<std::vector<uint32_t>> frames;
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frames.emplace_back(size_t(width) * size_t(height));
        std::memcpy(frames.back().data(), bytes.data() + at, frameBytes);
    }
    return frames;
}

} // namespace korbelt::test

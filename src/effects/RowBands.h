#pragma once
// Splits the rows of a picture into bands worked on by threads of their own,
// for filters whose every output pixel depends on the source alone. Small
// pictures stay on the calling thread: starting threads would cost more.
#include <algorithm>
#include <thread>
#include <vector>

namespace korbelt::effects {

template <typename Work> // Work(int firstRow, int endRow)
void ForRowBands(int width, int height, Work&& work) {
    constexpr long kPixelsPerThread = 1L << 16;
    const long pixels = long(width) * long(height);
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    const int bands = int(std::clamp<long>(pixels / kPixelsPerThread, 1, std::min(hardware, 8)));
    if (bands <= 1) {
        work(0, height);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(size_t(bands - 1));
    const auto bandStart = [&](int i) { return int(long(height) * i / bands); };
    for (int i = 1; i < bands; ++i)
        threads.emplace_back([&work, from = bandStart(i), to = bandStart(i + 1)] { work(from, to); });
    work(0, bandStart(1));
    for (auto& t : threads)
        t.join();
}

} // namespace korbelt::effects

#pragma once
// Splits the rows of a picture into bands worked on by threads of their own,
// for filters whose every output pixel depends on the source alone. Small
// pictures stay on the calling thread: starting threads would cost more.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace korbelt::effects {

// Rows 0..height in `bands` bands, the first on the calling thread, each
// other on a thread of its own. Every band has run to its end before this
// returns or throws: the exception of a band (of the lowest band when more
// than one threw) comes out here, on the calling thread, instead of ending
// the program from a thread nobody catches on. Should a thread fail to start,
// its band runs here as well.
template <typename Work> // Work(int firstRow, int endRow)
void ForBands(int height, int bands, Work&& work) {
    bands = std::max(bands, 1);
    const auto bandStart = [&](int i) { return int(long(height) * i / bands); };
    std::vector<std::exception_ptr> errors(static_cast<size_t>(bands));
    const auto run = [&work, &errors, &bandStart](int band) {
        try {
            work(bandStart(band), bandStart(band + 1));
        } catch (...) {
            errors[static_cast<size_t>(band)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(bands - 1));
    for (int i = 1; i < bands; ++i) {
        try {
            threads.emplace_back(run, i);
        } catch (const std::system_error&) {
            run(i);
        }
    }
    run(0);
    for (auto& t : threads) t.join();
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}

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
    ForBands(height, bands, work);
}

} // namespace korbelt::effects

#include "effects/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korbelt::effects;

namespace {
constexpr int kBands = 4, kHeight = 40;
}

// A band that fails must not end the program from its thread: its error
// comes out on the calling thread once every other band has finished.
TEST(RowBands, anErrorOfABandComesOutOnTheCallingThreadAfterEveryBand) {
    struct Case {
        const char* name;
        std::vector<int> failing; // bands that throw; band 0 runs on the calling thread
        std::string error;        // the lowest failing band's
    };
    const Case cases[] = {
        {"a band on a thread of its own", {2}, "band 2"},
        {"the last band", {3}, "band 3"},
        {"the calling thread's band", {0}, "band 0"},
        {"several bands", {3, 1, 2}, "band 1"},
        {"none", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::atomic<int>> rowsDone(kBands);
        std::string error;
        try {
            ForBands(kHeight, kBands, [&](int first, int end) {
                const int band = first * kBands / kHeight;
                for (int row = first; row < end; ++row) ++rowsDone[size_t(band)];
                for (int failing : c.failing)
                    if (failing == band) throw std::runtime_error("band " + std::to_string(band));
            });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        for (int band = 0; band < kBands; ++band)
            EXPECT_EQ(rowsDone[size_t(band)].load(), kHeight / kBands) << "band " << band;
    }
}

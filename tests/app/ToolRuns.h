#pragma once
// Running korbelt-tool in the test program, and comparing composed pictures.
#include "app/tool/ToolCommands.h"

#include <QImage>

#include <sstream>
#include <string>
#include <vector>

namespace korbelt::test {

struct ToolResult {
    int code;
    std::string out, err;
};

inline ToolResult RunTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = tool::Run(args, out, err);
    return {code, out.str(), err.str()};
}

// Pixels of `expected`'s size that differ: two transparent pixels are equal
// whatever colour they carry.
inline int DifferingPixels(const QImage& ours, const QImage& expected) {
    int count = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = expected.pixel(x, y);
            if (a != b && !(qAlpha(a) == 0 && qAlpha(b) == 0)) ++count;
        }
    return count;
}

} // namespace korbelt::test

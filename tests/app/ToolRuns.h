#pragma once
// Running korbelt-tool in the test program or as a program of its own, and
// comparing composed pictures.
#include "app/tool/ToolCommands.h"

#include <QImage>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace korbelt::test {

struct ToolResult {
    int code;
    std::string out, err;
};

// In this process; `input` is what standard input holds.
inline ToolResult RunTool(const std::vector<std::string>& args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = tool::Run(args, {in, out, err, false, {}});
    return {code, out.str(), err.str()};
}

// The built program through the shell, as a user runs it: `command` is a
// command line of /bin/sh run in `dir`, where "$TOOL" names the program.
// Standard output and error are caught in files beside the command.
inline ToolResult RunShell(const std::string& command, const std::filesystem::path& dir) {
    const std::filesystem::path out = dir / ".stdout", err = dir / ".stderr";
    const std::string line = "cd '" + dir.string() + "' && TOOL='" + KORBELT_TOOL_PROGRAM + "' && export TOOL && (" +
                             command + ") >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(line.c_str());
    const auto text = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text(out), text(err)};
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

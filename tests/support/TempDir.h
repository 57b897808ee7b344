#pragma once
// A private folder for one test, removed with everything in it at the end.
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace korbelt::test {

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name = "korbelt-test")
        : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

} // namespace korbelt::test

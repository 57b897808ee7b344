#include "VideoModule.h"

#include <QLibrary>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korbelt::video {

namespace {

std::vector<std::string> Candidates() {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    if (const char* chosen = std::getenv("KORBELT_VIDEO_MODULE"); chosen && *chosen) paths.emplace_back(chosen);
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path dir = program.parent_path();
        paths.push_back((dir / "korbelt-video.so").string());
        paths.push_back((dir.parent_path() / KORBELT_VIDEO_MODULE_LIBDIR / "korbelt-video.so").string());
    }
    paths.emplace_back(KORBELT_VIDEO_MODULE_BUILD_PATH);
    return paths;
}

} // namespace

const Backend& LoadVideoBackend() {
    static std::mutex lock;
    static const Backend* backend = nullptr;
    // Kept, never unloaded: the backend lives as long as the process.
    static std::unique_ptr<QLibrary> loaded;
    const std::lock_guard guard(lock);
    if (backend) return *backend;
    std::string reasons;
    for (const std::string& path : Candidates()) {
        if (!std::filesystem::exists(path)) continue;
        auto library = std::make_unique<QLibrary>(QString::fromStdString(path));
        using Entry = Backend* (*)();
        if (auto entry = reinterpret_cast<Entry>(library->resolve("KorbeltVideoBackend"))) {
            backend = entry();
            if (backend) {
                loaded = std::move(library);
                return *backend;
            }
        }
        reasons += "\n" + path + ": " + library->errorString().toStdString();
    }
    throw EVideoError("The video module (korbelt-video.so) could not be loaded." +
                      (reasons.empty() ? std::string(" It was not found.") : reasons));
}

} // namespace korbelt::video

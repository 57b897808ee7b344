#pragma once
// The message of the error a call ends with, so a table of cases can list the
// texts users see next to the inputs that cause them.
#include "document/GIFImage.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace korbelt::test {

inline constexpr const char* kNoError = "(no error)";

template <typename F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return kNoError;
}

// Reading GIF data into a fresh document (frame 0 decoded, as a file open does).
inline std::string ReadError(const std::vector<uint8_t>& bytes) {
    TGIFImage doc;
    return ErrorOf([&] { doc.ReadGif(bytes.data(), bytes.size()); });
}

} // namespace korbelt::test

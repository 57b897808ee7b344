#pragma once
// The errors reading GIF data ends with.
#include "document/GIFImage.h"
#include "support/ErrorOf.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace korbelt::test {

// Reading GIF data into a fresh document (frame 0 decoded, as a file open does).
inline std::string ReadError(const std::vector<uint8_t>& bytes) {
    TGIFImage doc;
    return ErrorOf([&] { doc.ReadGif(bytes.data(), bytes.size()); });
}

} // namespace korbelt::test

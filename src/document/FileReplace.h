#pragma once
// Writing a whole file so that it is either all there or not touched at all.
#include <cstdint>
#include <span>
#include <string>

namespace korbelt {

// Writes `bytes` beside `path` and renames that over it in one step: a failed
// write (EWriteError naming the file and the reason) never leaves a truncated
// file and never touches the old one. The new file keeps the old file's
// permissions and a symbolic link's target is written, not the link.
void WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes);

} // namespace korbelt

#pragma once
// Whether data are GIF data at all: the signature, as the reader takes it.
// Everything that decides "is this a GIF?" before reading asks here, so
// nothing refuses a file the reader would read.
#include "Format.h"

#include <string>

namespace korbelt::gif {

// The data begin with "GIF" in any letter case. The version after it is the
// reader's own question (VersionOf): a file with a version the reader does
// not know is still a GIF file, refused for its version.
bool HasGifSignature(Bytes data);
inline bool HasGifSignature(const uint8_t* data, size_t size) { return HasGifSignature(Bytes(data, size)); }
// The same for the first bytes of a file; false when it cannot be read.
bool FileHasGifSignature(const std::string& path);

} // namespace korbelt::gif

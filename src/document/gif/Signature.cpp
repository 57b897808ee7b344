/*
 * Decides whether bytes, or the first bytes of a file, begin with the GIF signature in any letter
 * case, and reads which known version follows the signature in a header.
 */
#include "Signature.h"

#include <cctype>
#include <fstream>

namespace korbelt::gif {

namespace {
// Only the first text.size() bytes are compared, so longer data can still match; data shorter than
// the text never match.
bool EqualNoCase(Bytes bytes, std::string_view text) {
    if (bytes.size() < text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(bytes[i]) != std::tolower(static_cast<unsigned char>(text[i]))) return false;
    return true;
}
} // namespace

bool HasGifSignature(Bytes data) { return EqualNoCase(data, kSignature); }

bool FileHasGifSignature(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char first[kSignature.size()] = {};
    // A file shorter than the signature fails the read and counts as no GIF.
    if (!file.read(first, std::streamsize(sizeof first))) return false;
    return HasGifSignature(reinterpret_cast<const uint8_t*>(first), sizeof first);
}

Version VersionOf(Bytes header) {
    if (header.size() < kHeaderSize || !HasGifSignature(header)) return Version::unknown;
    // The version is the three bytes right after the signature, compared ignoring case, so "89A"
    // still gives gif89a.
    const Bytes version = header.subspan(kSignature.size(), 3);
    if (EqualNoCase(version, kVersion87a)) return Version::gif87a;
    if (EqualNoCase(version, kVersion89a)) return Version::gif89a;
    return Version::unknown;
}

} // namespace korbelt::gif

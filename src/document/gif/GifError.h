#pragma once
// The codec's own error. Callers that treat some errors differently (the
// editor shows a few in the interface language) switch on its kind; the text
// is what users read when nobody does.
#include "ErrorTexts.h"
#include "platform/Errors.h"

#include <cstdint>

namespace korbelt {

namespace gif {
enum class ErrorKind : uint8_t {
    UnknownVersion, // the header names no version the reader knows, or is no GIF header
    BadColorCount,  // a frame's colour table has a size no picture can have
    NothingToWrite, // no frame, or a frame without pixels, to encode
    EncodeError,    // pixels of a depth the encoder does not take
    CannotResize,   // the document's size follows its frames and cannot be set
};

constexpr const char* TextOf(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::UnknownVersion: return text::kUnknownVersion;
    case ErrorKind::BadColorCount: return text::kBadColorCount;
    case ErrorKind::NothingToWrite: return text::kNothingToWrite;
    case ErrorKind::EncodeError: return text::kEncodeError;
    case ErrorKind::CannotResize: return text::kCannotResize;
    }
    return text::kEncodeError;
}
} // namespace gif

// Still an EInvalidGraphicOperation, so code that catches that catches this.
class EGIFError : public EInvalidGraphicOperation {
public:
    explicit EGIFError(gif::ErrorKind kind) : EInvalidGraphicOperation(gif::TextOf(kind)), kind_(kind) {}
    gif::ErrorKind Kind() const { return kind_; }

private:
    gif::ErrorKind kind_;
};

} // namespace korbelt

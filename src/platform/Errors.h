#pragma once
// Error kinds raised by the platform layer and by everything built on it.
// Each carries the message the user sees in the error box.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace korbelt {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture that cannot be read or an operation a picture does not support.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};
// An assignment between kinds of picture that cannot hold each other.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
// An index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};
// A read past the end of the data or a file that cannot be opened.
class EReadError : public Exception {
public:
    using Exception::Exception;
};
class EWriteError : public Exception {
public:
    using Exception::Exception;
};
// A silent stop asked for by the user (Esc during a long operation).
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// printf-style formatting of the message templates ("List index out of bounds (%d)").
template <typename... Args>
std::string Format(const char* tmpl, Args&&... args) {
    int n = std::snprintf(nullptr, 0, tmpl, std::forward<Args>(args)...);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(out.data(), out.size() + 1, tmpl, std::forward<Args>(args)...);
    return out;
}

} // namespace korbelt

#pragma once
// The message of the error a call ends with, so a table of cases can list the
// texts users see next to the inputs that cause them.
#include <exception>
#include <string>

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

} // namespace korbelt::test

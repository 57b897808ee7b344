#pragma once
// The commands of korbelt-tool, callable from tests with their own streams.
#include <iosfwd>
#include <string>
#include <vector>

namespace korbelt::tool {

// Exit codes: 0 success; 1 a file is damaged (check); 2 a file cannot be read or written; 64 bad usage.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace korbelt::tool

#pragma once
// The commands of korbelt-tool, callable from tests with their own streams.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace korbelt::tool {

// What a command needs of Qt to do its work. No command needs a window
// system; only pictures drawn with text (metafiles) need the font machinery
// of a GUI application.
enum class QtNeeds { Core, Fonts };

struct Streams {
    std::istream& in;   // "-" as an input
    std::ostream& out;  // "-" as an output, and what commands print
    std::ostream& err;  // messages only
    bool outIsTerminal = false; // binary data are not written to it
    // Called once the arguments are read and found right, before any file is
    // touched; never for help, the version or wrong usage. May be empty.
    std::function<void(QtNeeds)> startQt;
};

// Exit status: 0 done; 1 done, but an input had damaged frames (import: it
// stopped at the size limit); 2 an input cannot be read or the output not
// written; 64 wrong usage.
int Run(const std::vector<std::string>& args, const Streams& streams);

} // namespace korbelt::tool

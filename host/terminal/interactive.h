#pragma once
// `yaro` in a terminal: the virtual PC on the user's persistent drive C:,
// the screen reader speaking, the user's shell in the terminal bridge.

#include <ostream>
#include <span>
#include <string_view>

namespace host {

// `args` without the program's name. The exit status: the session
// program's, 1 for an error, 2 for a command line that cannot be used,
// 128 + N after signal N.
int interactive_main(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace host

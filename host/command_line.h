#pragma once
// The `yaro` command line.

#include <ostream>
#include <span>
#include <string_view>

#include "host/scenario/guest.h"

namespace host {

constexpr std::string_view kVersion = YARO_VERSION;

// `args` without the program's name. Returns the exit status: for `script`,
// 0 only when no expectation failed; 2 for a command line it cannot use.
int yaro_main(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
              const GuestFactory& guest);

}  // namespace host

#pragma once
// The `yaro` command line.

#include <functional>
#include <ostream>
#include <span>
#include <string_view>

#include "host/scenario/guest.h"

namespace host {

constexpr std::string_view kVersion = YARO_VERSION;

// What `yaro script`'s options ask of the guest.
struct ScriptOptions {
    bool host_programs = false;  // BRIDGE may run host programs
};
using GuestChooser = std::function<GuestFactory(const ScriptOptions&)>;

// `args` without the program's name. Returns the exit status: for `script`,
// 0 only when no expectation failed; 2 for a command line it cannot use.
int yaro_main(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
              const GuestChooser& guests);

}  // namespace host

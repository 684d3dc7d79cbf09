#pragma once
// The interactive command line:
//   yaro [--drive DIR] [--synth SINK] [--dos] [--keys auto|kitty|fallback] [-- PROGRAM ARGS...]

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/terminal.h"

namespace host {

struct InteractiveOptions {
    std::optional<std::filesystem::path> drive;
    std::optional<std::string> synth;
    bool dos_prompt = false;
    KeyProtocol keys = KeyProtocol::kAuto;
    std::vector<std::string> program;  // after --
    bool help = false;
    bool version = false;
};

// Nothing, and `error` says what is wrong, for a command line that cannot
// be used.
std::optional<InteractiveOptions> parse_options(std::span<const std::string_view> args,
                                                std::string& error);

void interactive_usage(std::ostream& out);

}  // namespace host

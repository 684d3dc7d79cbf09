#include <iostream>
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "host/scenario/dos_guest.h"
#include "host/terminal/interactive.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // `yaro script` runs scenarios; anything else is yaro in a terminal.
    if (args.empty() || args[0] != "script")
        return host::interactive_main(args, std::cout, std::cerr);
    return host::yaro_main(args, std::cout, std::cerr, [](const host::ScriptOptions& options) {
        return host::dos_guest(options.host_programs);
    });
}

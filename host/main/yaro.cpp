#include <iostream>
#include <string_view>
#include <vector>

#include "host/command_line.h"
#include "host/dos_guest.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return host::yaro_main(args, std::cout, std::cerr, host::dos_guest());
}

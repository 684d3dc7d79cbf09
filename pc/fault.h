#pragma once
#include <stdexcept>
#include <string>

namespace pc {

// The machine cannot go on: an instruction the micro-interpreter does not
// know, a trap with no routine behind it, a stack that does not balance.
class MachineFault : public std::runtime_error {
public:
    explicit MachineFault(const std::string& what) : std::runtime_error(what) {}
};

// Thrown by a host idle handler to end the machine's run (power off).
class MachineStop : public std::exception {
public:
    const char* what() const noexcept override { return "machine stopped"; }
};

}  // namespace pc

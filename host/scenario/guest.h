#pragma once
// The operating system a scenario's machine runs, as the runner sees it:
// DOS with the project's programs, or in the runner's own tests a stand-in.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace host {

class Guest {
public:
    virtual ~Guest() = default;
    // Runs on the machine after the BIOS's self test, until power off (an
    // idle handler's MachineStop) or until the system ends by itself.
    virtual void boot() = 0;
    // The shell is the foreground program, waiting for a command line.
    virtual bool at_prompt() const = 0;
    // The exit code of the last program the shell ran (ERRORLEVEL).
    virtual int errorlevel() const = 0;
    // A resident program has work under way in the foreground program's
    // waiting time (the speech controller's commands, routes, timed waits).
    virtual bool resident_busy() const = 0;
    // The name of the program in the foreground (its memory block's), for
    // a line that does not settle; empty when unknown.
    virtual std::string foreground_program() const { return {}; }
};

// Told of every piece of text programs write to the console.
using ConsoleObserver = std::function<void(std::string_view text)>;

// Makes the guest for a fresh machine whose drive C: is `drive`.
using GuestFactory = std::function<std::unique_ptr<Guest>(
    pc::Machine& machine, const std::filesystem::path& drive, ConsoleObserver console)>;

}  // namespace host

#pragma once
// The project's programs as DOS finds them: native programs in the registry,
// each with its stub file in the root of drive C:. Every fresh drive gets
// them all.

#include <array>
#include <string_view>

#include "dos/dos.h"
#include "dos/program.h"

namespace host {

struct HostProgram {
    std::string_view name;       // in the registry, and in the stub
    std::string_view file_name;  // the stub on drive C:
    dos::ProgramFactory (*factory)();
};

// Registers them with this DOS and writes their stubs on its drive.
void install_programs(dos::Dos& dos);

}  // namespace host

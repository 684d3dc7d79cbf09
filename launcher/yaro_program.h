#pragma once
// The launcher as a native DOS program (YARO.EXE): its main hands the
// command line to launcher_main with the run-time layer and the BIOS
// behind LauncherSystem.

#include <memory>

#include "dos/program.h"

namespace launcher {

class Launcher : public dos::Program {
public:
    int main(dos::Process& process) override;
};

std::unique_ptr<dos::Program> make_launcher();

}  // namespace launcher

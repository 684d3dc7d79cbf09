#pragma once
// YAROLOAD as a native DOS program (YAROLOAD.EXE): its main hands the
// command line to loader_main with the run-time layer, the BIOS and the
// vector table behind LoaderSystem.

#include <memory>

#include "dos/program.h"

namespace loader {

class Yaroload : public dos::Program {
public:
    int main(dos::Process& process) override;
};

std::unique_ptr<dos::Program> make_yaroload();

}  // namespace loader

#include "host/programs.h"

#include <vector>

#include "apps/clock.h"
#include "apps/edit/edit.h"
#include "apps/hook10.h"
#include "launcher/yaro_program.h"

namespace host {

namespace {

template <std::unique_ptr<dos::Program> (*Make)()>
dos::ProgramFactory factory() {
    return [] { return Make(); };
}

constexpr std::array<HostProgram, 4> kPrograms{{
    {"EDIT", "EDIT.COM", &factory<&apps::make_edit>},
    {"CLOCK", "CLOCK.COM", &factory<&apps::make_clock>},
    {"HOOK10", "HOOK10.COM", &factory<&apps::make_hook10>},
    {"YARO", "YARO.EXE", &factory<&launcher::make_launcher>},
}};

}  // namespace

void install_programs(dos::Dos& dos) {
    std::vector<dos::ProgramFile> files;
    for (const HostProgram& program : kPrograms) {
        dos.programs().add(std::string(program.name), program.factory());
        files.push_back({std::string(program.file_name), std::string(program.name)});
    }
    dos::install_stubs(dos.drive().root(), files);
}

}  // namespace host

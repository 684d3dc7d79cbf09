/*
 * Puts the project's programs into a DOS instance. A constexpr table ties each registry name to a
 * stub file name and to a function that yields its factory. install_programs walks the table once,
 * filling the registry and the list of stubs together, then has the stubs written to the drive in
 * one call.
 */
#include "host/programs.h"

#include "dos/shell.h"

#include <vector>

#include "apps/bridge/bridge_program.h"
#include "apps/clock.h"
#include "apps/edit/edit.h"
#include "apps/hook10.h"
#include "apps/probe.h"
#include "controller/core/speech_controller.h"
#include "launcher/yaro_program.h"
#include "loader/yaroload_program.h"

namespace host {

namespace {

// Returns the base class pointer because factory's template parameter takes only functions of
// exactly that type.
std::unique_ptr<dos::Program> make_speech_controller() {
    return std::make_unique<controller::SpeechController>();
}

// The maker is a template argument, so the lambda captures nothing and each instance is a plain
// function whose address can stand in the constexpr table.
template <std::unique_ptr<dos::Program> (*Make)()>
dos::ProgramFactory factory() {
    return [] { return Make(); };
}

// The speech controller is one program under the names of the synthesizers
// it drives.
constexpr std::array<HostProgram, 11> kPrograms{{
    {"EDIT", "EDIT.EXE", &factory<&apps::make_edit>},
    {"CLOCK", "CLOCK.COM", &factory<&apps::make_clock>},
    {"HOOK10", "HOOK10.COM", &factory<&apps::make_hook10>},
    {"PROBE", "PROBE.COM", &factory<&apps::make_probe>},
    {"BRIDGE", "BRIDGE.EXE", &factory<&apps::bridge::make_bridge>},
    {"YARO", "YARO.EXE", &factory<&launcher::make_launcher>},
    {"YAROLOAD", "YAROLOAD.EXE", &factory<&loader::make_yaroload>},
    {"ACNTSA", "ACNTSA.EXE", &factory<&make_speech_controller>},
    {"DECTLK", "DECTLK.EXE", &factory<&make_speech_controller>},
    {"BNS", "BNS.EXE", &factory<&make_speech_controller>},
    {"PSS", "PSS.EXE", &factory<&make_speech_controller>},
}};

}  // namespace

void install_programs(dos::Dos& dos) {
    std::vector<dos::ProgramFile> files;
    for (const HostProgram& program : kPrograms) {
        dos.programs().add(std::string(program.name), program.factory());
        files.push_back({std::string(program.file_name), std::string(program.name)});
    }
    // DOS registers its own shell; the drive gets its file like any other.
    files.push_back({"COMMAND.COM", std::string(dos::kShellProgram)});
    dos::install_stubs(dos.drive().root(), files);
}

}  // namespace host

#include "apps/hook10.h"

#include "dos/runtime.h"
#include "pc/bios_video.h"

namespace apps {

int Hook10::main(dos::Process& process) {
    dos::Runtime runtime(process);
    pc::Machine& machine = process.machine();
    previous_ = runtime.get_vector(pc::kVideoInterrupt);
    // A far call with the flags pushed, as PUSHF / CALL FAR does. The IRET
    // after it gives the caller back its own flags: no INT 10h function
    // answers in them.
    pc::FarPtr hook = process.code().add(
        "HOOK10 INT 10h", [this, &machine] { machine.cpu.interrupt_to(previous_); },
        pc::NativeExit::kIret);
    runtime.set_vector(pc::kVideoInterrupt, hook);
    runtime.print("HOOK10 installed\n");
    runtime.keep_resident(0, process.resident_paragraphs());
}

std::unique_ptr<dos::Program> make_hook10() {
    return std::make_unique<Hook10>();
}

}  // namespace apps

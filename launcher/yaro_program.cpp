/*
 * Runs the launcher on the virtual PC: main wraps the process's run-time layer and CPU in an
 * adapter, and launcher_main calls back through it for output, serial set-up and exec.
 */
#include "launcher/yaro_program.h"

#include "dos/runtime.h"
#include "launcher/launcher.h"
#include "pc/bios_serial.h"
#include "pc/cpu.h"

namespace launcher {

namespace {

class RuntimeSystem : public LauncherSystem {
public:
    RuntimeSystem(dos::Runtime& runtime, pc::Cpu& cpu) : runtime_(runtime), cpu_(cpu) {}

    void print(std::string_view text) override { runtime_.print(text); }

    void serial_initialise(uint16_t port, uint8_t parameters) override {
        // As the run-time layer does for its own calls: the caller's
        // registers are as they were afterwards.
        const pc::Registers saved = cpu_.regs;
        // INT 14h takes its function in AH; ports count from 0 in DX, so COM2 goes out as 1.
        cpu_.regs.set_ah(pc::serial_service::kInitialize);
        cpu_.regs.set_al(parameters);
        cpu_.regs.dx = port;
        cpu_.interrupt(pc::kSerialInterrupt);
        // This also drops the port status the BIOS returns in AX.
        cpu_.regs = saved;
    }

    void exec(std::string_view path, const std::vector<std::string>& args) override {
        runtime_.exec(path, args);
    }

private:
    // Both are borrowed, so they must outlive this object.
    dos::Runtime& runtime_;
    pc::Cpu& cpu_;
};

}  // namespace

int Launcher::main(dos::Process& process) {
    dos::Runtime runtime(process);
    // Declared after runtime, which it refers to, and so destroyed before it.
    RuntimeSystem system(runtime, process.machine().cpu);
    return launcher_main(process.argv(), system);
}

std::unique_ptr<dos::Program> make_launcher() { return std::make_unique<Launcher>(); }

}  // namespace launcher

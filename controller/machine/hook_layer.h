#pragma once
// The hook layer: lets an ordinary function serve an interrupt on a private
// stack. Each hooked vector points at a hook block whose code far-calls one
// of the two dispatchers (service or hardware); the dispatcher switches to
// the block's next stack slice, hands the handler the interrupted program's
// registers, and returns to that program with the registers as the handler
// left them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pc/machine.h"
#include "shared/hook_block.h"
#include "shared/interrupt_registers.h"

namespace controller {

using shared::HookBlock;
using shared::InterruptRegisters;

// The action word a hardware handler sets to swallow the keystroke: the
// layer acknowledges the keyboard and the 8259 itself.
constexpr uint16_t kActionSwallow = 2;

// handler(regs, block, action): `block` is the address of the hook block.
using HookHandler =
    std::function<void(InterruptRegisters& regs, pc::FarPtr block, uint16_t& action)>;

class HookLayer {
public:
    // `code` is the program's code space (for the dispatchers and handler
    // entry points); `data_segment` and `psp` are the program's own.
    HookLayer(pc::Machine& machine, pc::CodeArea& code, uint16_t data_segment, uint16_t psp);

    // An entry point for `handler` in the program's code space; its address
    // is what the hook block holds.
    pc::FarPtr place_handler(std::string name, HookHandler handler);

    // Build the block and point the vector at it. 0 done, 1 vector outside 0-255.
    int hook_install_service(int vector, pc::FarPtr handler, std::string_view ident,
                             pc::FarPtr block, pc::FarPtr stack_area, uint16_t slice_size,
                             uint16_t levels);
    int hook_install_hardware(int vector, pc::FarPtr handler, std::string_view ident,
                              pc::FarPtr block, pc::FarPtr stack_area, uint16_t slice_size,
                              uint16_t levels);

    // Calls the previous handler as an INT would, with the record's
    // registers, and takes its results (flags as they are at its return)
    // back into the record. 1 when `previous` is null, else 0.
    int hook_chain(pc::FarPtr previous, InterruptRegisters& regs);

    // Frees every DOS memory block `psp` owns. 0 when the last free
    // succeeded, else the DOS error (9 when nothing was freed).
    int hook_release_memory(uint16_t psp);

    // Sets IF and returns whether it was set.
    bool interrupts_enable(bool on);

    pc::Machine& machine() { return machine_; }

private:
    enum class Kind { kService, kHardware };
    int install(Kind kind, int vector, pc::FarPtr handler, std::string_view ident, pc::FarPtr block,
                pc::FarPtr stack_area, uint16_t slice_size, uint16_t levels);
    void dispatch(Kind kind);
    void acknowledge_keyboard();

    pc::Machine& machine_;
    pc::CodeArea& code_;
    uint16_t data_segment_;
    uint16_t psp_;
    pc::FarPtr service_dispatcher_;
    pc::FarPtr hardware_dispatcher_;
    std::unordered_map<uint32_t, HookHandler> handlers_;
};

}  // namespace controller

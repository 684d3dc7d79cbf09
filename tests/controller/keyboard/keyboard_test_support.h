#pragma once
// A PC with the BIOS, the synthesizer on COM1 and a resident controller
// whose two keyboard hooks are installed on INT 09h and INT 16h: keys come
// in through the keyboard controller and IRQ 1, applications ask through
// INT 16h, speech goes out over the serial line.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller/core/residency.h"
#include "controller/core/resident.h"
#include "controller/keyboard/keyboard_hooks.h"
#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/cpu.h"
#include "synth/synthesizer.h"
#include "tests/controller/booted_pc.h"
#include "tests/controller/synth_output.h"

namespace controller::testing {

// 39 characters in all: the byte 0x18, 37 spaces and a carriage return.
inline const std::string kSilence = "\x18" + std::string(37, ' ') + "\r";

// Key codes as the keyboard sends them.
inline constexpr pc::KeyCode key(uint8_t scan) {
    return {scan, false, false};
}
inline constexpr pc::KeyCode grey(uint8_t scan) {
    return {scan, true, false};
}

struct KeyboardPc {
    static constexpr uint16_t kData = kProgramSegment;  // the resident's data segment
    // The register blocks and stacks of both hooks lie in the one data segment, so these four
    // offsets must stay apart from each other.
    static constexpr uint16_t kHardwareBlock = 0x0100;
    static constexpr uint16_t kServiceBlock = 0x0200;
    static constexpr uint16_t kHardwareStacks = 0x1000;
    static constexpr uint16_t kServiceStacks = 0x2000;

    KeyboardPc() : synth(machine, 1) {
        boot(machine, watch, true);
        synth_start(resident, 0);
        HookLayer& hooks = resident.hooks;
        // The handler captures this, so a KeyboardPc has to stay at its address for as long as the
        // hooks can run.
        pc::FarPtr hardware = hooks.place_handler(
            "INT 09h",
            [this](shared::InterruptRegisters& regs, pc::FarPtr block, uint16_t& action) {
                keyboard_hardware_hook(resident, regs, block, action);
            });
        // The service hook has no use for the action argument; only the hardware hook passes it
        // on.
        pc::FarPtr service = hooks.place_handler(
            "INT 16h", [this](shared::InterruptRegisters& regs, pc::FarPtr block, uint16_t&) {
                keyboard_service_hook(resident, regs, block);
            });
        hooks.hook_install_hardware(kVectorKeyboardHardware, hardware,
                                    shared::kIdentKeyboardHardware, {kData, kHardwareBlock},
                                    {kData, kHardwareStacks}, kKeyboardHardwareSlice,
                                    kKeyboardHardwareLevels);
        hooks.hook_install_service(kVectorKeyboardService, service, shared::kIdentKeyboardService,
                                   {kData, kServiceBlock}, {kData, kServiceStacks},
                                   kKeyboardServiceSlice, kKeyboardServiceLevels);
        forget();
    }

    // ---- the keyboard

    // Until the keyboard has delivered every byte and the hooks took them.
    void deliver() {
        while (!machine.keyboard.idle()) machine.idle();
    }
    void send(const std::vector<uint8_t>& bytes) {
        machine.keyboard.send(bytes);
        deliver();
    }
    // A chord: each key down in turn, then up in the opposite order.
    void press(std::initializer_list<pc::KeyCode> keys) {
        // All keys go down before the first one is released, so with {a, b} the order is a down, b
        // down, b up, a up.
        for (pc::KeyCode k : keys) machine.keyboard.press(k);
        for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) machine.keyboard.release(*k);
        deliver();
    }

    // ---- the BIOS buffer and INT 16h as an application uses them

    std::vector<pc::KeyWord> buffer() const {
        std::vector<pc::KeyWord> words;
        const pc::Memory& memory = machine.memory;
        uint16_t head = pc::bios::read16(memory, pc::bios::kKeyboardHead);
        uint16_t tail = pc::bios::read16(memory, pc::bios::kKeyboardTail);
        uint16_t start = pc::bios::read16(memory, pc::bios::kKeyboardStart);
        uint16_t end = pc::bios::read16(memory, pc::bios::kKeyboardEnd);
        // Walks the ring without taking anything out; head equal to tail means empty. With start
        // 0x1E and end 0x3E, the word at 0x3C is followed by the one at 0x1E, since 0x3C + 2 is
        // the end.
        for (uint16_t at = head; at != tail;
             at = static_cast<uint16_t>(at + 2 == end ? start : at + 2))
            words.push_back(pc::bios::read16(memory, at));
        return words;
    }
    void clear_buffer() {
        uint16_t start = pc::bios::read16(machine.memory, pc::bios::kKeyboardStart);
        pc::bios::write16(machine.memory, pc::bios::kKeyboardHead, start);
        pc::bios::write16(machine.memory, pc::bios::kKeyboardTail, start);
    }
    // Puts the words straight into the BIOS buffer, with no scan code sent by the keyboard.
    void stuff(std::initializer_list<pc::KeyWord> keys) {
        for (pc::KeyWord k : keys) pc::store_key(machine.memory, k);
    }
    uint8_t shift_flags() const { return pc::bios::read8(machine.memory, pc::bios::kShiftFlags); }

    struct Result {
        uint16_t ax;
        bool zero;
    };
    Result int16(uint8_t function) {
        // The function number goes in AH and AL is cleared: function 1 gives AX = 0x0100.
        machine.cpu.regs.ax = static_cast<uint16_t>(function << 8);
        machine.cpu.interrupt(pc::kKeyboardService);
        return {machine.cpu.regs.ax, machine.cpu.regs.test(pc::flag::kZero)};
    }
    uint16_t read() { return int16(pc::keyboard_service::kRead).ax; }

    // ---- what the synthesizer got

    void settle() { testing::settle(machine, synth); }
    std::vector<std::string> spoken() { return take_spoken(machine, synth); }
    std::string received() { return take_received(machine, synth); }
    std::vector<pc::Tone> tones() {
        std::vector<pc::Tone> out(machine.speaker.tones().begin() + static_cast<long>(tones_seen),
                                  machine.speaker.tones().end());
        tones_seen = machine.speaker.tones().size();
        return out;
    }
    void forget() {
        settle();
        synth.forget();
        tones();
    }

    // Must stay declared before synth, code and resident, which are initialized from it in
    // declaration order.
    pc::Machine machine;
    IdleWatch watch;
    synth::Synthesizer synth;
    pc::CodeArea code{machine.natives, pc::FarPtr{kProgramSegment, 0x8000}, 0x1000};
    Resident resident{machine, code, kProgramSegment, kPsp};
    size_t tones_seen = 0;
};

}  // namespace controller::testing

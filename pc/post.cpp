#include "pc/post.h"

#include "pc/bios_data.h"
#include "pc/bios_equipment.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_serial.h"
#include "pc/bios_time.h"
#include "pc/com_ports.h"
#include "pc/bios_video.h"
#include "pc/machine.h"

namespace pc {

namespace {

// The boot code's stack, where the IBM BIOS puts it: 0030:0100, growing
// down over vectors C0h-FFh, which nothing uses.
constexpr uint16_t kBootStackSegment = 0x0030;
constexpr uint16_t kBootStackTop = 0x0100;

constexpr int kIrqLines = 8;

// 8259: edge triggered, single, ICW4 needed; vectors from 08h; 8086 mode,
// buffered; IRQ 0 (timer) and IRQ 1 (keyboard) unmasked.
constexpr uint8_t kPicIcw1 = 0x13;
constexpr uint8_t kPicIcw2 = kFirstIrqVector;
constexpr uint8_t kPicIcw4 = 0x09;
constexpr uint8_t kPicMask = 0xFC;

// 8253 channel 0: low then high byte, mode 3, divisor 0 (65536).
constexpr uint8_t kPitChannel0SquareWave = 0x36;

constexpr int kFirstUserVector = 0x60;
constexpr int kLastUserVector = 0x6F;

void install_default_vectors(Machine& machine) {
    FarPtr ignore = machine.bios_code.add(
        "unused interrupt", [] {}, NativeExit::kIret);
    FarPtr hardware = machine.bios_code.add(
        "unused hardware interrupt",
        [&machine] { machine.ports.out(kPicCommand, kEndOfInterrupt); }, NativeExit::kIret);
    for (int number = 0; number <= 0xFF; ++number) {
        // The user vectors stay null, as the IBM BIOS leaves them: resident
        // programs look for a free one there.
        bool user = number >= kFirstUserVector && number <= kLastUserVector;
        machine.cpu.set_vector(static_cast<uint8_t>(number), user ? FarPtr{} : ignore);
    }
    for (int irq = 0; irq < kIrqLines; ++irq)
        machine.cpu.set_vector(irq_vector(irq), hardware);
}

void program_pic(Machine& machine) {
    machine.ports.out(kPicCommand, kPicIcw1);
    machine.ports.out(kPicData, kPicIcw2);
    machine.ports.out(kPicData, kPicIcw4);
    machine.ports.out(kPicData, kPicMask);
}

void program_pit(Machine& machine) {
    machine.ports.out(kPitControl, kPitChannel0SquareWave);
    machine.ports.out(kPitChannel0, 0);
    machine.ports.out(kPitChannel0, 0);
}

void fill_bios_data(Machine& machine) {
    Memory& memory = machine.memory;
    const MachineOptions& options = machine.options();
    memory.fill(bios::address(0), bios::kSize, 0);

    for (int port = 0; port < options.serial_ports && port < bios::kComPortSlots; ++port) {
        bios::write16(memory, static_cast<uint16_t>(bios::kComPorts + 2 * port),
                      kSerialBases[port]);
        bios::write8(memory, static_cast<uint16_t>(bios::kComTimeouts + port),
                     kDefaultSerialTimeout);
    }
    bios::write16(memory, bios::kEquipment, equipment_word(options));
    bios::write16(memory, bios::kMemorySize, kConventionalMemoryKib);

    // Num Lock stays off, so the keypad is the cursor pad.
    bios::write16(memory, bios::kKeyboardStart, bios::kKeyboardBuffer);
    bios::write16(memory, bios::kKeyboardEnd, bios::kKeyboardBufferEnd);
    bios::write16(memory, bios::kKeyboardHead, bios::kKeyboardBuffer);
    bios::write16(memory, bios::kKeyboardTail, bios::kKeyboardBuffer);
    bios::write8(memory, bios::kKeyboardStatus, bios::status::kEnhancedKeyboard);
}

}  // namespace

void post(Machine& machine) {
    machine.cpu.regs.ss = kBootStackSegment;
    machine.cpu.regs.sp = kBootStackTop;
    machine.cpu.set_interrupt_flag(false);

    install_default_vectors(machine);
    program_pic(machine);
    program_pit(machine);
    fill_bios_data(machine);
    machine.memory.write8(kModelByte, machine.options().model);

    install_time_bios(machine);
    install_keyboard_bios(machine);
    install_video_bios(machine);
    install_serial_bios(machine);
    install_equipment_bios(machine);

    set_video_mode(machine, machine.options().video == VideoAdapter::kMono ? video::kMonoText
                                                                           : video::kColourText);
    machine.cpu.set_interrupt_flag(true);
}

}  // namespace pc

/*
 * Drives the COM port's UART for the synthesizer. Opening checks the port against the BIOS
 * equipment word, fills SerialLink, hooks the IRQ vector and only then lets the UART interrupt.
 * From there received bytes arrive through the interrupt routine, which acts on XON and XOFF
 * itself and puts the rest in the ring, while sending polls the line status register. The ring's
 * positions and count are shared with the interrupt, so reading and flushing turn interrupts off
 * and afterwards restore the state they found. A nonzero data_port marks the link as open.
 */
#include "controller/speech/serial_link.h"

#include "controller/machine/machine_routines.h"
#include "controller/speech/protocol_bytes.h"
#include "controller/speech/speech_part.h"
#include "pc/bios_equipment.h"
#include "pc/com_ports.h"
#include "pc/pic.h"
#include "pc/uart.h"

namespace controller {

namespace {

// Absolute port addresses and interrupt numbers of one COM port, worked out at compile time.
struct ComPort {
    uint16_t data;
    uint16_t line_status;
    uint16_t line_control;
    uint16_t modem_control;
    uint8_t vector;
    uint8_t mask_bit;  // in the 8259's mask register
};

// With COM1's usual base 0x3F8 and IRQ 4, this gives line status 0x3FD, vector 0x0C and mask bit
// 0x10.
constexpr ComPort com_port(uint16_t base, int irq) {
    return {static_cast<uint16_t>(base + pc::uart::kData),
            static_cast<uint16_t>(base + pc::uart::kLineStatus),
            static_cast<uint16_t>(base + pc::uart::kLineControl),
            static_cast<uint16_t>(base + pc::uart::kModemControl),
            pc::irq_vector(irq),
            pc::irq_mask_bit(irq)};
}

// Indexed by COM number minus 1, so the order matters.
constexpr ComPort kComPorts[] = {
    com_port(pc::kCom1Base, pc::kCom1Irq),
    com_port(pc::kCom2Base, pc::kCom2Irq),
};

constexpr uint8_t kHeld = 0xFF;
// Registers read once at opening to clear whatever the UART had pending:
// data, interrupt enable, interrupt identification, line control, modem
// control, line status.
constexpr uint16_t kRegistersToClear = 6;
// DTR and RTS for the synthesizer; OUT2 lets the UART's interrupt reach the 8259.
constexpr uint8_t kModemControlOn = pc::uart::kMcrDtr | pc::uart::kMcrRts | pc::uart::kMcrOut2;

int serial_ports_reported(SpeechPart& resident) {
    return (bios_equipment(resident) & pc::equipment::kSerialMask) >> pc::equipment::kSerialShift;
}

// Must run where the receive interrupt cannot: serial_open calls it before hooking the vector,
// serial_rx_flush with interrupts off. The hold flag is not touched; synth_silence clears that
// itself.
void reset_ring(SerialLink& link) {
    link.read_pos = 0;
    link.write_pos = 0;
    link.count = 0;
}

// A plain interrupt routine on the interrupted program's stack: the hook
// layer's private stacks are not needed for a handful of instructions.
void receive_interrupt(SpeechPart& resident) {
    pc::Cpu& cpu = resident.machine.cpu;
    pc::Ports& ports = resident.machine.ports;
    SerialLink& link = resident.serial;
    // The interrupted program must get back every register unchanged, and DS still holds its
    // segment on entry.
    pc::Registers saved = cpu.regs;
    cpu.regs.ds = resident.data_segment;
    // On a closed link no port is read, but the end of interrupt below is still sent.
    if (link.data_port != 0) {
        uint8_t byte = ports.in(link.data_port);
        // XOFF and XON take effect at once and never occupy a ring slot.
        if (byte == protocol::kXoff) {
            link.hold_flag = kHeld;
        } else if (byte == protocol::kXon) {
            link.hold_flag = 0;
        } else {
            link.ring[link.write_pos] = byte;
            ++link.write_pos;
            ++link.count;
            const bool was_on = resident.hooks.interrupts_enable(false);
            // After slot 199 is filled the position becomes 200 and goes back to 0.
            if (link.write_pos >= kReceiveRingSize) link.write_pos = 0;
            resident.hooks.interrupts_enable(was_on);
        }
    }
    // Without this the 8259 would hold back further interrupts of this and lower priority.
    ports.out(pc::kPicCommand, pc::kEndOfInterrupt);
    cpu.regs = saved;
}

}  // namespace

bool serial_is_open(const SpeechPart& resident) { return resident.serial.data_port != 0; }

int serial_open(SpeechPart& resident, int com_number) {
    // Opening twice would save our own routine as the previous vector.
    if (serial_is_open(resident)) serial_close(resident);
    // With one port reported, asking for COM2 ends here with data_port still 0. An earlier link
    // has been closed by then, even when the new port is refused.
    int reported = serial_ports_reported(resident);
    if (reported < com_number) return 0;
    if (com_number != 1 && com_number != 2) return 0;
    const ComPort& port = kComPorts[com_number - 1];

    SerialLink& link = resident.serial;
    link.data_port = port.data;
    link.line_status_port = port.line_status;
    link.line_control_port = port.line_control;
    link.modem_control_port = port.modem_control;
    link.irq_vector = port.vector;
    link.irq_mask_bit = port.mask_bit;
    reset_ring(link);

    // Added to the code space once and reused by later openings. The routine keeps a reference to
    // resident, which must therefore stay in place as long as the routine can run.
    if (link.receive_routine.is_null()) {
        link.receive_routine = resident.code.add("serial receive interrupt",
                                                 [&resident] { receive_interrupt(resident); },
                                                 pc::NativeExit::kIret);
    }
    pc::Cpu& cpu = resident.machine.cpu;
    // The old vector is saved and replaced as one step, with no interrupt in between.
    const bool was_on = resident.hooks.interrupts_enable(false);
    link.previous_vector = cpu.vector(port.vector);
    cpu.set_vector(port.vector, link.receive_routine);
    resident.hooks.interrupts_enable(was_on);

    pc::Ports& ports = resident.machine.ports;
    // Discards a stale received byte before the receive interrupt is enabled.
    ports.in(port.data);
    ports.out(static_cast<uint16_t>(port.data + pc::uart::kInterruptEnable),
              pc::uart::kIerReceived);
    // Clears only this port's bit in the mask, which enables its IRQ and leaves the other devices'
    // bits as they were.
    ports.out(pc::kPicData, static_cast<uint8_t>(ports.in(pc::kPicData) & ~port.mask_bit));
    for (uint16_t offset = 0; offset < kRegistersToClear; ++offset)
        ports.in(static_cast<uint16_t>(port.data + offset));
    // Comes last: when OUT2 is raised, the vector, the UART's interrupt enable and the 8259 mask
    // are all in place.
    ports.out(port.modem_control, kModemControlOn);
    return reported;
}

void serial_close(SpeechPart& resident) {
    SerialLink& link = resident.serial;
    if (!serial_is_open(resident)) return;
    pc::Ports& ports = resident.machine.ports;
    const bool was_on = resident.hooks.interrupts_enable(false);
    // The IRQ is masked before the vector goes back, so the previous owner gets no interrupt meant
    // for this link. receive_routine is kept for the next opening.
    ports.out(pc::kPicData, static_cast<uint8_t>(ports.in(pc::kPicData) | link.irq_mask_bit));
    resident.machine.cpu.set_vector(link.irq_vector, link.previous_vector);
    link.data_port = 0;
    resident.hooks.interrupts_enable(was_on);
}

// The hold flag is not consulted here, so the silence sequence can go out even while the
// synthesizer has the line on hold.
void serial_send(SpeechPart& resident, uint8_t byte) {
    SerialLink& link = resident.serial;
    if (!serial_is_open(resident)) return;
    pc::Ports& ports = resident.machine.ports;
    while (!(ports.in(link.line_status_port) & pc::uart::kLsrThrEmpty)) resident.machine.idle();
    ports.out(link.data_port, byte);
}

uint16_t serial_rx_count(SpeechPart& resident) { return resident.serial.count; }

void drain_receive_ring(SpeechPart& resident) {
    // The count is looked at again before each read, so bytes arriving during the loop are drained
    // too.
    while (serial_rx_count(resident) != 0) {
        uint8_t byte = serial_rx_read(resident);
        if (byte == protocol::kXoff)
            resident.serial.hold_flag = kHeld;
        else if (byte == protocol::kXon)
            resident.serial.hold_flag = 0;
    }
}

uint8_t serial_rx_read(SpeechPart& resident) {
    SerialLink& link = resident.serial;
    // Position and count must change together as the interrupt sees them. An empty ring gives 0,
    // which looks the same as a received byte 0.
    const bool was_on = resident.hooks.interrupts_enable(false);
    uint8_t byte = 0;
    if (link.count != 0) {
        byte = link.ring[link.read_pos];
        link.read_pos = static_cast<uint16_t>((link.read_pos + 1) % kReceiveRingSize);
        --link.count;
    }
    resident.hooks.interrupts_enable(was_on);
    return byte;
}

void serial_rx_flush(SpeechPart& resident) {
    const bool was_on = resident.hooks.interrupts_enable(false);
    reset_ring(resident.serial);
    resident.hooks.interrupts_enable(was_on);
}

}  // namespace controller

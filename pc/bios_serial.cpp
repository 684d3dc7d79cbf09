/*
 * Carries out INT 14h on the UART of the port numbered in DX. The handler looks up the port's base
 * address in the BIOS data area, then makes an object for that one call, which takes its
 * parameters from AL and leaves its results in AH and AL. Sending and receiving raise the modem
 * control lines, wait for the modem and then for the line, and report a timeout in AH.
 */
#include "pc/bios_serial.h"

#include <array>
#include <optional>

#include "pc/bios_data.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Divisors of the UART's 1.8432 MHz clock for 110, 150, 300, 600, 1200,
// 2400, 4800 and 9600 baud.
constexpr std::array<uint16_t, 8> kDivisors{1047, 768, 384, 192, 96, 48, 24, 12};

constexpr uint8_t kLineErrors = 0x1E;        // overrun, parity, framing, break
constexpr uint8_t kModemReadyToSend = 0x30;  // DSR and CTS
constexpr uint8_t kModemDataSetReady = 0x20;

// DX must still hold the port number during a call, since wait_for finds the timeout through it.
class Serial {
  public:
    Serial(Machine& machine, uint16_t base)
        : machine_(machine), regs_(machine.cpu.regs), base_(base) {}

    void initialize();
    void send();
    void receive();
    void status();

  private:
    uint8_t in(uint16_t offset) { return machine_.ports.in(static_cast<uint16_t>(base_ + offset)); }
    void out(uint16_t offset, uint8_t value) {
        machine_.ports.out(static_cast<uint16_t>(base_ + offset), value);
    }
    // Waits, one idle point after another, until all `bits` of the register
    // are set; nothing when the port's timeout runs out first.
    std::optional<uint8_t> wait_for(uint16_t offset, uint8_t bits);

    Machine& machine_;
    Registers& regs_;
    uint16_t base_;
};

void Serial::initialize() {
    uint8_t parameters = regs_.al();
    uint16_t divisor = kDivisors[parameters >> serial_service::kBaudShift];
    // With DLAB set, the next two writes reach the divisor latch: 1047 (0x0417) goes out as 0x17,
    // then 0x04.
    out(uart::kLineControl, uart::kLcrDlab);
    out(uart::kData, static_cast<uint8_t>(divisor));
    out(uart::kInterruptEnable, static_cast<uint8_t>(divisor >> 8));
    // This also clears DLAB; otherwise the zero written next would replace the divisor's high byte
    // instead of disabling interrupts.
    out(uart::kLineControl, parameters & serial_service::kLineBits);
    out(uart::kInterruptEnable, 0);
    status();
}

void Serial::send() {
    uint8_t character = regs_.al();
    out(uart::kModemControl, uart::kMcrDtr | uart::kMcrRts);
    std::optional<uint8_t> line;
    // Each wait has its own deadline, so a call can last two timeouts.
    if (wait_for(uart::kModemStatus, kModemReadyToSend))
        line = wait_for(uart::kLineStatus, uart::kLsrThrEmpty);
    if (!line) {
        regs_.set_ah(in(uart::kLineStatus) | serial_service::kTimedOut);
        return;
    }
    out(uart::kData, character);
    regs_.set_ah(*line);
}

void Serial::receive() {
    out(uart::kModemControl, uart::kMcrDtr);
    std::optional<uint8_t> line;
    if (wait_for(uart::kModemStatus, kModemDataSetReady))
        line = wait_for(uart::kLineStatus, uart::kLsrDataReady);
    if (!line) {
        regs_.set_ah(in(uart::kLineStatus) | serial_service::kTimedOut);
        return;
    }
    // Reading the line status clears its error bits, so the value from the wait is used: 0x63
    // gives 0x02, an overrun.
    regs_.set_ah(*line & kLineErrors);
    regs_.set_al(in(uart::kData));
}

void Serial::status() {
    regs_.set_ah(in(uart::kLineStatus));
    regs_.set_al(in(uart::kModemStatus));
}

std::optional<uint8_t> Serial::wait_for(uint16_t offset, uint8_t bits) {
    int port = regs_.dx;
    uint8_t count = bios::read8(machine_.memory, static_cast<uint16_t>(bios::kComTimeouts + port));
    Clocks deadline = machine_.now() + count * kSerialTimeoutUnit;
    for (;;) {
        // The register is read before the deadline is checked, so a timeout count of 0 still tests
        // it once.
        uint8_t value = in(offset);
        if ((value & bits) == bits) return value;
        if (machine_.now() >= deadline) return std::nullopt;
        machine_.idle_until(deadline);
    }
}

void serial_service_call(Machine& machine) {
    Registers& regs = machine.cpu.regs;
    // As the IBM BIOS: interrupts stay enabled while it waits on the line.
    machine.cpu.set_interrupt_flag(true);
    // Keeps the port and timeout lookups inside their tables; the caller's AX comes back
    // unchanged.
    if (regs.dx >= bios::kComPortSlots) return;
    uint16_t base =
        bios::read16(machine.memory, static_cast<uint16_t>(bios::kComPorts + 2 * regs.dx));
    if (base == 0) return;
    Serial serial(machine, base);
    switch (regs.ah()) {
        case serial_service::kInitialize:
            serial.initialize();
            return;
        case serial_service::kSend:
            serial.send();
            return;
        case serial_service::kReceive:
            serial.receive();
            return;
        case serial_service::kStatus:
            serial.status();
            return;
        default:
            return;
    }
}

}  // namespace

void install_serial_bios(Machine& machine) {
    FarPtr service = machine.bios_code.add(
        "INT 14h serial", [&machine] { serial_service_call(machine); }, NativeExit::kIret);
    machine.cpu.set_vector(kSerialInterrupt, service);
}

}  // namespace pc

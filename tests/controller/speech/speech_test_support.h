#pragma once
// A booted PC with a resident controller and a recording device on each
// serial line: what the controller sent is what the device received once
// the UART has shifted it out.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "controller/core/resident.h"
#include "tests/controller/booted_pc.h"

namespace controller::testing {

// The far end of a serial line, keeping every byte it received.
class RecordingPeer : public pc::SerialPeer {
public:
    void receive(uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
    std::string take() {
        std::string out;
        out.swap(bytes);
        return out;
    }
    std::string bytes;
};

struct SpeechPc {
    explicit SpeechPc(int serial_ports = 2) : machine(options(serial_ports)) {
        boot(machine, patience);
        machine.com1.connect(&com1);
        machine.com2.connect(&com2);
    }

    static pc::MachineOptions options(int serial_ports) {
        pc::MachineOptions options;
        options.serial_ports = serial_ports;
        return options;
    }

    // Lets the UART finish shifting, then gives what the line carried.
    std::string sent(int com_number = 1) {
        pc::Uart& uart = machine.com(com_number);
        uint16_t status = static_cast<uint16_t>(uart.base() + pc::uart::kLineStatus);
        while (!(machine.ports.in(status) & pc::uart::kLsrTransmitterEmpty)) machine.idle();
        return com_number == 2 ? com2.take() : com1.take();
    }

    // A byte from the synthesizer, taken by the receive interrupt at the
    // next idle point.
    void reply(uint8_t byte, int com_number = 1) {
        machine.com(com_number).deliver(byte);
        machine.idle();
    }

    pc::Machine machine;
    IdleWatch patience;
    RecordingPeer com1;
    RecordingPeer com2;
    pc::CodeArea code{machine.natives, pc::FarPtr{kProgramSegment, 0x8000}, 0x1000};
    Resident resident{machine, code, kProgramSegment, kPsp};
};

inline std::unique_ptr<SpeechPc> speech_pc(int serial_ports = 2) { return std::make_unique<SpeechPc>(serial_ports); }

// The silence sequence as the line carries it.
inline std::string silence() { return "\x18" + std::string(37, ' ') + "\r"; }

}  // namespace controller::testing

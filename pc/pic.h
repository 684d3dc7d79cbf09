#pragma once
// The 8259 programmable interrupt controller of the PC: eight IRQ lines with
// fixed priority (IRQ 0 highest), vectors 08h-0Fh after the BIOS's setup.

#include <cstdint>

#include "pc/cpu.h"
#include "pc/ports.h"

namespace pc {

constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicData = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;

// POST programs the 8259 to raise IRQ n as vector 08h + n; bit n of the mask
// register masks it.
constexpr uint8_t kFirstIrqVector = 0x08;
constexpr uint8_t irq_vector(int irq) {
    return static_cast<uint8_t>(kFirstIrqVector + irq);
}
constexpr uint8_t irq_mask_bit(int irq) {
    return static_cast<uint8_t>(1u << irq);
}

class Pic : public PortDevice, public InterruptController {
public:
    void attach(Ports& ports) { ports.map(kPicCommand, kPicData, *this); }

    // Devices drive their IRQ line; a rising edge requests an interrupt.
    void set_line(int irq, bool level);
    // A pulse on the line: a request whatever the line's state was.
    void pulse(int irq);

    bool pending() const override;
    uint8_t acknowledge() override;

    uint8_t irr() const { return irr_; }
    uint8_t isr() const { return isr_; }
    uint8_t imr() const { return imr_; }
    uint8_t vector_base() const { return vector_base_; }

    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;

private:
    int highest_requested() const;  // -1 when nothing may be taken now

    uint8_t irr_ = 0;
    uint8_t isr_ = 0;
    uint8_t imr_ = 0xFF;
    uint8_t lines_ = 0;
    uint8_t vector_base_ = 0x08;
    bool read_isr_ = false;
    int init_step_ = 0;  // 0 = operating; 2..4 = next ICW expected
    bool expect_icw4_ = false;
    bool single_ = false;
};

}  // namespace pc

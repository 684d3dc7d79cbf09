/*
 * Turns interrupt requests into vectors. set_line and pulse set request bits, pending tells
 * whether one may be taken, and acknowledge moves the winning bit from requested to in service and
 * returns its vector. The in-service bit holds back its own and lower-priority lines until an EOI
 * on the command port clears it. ICW1 starts a setup sequence on the data port, during which
 * pending stays false.
 */
#include "pc/pic.h"

namespace pc {

void Pic::set_line(int irq, bool level) {
    uint8_t bit = static_cast<uint8_t>(1u << irq);
    // lines_ holds the previous level, so a line kept high requests once and must drop before it
    // can request again. Dropping it does not withdraw the request.
    if (level && !(lines_ & bit)) irr_ |= bit;
    lines_ = static_cast<uint8_t>(level ? lines_ | bit : lines_ & ~bit);
}

void Pic::pulse(int irq) { irr_ |= static_cast<uint8_t>(1u << irq); }

int Pic::highest_requested() const {
    for (int irq = 0; irq < 8; ++irq) {
        uint8_t bit = static_cast<uint8_t>(1u << irq);
        // Tested before the request bit of the same line: with IRQ 1 in service, IRQ 0 can still
        // be taken, but IRQ 1 to 7 wait.
        if (isr_ & bit) return -1;  // a request of lower priority waits for this EOI
        if ((irr_ & bit) && !(imr_ & bit)) return irq;
    }
    return -1;
}

bool Pic::pending() const { return init_step_ == 0 && highest_requested() >= 0; }

uint8_t Pic::acknowledge() {
    int irq = highest_requested();
    if (irq < 0) return static_cast<uint8_t>(vector_base_ + 7);  // spurious IRQ 7
    uint8_t bit = static_cast<uint8_t>(1u << irq);
    irr_ &= static_cast<uint8_t>(~bit);
    isr_ |= bit;
    return static_cast<uint8_t>(vector_base_ + irq);
}

uint8_t Pic::in(uint16_t port) {
    if (port == kPicData) return imr_;
    return read_isr_ ? isr_ : irr_;
}

void Pic::out(uint16_t port, uint8_t value) {
    if (port == kPicCommand) {
        if (value & 0x10) {  // ICW1
            init_step_ = 2;
            expect_icw4_ = value & 0x01;
            single_ = value & 0x02;
            imr_ = 0;
            isr_ = 0;
            irr_ = 0;
            return;
        }
        if ((value & 0x18) == 0x08) {  // OCW3
            if (value & 0x02) read_isr_ = value & 0x01;
            return;
        }
        // OCW2: non-specific EOI clears the highest in-service bit, a specific
        // EOI (0x60 + n) clears bit n.
        if ((value & 0xE0) == 0x20) {
            for (int irq = 0; irq < 8; ++irq) {
                uint8_t bit = static_cast<uint8_t>(1u << irq);
                if (isr_ & bit) {
                    isr_ &= static_cast<uint8_t>(~bit);
                    break;
                }
            }
        } else if ((value & 0xE0) == 0x60) {
            isr_ &= static_cast<uint8_t>(~(1u << (value & 7)));
        }
        return;
    }
    switch (init_step_) {
        case 2:
            vector_base_ = value & 0xF8;
            // ICW1 of 0x13 (single, ICW4 needed) steps 2, 4, 0; without the single bit, step 3
            // comes in between.
            init_step_ = single_ ? (expect_icw4_ ? 4 : 0) : 3;
            return;
        case 3: init_step_ = expect_icw4_ ? 4 : 0; return;  // ICW3: no cascade here
        case 4: init_step_ = 0; return;                     // ICW4
        default: imr_ = value; return;                      // OCW1
    }
}

}  // namespace pc

#pragma once
// The serial link to the synthesizer: the COM port's UART driven directly.
// Bytes go out by polling the transmitter; bytes come in through the port's
// IRQ into a small ring. Of what comes in only XOFF and XON matter: they set
// and clear the hold flag that the senders wait on.

#include <array>
#include <cstdint>

#include "pc/memory.h"

namespace controller {

struct SpeechPart;

inline constexpr uint16_t kReceiveRingSize = 200;

struct SerialLink {
    // The chosen port; data_port 0 while the link is not open.
    uint16_t data_port = 0;
    uint16_t line_status_port = 0;
    uint16_t line_control_port = 0;
    uint16_t modem_control_port = 0;
    uint8_t irq_vector = 0;
    uint8_t irq_mask_bit = 0;
    pc::FarPtr previous_vector;  // the IRQ's vector before the link took it

    // Nothing stops the writer: past 200 pending bytes the oldest are
    // overwritten while the count goes on counting.
    std::array<uint8_t, kReceiveRingSize> ring{};
    uint16_t read_pos = 0;
    uint16_t write_pos = 0;
    uint16_t count = 0;

    uint8_t hold_flag = 0;  // 0xFF after XOFF, 0 after XON or silencing

    pc::FarPtr receive_routine;  // placed in the program's code space on first open
};

// Takes over COM1 or COM2. Returns the number of serial ports the BIOS
// reports, or 0 when the port is not there (nothing is set up then).
int serial_open(SpeechPart& resident, int com_number);
// Masks the IRQ and gives its vector back.
void serial_close(SpeechPart& resident);
// Waits for the transmitter, then sends. On a link that is not open it does
// nothing: the controller then stays resident without speech.
void serial_send(SpeechPart& resident, uint8_t byte);
uint16_t serial_rx_count(SpeechPart& resident);
// The oldest pending byte, consumed; callers check the count first.
uint8_t serial_rx_read(SpeechPart& resident);
void serial_rx_flush(SpeechPart& resident);
// Reads every pending byte, keeping only what XOFF and XON say: the line is
// held or free again.
void drain_receive_ring(SpeechPart& resident);

bool serial_is_open(const SpeechPart& resident);

}  // namespace controller

#pragma once
// The video hook (INT 10h) and screen echo: the characters programs write
// through the BIOS go into a capture ring, are cut into words, and each word
// is made speakable and sent on the screen-echo voice. What is left when the
// screen has been quiet a while is spoken from the keyboard-service hook.
// In normal mode the writing program waits while its words are sent; in
// emulation mode each BIOS call does at most one step of that work, so a
// program that writes all the time is not held up. The hook also answers
// function 90h with the service interrupt's vector.

#include <array>
#include <cstdint>

#include "pc/memory.h"
#include "shared/interrupt_registers.h"

namespace controller {

struct Resident;

inline constexpr uint16_t kCaptureRingSize = 2049;
inline constexpr uint8_t kRingSeparator = 0xFF;  // two writes that were not side by side
inline constexpr int kEchoWordSize = 80;
inline constexpr int kEchoOutputSize = 255;

// text_pending values.
inline constexpr uint8_t kTextCaptured = 0xFF;  // captured (or dropped) since the last flush
inline constexpr uint8_t kTextClosed = 1;       // the flush has closed the last word
// overflow values.
inline constexpr uint8_t kOverflowDropped = 1;  // a character found the ring full
inline constexpr uint8_t kOverflowSignal = 2;   // the loss is to be signalled
inline constexpr uint8_t kPhraseEnd = 2;

struct EchoState {
    std::array<uint8_t, kCaptureRingSize> ring{};
    uint16_t ring_read = 0;
    uint16_t ring_write = 0;
    uint8_t last_write_row = 0xFF;
    uint8_t last_write_col = 0xFF;

    std::array<uint8_t, kEchoWordSize> word{};  // one word and its separator
    uint8_t word_length = 0;
    std::array<uint8_t, kEchoOutputSize> output{};  // the word as it is spoken
    uint16_t output_read = 0;
    uint16_t output_count = 0;  // bytes still to send

    uint8_t text_pending = 0;
    uint8_t word_ready = 0;
    uint8_t overflow = 0;
    uint8_t flush_mode = 0;  // a word may end at the end of the ring
    uint8_t phrase_end = 0;  // kPhraseEnd: a carriage return after the output
    uint8_t quiet_flag = 0;
    uint16_t last_write_time = 0;  // tick count, low word
    // The repeat filter over separators: the last one taken, and how many
    // times more it has been taken in a row.
    uint8_t last_separator = 0;
    uint8_t separator_repeats = 0;
    // A terminal session's: the program has asked for a key since its last
    // video call, and screen echo has sent speech since the last key read.
    uint8_t key_asked = 0;
    uint8_t spoken_since_key = 0;
};

void video_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block);

// A complete word is captured and not yet sent, or is being sent; a partial
// word that only the quiet-time flush would close is not.
bool echo_word_waiting(const Resident& resident);
// The quiet delay has passed since the last video call; in a terminal
// session also once the program has asked for a key since that call.
bool screen_quiet(Resident& resident);
// A terminal session's program is waiting for a key: its screen is drawn.
void echo_key_asked(Resident& resident);
// A terminal session's program reads a key: what screen echo still holds,
// and what the synthesizer is saying of it, is of a screen gone by.
void echo_drop_for_key(Resident& resident);
// The quiet-time flush, on every pass of the keyboard-service hook.
void echo_flush(Resident& resident);
// Sends what the output buffer still holds (one pass in emulation mode).
void echo_send(Resident& resident);
// The quiet time starts again, as after a video call.
void echo_restart_quiet_time(Resident& resident);

}  // namespace controller

#pragma once
// The routines that touch the PC directly, shared by the whole controller:
// the BIOS keyboard buffer, the tick count and waiting, the speaker, far
// copies, and the text screen's rectangles that the menus save, restore and
// paint. They keep no state beyond a description of the video adapter,
// found on first use.

#include <cstdint>
#include <span>

#include "pc/memory.h"

namespace controller {

struct MachinePart;

// The display hardware, as far as snow and the row count depend on it.
struct VideoAdapterInfo {
    uint8_t known = 0;        // 0 until the first screen routine has looked
    uint8_t pcjr = 0;         // model byte 0xFD
    uint8_t convertible = 0;  // model byte 0xF9
    uint8_t ega = 0;          // an EGA answers INT 10h function 12h
    uint8_t ega_mono = 0;     // ...and drives a monochrome display
};

// Where key_insert puts the key.
inline constexpr int kInsertAtHead = 0;  // in front of every waiting key
inline constexpr int kInsertAtTail = 1;  // after them, as if typed
// Results of key_insert.
inline constexpr int kKeyInserted = 0;
inline constexpr int kKeyBufferFull = 1;
inline constexpr int kKeyBadPosition = 2;

inline constexpr int kKeyBufferCapacity = 15;

// Keyboard buffer. Each runs with interrupts disabled and restores the
// interrupt flag, since the keyboard hardware hook changes the buffer too.
uint16_t key_peek(MachinePart& resident);  // head key word, 0 when empty; it stays
uint16_t key_take(MachinePart& resident);  // head key word, removed; only after key_peek found one
uint16_t key_last(MachinePart& resident);  // the key word stored last, 0 when empty; it stays
int key_insert(MachinePart& resident, int position, uint8_t character, uint8_t scan);
int key_free(MachinePart& resident, int& capacity);  // free slots 0..15; capacity is 15
// Head and tail differ. Unlike key_peek this also sees a key word of 0
// (Ctrl+Break leaves one).
bool key_waiting(MachinePart& resident);

// Time. ticks_read returns 1 when the BIOS midnight flag is set.
int ticks_read(MachinePart& resident, uint32_t& count);
// Busy-waits until `ticks` have passed, with interrupts enabled so that the
// count moves; returns the ticks waited.
uint32_t delay_ticks(MachinePart& resident, uint32_t ticks);
// The tick count's low word, which every press and key time is kept in.
uint16_t tick_word(MachinePart& resident);
// A short wait of about 3.5 microseconds an iteration, as an empty loop on
// the PC takes: what a click lasts.
void busy_wait(MachinePart& resident, int iterations);

// Speaker: a square wave of `frequency` Hz on timer channel 2, 0 for silence.
void tone(MachinePart& resident, uint16_t frequency);
// `frequency` for `ticks`, then silence; and the beeps the reading commands
// give.
void speaker_beep(MachinePart& resident, uint16_t frequency, uint32_t ticks);
void edge_beep(MachinePart& resident);   // 254 Hz, 2 ticks: the end of a line
void limit_beep(MachinePart& resident);  // 5 ticks quiet, then 87 Hz, 1 tick
void end_beep(MachinePart& resident);    // 254 Hz, 1 tick
void low_tick(MachinePart& resident);    // 87 Hz, 1 tick, without the pause

// Copies `count` bytes; overlapping areas come out as the source was.
void far_move(MachinePart& resident, pc::FarPtr source, pc::FarPtr destination, uint16_t count);

// Video. video_mode returns 1 when the equipment word names a colour
// display, 0 for the monochrome adapter.
int video_mode(MachinePart& resident, uint8_t& mode, uint8_t& columns, uint8_t& page);
int screen_rows(MachinePart& resident);
// A cell of display page 0; null outside the screen.
pc::FarPtr cell_address(MachinePart& resident, int row, int column);

// Rectangles of page 0, clipped to the screen, in text modes only; each
// returns the number of cells handled (0 in any other mode). A buffer holds
// the cells row after row: characters, or character and attribute pairs.
// A buffer shorter than the rectangle ends the copy where it ends.
int screen_save(MachinePart& resident, int top, int left, int bottom, int right,
                std::span<uint8_t> buffer, bool with_attributes);
// Without attributes in the buffer: foreground and background both -1 keep
// the screen's attributes, anything else writes background * 16 + foreground.
int screen_restore(MachinePart& resident, int top, int left, int bottom, int right,
                   std::span<const uint8_t> buffer, int foreground, int background,
                   bool with_attributes);
int screen_paint(MachinePart& resident, int top, int left, int bottom, int right, int foreground,
                 int background);

// A BIOS call from the controller's own code: the registers it takes and
// gives back. The caller's registers are as they were afterwards.
struct BiosRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
BiosRegisters bios_call(MachinePart& resident, uint8_t interrupt, BiosRegisters in);
// The BIOS equipment word, INT 11h.
uint16_t bios_equipment(MachinePart& resident);

}  // namespace controller

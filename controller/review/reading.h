#pragma once
// The reading commands: character, word and line on the active cursor, the
// parts of a line before and after it, the first and last screen rows; the
// movements that go with them (cursor_moves.h), say all (say_all.h) and the
// editing keys (editing_keys.h). With the YARO cursor active the
// movements move the review cursor inside the review window; with the PC
// cursor they move the application's cursor with cursor keys. A composite
// command ("prior line ") puts its movement at the head of the BIOS buffer
// and leaves the reading as the pending command, which runs once the
// buffer is empty and no route is moving the cursor.

#include <cstdint>

#include "controller/review/cursor_moves.h"
#include "controller/review/editing_keys.h"
#include "controller/review/say_all.h"

namespace controller {

struct ReviewPart;

struct ReadingState {
    // The command key (0xFF, number) to put at the head of the buffer once it
    // is empty and no route is in progress; 0 when none is pending.
    uint16_t pending_command = 0;
    // A word or character move gave the edge beep at the start (end) of the
    // line; the next move that way goes to the prior (next) line.
    uint8_t prior_wrap = 0;
    uint8_t next_wrap = 0;
    // Say all.
    uint8_t say_all_idle = 0xFF;  // the next say all starts a new reading
    // Advances in a row that did not move the cursor; 0xFF once a say all
    // has stopped. While it is 0, next line on the window's bottom row sets
    // move_failed without a beep, as say all's own advance does; so until
    // the first say all has stopped, that row is silent.
    uint8_t say_all_failures = 0;
    uint16_t say_all_saved_interruptable = 0;
    uint8_t say_all_tone = 0;  // lines clicked while speech is off, 0 to 25
    // The last move did not advance the cursor (a failed route, or next
    // line on the window's bottom row during say all).
    uint8_t move_failed = 0;
    // When say word and say character were last pressed slowly, in ticks.
    uint32_t last_say_word = 0;
    uint32_t last_say_character = 0;
};

// A move that is not a word or character move at a line's edge forgets the
// edge beeps.
inline void clear_wraps(ReadingState& reading) {
    reading.prior_wrap = 0;
    reading.next_wrap = 0;
}

// The pending command into an empty buffer, at its head, unless a route is
// in progress. True when it was put there.
bool pending_command_pump(ReviewPart& resident);
void set_pending_command(ReviewPart& resident, uint8_t command);

// Command handlers, by command number.
void prior_character(ReviewPart& resident);            // 0x12
void next_character(ReviewPart& resident);             // 0x1E
void prior_word(ReviewPart& resident);                 // 0x1F
void next_word(ReviewPart& resident);                  // 0x20
void prior_line(ReviewPart& resident);                 // 0x21
void next_line(ReviewPart& resident);                  // 0x22
void say_character(ReviewPart& resident);              // 0x26
void say_character_or_phonetic(ReviewPart& resident);  // 0x50
void say_word(ReviewPart& resident);                   // 0x25
void say_word_or_spell(ReviewPart& resident);          // 0x4C
void say_line(ReviewPart& resident);                   // 0x48
void say_up_to_cursor(ReviewPart& resident);           // 0x13
void say_from_cursor(ReviewPart& resident);            // 0x39
void read_line_one(ReviewPart& resident);              // 0x2B
void read_line_twenty_five(ReviewPart& resident);      // 0x2C

}  // namespace controller

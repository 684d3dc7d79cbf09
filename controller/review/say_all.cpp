/*
 * Reads the screen one line per pass and keeps itself going: a pass that goes on says or clicks
 * the current line, starts the move to the next and leaves its own command pending. It first
 * judges the last move and the last key, and only then reads. ReadingState carries what has to
 * survive between passes: the idle flag, the failure count, the tone step and the saved speech
 * setting. Both ways of ending, a stop or the window's bottom, go through stop_say_all, which
 * restores that setting.
 */
#include "controller/review/say_all.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "controller/commands/command_numbers.h"
#include "controller/commands/command_opening.h"
#include "controller/review/review_part.h"
#include "controller/machine/beeps.h"
#include "controller/machine/ticks.h"
#include "controller/review/menu_hand_over.h"
#include "controller/review/reading.h"
#include "controller/review/reading_steps.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/review/word_class.h"
#include "controller/text/char_class.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

// The keys that started say all (keypad 2, the YARO key, Alt) and "no key
// yet" do not stop it.
constexpr uint8_t kSayAllKeys[] = {pc::scan_code::kDown, pc::scan_code::kInsert,
                                   pc::scan_code::kAlt, 0xFF};

// One failed move is forgiven: the next pass reads and moves once more, and a second failure in a
// row ends the reading.
constexpr uint8_t kSayAllFailuresToStop = 2;

// Tone step n sounds at 500 - 15n Hz: 485 for step 1, where a reading starts, down to 125 for step
// 25, then 500 for step 0.
constexpr uint16_t kSayAllTopHz = 500;

constexpr uint16_t kSayAllHzStep = 15;

constexpr uint8_t kSayAllToneSteps = 25;

constexpr int kSayAllClickIterations = 2000;

void stop_say_all(ReviewPart& resident) {
    ReadingState& reading = resident.reading;
    reading.pending_command = 0;
    resident.settings.general.interruptable_speech_pad.set(reading.say_all_saved_interruptable);
    reading.move_failed = 0;
    reading.say_all_idle = kFlagOn;
    reading.say_all_failures = kFlagOn;
}

void click_say_all_line(ReviewPart& resident) {
    ReadingState& reading = resident.reading;
    tone(resident, static_cast<uint16_t>(kSayAllTopHz - kSayAllHzStep * reading.say_all_tone));
    busy_wait(resident, kSayAllClickIterations);
    tone(resident, 0);
    reading.say_all_tone = reading.say_all_tone >= kSayAllToneSteps ? 0 : reading.say_all_tone + 1;
}

}  // namespace

bool say_all_holds_mute(ReviewPart& resident) {
    return resident.reading.say_all_idle == 0;
}

void say_all(ReviewPart& resident) {
    if (menu_reading(resident)) {
        next_line(resident);
        return;
    }
    if (help_mode_opening(resident, command::kSayAll)) return;
    ReadingState& reading = resident.reading;
    GeneralSettings& general = resident.settings.general;
    if (reading.say_all_idle) {
        // Saved on the starting pass only; a later one would save the 0 set below and lose the
        // user's value.
        reading.say_all_saved_interruptable = general.interruptable_speech_pad.get();
        reading.say_all_idle = 0;
        reading.say_all_tone = 1;
        // So that the keys of the starting chord do not stop the reading.
        resident.command_pass.last_make_code = kSayAllKeys[0];
    }
    // Lines follow each other without cutting one another off.
    general.interruptable_speech_pad.set(0);

    if (reading.move_failed)
        ++reading.say_all_failures;
    else
        reading.say_all_failures = 0;
    const uint8_t key = resident.command_pass.last_make_code;
    bool key_pressed =
        std::find(std::begin(kSayAllKeys), std::end(kSayAllKeys), key) == std::end(kSayAllKeys);
    if (reading.say_all_failures == kSayAllFailuresToStop || key_pressed) {
        // Must be taken before stop_say_all clears move_failed, or the beep would sound after
        // failed moves too.
        bool stopped_by_key = !reading.move_failed;
        stop_say_all(resident);
        if (stopped_by_key) end_beep(resident);
        resident.synth.speech_on = kFlagOn;
        return;
    }

    if (resident.synth.speech_on)
        say_line(resident);
    else
        click_say_all_line(resident);

    if (yaro_is_active(resident)) {
        // The window's last line has been said by now, so the reading ends without a further move.
        if (yaro_row(resident.screen) >= resident.screen.window_bottom) {
            stop_say_all(resident);
            end_beep(resident);
            return;
        }
        delay_ticks(resident, 1);
        line_down(resident);
    } else {
        pc_cursor_read(resident, false);
        route_start(resident, kRouteVertical, resident.screen.pc_row + 1, resident.screen.pc_col);
    }
    // Set last, so that the returns above leave nothing pending.
    set_pending_command(resident, command::kSayAll);
}

}  // namespace controller

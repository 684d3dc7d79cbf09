#pragma once
// The soak's random keyboard: a seeded generator of what a user does with
// the keys, from plain typing to chords, holds that repeat, Alt taps,
// YARO-key chords and the menus, weighted so that the application still
// gets real text. The same seed gives the same actions on every platform.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/keyboard_controller.h"

namespace soak {

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // 0 to n - 1 (n > 0).
    uint32_t below(uint32_t n);
    bool chance(uint32_t percent) { return below(100) < percent; }

private:
    uint64_t state_;
};

struct Step {
    enum class Kind { kPress, kRelease, kWait };
    Kind kind = Kind::kPress;
    pc::KeyCode key;
    int ticks = 0;  // kWait
};

struct Action {
    std::string name;  // for the failure report
    std::vector<Step> steps;
    // The next action waits until the program waits for a key with the
    // buffer empty; otherwise it follows after `gap_ticks`, typed ahead.
    bool settle_after = true;
    int gap_ticks = 0;
};

// What the generator may know of the controller when it picks an action.
struct Situation {
    bool menu_open = false;
    long actions_in_menu = 0;  // since the menu opened
    bool help_mode = false;
    bool macro_definition = false;
    bool home_row_layer = false;
    bool keypad_layer = false;
    // A macro sits on YARO+1, the help mode key: in help mode a macro key
    // is swallowed, so help mode ends only once that macro is erased.
    bool help_key_is_macro = false;
};

class KeyMix {
public:
    explicit KeyMix(uint64_t seed) : random_(seed) {}
    Action next(const Situation& situation);

private:
    Action application_action();
    Action menu_action(const Situation& situation);

    Random random_;
};

// The ways out of a menu, tried in turn at the end of a run: Esc, and for a
// dialog that takes Esc as a key (the macro editor) or a macro on Esc,
// Ctrl+Shift+Esc, Alt+X, Alt+Esc and Up.
Action leave_menu(int attempt);
// YARO+1, the help mode key.
Action leave_help_mode();

// Every key of the keyboard, each once: the main block, the keypad, the
// function keys, the grey keys and Pause.
std::span<const pc::KeyCode> every_key();
std::string key_name(pc::KeyCode key);

}  // namespace soak

#pragma once
// The keyboard soak: DOS booted with the speech controller resident, CLOCK
// resident on the timer and EDIT running, and a random keyboard typing at
// it. At every idle point the BIOS keyboard buffer's pointers are checked;
// wherever the application (or a menu) waits for a key, so are the hooks'
// nesting levels, the memory control block chain, and that every ordinary
// key the controller handed on from the BIOS has reached the application,
// in order. Two small resident taps on INT 16h, one below the controller
// and one above it, see both sides. A machine fault or a hang is a failure
// too. The first failure stops the run.

#include <cstdint>
#include <ostream>
#include <string>

namespace soak {

struct SoakOptions {
    uint64_t events = 0;  // key makes and breaks to send
    uint64_t seed = 1;
    // From this event on, every action is written to the report with what
    // the synthesizer said since the one before and the controller's state.
    uint64_t trace_from = UINT64_MAX;
};

struct SoakResult {
    uint64_t events = 0;
    uint64_t actions = 0;
    uint64_t keys_delivered = 0;  // handed on and received by the application
    uint64_t menus_opened = 0;
    uint64_t edit_runs = 0;
    uint64_t key_waits_checked = 0;
    double virtual_seconds = 0;
    int failures = 0;
};

// Runs the soak; a failure is written to `report` with the seed, the event
// number, the last actions and what broke.
SoakResult run_keyboard_soak(const SoakOptions& options, std::ostream& report);

}  // namespace soak

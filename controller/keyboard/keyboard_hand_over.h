#pragma once
// The keyboard part's hand-over points: what the keyboard asks of the
// floors above it. Screen echo lies above the keyboard (it reads what the
// hooks hand on), yet the service hook's pass drives it; the main menu, the
// spoken-menus toggle and removing the resident are commands whose handlers
// live above the keyboard. The Resident sets both once
// (core/hand_over_points.cpp).

#include <cstdint>

namespace controller {

struct KeyboardPart;

// Screen echo (core/screen_echo.h).
struct EchoHandOver {
    bool (*quiet)(KeyboardPart&) = nullptr;  // the quiet delay has passed
    void (*flush)(KeyboardPart&) = nullptr;  // the quiet-time flush
    void (*restart_quiet_time)(KeyboardPart&) = nullptr;
    bool (*text_pending)(const KeyboardPart&) = nullptr;  // captured, not yet flushed
    // A terminal session's: the program asks for a key, or reads one.
    void (*key_asked)(KeyboardPart&) = nullptr;
    void (*drop_for_key)(KeyboardPart&) = nullptr;
};

// Runs the handler above the keyboard of command::kMenu, kRemove or
// kSpokenMenus; the command table's entries for them call it.
using CommandsAbove = void (*)(KeyboardPart& resident, uint8_t number);

}  // namespace controller

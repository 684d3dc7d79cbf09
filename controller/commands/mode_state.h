#pragma once
// The modes the mode commands switch and the menus and routing read:
// emulation mode with its route timeouts, what help mode keeps aside, the
// remembered echo mode, and whether the menus are drawn.

#include <cstdint>

namespace controller {

// Routing waits this many ticks for the application's cursor to move.
inline constexpr uint16_t kVerticalRouteTimeout = 8;
inline constexpr uint16_t kHorizontalRouteTimeout = 18;
inline constexpr uint16_t kEmulationRouteTimeout = 54;  // slow applications
inline constexpr uint16_t kIdleThreshold = 15;
inline constexpr uint16_t kEmulationOn = 0xFFFF;

struct ModeState {
    uint16_t emulation = 0;  // 0 off, kEmulationOn on
    uint16_t vertical_route_timeout = kVerticalRouteTimeout;
    uint16_t horizontal_route_timeout = kHorizontalRouteTimeout;
    uint16_t idle_threshold = kIdleThreshold;
    // The interruptable settings as they were when help mode went on.
    uint16_t saved_interruptable_speech_pad = 0;
    uint16_t saved_interruptable_keyboard = 0;
    // The echo mode last chosen in the Keyboard Echo menu, 'C' or 'W'; the
    // keyboard echo command switches echo back on in it.
    uint8_t remembered_echo_mode = 'C';
    uint8_t menus_visible = 0xFF;  // 0 while a macro plays: menus work unseen
    // A terminal session (the start-up switch /T): the program draws a
    // whole screen and then asks for a key, so its asking is what tells
    // that the screen is quiet, and a key it reads ends what was being
    // said of the screen before. Kept when emulation mode is switched.
    uint8_t terminal_session = 0;
};

// The start-up switch for a terminal session.
inline constexpr char kTerminalSessionSwitch = 'T';

// Emulation mode on or off, with the route timeouts that go with it.
void set_emulation(ModeState& modes, bool on);

}  // namespace controller

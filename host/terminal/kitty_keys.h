#pragma once
// Keys from a terminal that speaks the kitty keyboard protocol, with the
// flags that report every key as an escape code with its press, repeat
// and release, modifiers alone among them, and the keypad apart from the
// editing keys. Each press and release is the PC key's make and break, so
// Alt alone, Shift+Space and keys held together work as on a PC. Repeats
// are left to the PC keyboard's own typematic, which runs while a key is
// held. Text that comes as text (a paste) is typed key by key.
// Ctrl+Alt+End ends yaro.

#include <set>
#include <string_view>

#include "host/terminal/key_events.h"
#include "host/terminal/terminal_input.h"

namespace host {

// The protocol's flags: disambiguate (1), event types (2), alternate keys
// (4), every key as an escape code (8).
constexpr int kKittyFlags = 1 | 2 | 4 | 8;

class KittyDecoder final : public TokenDecoder {
public:
    // Everything held comes up: when yaro ends or the terminal loses track.
    KeyEvents release_all();

private:
    void decode(const InputToken& token, KeyEvents& out) override;
    void key_event(pc::KeyCode code, int event_type, int modifiers, KeyEvents& out);

    // Held keys, by make code and prefix.
    std::set<std::pair<uint8_t, bool>> held_;
};

}  // namespace host

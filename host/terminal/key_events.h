#pragma once
// What the terminal front end's key decoders give: PC key events (a key
// going down or coming up, as set-1 scan codes from the keyboard), key
// words for characters the PC keyboard has no key for, and requests for
// the front end itself.

#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/keyboard_controller.h"

namespace host {

struct KeyEvent {
    enum class Kind : uint8_t {
        kPress,
        kRelease,
        kStore,  // `word` straight into the BIOS keyboard buffer, as INT 16h 05h stores it
        kQuit,   // the user asked yaro to end
    };
    Kind kind = Kind::kPress;
    pc::KeyCode key;
    pc::KeyWord word = 0;

    static KeyEvent press(pc::KeyCode key) { return {Kind::kPress, key, 0}; }
    static KeyEvent release(pc::KeyCode key) { return {Kind::kRelease, key, 0}; }
    static KeyEvent store(pc::KeyWord word) { return {Kind::kStore, {}, word}; }
    static KeyEvent quit() { return {Kind::kQuit, {}, 0}; }
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

using KeyEvents = std::vector<KeyEvent>;

// A key by its name in pc/key_names ("KP0", "Up", "Shift").
pc::KeyCode key(std::string_view name);

// A key pressed and released, with the modifiers (by name) held around it.
void tap(KeyEvents& out, pc::KeyCode key, std::initializer_list<std::string_view> modifiers = {});

// The keys that type one character of the PC's code page: its key on a US
// layout (with Shift where needed), or, for a character no key types, its
// key word stored in the buffer with scan code 0 as the BIOS stores one
// typed with Alt and the keypad digits.
void type_character(KeyEvents& out, uint8_t code);

// Ctrl+Alt+End, the chord that ends yaro in either key scheme: the key by
// its name in pc/key_names, with the modifiers held.
bool is_quit_chord(std::string_view key_name, bool ctrl, bool alt);

// A one-line description, for tests and traces: "+KP0 -KP0 =0x0082 quit".
std::string describe(const KeyEvents& events);

}  // namespace host

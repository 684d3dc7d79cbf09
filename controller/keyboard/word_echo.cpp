#include <span>
#include <string_view>

#include "controller/keyboard/keyboard_part.h"
#include "controller/keyboard/command_table.h"
#include "controller/keyboard/hook_steps.h"
#include "controller/keyboard/keyboard_hooks.h"
#include "controller/keyboard/macros.h"
#include "controller/review/routing.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/key_labels.h"
#include "controller/text/speak_text.h"
#include "pc/bios_keyboard.h"
#include "pc/cpu.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

using pc::key_character;
using pc::key_scan;

constexpr uint8_t kBackspace = 0x08;

constexpr uint8_t kFirstTypedCharacter = 0x20;

constexpr uint8_t kFirstWordCharacter = 0x21;

// What ends a typed word, kept as the end of it (the blank only ends it).
constexpr std::string_view kWordEnders = " .,<>/?;:!@#$*+%^&()[]{}=-_|";

bool ends_word(uint8_t character) {
    return character < kFirstWordCharacter ||
           kWordEnders.find(static_cast<char>(character)) != std::string_view::npos;
}

void speak_word(KeyboardPart& resident) {
    KeyboardState& keyboard = resident.keyboard;
    if (keyboard.word_count == 0) return;
    set_plain_text(resident.text.range,
                   std::span<const uint8_t>(keyboard.word_buffer.data(), keyboard.word_count));
    resident.text.word_echo_marker = 1;
    speak_text(resident, kChannelKeyboard, resident.settings.general.interruptable_keyboard.get());
    resident.text.word_echo_marker = 0;
    keyboard.word_count = 0;
}

// A word longer than the buffer is spoken in pieces of the buffer's length.
void word_append(KeyboardPart& resident, std::string_view characters) {
    KeyboardState& keyboard = resident.keyboard;
    if (keyboard.word_count + characters.size() > keyboard.word_buffer.size()) speak_word(resident);
    for (char c : characters) keyboard.word_buffer[keyboard.word_count++] = static_cast<uint8_t>(c);
}

void word_echo(KeyboardPart& resident, uint16_t key) {
    const uint8_t character = echo_character(key);
    if (!ends_word(character)) {
        const char typed = static_cast<char>(character);
        word_append(resident, std::string_view(&typed, 1));
        return;
    }
    if (character != ' ' &&
        kWordEnders.find(static_cast<char>(character)) != std::string_view::npos) {
        const char typed = static_cast<char>(character);
        word_append(resident, std::string_view(&typed, 1));
    } else if (character != ' ') {
        KeyLabel label = key_label(character != 0 ? character : key_scan(key));
        if (label.flag && resident.modes.keyboard_labels && label.label != nullptr) {
            std::string_view name(label.label);
            // The blank and the name go in together, or not split by a piece.
            if (resident.keyboard.word_count + 1 + name.size() >
                resident.keyboard.word_buffer.size())
                speak_word(resident);
            word_append(resident, " ");
            word_append(resident, name);
        }
    }
    speak_word(resident);
}

}  // namespace

void keyboard_echo(KeyboardPart& resident, uint16_t key) {
    KeyboardState& keyboard = resident.keyboard;
    const uint8_t character = echo_character(key);
    const bool echoed_on_screen = character == kBackspace || character >= kFirstTypedCharacter;
    const uint8_t mode = resident.settings.general.keyboard_echo_mode;

    if (resident.menu_session.open || mode == kKeyboardEchoCharacters) {
        if (echoed_on_screen) ++keyboard.typed_count;
        speak_typed_key(resident, key);
        return;
    }
    if (mode == 0) {
        if (character >= kFirstTypedCharacter) ++keyboard.typed_count;
        return;
    }
    if (echoed_on_screen) ++keyboard.typed_count;
    // Keys a route feeds the application are not the user's typing.
    if (route_in_progress(resident)) return;
    word_echo(resident, key);
}

uint8_t echo_character(uint16_t key) {
    uint8_t character = key_character(key);
    return character == pc::scan_code::kGreyCharacter && key_scan(key) != 0 ? 0 : character;
}

void speak_typed_key(KeyboardPart& resident, uint16_t key) {
    uint8_t character = echo_character(key);
    speak_key(resident, character != 0, character != 0 ? character : key_scan(key),
              kChannelKeyboard);
}

}  // namespace controller

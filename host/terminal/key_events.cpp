/*
 * Builds the event lists that the terminal's key decoders hand on, and puts them into words.
 * type_character turns a code page byte into a tap of a PC key or a stored key word, and tap wraps
 * a key in its modifiers, whose names key resolves. No state is kept: events go onto the end of
 * the caller's list in the order they are to happen.
 */
#include "host/terminal/key_events.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "host/key_names.h"

namespace host {

pc::KeyCode key(std::string_view name) {
    std::optional<pc::KeyCode> code = host::key_by_name(name);
    // An unknown name throws, so a misspelt modifier given to tap does not pass as no key.
    if (!code) throw std::logic_error("no key named " + std::string(name));
    return *code;
}

void tap(KeyEvents& out, pc::KeyCode code, std::initializer_list<std::string_view> modifiers) {
    for (std::string_view modifier : modifiers) out.push_back(KeyEvent::press(key(modifier)));
    out.push_back(KeyEvent::press(code));
    out.push_back(KeyEvent::release(code));
    // Released in reverse, so the modifiers nest around the key: Ctrl and Shift around A give
    // +Ctrl +Shift +A -A -Shift -Ctrl.
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        out.push_back(KeyEvent::release(key(*it)));
}

void type_character(KeyEvents& out, uint8_t code) {
    if (code < 0x80) {
        if (std::optional<host::TypedKey> typed = host::key_for_char(static_cast<char>(code))) {
            if (typed->shift)
                tap(out, typed->key, {"Shift"});
            else
                tap(out, typed->key);
            return;
        }
    }
    // Reached by codes from 0x80 up and by lower ones no key types: 0x82 becomes one stored word,
    // with no press or release.
    out.push_back(KeyEvent::store(pc::key_word(0, code)));
}

std::string describe(const KeyEvents& events) {
    std::string text;
    for (const KeyEvent& event : events) {
        if (!text.empty()) text += ' ';
        switch (event.kind) {
            case KeyEvent::Kind::kPress:
                text += '+';
                text += host::name_of(event.key);
                break;
            case KeyEvent::Kind::kRelease:
                text += '-';
                text += host::name_of(event.key);
                break;
            case KeyEvent::Kind::kStore: {
                char word[16];
                std::snprintf(word, sizeof word, "=0x%04X", event.word);
                text += word;
                break;
            }
            case KeyEvent::Kind::kQuit:
                text += "quit";
                break;
        }
    }
    return text;
}

bool is_quit_chord(std::string_view key_name, bool ctrl, bool alt) {
    return ctrl && alt && key_name == "End";
}

}  // namespace host

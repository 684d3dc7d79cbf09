/*
 * Turns an editing key pressed with no modifier held into a chord with Alt. Incoming events all
 * pass through in order; filter() only adds Alt's press before the key and its release after. Held
 * modifiers and wrapped keys are remembered between calls, so a chord may span several batches.
 */
#include "host/terminal/editing_keys.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "host/key_names.h"

namespace host {

namespace {

constexpr std::array<std::string_view, 6> kEditingKeys{"Ins", "Del", "Home", "End", "PgUp", "PgDn"};
// What turns an editing key into a chord with a meaning of its own.
constexpr std::array<std::string_view, 7> kModifiers{"Shift", "RShift", "Ctrl", "RCtrl",
                                                     "Alt",   "RAlt",   "KP0"};

// A name that key_by_name does not know matches nothing.
bool is_one_of(pc::KeyCode key, std::span<const std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
        std::optional<pc::KeyCode> code = host::key_by_name(name);
        return code && *code == key;
    });
}

// Removing one match is enough, since filter() lists no key twice.
bool remove(std::vector<pc::KeyCode>& keys, pc::KeyCode key) {
    auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) return false;
    keys.erase(at);
    return true;
}

}  // namespace

bool is_editing_key(pc::KeyCode key) {
    return is_one_of(key, kEditingKeys);
}

KeyEvents EditingKeys::filter(const KeyEvents& events) {
    KeyEvents out;
    const pc::KeyCode alt = key("Alt");
    for (const KeyEvent& event : events) {
        const pc::KeyCode code = event.key;
        if (event.kind == KeyEvent::Kind::kPress) {
            if (is_one_of(code, kModifiers)) {
                if (std::find(held_.begin(), held_.end(), code) == held_.end())
                    held_.push_back(code);
            } else if (is_editing_key(code) && held_.empty()) {
                // A repeated press finds the key already wrapped and adds no second Alt.
                if (std::find(wrapped_.begin(), wrapped_.end(), code) == wrapped_.end()) {
                    out.push_back(KeyEvent::press(alt));
                    wrapped_.push_back(code);
                }
            }
        }
        out.push_back(event);
        if (event.kind == KeyEvent::Kind::kRelease) {
            remove(held_, code);
            // Decided by wrapped_, not held_: Ins down, Shift down, Ins up still releases Alt,
            // after Ins.
            if (remove(wrapped_, code)) out.push_back(KeyEvent::release(alt));
        }
    }
    return out;
}

}  // namespace host

/*
 * Turns kitty protocol tokens into PC key presses and releases. decode sorts a token by kind:
 * characters are typed, SS3 letters become a press and a release together, and CSI sequences have
 * their key looked up by code, tilde number or final letter before key_event gets it. key_event
 * alone adds to held_, the set of keys now down, which lets it drop repeats and unmatched
 * releases. release_all empties that set and gives the releases still owed.
 */
#include "host/terminal/kitty_keys.h"

#include <array>
#include <optional>

#include "host/key_names.h"
#include "host/terminal/fallback_keys.h"

namespace host {

namespace {

constexpr int kPress = 1;
constexpr int kRepeat = 2;
constexpr int kRelease = 3;
// Bits of the modifier parameter once 1 is taken off: Ctrl+Alt comes as 7, which leaves 6, both
// bits.
constexpr int kAltBit = 2, kCtrlBit = 4;
constexpr int kPasteStart = 200;
constexpr int kPasteEnd = 201;

// The protocol's numbers for keys that have no character.
struct KittyKey {
    int code;
    std::string_view key;
};
// Several codes may name one PC key: 57403 and 57417 are both KP4, so a press under one is ended
// by a release under the other.
constexpr std::array<KittyKey, 43> kKittyKeys{{
    {27, "Esc"},
    {13, "Enter"},
    {9, "Tab"},
    {127, "Backspace"},
    {32, "Space"},
    {57358, "CapsLock"},
    {57359, "ScrollLock"},
    {57360, "NumLock"},
    {57361, "PrtSc"},
    {57362, "Pause"},
    {57399, "KP0"},
    {57400, "KP1"},
    {57401, "KP2"},
    {57402, "KP3"},
    {57403, "KP4"},
    {57404, "KP5"},
    {57405, "KP6"},
    {57406, "KP7"},
    {57407, "KP8"},
    {57408, "KP9"},
    {57409, "KP."},
    {57410, "KP/"},
    {57411, "KP*"},
    {57412, "KP-"},
    {57413, "KP+"},
    {57414, "KPEnter"},
    // The keypad's keys as editing keys (NumLock off in the terminal): the
    // same PC keys, whose meaning the PC's own NumLock decides.
    {57417, "KP4"},
    {57418, "KP6"},
    {57419, "KP8"},
    {57420, "KP2"},
    {57421, "KP9"},
    {57422, "KP3"},
    {57423, "KP7"},
    {57424, "KP1"},
    {57425, "KP0"},
    {57426, "KP."},
    {57427, "KP5"},
    {57441, "Shift"},
    {57442, "Ctrl"},
    {57443, "Alt"},
    {57447, "RShift"},
    {57448, "RCtrl"},
    {57449, "RAlt"},
}};

struct TildeKey {
    int number;
    std::string_view key;
};
constexpr std::array<TildeKey, 18> kTildeKeys{{
    {2, "Ins"},
    {3, "Del"},
    {5, "PgUp"},
    {6, "PgDn"},
    {7, "Home"},
    {8, "End"},
    {11, "F1"},
    {12, "F2"},
    {13, "F3"},
    {14, "F4"},
    {15, "F5"},
    {17, "F6"},
    {18, "F7"},
    {19, "F8"},
    {20, "F9"},
    {21, "F10"},
    {23, "F11"},
    {24, "F12"},
}};

struct LetterKey {
    char final;
    std::string_view key;
};
constexpr std::array<LetterKey, 11> kLetterKeys{{
    {'A', "Up"},
    {'B', "Down"},
    {'C', "Right"},
    {'D', "Left"},
    {'H', "Home"},
    {'F', "End"},
    {'E', "KP5"},
    {'P', "F1"},
    {'Q', "F2"},
    {'R', "F3"},
    {'S', "F4"},
}};

std::optional<pc::KeyCode> key_for_code(int code) {
    for (const KittyKey& k : kKittyKeys)
        if (k.code == code) return host::key_by_name(k.key);
    // A character key: the key that types it unshifted on a US layout.
    if (code > 0x20 && code < 0x7F) {
        // 'a' (97) gives the A key, while '!' (33) needs Shift and gives nothing: a Shift the user
        // holds comes as a key event of its own.
        if (std::optional<host::TypedKey> typed = host::key_for_char(static_cast<char>(code));
            typed && !typed->shift)
            return typed->key;
    }
    return std::nullopt;
}

std::optional<pc::KeyCode> key_for_tilde(int number) {
    for (const TildeKey& k : kTildeKeys)
        if (k.number == number) return host::key_by_name(k.key);
    return std::nullopt;
}

std::optional<pc::KeyCode> key_for_letter(char final) {
    for (const LetterKey& k : kLetterKeys)
        if (k.final == final) return host::key_by_name(k.key);
    return std::nullopt;
}

}  // namespace

KeyEvents KittyDecoder::release_all() {
    KeyEvents out;
    // The set keeps no pause flag, so false is put back; that holds because key_event never stores
    // a key that has it.
    for (auto [scan, extended] : held_)
        out.push_back(KeyEvent::release(pc::KeyCode{scan, extended, false}));
    held_.clear();
    return out;
}

void KittyDecoder::decode(const InputToken& token, KeyEvents& out) {
    if (token.kind == InputToken::Kind::kCharacter) {
        // Text as text: a paste, or a terminal that left the protocol.
        KeyEvents typed = typed_character(token.character, token.alt);
        out.insert(out.end(), typed.begin(), typed.end());
        return;
    }
    // This form carries no event type to tell a release by, so the key goes down and up at once,
    // with 1 for no modifiers. If it was already held, only the release comes out.
    if (token.kind == InputToken::Kind::kSs3) {
        if (std::optional<pc::KeyCode> code = key_for_letter(token.final))
            key_event(*code, kPress, 1, out);
        if (std::optional<pc::KeyCode> code = key_for_letter(token.final))
            key_event(*code, kRelease, 1, out);
        return;
    }
    // Answers to queries ("CSI ? flags u", "CSI ? ... c") are not keys.
    if (!token.parameters.empty() && (token.parameters[0] == '?' || token.parameters[0] == '>'))
        return;

    std::vector<CsiParameter> p = csi_parameters(token.parameters);
    // A missing or zero modifier field counts as 1, no modifiers, so key_event's subtraction does
    // not go below 0. In "97;5:3" the 5 is Ctrl and the 3, its first sub-parameter, a release.
    int modifiers = p.size() >= 2 && p[1].value > 0 ? p[1].value : 1;
    int event_type = p.size() >= 2 && !p[1].sub.empty() ? p[1].sub[0] : kPress;
    std::optional<pc::KeyCode> code;
    if (token.final == 'u') {
        if (p.empty()) return;
        code = key_for_code(p[0].value);
        // The key of the US layout at the same place, when the layout's own
        // character has no PC key.
        if (!code && p[0].sub.size() >= 2) code = key_for_code(p[0].sub[1]);
    } else if (token.final == '~') {
        if (p.empty()) return;
        // A paste's brackets: its text comes as text, typed above.
        if (p[0].value == kPasteStart || p[0].value == kPasteEnd) return;
        code = key_for_tilde(p[0].value);
    } else {
        code = key_for_letter(token.final);
    }
    if (code) key_event(*code, event_type, modifiers, out);
}

void KittyDecoder::key_event(pc::KeyCode code, int event_type, int modifiers, KeyEvents& out) {
    std::pair<uint8_t, bool> id{code.scan, code.extended};
    int bits = modifiers - 1;
    if (event_type == kRelease) {
        // Erasing also tells whether the press was passed on: the release of the End that asked to
        // quit finds nothing here and is dropped.
        if (held_.erase(id) == 0) return;
        out.push_back(KeyEvent::release(code));
        return;
    }
    if (event_type == kRepeat || held_.count(id)) return;
    // Tested before the key is held, so the chord's End never reaches the PC. A Ctrl or Alt that
    // went down earlier stays in held_ until its own release or release_all.
    if (is_quit_chord(host::name_of(code), (bits & kCtrlBit) != 0, (bits & kAltBit) != 0)) {
        out.push_back(KeyEvent::quit());
        return;
    }
    // Pause has no break code on a PC keyboard, so it is not kept as held and gets no release.
    if (!code.pause) held_.insert(id);
    out.push_back(KeyEvent::press(code));
}

}  // namespace host

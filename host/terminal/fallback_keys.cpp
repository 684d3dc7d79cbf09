/*
 * Turns terminal input, a token at a time, into press and release events of PC keys. decode()
 * looks for paste markers first, then handles pasted text, the key after keypad /, the latches,
 * and last key_of(), which finds the key's name in the tables by final byte or number. tap_with()
 * then puts the modifiers around the key. Three flags carry over between tokens: pasting, a PC key
 * pending and the YARO latch. A token that means nothing gives no events and leaves the latch as
 * it is.
 */
#include "host/terminal/fallback_keys.h"

#include <array>
#include <optional>

#include "host/key_names.h"
#include "pc/cp437.h"

namespace host {

namespace {

// These names are compared with what ss3_key() finds, so they must be spelled as in kSs3Keys.
constexpr std::string_view kYaroKey = "KP0";
constexpr std::string_view kAltAloneKey = "KP*";
constexpr std::string_view kPcKeyLead = "KP/";

// SS3 finals of the keypad in application keypad mode.
struct Ss3Key {
    char final;
    std::string_view key;
};
// Case matters in the finals: 'p' is keypad 0 and 'P' is F1.
constexpr std::array<Ss3Key, 26> kSs3Keys{{
    {'p', "KP0"},
    {'q', "KP1"},
    {'r', "KP2"},
    {'s', "KP3"},
    {'t', "KP4"},
    {'u', "KP5"},
    {'v', "KP6"},
    {'w', "KP7"},
    {'x', "KP8"},
    {'y', "KP9"},
    {'n', "KP."},
    {'k', "KP+"},
    {'m', "KP-"},
    {'j', "KP*"},
    {'o', "KP/"},
    {'M', "KPEnter"},
    // Cursor keys in application cursor mode, and F1 to F4.
    {'A', "Up"},
    {'B', "Down"},
    {'C', "Right"},
    {'D', "Left"},
    {'H', "Home"},
    {'F', "End"},
    {'P', "F1"},
    {'Q', "F2"},
    {'R', "F3"},
    {'S', "F4"},
}};

// CSI finals that name a key (xterm's modifiers in the second parameter).
struct CsiLetterKey {
    char final;
    std::string_view key;
};
constexpr std::array<CsiLetterKey, 11> kCsiLetterKeys{{
    {'A', "Up"},
    {'B', "Down"},
    {'C', "Right"},
    {'D', "Left"},
    {'H', "Home"},
    {'F', "End"},
    {'E', "KP5"},  // keypad 5 without NumLock
    {'P', "F1"},
    {'Q', "F2"},
    {'R', "F3"},
    {'S', "F4"},
}};

// CSI n ~ keys.
struct CsiTildeKey {
    int number;
    std::string_view key;
};
constexpr std::array<CsiTildeKey, 20> kCsiTildeKeys{{
    {1, "Home"}, {2, "Ins"}, {3, "Del"}, {4, "End"},  {5, "PgUp"}, {6, "PgDn"}, {7, "Home"},
    {8, "End"},  {11, "F1"}, {12, "F2"}, {13, "F3"},  {14, "F4"},  {15, "F5"},  {17, "F6"},
    {18, "F7"},  {19, "F8"}, {20, "F9"}, {21, "F10"}, {23, "F11"}, {24, "F12"},
}};

// The Linux console's F1 to F5: ESC [ [ A to E.
constexpr std::string_view kConsoleFunctionKeys = "ABCDE";

constexpr int kPasteStart = 200;
constexpr int kPasteEnd = 201;
constexpr int kOtherKey = 27;  // xterm's modifyOtherKeys: CSI 27 ; modifiers ; code ~

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4.
struct Modifiers {
    bool shift = false, alt = false, ctrl = false;
};
// A parameter of 0 or 1 means no modifiers; callers pass 1 when there is none. 6 gives bits 5,
// Shift and Ctrl. Bits above the third are dropped.
Modifiers modifiers_of(int parameter) {
    int bits = parameter > 1 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// Modifiers come up in the reverse of the order they went down, so the key lies inside all of them
// and none stays held. Ctrl+Shift+Tab is Ctrl, Shift, Tab down, then Tab, Shift, Ctrl up.
void tap_with(KeyEvents& out, pc::KeyCode code, Modifiers m) {
    std::vector<std::string_view> held;
    if (m.ctrl) held.push_back("Ctrl");
    if (m.alt) held.push_back("Alt");
    if (m.shift) held.push_back("Shift");
    for (std::string_view h : held) out.push_back(KeyEvent::press(key(h)));
    out.push_back(KeyEvent::press(code));
    out.push_back(KeyEvent::release(code));
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        out.push_back(KeyEvent::release(key(*it)));
}

// A key named by the character it types, with the modifiers the terminal
// reported (xterm's modifyOtherKeys, and the CSI u form).
void modified_character(KeyEvents& out, int code, Modifiers m) {
    switch (code) {
        case ' ':
            tap_with(out, key("Space"), m);
            return;
        case '\r':
            tap_with(out, key("Enter"), m);
            return;
        case '\t':
            tap_with(out, key("Tab"), m);
            return;
        case 0x7F:
            tap_with(out, key("Backspace"), m);
            return;
        case 0x1B:
            tap_with(out, key("Esc"), m);
            return;
        default:
            break;
    }
    // Leaves 0x21 to 0x7E, so the cast to char loses nothing.
    if (code <= 0x20 || code >= 0x7F) return;
    // Shift is held if either side asks for it: the terminal may report '!' with Ctrl alone though
    // the key needs Shift to type it.
    if (std::optional<host::TypedKey> typed = host::key_for_char(static_cast<char>(code)))
        tap_with(out, typed->key, {m.shift || typed->shift, m.alt, m.ctrl});
}

std::optional<std::string_view> ss3_key(char final) {
    for (const Ss3Key& k : kSs3Keys)
        if (k.final == final) return k.key;
    return std::nullopt;
}

// Takes neither a CSI token nor one with Alt, so Alt with keypad 0 is tapped by key_of() and does
// not latch.
bool is_key(const InputToken& token, std::string_view name) {
    if (token.kind != InputToken::Kind::kSs3 || token.alt) return false;
    std::optional<std::string_view> k = ss3_key(token.final);
    return k && *k == name;
}

bool is_character(const InputToken& token, char32_t c) {
    return token.kind == InputToken::Kind::kCharacter && !token.alt && token.character == c;
}

// The control characters that are Ctrl with a key other than a letter.
struct CtrlKey {
    char32_t character;
    std::string_view key;
};
constexpr CtrlKey kCtrlKeys[] = {
    {0x00, "2"}, {0x1C, "\\"}, {0x1D, "]"}, {0x1E, "6"},
    {0x1F, "/"},  // Ctrl+/: the menu
};

}  // namespace

KeyEvents typed_character(char32_t character, bool alt) {
    KeyEvents out;
    Modifiers m;
    m.alt = alt;
    switch (character) {
        case U'\r':
            tap_with(out, key("Enter"), m);
            return out;
        case U'\n':
            tap_with(out, key("j"), {false, alt, true});
            return out;
        case U'\t':
            tap_with(out, key("Tab"), m);
            return out;
        case 0x7F:
        case U'\b':
            tap_with(out, key("Backspace"), m);
            return out;
        case kEscape:
            tap_with(out, key("Esc"), m);
            return out;
        default:
            break;
    }
    for (const CtrlKey& k : kCtrlKeys) {
        if (k.character != character) continue;
        tap_with(out, key(k.key), {false, alt, true});
        return out;
    }
    if (character >= 0x01 && character <= 0x1A) {
        // 0x03 gives 'a' + 3 - 1, which is 'c', so Ctrl+C.
        char letter = static_cast<char>('a' + character - 1);
        tap_with(out, key(std::string_view(&letter, 1)), {false, alt, true});
        return out;
    }
    if (character < 0x80) {
        if (std::optional<host::TypedKey> typed =
                host::key_for_char(static_cast<char>(character))) {
            tap_with(out, typed->key, {typed->shift, alt, false});
            return out;
        }
        return out;
    }
    // Characters past ASCII go in by their code page 437 byte, U+00E9 as 0x82; one that the code
    // page lacks yields nothing.
    if (std::optional<uint8_t> code = pc::cp437_from_unicode(character)) type_character(out, *code);
    return out;
}

void FallbackDecoder::decode(const InputToken& token, KeyEvents& out) {
    // The markers are looked for ahead of the pasting_ test, or the end marker would be dropped
    // like other sequences in a paste and pasting would never stop.
    if (token.kind == InputToken::Kind::kCsi && token.final == '~') {
        std::vector<CsiParameter> p = csi_parameters(token.parameters);
        if (!p.empty() && p[0].value == kPasteStart) {
            pasting_ = true;
            return;
        }
        if (!p.empty() && p[0].value == kPasteEnd) {
            pasting_ = false;
            return;
        }
    }
    if (pasting_) {
        // Pasted text is typed as it is: no latches, no keypad commands.
        if (token.kind == InputToken::Kind::kCharacter) {
            KeyEvents typed = typed_character(token.character, token.alt);
            out.insert(out.end(), typed.begin(), typed.end());
        }
        return;
    }

    KeyEvents events;
    // One token uses up the flag, whatever it is. This comes ahead of the latches, so keypad / and
    // then keypad 0 taps that key without latching it.
    if (pc_key_pending_) {
        pc_key_pending_ = false;
        events = pc_key(token);
    } else if (is_key(token, kPcKeyLead)) {
        pc_key_pending_ = true;
        // Leaves a YARO latch alone: keypad 0, keypad / and C give YARO key down, Caps Lock, YARO
        // key up.
        return;
    } else if (is_key(token, kYaroKey)) {
        // Down now, up after the next key; pressed again, up at once.
        out.push_back(yaro_latched_ ? KeyEvent::release(key(kYaroKey))
                                    : KeyEvent::press(key(kYaroKey)));
        yaro_latched_ = !yaro_latched_;
        return;
    } else if (is_key(token, kAltAloneKey)) {
        tap(events, key("Alt"));
    } else {
        events = key_of(token);
    }
    if (events.empty()) return;
    out.insert(out.end(), events.begin(), events.end());
    if (yaro_latched_) {
        out.push_back(KeyEvent::release(key(kYaroKey)));
        yaro_latched_ = false;
    }
}

// The first match wins, and key_of() takes what is left. N and n differ because Shift is part of
// that command; the other letters work in either case. F1 and F2 are matched in three forms: SS3 P
// and Q, the Linux console's CSI [ A and B, and CSI 11 ~ and 12 ~.
KeyEvents FallbackDecoder::pc_key(const InputToken& token) {
    KeyEvents out;
    if (is_character(token, U' '))
        tap(out, key("Space"), {"Shift"});
    else if (is_character(token, U'c') || is_character(token, U'C'))
        tap(out, key("CapsLock"));
    else if (is_character(token, U'n'))
        tap(out, key("NumLock"));
    else if (is_character(token, U'N'))
        tap(out, key("NumLock"), {"Shift"});
    else if (is_character(token, U's') || is_character(token, U'S'))
        tap(out, key("ScrollLock"));
    else if (is_character(token, U'p') || is_character(token, U'P'))
        tap(out, key("PrtSc"));
    else if (is_character(token, U'q') || is_character(token, U'Q'))
        out.push_back(KeyEvent::quit());
    else if (is_key(token, kPcKeyLead))
        tap(out, key("KP/"));
    else if (is_key(token, kAltAloneKey))
        tap(out, key("KP*"));
    else if (is_key(token, "F1"))
        tap(out, key("F1"), {"Alt", "Shift"});
    else if (is_key(token, "F2"))
        tap(out, key("F2"), {"Alt", "Shift"});
    else if (token.kind == InputToken::Kind::kCsi && token.parameters == "[" &&
             token.final <= 'B' && token.final >= 'A')
        tap(out, key(token.final == 'A' ? "F1" : "F2"), {"Alt", "Shift"});
    else if (token.kind == InputToken::Kind::kCsi && token.final == '~' &&
             (token.parameters == "11" || token.parameters == "12"))
        tap(out, key(token.parameters == "11" ? "F1" : "F2"), {"Alt", "Shift"});
    else
        out = key_of(token);  // not a PC key after all: the key itself
    return out;
}

KeyEvents FallbackDecoder::key_of(const InputToken& token) {
    KeyEvents out;
    switch (token.kind) {
        case InputToken::Kind::kCharacter:
            return typed_character(token.character, token.alt);
        case InputToken::Kind::kSs3: {
            std::optional<std::string_view> name = ss3_key(token.final);
            if (!name) return out;
            // The last parameter holds the modifiers, so "5" and "1;5" both give Ctrl. The test
            // for an empty list is needed because back() must have an element.
            Modifiers m = modifiers_of(csi_parameters(token.parameters).empty()
                                           ? 1
                                           : csi_parameters(token.parameters).back().value);
            m.alt = m.alt || token.alt;
            tap_with(out, key(*name), m);
            return out;
        }
        case InputToken::Kind::kCsi:
            break;
    }
    // Terminals mark replies to queries with these lead characters; they are dropped before their
    // final can be taken for a key.
    if (!token.parameters.empty() && (token.parameters[0] == '?' || token.parameters[0] == '>'))
        return out;
    // Has to come before the letter table, where final A is Up. Here A is at 0 and gives F1, C at
    // 2 gives F3.
    if (token.parameters == "[") {
        size_t n = kConsoleFunctionKeys.find(token.final);
        if (n != std::string_view::npos) {
            std::string name = std::string("F").append(std::to_string(n + 1));
            tap_with(out, key(name), {false, token.alt, false});
        }
        return out;
    }
    std::vector<CsiParameter> p = csi_parameters(token.parameters);
    int modifier_parameter = p.size() >= 2 ? p[1].value : 1;
    Modifiers m = modifiers_of(modifier_parameter);
    m.alt = m.alt || token.alt;
    if (token.final == 'Z') {  // Shift+Tab
        tap_with(out, key("Tab"), {true, m.alt, m.ctrl});
        return out;
    }
    if (token.final == '~') {
        // CSI 27;5;13~ is Enter with Ctrl. With fewer than three parameters the token falls to the
        // table, which has no 27, and gives nothing.
        if (!p.empty() && p[0].value == kOtherKey && p.size() >= 3) {
            modified_character(out, p[2].value, m);
            return out;
        }
        for (const CsiTildeKey& k : kCsiTildeKeys) {
            if (!p.empty() && k.number == p[0].value) {
                // Checked before the tap so that the chord is not typed to the program. End with
                // Ctrl and Alt is 4;7 or 8;7 here and CSI 1;7F in the letter table, which has the
                // same check.
                if (is_quit_chord(k.key, m.ctrl, m.alt)) {
                    out.push_back(KeyEvent::quit());
                    return out;
                }
                tap_with(out, key(k.key), m);
                return out;
            }
        }
        return out;
    }
    // CSI 97;5u is code 97, 'a', with bits 4, so Ctrl+A.
    if (token.final == 'u' && !p.empty()) {
        // The "CSI code ; modifiers u" form some terminals send for keys
        // with modifiers that have no other encoding.
        modified_character(out, p[0].value, m);
        return out;
    }
    for (const CsiLetterKey& k : kCsiLetterKeys) {
        if (k.final == token.final) {
            if (is_quit_chord(k.key, m.ctrl, m.alt)) {
                out.push_back(KeyEvent::quit());
                return out;
            }
            tap_with(out, key(k.key), m);
            return out;
        }
    }
    return out;
}

}  // namespace host

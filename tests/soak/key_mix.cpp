/*
 * Makes up the soak's key actions at random, each a named list of press, release and wait steps.
 * KeyMix::next looks at the situation first, where it may choose an action that suits the current
 * mode, then turns to menu_action or application_action, and last sets the pacing. These choose
 * keys from the constant tables and put the steps together with a Builder. The choices come from
 * the one Random the mix holds, whose state moves on as numbers are drawn, so adding, removing or
 * reordering a draw changes the actions after it.
 */
#include "tests/soak/key_mix.h"

#include <array>
#include <cstdio>

#include "host/key_names.h"
#include "pc/scan_codes.h"

namespace soak {

namespace sc = pc::scan_code;

namespace {

constexpr pc::KeyCode plain(uint8_t scan) {
    return {scan, false, false};
}
// Grey keys share scan codes with other keys and are told apart by the extended flag alone, which
// key_name writes as an E0 prefix.
constexpr pc::KeyCode grey(uint8_t scan) {
    return {scan, true, false};
}

constexpr pc::KeyCode kLeftShift = plain(sc::kLeftShift);
constexpr pc::KeyCode kRightShift = plain(sc::kRightShift);
// Left and right Ctrl have one scan code and differ only in the extended flag, as do the two Alts.
// The Shifts have a scan code each, so both are plain.
constexpr pc::KeyCode kLeftCtrl = plain(sc::kCtrl);
constexpr pc::KeyCode kRightCtrl = grey(sc::kCtrl);
constexpr pc::KeyCode kLeftAlt = plain(sc::kAlt);
constexpr pc::KeyCode kRightAlt = grey(sc::kAlt);
// Keypad 0, held: the YARO key.
constexpr pc::KeyCode kYaroKey = plain(sc::kInsert);
// Pause has Num Lock's scan code; only the third flag separates the two, so code that looks at the
// scan code alone takes one for the other.
constexpr pc::KeyCode kPause{sc::kNumLock, false, true};

// The main block's keys that type text.
constexpr std::array<uint8_t, 47> kTypingScans{
    sc::k1,         sc::k2,          sc::k3,          sc::k4,         sc::k5,     sc::k6,
    sc::k7,         sc::k8,          sc::k9,          sc::k0,         sc::kMinus, sc::kEquals,
    sc::kQ,         sc::kW,          sc::kE,          sc::kR,         sc::kT,     sc::kY,
    sc::kU,         sc::kI,          sc::kO,          sc::kP,         sc::kLeftBracket,
    sc::kRightBracket, sc::kA,       sc::kS,          sc::kD,         sc::kF,     sc::kG,
    sc::kH,         sc::kJ,          sc::kK,          sc::kL,         sc::kSemicolon,
    sc::kApostrophe, sc::kBackquote, sc::kBackslash,  sc::kZ,         sc::kX,     sc::kC,
    sc::kV,         sc::kB,          sc::kN,          sc::kM,         sc::kComma, sc::kPeriod,
    sc::kSlash,
};

// The letters weighted up, so that there are words to echo.
constexpr std::array<uint8_t, 26> kLetterScans{
    sc::kA, sc::kB, sc::kC, sc::kD, sc::kE, sc::kF, sc::kG, sc::kH, sc::kI,
    sc::kJ, sc::kK, sc::kL, sc::kM, sc::kN, sc::kO, sc::kP, sc::kQ, sc::kR,
    sc::kS, sc::kT, sc::kU, sc::kV, sc::kW, sc::kX, sc::kY, sc::kZ,
};

// The arrows and the keys around them are the grey ones here. Their keypad twins, with the same
// scan codes, are in kKeypadKeys.
constexpr std::array<pc::KeyCode, 14> kEditingKeys{
    plain(sc::kEnter),  plain(sc::kBackspace), plain(sc::kTab),   plain(sc::kSpace),
    grey(sc::kUp),      grey(sc::kDown),       grey(sc::kLeft),   grey(sc::kRight),
    grey(sc::kHome),    grey(sc::kEnd),        grey(sc::kPageUp), grey(sc::kPageDown),
    grey(sc::kDelete),  grey(sc::kInsert),
};

// The keypad without its 0, which is the YARO key.
constexpr std::array<pc::KeyCode, 15> kKeypadKeys{
    plain(sc::kHome),     plain(sc::kUp),       plain(sc::kPageUp),   plain(sc::kKeypadMinus),
    plain(sc::kLeft),     plain(sc::kKeypad5),  plain(sc::kRight),    plain(sc::kKeypadPlus),
    plain(sc::kEnd),      plain(sc::kDown),     plain(sc::kPageDown), plain(sc::kDelete),
    plain(sc::kPrintScreen), grey(sc::kSlash),  grey(sc::kEnter),
};

constexpr std::array<uint8_t, 12> kFunctionScans{
    sc::kF1, sc::kF2, sc::kF3, sc::kF4, sc::kF5,  sc::kF6,
    sc::kF7, sc::kF8, sc::kF9, sc::kF10, sc::kF11, sc::kF12,
};

// What follows the YARO key: its commands on the main row, the letters
// around the home row, the keypad and the menu's slash.
constexpr std::array<uint8_t, 24> kYaroScans{
    sc::k1, sc::k2,  sc::k3,         sc::k4,     sc::k5,      sc::k6,      sc::k7, sc::k9,
    sc::k0, sc::kU,  sc::kI,         sc::kO,     sc::kP,      sc::kJ,      sc::kK, sc::kL,
    sc::kSemicolon, sc::kM, sc::kComma, sc::kPeriod, sc::kSlash, sc::kUp, sc::kDown, sc::kDelete,
};

// The items' letters of the main menu, and what moves in a menu.
constexpr std::array<uint8_t, 8> kMenuLetters{sc::kV, sc::kC, sc::kF, sc::kM,
                                              sc::kE, sc::kS, sc::kG, sc::kP};
// Up and Down are here twice, grey and from the keypad, so a menu sees both forms and they come up
// twice as often as Left or Right.
constexpr std::array<pc::KeyCode, 10> kMenuMoves{
    grey(sc::kUp),   grey(sc::kDown),  grey(sc::kLeft),  grey(sc::kRight), plain(sc::kUp),
    plain(sc::kDown), plain(sc::kEnter), plain(sc::kSpace), plain(sc::kTab), plain(sc::kBackspace),
};

// Filled at compile time, where a write past the 104th entry is an error. The plain keys take each
// scan code from Esc through F12, 88 of them, then come 15 grey keys and Pause: 88 + 15 + 1 = 104.
constexpr std::array<pc::KeyCode, 104> kEveryKey = [] {
    std::array<pc::KeyCode, 104> keys{};
    size_t n = 0;
    for (uint8_t scan = sc::kEsc; scan <= sc::kF12; ++scan) keys[n++] = plain(scan);
    for (uint8_t scan : {sc::kEnter, sc::kCtrl, sc::kSlash, sc::kPrintScreen, sc::kAlt, sc::kHome,
                         sc::kUp, sc::kPageUp, sc::kLeft, sc::kRight, sc::kEnd, sc::kDown,
                         sc::kPageDown, sc::kInsert, sc::kDelete})
        keys[n++] = grey(scan);
    keys[n++] = kPause;
    return keys;
}();
// The 15 is the length of the grey list above, counted by hand. Whoever changes that list must
// change this number and the array size with it, since entries left unfilled would be keys with
// scan code 0.
static_assert(kEveryKey.size() == (sc::kF12 - sc::kEsc + 1) + 15 + 1);

// Each entry is equally likely, so listing a key twice doubles its weight. The array must not be
// empty, as below(0) would divide by zero. The result refers into the array and is good only as
// long as that lives.
template <class T, size_t N>
const T& pick(Random& random, const std::array<T, N>& items) {
    return items[random.below(N)];
}

// Collects the steps of one action. The calls return the builder itself so that they can be
// chained, and done() moves the action out by value, so it outlives a temporary builder. After
// done() the builder has nothing useful left and must not be used again.
class Builder {
public:
    explicit Builder(std::string name) { action_.name = std::move(name); }
    Builder& press(pc::KeyCode key) {
        action_.steps.push_back({Step::Kind::kPress, key, 0});
        return *this;
    }
    Builder& release(pc::KeyCode key) {
        action_.steps.push_back({Step::Kind::kRelease, key, 0});
        return *this;
    }
    Builder& tap(pc::KeyCode key) { return press(key).release(key); }
    Builder& wait(int ticks) {
        // Only a wait uses the tick count; its key is left at the default. Presses and releases
        // carry 0 ticks.
        action_.steps.push_back({Step::Kind::kWait, {}, ticks});
        return *this;
    }
    // `key` with the modifiers down around it, released in the other order.
    Builder& chord(std::span<const pc::KeyCode> modifiers, pc::KeyCode key) {
        // Ctrl and Shift around Esc give six steps: Ctrl down, Shift down, Esc down, Esc up, Shift
        // up, Ctrl up. With no modifiers only the tap is left. The keys are copied into the steps,
        // so the span need only last for the call.
        for (pc::KeyCode modifier : modifiers) press(modifier);
        tap(key);
        for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
            release(*modifier);
        return *this;
    }
    Action done() { return std::move(action_); }

private:
    Action action_;
};

std::string named(std::string_view what, pc::KeyCode key) {
    return std::string(what) + " " + key_name(key);
}

pc::KeyCode shift_key(Random& random) {
    return random.chance(50) ? kLeftShift : kRightShift;
}
pc::KeyCode ctrl_key(Random& random) {
    return random.chance(70) ? kLeftCtrl : kRightCtrl;
}
pc::KeyCode alt_key(Random& random) {
    return random.chance(70) ? kLeftAlt : kRightAlt;
}

// Modifiers for a chord with any key: none, one, two or all three.
std::vector<pc::KeyCode> random_modifiers(Random& random) {
    // The three draws are independent, so all eight combinations can come up. The order here is
    // also the order of pressing: Shift, then Ctrl, then Alt.
    std::vector<pc::KeyCode> modifiers;
    if (random.chance(35)) modifiers.push_back(shift_key(random));
    if (random.chance(30)) modifiers.push_back(ctrl_key(random));
    if (random.chance(25)) modifiers.push_back(alt_key(random));
    return modifiers;
}

}  // namespace

// A caller that counts its attempts up from 0 goes through five different ways out and then starts
// over with Esc: attempt 5 is attempt 0 again.
Action leave_menu(int attempt) {
    switch (attempt % 5) {
        case 0: return Builder("Esc (menu)").tap(plain(sc::kEsc)).done();
        case 1:
            return Builder("Ctrl+Shift+Esc (menu)")
                .chord(std::array{kLeftCtrl, kLeftShift}, plain(sc::kEsc))
                .done();
        case 2: return Builder("Alt+X (menu)").chord(std::array{kLeftAlt}, plain(sc::kX)).done();
        case 3:
            return Builder("Alt+Esc (menu)").chord(std::array{kLeftAlt}, plain(sc::kEsc)).done();
        default: return Builder("Up (menu)").tap(grey(sc::kUp)).done();
    }
}

// The YARO key has to stay down while 1 is tapped, so its release comes last.
Action leave_help_mode() {
    return Builder("YARO+1 (help mode)")
        .press(kYaroKey)
        .tap(plain(sc::k1))
        .release(kYaroKey)
        .done();
}

// This is the SplitMix64 generator. The state only ever grows by the constant, wrapping at 64
// bits, and the mixing works on a copy. The same starting state therefore gives the same numbers,
// which makes a run repeatable.
uint64_t Random::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Gives 0 to n - 1, so n must not be 0. The remainder favours small values very slightly, which
// does not matter for the small n used here.
uint32_t Random::below(uint32_t n) {
    return static_cast<uint32_t>(next() % n);
}

// The span looks straight at the constant table, so it stays good for the whole run and nothing is
// copied.
std::span<const pc::KeyCode> every_key() {
    return kEveryKey;
}

// A key that the host's table has no name for is written as its scan code in hex: scan 0x5B with
// the extended flag becomes "E0 5B". The pause flag does not show in that form.
std::string key_name(pc::KeyCode key) {
    std::string_view name = host::name_of(key);
    if (!name.empty()) return std::string(name);
    char text[16];
    std::snprintf(text, sizeof text, "%s%02X", key.extended ? "E0 " : "", key.scan);
    return text;
}

// The tests run from the most special situation to the most general, and the first that holds
// wins. A chance is drawn only when its situation applies, and one that fails falls through: in
// help mode with a macro on the help key, the erase is tried first, then the plain YARO+1.
Action KeyMix::next(const Situation& situation) {
    Action action;
    if (situation.help_mode && situation.help_key_is_macro && !situation.menu_open &&
        random_.chance(5)) {
        // The macros menu, Erase, and the help key as the key to erase, each
        // once the one before has been taken.
        Builder erase("erase the macro on YARO+1");
        // The waits are part of this one action, since next() would otherwise put other keys
        // between the steps and the menus would lose their place.
        erase.press(kLeftCtrl).tap(plain(sc::kSlash)).release(kLeftCtrl).wait(18);
        erase.tap(plain(sc::kM)).wait(18).tap(plain(sc::kE)).wait(18);
        erase.press(kYaroKey).tap(plain(sc::k1)).release(kYaroKey).wait(18);
        erase.tap(plain(sc::kEsc)).wait(18).tap(plain(sc::kEsc)).wait(18).tap(plain(sc::kEsc));
        action = erase.done();
    } else if (situation.help_mode && random_.chance(15)) {
        action = Builder("YARO+1 (help mode)")
                     .press(kYaroKey)
                     .tap(plain(sc::k1))
                     .release(kYaroKey)
                     .done();
    } else if (situation.macro_definition && random_.chance(10)) {
        action = Builder("YARO+2 (macro key)")
                     .press(kYaroKey)
                     .tap(plain(sc::k2))
                     .release(kYaroKey)
                     .done();
    } else if (situation.home_row_layer && random_.chance(8)) {
        // The layers take letters and the keypad for commands: back to typing.
        action = Builder("Shift+Space (home row off)")
                     .chord(std::array{kLeftShift}, plain(sc::kSpace))
                     .done();
    } else if (situation.keypad_layer && random_.chance(8)) {
        action = Builder("Shift+Num Lock (keypad layer off)")
                     .chord(std::array{kRightShift}, plain(sc::kNumLock))
                     .done();
    } else if (situation.menu_open && random_.chance(65)) {
        // When the draw for this branch fails, application_action types into the open menu, so
        // menus also get keys that are not meant for them.
        action = menu_action(situation);
    } else {
        action = application_action();
    }
    // Mostly one action after the other, as the program takes them; now and
    // then typed ahead while it is still busy with the last.
    action.settle_after = random_.chance(70);
    // A pause of 0, 1 or 2 ticks. Both pacing fields are set here, after the branches, so they
    // hold for an action from whichever branch made it.
    action.gap_ticks = static_cast<int>(random_.below(3));
    return action;
}

Action KeyMix::menu_action(const Situation& situation) {
    Random& r = random_;
    // From the 301st action in a menu on, leaving becomes much more likely, so that the mix does
    // not stay in one menu for too long.
    const uint32_t leave = situation.actions_in_menu > 300 ? 50 : 12;
    if (r.chance(leave)) {
        // Mostly Esc; the others for what takes Esc as a key.
        const uint32_t way = r.below(10);
        // Ways 0 to 4 give attempt 0, and 5 to 9 give attempts 1 to 5. Attempt 5 wraps to Esc
        // again, so Esc comes 6 times in 10 and each of the other four once.
        return leave_menu(way < 5 ? 0 : static_cast<int>(way - 4));
    }
    // The limits add up: 35 in 100 for an item's letter, 40 for a move, 15 for text in a field, 5
    // for a Ctrl+Shift chord and 5 for Enter.
    const uint32_t roll = r.below(100);
    if (roll < 35) {
        pc::KeyCode key = plain(pick(r, kMenuLetters));
        return Builder(named("menu", key)).tap(key).done();
    }
    if (roll < 75) {
        pc::KeyCode key = pick(r, kMenuMoves);
        return Builder(named("menu", key)).tap(key).done();
    }
    if (roll < 90) {
        pc::KeyCode key = plain(pick(r, kTypingScans));
        return Builder(named("menu field", key)).tap(key).done();
    }
    if (roll < 95) {
        pc::KeyCode ctrl = ctrl_key(r), shift = shift_key(r);
        pc::KeyCode key = r.chance(50) ? plain(sc::kEnter) : pick(r, kMenuMoves);
        return Builder(named("menu Ctrl+Shift+", key)).chord(std::array{ctrl, shift}, key).done();
    }
    return Builder("menu Enter").tap(plain(sc::kEnter)).done();
}

Action KeyMix::application_action() {
    Random& r = random_;
    // Each limit below is the sum of the shares so far, so a branch's share is its limit less the
    // one before: 330 in 1000 for typing, then 400 - 330 = 70 for editing keys. Raising one limit
    // takes from the next branch unless the later ones move too.
    const uint32_t roll = r.below(1000);
    if (roll < 330) {
        // The typing table has the 26 letters as well, so letters come from both sides of this
        // choice and digits and punctuation only from the second.
        pc::KeyCode key = plain(r.chance(60) ? pick(r, kLetterScans) : pick(r, kTypingScans));
        if (r.chance(12)) {
            pc::KeyCode shift = shift_key(r);
            return Builder(named("Shift+", key)).chord(std::array{shift}, key).done();
        }
        return Builder(named("type", key)).tap(key).done();
    }
    if (roll < 400) {
        pc::KeyCode key = r.chance(40) ? plain(sc::kSpace) : pick(r, kEditingKeys);
        return Builder(named("edit", key)).tap(key).done();
    }
    if (roll < 470) {
        pc::KeyCode key = pick(r, kKeypadKeys);
        if (r.chance(20)) {
            pc::KeyCode shift = shift_key(r);
            return Builder(named("Shift+keypad", key)).chord(std::array{shift}, key).done();
        }
        return Builder(named("keypad", key)).tap(key).done();
    }
    if (roll < 520) {
        pc::KeyCode key = r.chance(60) ? plain(pick(r, kTypingScans)) : pick(r, kEditingKeys);
        pc::KeyCode ctrl = ctrl_key(r);
        if (r.chance(20)) {
            pc::KeyCode shift = shift_key(r);
            return Builder(named("Ctrl+Shift+", key)).chord(std::array{ctrl, shift}, key).done();
        }
        return Builder(named("Ctrl+", key)).chord(std::array{ctrl}, key).done();
    }
    if (roll < 560) {
        pc::KeyCode alt = alt_key(r);
        // Four equal kinds: 0 types a code on the keypad, 1 is Alt+Shift with F1 or F2, 2 is Alt
        // with a typing key and 3 is Alt with a function key.
        const uint32_t kind = r.below(4);
        if (kind == 0) {
            // A character by its code on the keypad digits.
            Builder typed("Alt+keypad digits");
            // Alt stays down over all the digits, because the BIOS makes the character from them
            // when Alt comes up.
            typed.press(alt);
            // The index is the digit: entry 0 is Insert, entry 1 is End, entry 9 is Page Up. Digit
            // 0 is therefore the YARO key, here tapped with Alt down.
            constexpr std::array<uint8_t, 10> kDigits{sc::kInsert, sc::kEnd,  sc::kDown,
                                                     sc::kPageDown, sc::kLeft, sc::kKeypad5,
                                                     sc::kRight, sc::kHome, sc::kUp, sc::kPageUp};
            // One to three digits, so End, Keypad 5, Insert types 150. The number is not held to
            // 255: 999 can come up too.
            for (uint32_t i = 0, n = 1 + r.below(3); i < n; ++i) typed.tap(plain(pick(r, kDigits)));
            return typed.release(alt).done();
        }
        if (kind == 1) {
            pc::KeyCode key = plain(r.chance(50) ? sc::kF1 : sc::kF2);
            pc::KeyCode shift = shift_key(r);
            return Builder(named("Alt+Shift+", key)).chord(std::array{alt, shift}, key).done();
        }
        pc::KeyCode key = plain(kind == 2 ? pick(r, kTypingScans) : pick(r, kFunctionScans));
        return Builder(named("Alt+", key)).chord(std::array{alt}, key).done();
    }
    if (roll < 600) {
        pc::KeyCode alt = alt_key(r);
        return Builder(named("tap", alt)).tap(alt).done();
    }
    if (roll < 680) {
        Builder chord("YARO key with");
        chord.press(kYaroKey);
        std::string name = "YARO";
        // The count is drawn once, before the loop. It is 1 unless the chance comes up, and then
        // 1, 2 or 3, all while the YARO key stays down.
        for (uint32_t i = 0, n = 1 + (r.chance(25) ? r.below(3) : 0); i < n; ++i) {
            pc::KeyCode key = plain(pick(r, kYaroScans));
            // These three scan codes belong to a keypad key and a grey key alike, so either may
            // follow the YARO key. The other codes in the table stay plain; an extended slash, for
            // one, would be the keypad's.
            if (key.scan == sc::kUp || key.scan == sc::kDown || key.scan == sc::kDelete)
                key.extended = r.chance(30);
            name.append("+").append(key_name(key));
            chord.tap(key);
        }
        Action action = chord.release(kYaroKey).done();
        // The full name is known only once the keys are drawn, so it replaces the one the builder
        // started with.
        action.name = name;
        return action;
    }
    if (roll < 710) {
        pc::KeyCode ctrl = ctrl_key(r);
        return Builder("Ctrl+/ (menu)").chord(std::array{ctrl}, plain(sc::kSlash)).done();
    }
    if (roll < 750) {
        pc::KeyCode key = plain(pick(r, kFunctionScans));
        if (r.chance(25)) {
            pc::KeyCode shift = shift_key(r);
            return Builder(named("Shift+", key)).chord(std::array{shift}, key).done();
        }
        return Builder(named("function", key)).tap(key).done();
    }
    if (roll < 770) {
        // Kinds 3 and 4 return early with their Shift chords, which leaves 0, 1 and 2 for the
        // three lock keys.
        const uint32_t kind = r.below(5);
        if (kind == 3) {
            pc::KeyCode shift = shift_key(r);
            return Builder("Shift+Num Lock").chord(std::array{shift}, plain(sc::kNumLock)).done();
        }
        if (kind == 4) {
            pc::KeyCode shift = shift_key(r);
            return Builder("Shift+Space").chord(std::array{shift}, plain(sc::kSpace)).done();
        }
        pc::KeyCode key = plain(kind == 0   ? sc::kCapsLock
                                : kind == 1 ? sc::kNumLock
                                            : sc::kScrollLock);
        return Builder(named("lock", key)).tap(key).done();
    }
    if (roll < 810) {
        // Held past the typematic delay: the make code repeats.
        pc::KeyCode key = r.chance(50)   ? plain(pick(r, kTypingScans))
                          : r.chance(50) ? pick(r, kEditingKeys)
                                         : pick(r, kKeypadKeys);
        // From 11 to 40 ticks.
        int ticks = 11 + static_cast<int>(r.below(30));
        Builder hold(named("hold", key) + " " + std::to_string(ticks) + " ticks");
        pc::KeyCode shift = shift_key(r);
        const bool shifted = r.chance(15);
        // Shift goes down before the key and up after it, as in a chord. chord() itself does not
        // fit, because the wait has to come between the key's press and its release.
        if (shifted) hold.press(shift);
        hold.press(key).wait(ticks).release(key);
        if (shifted) hold.release(shift);
        return hold.done();
    }
    if (roll < 870) {
        pc::KeyCode key = kEveryKey[r.below(static_cast<uint32_t>(kEveryKey.size()))];
        // The modifiers may be empty, and the key may itself be one of them. With Left Shift as
        // both, the steps press it twice and release it twice.
        std::vector<pc::KeyCode> modifiers = random_modifiers(r);
        std::string name = "any";
        for (pc::KeyCode modifier : modifiers)
            name.append(" ").append(key_name(modifier)).append("+");
        return Builder(named(name, key)).chord(modifiers, key).done();
    }
    if (roll < 885) {
        pc::KeyCode key = kEveryKey[r.below(static_cast<uint32_t>(kEveryKey.size()))];
        // Pause sends no code when it is let go, so it has no break to stray. Num Lock, which has
        // the same scan code, takes its place.
        if (key.pause) key = plain(sc::kNumLock);
        // A release with no press before it. The other actions let go of what they press, so the
        // key is normally up already when this break arrives.
        return Builder(named("stray break", key)).release(key).done();
    }
    if (roll < 900) {
        pc::KeyCode ctrl = ctrl_key(r);
        pc::KeyCode alt = alt_key(r);
        // The keys that the BIOS treats as more than characters. Scroll Lock's code with Ctrl is
        // Break, and Num Lock's with Ctrl is the BIOS's own pause. The default is the seventh
        // case, Ctrl+Alt+Del.
        switch (r.below(7)) {
            case 0: return Builder("Pause").tap(kPause).done();
            case 1: return Builder("Print Screen").tap(grey(sc::kPrintScreen)).done();
            case 2:
                return Builder("Alt+Print Screen")
                    .chord(std::array{alt}, grey(sc::kPrintScreen))
                    .done();
            case 3:
                return Builder("Ctrl+Break").chord(std::array{ctrl}, plain(sc::kScrollLock)).done();
            case 4: return Builder("Ctrl+C").chord(std::array{ctrl}, plain(sc::kC)).done();
            case 5:
                return Builder("Ctrl+Num Lock").chord(std::array{ctrl}, plain(sc::kNumLock)).done();
            default:
                return Builder("Ctrl+Alt+Del")
                    .chord(std::array{ctrl, alt}, grey(sc::kDelete))
                    .done();
        }
    }
    if (roll < 904) return Builder("Esc").tap(plain(sc::kEsc)).done();
    // The rest: words, so that word echo has something to say.
    Builder word("word");
    std::string name = "word ";
    // Two to seven letters: a draw of 5 gives 7 letters, and with the space that makes 8 taps or
    // 16 steps.
    for (uint32_t i = 0, n = 2 + r.below(6); i < n; ++i) {
        pc::KeyCode key = plain(pick(r, kLetterScans));
        name += key_name(key);
        word.tap(key);
    }
    // The space ends the word, so the next one does not run into it. It is left out of the
    // action's name.
    word.tap(plain(sc::kSpace));
    Action action = word.done();
    action.name = name;
    return action;
}

}  // namespace soak

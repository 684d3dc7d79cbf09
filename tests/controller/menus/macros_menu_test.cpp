// The macros menu and its dialogs, driven by keys that come one at a time
// as the dialogs wait for them (the key prompt empties the buffer first):
// what Revise, the editor, Duplicate, Erase and Identify leave in the table
// and show in the box.

#include "controller/menus/macros_menu.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "controller/core/resident.h"
#include "controller/commands/command_numbers.h"
#include "controller/keyboard/macros.h"
#include "controller/keyboard/mode_commands.h"
#include "controller/menus/macro_editor.h"
#include "tests/controller/menus/menus_test_support.h"

namespace controller {
namespace {

using namespace controller::testing;

using Pair = std::pair<uint8_t, uint8_t>;  // (character, scan)

// A key as the prompt captures it: (modifier byte, scan code).
constexpr pc::KeyWord captured(uint8_t modifier, uint8_t scan) {
    // The modifier sits where letter() puts the character. With modifier 0 the word is the same as
    // the BIOS word for a function key, so captured(0, kF5) is also a plain F5.
    return pc::key_word(scan, modifier);
}
// Ctrl+Shift with a key, as a menu receives it.
constexpr pc::KeyWord ctrl_shift(uint8_t scan) {
    // The 0xFE in the character's place keeps these apart from the plain keys: kSave has Enter's
    // scan code 0x1C, but the editor stores a plain Enter as a macro key and takes kSave as its
    // command to finish.
    return pc::key_word(scan, 0xFE);
}
// A letter key as the application gets it.
constexpr pc::KeyWord letter(char c) {
    constexpr uint8_t kScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Setting bit 0x20 folds capitals to small letters for the lookup alone: 'B' and 'b' both give
    // index 1 and scan 0x30, while the character byte keeps its case. The argument must be a
    // letter A to Z or a to z, since anything else would index outside the table.
    return pc::key_word(kScans[(c | 0x20) - 'a'], static_cast<uint8_t>(c));
}
constexpr uint8_t kF5 = 0x3F;
constexpr uint8_t kF6 = 0x40;
constexpr uint8_t kF7 = 0x41;
constexpr uint8_t kM = 0x32;
constexpr uint8_t kF1 = 0x3B;
constexpr pc::KeyWord kF5Key = captured(0, kF5);
constexpr pc::KeyWord kSave = ctrl_shift(0x1C);     // Ctrl+Shift+Enter
constexpr pc::KeyWord kDiscard = ctrl_shift(0x01);  // Ctrl+Shift+Esc
constexpr pc::KeyWord kCsHome = ctrl_shift(0x47);
constexpr pc::KeyWord kCsEnd = ctrl_shift(0x4F);
constexpr pc::KeyWord kCsLeft = ctrl_shift(0x4B);
constexpr pc::KeyWord kCsRight = ctrl_shift(0x4D);
constexpr pc::KeyWord kCsBackspace = ctrl_shift(0x0E);
constexpr pc::KeyWord kCsDel = ctrl_shift(0x53);
constexpr pc::KeyWord kCsIns = ctrl_shift(0x52);
constexpr pc::KeyWord kCsPgUp = ctrl_shift(0x49);

// The keys wait in queue and the idle hook passes them to the BIOS buffer singly. Filling the
// buffer beforehand, as the Frames tests do, would not work here, because the key prompt would
// throw the waiting keys away.
class MacrosMenu : public ::testing::Test {
protected:
    void SetUp() override {
        pc.clear_screen();
        pc.resident.menu_session.open = 1;
        pc.watch.each = [this](pc::Machine& machine) {
            // Other kinds of idling are passed over, so a key arrives when the program is really
            // waiting for one. The check for an empty buffer on the next line keeps a second key
            // from being stored before the first is read.
            if (machine.idle_reason() != pc::IdleReason::kKeyWait) return;
            if (queue.empty() || pc::peek_key(machine.memory).has_value()) return;
            pc::store_key(machine.memory, queue.front());
            queue.pop_front();
        };
    }
    // The hook uses queue, which is declared after pc and therefore destroyed before it. Removing
    // the hook here means that it cannot run while the members are being taken down.
    void TearDown() override { pc.watch.each = nullptr; }

    // The macros menu with these keys, each given when the menu waits for
    // one; returns what the menu returned.
    int menu(std::initializer_list<pc::KeyWord> keys) {
        // Assigning replaces whatever an earlier call left. An unread key means that a dialog
        // closed sooner than the test assumed, so the queue must be empty afterwards.
        queue.assign(keys.begin(), keys.end());
        const int result = static_cast<int>(macros_menu(pc.resident));
        EXPECT_TRUE(queue.empty()) << queue.size() << " keys not read";
        return result;
    }

    // A macro put in the table as the recorder would leave it.
    void define(uint8_t modifier, uint8_t scan, std::vector<Pair> keys) {
        // The record is zero-filled first, so the bytes after quiet off are the end mark and
        // padding. For one key the layout is bytes 0 and 1 the macro's own key, 2 and 3 quiet on,
        // 4 and 5 the key, 6 and 7 quiet off. The caller must not pass more keys than fit.
        std::array<uint8_t, kMacroRecordSize> record{};
        record[0] = modifier;
        record[1] = scan;
        record[2] = kCommandMarker;
        record[3] = command::kQuietOn;
        size_t at = 4;
        for (auto [character, key_scan] : keys) {
            record[at++] = character;
            record[at++] = key_scan;
        }
        record[at++] = kCommandMarker;
        record[at++] = command::kQuietOff;
        macro_store(pc.resident, record.data());
    }
    // The keys of a macro between its quiet-section pairs; checks the
    // record's frame (quiet on, quiet off, the end, zeros after).
    std::vector<Pair> keys_of(uint8_t modifier, uint8_t scan) {
        const uint8_t* record = macro_find(pc.resident, modifier, scan);
        // The 0xEE pair is expected by no test, so a missing macro shows up as a mismatch and is
        // not confused with a macro that holds no keys.
        if (record == nullptr) return {{0xEE, 0xEE}};
        EXPECT_EQ(record[0], modifier);
        EXPECT_EQ(record[1], scan);
        EXPECT_EQ(Pair(record[2], record[3]), Pair(kCommandMarker, command::kQuietOn));
        std::vector<Pair> keys;
        size_t at = 4;
        // Both bytes must match to end the loop. A stored command key such as {kCommandMarker,
        // 0x48} shares the marker and is still collected as one of the macro's keys.
        while (!(record[at] == kCommandMarker && record[at + 1] == command::kQuietOff)) {
            keys.emplace_back(record[at], record[at + 1]);
            at += 2;
        }
        EXPECT_EQ(Pair(record[at + 2], record[at + 3]), Pair(0, 0));
        // Bytes left over from a longer macro stored in the same slot would be found here.
        for (size_t rest = at + 4; rest < kMacroRecordSize; ++rest)
            EXPECT_EQ(record[rest], 0) << "byte " << rest;
        return keys;
    }
    int count() const { return pc.resident.settings.general.macro_count; }
    // Reads the table by position without macro_find, which lets the erase test see where a record
    // lies. An empty slot gives (0, 0).
    Pair slot_key(int slot) const {
        const uint8_t* record =
            pc.resident.settings.macro_table.data() + static_cast<size_t>(slot) * kMacroRecordSize;
        return {record[0], record[1]};
    }
    // Character 0 of this string is screen column 2. MenuFrame's position counts from 1 within the
    // same line, so position 13 is character 12 here.
    std::string item_line() const { return pc.row(1, 2, 76); }

    MenuPc pc;
    std::deque<pc::KeyWord> queue;
};

// Enter is stored as the pair {13, 0x1C} and does not close the editor, so Ctrl+Shift+Enter has
// to. The final Esc belongs to the macros menu. The pair with kCommandMarker shows that a command
// key is recorded like a typed one.
TEST_F(MacrosMenu, ReviseOfANewKeyStoresTheTypedKeysAndPutsTheMacrosSettingBack) {
    pc.resident.settings.general.macros_enabled = 1;
    EXPECT_EQ(menu({typed('R'), kF5Key, letter('a'), letter('b'), kEnterKey,
                    pc::key_word(0x48, kCommandMarker), kSave, kEscKey}),
              0);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(keys_of(0, kF5),
              (std::vector<Pair>{{'a', 0x1E}, {'b', 0x30}, {13, 0x1C}, {kCommandMarker, 0x48}}));
    EXPECT_EQ(pc.resident.settings.general.macros_enabled, 1);
}

// The third list types a key and deletes it again: saving then finds no keys, which must count the
// same as never having typed any. Since each round leaves the table empty, the next one starts
// with a new key again.
TEST_F(MacrosMenu, ReviseOfANewKeyLeftEmptyOrAbandonedCreatesNothing) {
    for (std::initializer_list<pc::KeyWord> keys :
         {std::initializer_list<pc::KeyWord>{typed('R'), kF5Key, kSave, kEscKey},
          std::initializer_list<pc::KeyWord>{typed('R'), kF5Key, letter('a'), kDiscard, kEscKey},
          std::initializer_list<pc::KeyWord>{typed('R'), kF5Key, letter('a'), kCsBackspace, kSave,
                                             kEscKey}}) {
        EXPECT_EQ(menu(keys), 0);
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(macro_find(pc.resident, 0, kF5), nullptr);
    }
}

TEST_F(MacrosMenu, TheEditorsCtrlShiftKeysMoveDeleteAndOverstrike) {
    struct Case {
        const char* what;
        std::vector<pc::KeyWord> keys;
        std::vector<Pair> result;
        int beeps;
    };
    const Pair a{'a', 0x1E}, b{'b', 0x30}, c{'c', 0x2E}, x{'x', 0x2D};
    // The editor opens with the position after the last key, so x alone is appended. One Left puts
    // it on c, so Backspace there removes b. In overstrike the position moves on after a key: from
    // Home, two x's replace a and then b. At the end there is nothing to replace and the key is
    // added.
    const std::vector<Case> cases{
        {"typed at the end", {letter('x')}, {a, b, c, x}, 0},
        {"inserted at the first cell", {kCsHome, letter('x')}, {x, a, b, c}, 0},
        {"inserted before the last", {kCsLeft, letter('x')}, {a, b, x, c}, 0},
        {"Backspace deletes before", {kCsLeft, kCsBackspace}, {a, c}, 0},
        {"Del deletes the current", {kCsHome, kCsRight, kCsDel}, {a, c}, 0},
        {"overstrike replaces", {kCsIns, kCsHome, letter('x'), letter('x')}, {x, x, c}, 0},
        {"overstrike at the end appends", {kCsIns, letter('x')}, {a, b, c, x}, 0},
        {"Left at the first cell beeps", {kCsHome, kCsLeft}, {a, b, c}, 1},
        {"Right at the end beeps", {kCsRight}, {a, b, c}, 1},
        {"Del at the end beeps", {kCsDel}, {a, b, c}, 1},
        {"Backspace at the first beeps", {kCsHome, kCsBackspace}, {a, b, c}, 1},
        {"other Ctrl+Shift keys beep", {kCsPgUp}, {a, b, c}, 1},
        {"End after Home appends", {kCsHome, kCsEnd, letter('x')}, {a, b, c, x}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The table, its count and the index are emptied together, because a stale entry in one of
        // them could make the previous case's macro seem to exist.
        pc.resident.settings.macro_table.fill(0);
        pc.resident.settings.general.macro_count = 0;
        pc.resident.macros.index.fill(0);
        define(0, kF5, {a, b, c});
        queue.assign({typed('R'), kF5Key});
        queue.insert(queue.end(), test.keys.begin(), test.keys.end());
        queue.insert(queue.end(), {kSave, kEscKey});
        // Reading the beep count also resets it, so this call drops earlier beeps and the later
        // one reports those of this case alone.
        pc.menu_beeps();
        EXPECT_EQ(static_cast<int>(macros_menu(pc.resident)), 0);
        EXPECT_TRUE(queue.empty());
        EXPECT_EQ(pc.menu_beeps(), test.beeps);
        EXPECT_EQ(keys_of(0, kF5), test.result);
        EXPECT_EQ(count(), 1);
    }
}

// Without the discard these keys would leave q alone in the macro. Both the deletion and the typed
// key have to be dropped.
TEST_F(MacrosMenu, CtrlShiftEscLeavesTheMacroAsItWas) {
    define(0, kF5, {{'a', 0x1E}});
    EXPECT_EQ(menu({typed('R'), kF5Key, kCsHome, kCsDel, letter('q'), kDiscard, kEscKey}), 0);
    EXPECT_EQ(keys_of(0, kF5), (std::vector<Pair>{{'a', 0x1E}}));
}

// A macro that plays into the editor ends its quiet section there: its last
// key, quiet off, is not typed into the macro being revised, and the keys
// typed after it are the user's again instead of being refused.
TEST_F(MacrosMenu, AMacroPlayingIntoTheEditorEndsItsQuietSectionThere) {
    quiet_on(pc.resident);
    // This has the same shape as the {kCommandMarker, 0x48} key that Revise stores. The command
    // number alone makes the editor act on it instead of recording it.
    const pc::KeyWord quiet_off_key = pc::key_word(command::kQuietOff, kCommandMarker);
    EXPECT_EQ(menu({typed('R'), kF5Key, letter('a'), quiet_off_key, kSave, kEscKey}), 0);
    EXPECT_EQ(pc.resident.modes.no_interrupt_mode, 0);
    EXPECT_EQ(keys_of(0, kF5), (std::vector<Pair>{{'a', 0x1E}}));
}

TEST_F(MacrosMenu, TwentyFiveKeysRefuseAnInsertButTakeAnOverstrike) {
    std::vector<Pair> full(kMacroKeysMaximum, Pair{'a', 0x1E});
    define(0, kF5, full);
    pc.menu_beeps();
    // The first z is refused at the end and the second at the first cell, as either would make a
    // twenty-sixth key. A refused key does not move the position, so after Ctrl+Shift+Ins the
    // third z replaces the first cell and the length stays the same.
    EXPECT_EQ(menu({typed('R'), kF5Key, letter('z'), kCsHome, letter('z'), kCsIns, letter('z'),
                    kSave, kEscKey}),
              0);
    EXPECT_EQ(pc.menu_beeps(), 2) << "at the end and inserting at the first cell";
    std::vector<Pair> expected = full;
    expected[0] = {'z', 0x2C};
    EXPECT_EQ(keys_of(0, kF5), expected);
}

TEST_F(MacrosMenu, TheEditorShowsTheKeysAsWordsAndSaysWhatIsTyped) {
    define(0, kF5, {{'a', 0x1E}, {13, 0x1C}, {0, 0x3B}, {32, 0x39}, {1, 0x1E}});
    queue.assign({typed('R'), kF5Key});
    // This replaces the fixture's hook, since the box must be looked at while the editor is
    // waiting. The queue first runs dry when R and F5 have been read, which is that moment. The
    // flag makes the check run once, and the remaining keys are queued after it.
    pc.watch.each = [this, seen = false](pc::Machine& machine) mutable {
        if (machine.idle_reason() != pc::IdleReason::kKeyWait) return;
        if (pc::peek_key(machine.memory).has_value()) return;
        if (queue.empty() && !seen) {
            seen = true;
            // The editor waits for its first key.
            EXPECT_EQ(item_line().substr(0, 40), "Enter macro:  a Enter F1 Sp ^A          ");
            EXPECT_EQ(pc.row(2, 2, 50).substr(0, 42), "Insert  use ctrl-shift arrow keys to edit ");
            queue.assign({kCsIns, letter('q'), kDiscard, kEscKey});
        }
        if (queue.empty()) return;
        pc::store_key(machine.memory, queue.front());
        queue.pop_front();
    };
    pc.spoken();
    EXPECT_EQ(static_cast<int>(macros_menu(pc.resident)), 0);
    const std::vector<std::string> said = pc.spoken();
    // The leading space is part of the spoken text, so a search for "q" alone would not find it.
    EXPECT_NE(std::find(said.begin(), said.end(), " q"), said.end())
        << "the typed key is said: " << ::testing::PrintToString(said);
}

TEST_F(MacrosMenu, CtrlShiftPad5SaysTheCurrentKeyAndAQuickSecondPressSwitchesSpelling) {
    define(0, kF5, {{'a', 0x1E}, {0, 0x3B}});
    const pc::KeyWord pad5 = ctrl_shift(0x4C);
    pc.resident.text.phonetic_flag = 0;
    pc.spoken();
    EXPECT_NE(menu({typed('R'), kF5Key, kCsLeft, pad5, kDiscard, kAltXKey}), 0);
    EXPECT_EQ(pc.resident.text.phonetic_flag, 0) << "one press only says it";
    std::vector<std::string> said = pc.spoken();
    // Two keys account for the two F1s: Left, which moves onto the cell, and pad 5, which repeats
    // it.
    EXPECT_EQ(std::count(said.begin(), said.end(), "F1"), 2) << ::testing::PrintToString(said);
    // Forty ticks are about 2.2 seconds at the PC's 18.2 ticks a second. Without the pause, the
    // press in the first menu could count as the first half of a quick pair and upset the
    // switching below.
    pc.pass_ticks(40);
    // Alt-X leaves without the echo of a character, which would end the
    // spelling again.
    EXPECT_NE(menu({typed('R'), kF5Key, pad5, pad5, kDiscard, kAltXKey}), 0);
    EXPECT_EQ(pc.resident.text.phonetic_flag, kFlagOn);
    EXPECT_EQ(keys_of(0, kF5), (std::vector<Pair>{{'a', 0x1E}, {0, 0x3B}})) << "nothing typed";
}

TEST_F(MacrosMenu, DuplicateCopiesTheMacroToANewKey) {
    define(0, kF5, {{'a', 0x1E}, {'b', 0x30}});
    // The source key is asked for first and the new key second. The source must still hold its
    // keys afterwards, as this is a copy and not a move.
    EXPECT_EQ(menu({typed('D'), kF5Key, captured(kModifierAlt, kM), kEscKey}), 0);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(keys_of(kModifierAlt, kM), (std::vector<Pair>{{'a', 0x1E}, {'b', 0x30}}));
    EXPECT_EQ(keys_of(0, kF5), (std::vector<Pair>{{'a', 0x1E}, {'b', 0x30}}));
}

TEST_F(MacrosMenu, DuplicateRefusesAnUndefinedSourceADefinedTargetAndAFullTable) {
    define(0, kF5, {{'a', 0x1E}});
    define(0, kF6, {{'b', 0x30}});
    pc.menu_beeps();
    // F7 has no macro: the message, and back in the menu.
    EXPECT_EQ(menu({typed('D'), captured(0, kF7), kEscKey}), 0);
    EXPECT_EQ(pc.menu_beeps(), 1);
    EXPECT_EQ(menu({typed('D'), kF5Key, captured(0, kF6), kEscKey}), 0);
    EXPECT_EQ(pc.menu_beeps(), 1);
    EXPECT_EQ(keys_of(0, kF6), (std::vector<Pair>{{'b', 0x30}}));
    // Two macros exist already. Each pass uses a new scan code with Alt, so count() grows by one
    // until the table is full; storing under a key already defined would not bring the loop nearer
    // its end.
    for (uint8_t scan = 0x10; count() < static_cast<int>(kMacroRecords); ++scan)
        define(kModifierAlt, scan, {{'a', 0x1E}});
    EXPECT_EQ(menu({typed('D'), kF5Key, captured(0, kF7), kEscKey}), 0);
    EXPECT_EQ(pc.menu_beeps(), 1);
    EXPECT_EQ(macro_find(pc.resident, 0, kF7), nullptr);
    EXPECT_EQ(count(), static_cast<int>(kMacroRecords));
    // Revise of a new key is refused as well; an existing one still opens.
    EXPECT_EQ(menu({typed('R'), captured(0, kF7), kEscKey}), 0);
    EXPECT_EQ(pc.menu_beeps(), 1);
    EXPECT_EQ(macro_find(pc.resident, 0, kF7), nullptr);
    EXPECT_EQ(menu({typed('R'), kF5Key, letter('z'), kSave, kEscKey}), 0);
    EXPECT_EQ(keys_of(0, kF5), (std::vector<Pair>{{'a', 0x1E}, {'z', 0x2C}}));
}

// Slots holding F5, F6, F7 become F7, F6, empty: the last record fills the gap, so the used slots
// stay together but their order changes. Lookup has to follow the moved record, which the keys
// read for F7 confirm.
TEST_F(MacrosMenu, EraseOfTheFirstOfThreeMovesTheThirdIntoItsSlot) {
    define(0, kF5, {{'a', 0x1E}});
    define(0, kF6, {{'b', 0x30}});
    define(0, kF7, {{'c', 0x2E}});
    EXPECT_EQ(menu({typed('E'), kF5Key, kEscKey}), 0);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(slot_key(0), Pair(0, kF7));
    EXPECT_EQ(slot_key(1), Pair(0, kF6));
    EXPECT_EQ(slot_key(2), Pair(0, 0));
    EXPECT_EQ(macro_find(pc.resident, 0, kF5), nullptr);
    EXPECT_EQ(keys_of(0, kF7), (std::vector<Pair>{{'c', 0x2E}}));
}

// Unlike Duplicate, Erase keeps its prompt open after the beep, so F6 is taken as the key to erase
// and not as a menu choice.
TEST_F(MacrosMenu, EraseOfAnUndefinedKeyAsksAgain) {
    define(0, kF6, {{'b', 0x30}});
    pc.menu_beeps();
    EXPECT_EQ(menu({typed('E'), kF5Key, captured(0, kF6), kEscKey}), 0);
    EXPECT_EQ(pc.menu_beeps(), 1);
    EXPECT_EQ(count(), 0);
}

TEST_F(MacrosMenu, TheKeyPromptGoesBackOnCtrlShiftUpAndLeavesOnCtrlShiftEsc) {
    define(0, kF5, {{'a', 0x1E}});
    const pc::KeyWord back = captured(kModifierCtrl | kModifierShift, 0x48);
    const pc::KeyWord leave = captured(kModifierCtrl | kModifierLeftShift, 0x01);
    for (uint8_t letter : {'R', 'D', 'E'}) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(menu({typed(static_cast<char>(letter)), back, kEscKey}), 0);
        EXPECT_NE(menu({typed(static_cast<char>(letter)), leave}), 0);
    }
    // At the second prompt, going back returns to the menu and not to the first prompt. A single
    // Esc then leaves the menu, whereas a key prompt would have taken that Esc as the name of a
    // macro.
    EXPECT_EQ(menu({typed('D'), kF5Key, back, kEscKey}), 0);
    EXPECT_NE(menu({typed('D'), kF5Key, leave}), 0);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(keys_of(0, kF5), (std::vector<Pair>{{'a', 0x1E}}));
}

TEST_F(MacrosMenu, TheKeyPromptDropsKeysTypedAheadAndTakesEscAsAMacroKey) {
    pc.type("zz");
    // Scan code 0x01 without a modifier is plain Esc. At the prompt it names a macro like other
    // keys, which is why leaving the prompt takes Ctrl+Shift as well.
    EXPECT_EQ(menu({typed('R'), captured(0, 0x01), letter('a'), kSave, kEscKey}), 0);
    EXPECT_EQ(keys_of(0, 0x01), (std::vector<Pair>{{'a', 0x1E}}));
}

TEST_F(MacrosMenu, IdentifyWithNoMacrosShowsOnlyThePromptAndRightBeeps) {
    pc.menu_beeps();
    queue.assign({typed('I')});
    pc.watch.each = [this, step = 0](pc::Machine& machine) mutable {
        if (machine.idle_reason() != pc::IdleReason::kKeyWait) return;
        // While queued keys remain, this branch feeds them and returns. Execution gets past it
        // when the queue and the buffer are both empty, which first happens once Identify is
        // showing its line.
        if (pc::peek_key(machine.memory).has_value() || !queue.empty()) {
            if (!queue.empty() && !pc::peek_key(machine.memory).has_value()) {
                pc::store_key(machine.memory, queue.front());
                queue.pop_front();
            }
            return;
        }
        if (step++ == 0) {
            // The prompt takes 12 characters and the 64 blanks fill the rest of the 76-column
            // line, so a stray name would be noticed.
            EXPECT_EQ(item_line(), std::string("Macro keys: ") + std::string(64, ' '));
            EXPECT_EQ(pc.row(2, 2, 49), "Use left and right arrow keys to identify macros ");
            queue.assign({kRightKey, kLeftKey, kEscKey, kEscKey});
        }
    };
    EXPECT_EQ(static_cast<int>(macros_menu(pc.resident)), 0);
    // With no names to move along, Right and Left beep once each.
    EXPECT_EQ(pc.menu_beeps(), 2);
}

TEST_F(MacrosMenu, IdentifyListsTheKeysInTableOrderAndMovesAlongThem) {
    define(kModifierAlt, kM, {{'a', 0x1E}});
    define(kModifierShift, kF1, {{'a', 0x1E}});
    define(kModifierYaro, 0x02, {{'a', 0x1E}});
    std::vector<std::pair<int, int>> selections;
    queue.assign({typed('I')});
    pc.watch.each = [this, &selections, step = 0](pc::Machine& machine) mutable {
        if (machine.idle_reason() != pc::IdleReason::kKeyWait) return;
        if (pc::peek_key(machine.memory).has_value()) return;
        if (queue.empty() && step == 0) {
            step = 1;
            EXPECT_EQ(item_line().substr(0, 34), "Macro keys: alt M shift F1 zero 1 ");
            // The third Right is already on the last name and beeps. The key with scan 0x73 moves
            // left just as the Left key does, from 28 to 19, so the second plain Left is the one
            // that beeps on the first name.
            queue.assign({kRightKey, kRightKey, kRightKey, pc::key_word(0x73, 0), kLeftKey,
                          kLeftKey, kAltXKey});
        }
        // The letter U begins Identify's help line, which keeps waits in the macros menu out of
        // the list. The selection is noted before the next key is fed, so each entry shows the
        // effect of the key before it.
        if (step == 1 && pc.resident.menus.frame.help_line[0] == 'U')
            selections.emplace_back(pc.resident.menus.frame.position,
                                    pc.resident.menus.frame.length);
        if (queue.empty()) return;
        pc::store_key(machine.memory, queue.front());
        queue.pop_front();
    };
    pc.menu_beeps();
    EXPECT_NE(static_cast<int>(macros_menu(pc.resident)), 0) << "Alt-X leaves all menus";
    // The prompt takes 12 characters, so the first name starts at 13. Each name is followed by one
    // blank: 13 + 5 + 1 = 19 and 19 + 8 + 1 = 28.
    EXPECT_EQ(pc.menu_beeps(), 2) << "Right on the last name, Left on the first";
    // alt M at 13 (length 5), shift F1 at 19 (8), zero 1 at 28 (6).
    EXPECT_EQ(selections, (std::vector<std::pair<int, int>>{
                              {13, 5}, {19, 8}, {28, 6}, {28, 6}, {19, 8}, {13, 5}, {13, 5}}));
}

TEST_F(MacrosMenu, LongMacrosScrollSoThatTheCurrentKeyIsShown) {
    // Twenty-five keys " !F1" to " !F7" over and over do not fit in the line.
    std::vector<Pair> keys;
    // The scan codes run from 0x54 to 0x5A and repeat. The last key has i = 24, and 24 % 7 = 3
    // gives 0x57, shown as !F4. Twenty-five cells of four characters need 100 columns, more than
    // the line has.
    for (int i = 0; i < kMacroKeysMaximum; ++i)
        keys.emplace_back(0, static_cast<uint8_t>(0x54 + i % 7));
    define(0, kF5, keys);
    struct Shown {
        std::string line;
        std::string selected;
    };
    std::vector<Shown> shown;
    queue.assign({typed('R'), kF5Key, kCsEnd, kCsLeft, kCsHome, kDiscard, kEscKey});
    // The fixture's hook is copied and called at the end of the new one. The line is therefore
    // recorded before the next key changes it, and the key feeding stays the same.
    auto feed = pc.watch.each;
    pc.watch.each = [this, &shown, feed](pc::Machine& machine) {
        const MenuFrame& frame = pc.resident.menus.frame;
        if (machine.idle_reason() == pc::IdleReason::kKeyWait &&
            !pc::peek_key(machine.memory).has_value() && frame.help_line[0] == 'I') {
            const std::string line = item_line();
            shown.push_back({line, line.substr(frame.position - 1u, frame.length)});
        }
        feed(machine);
    };
    EXPECT_EQ(static_cast<int>(macros_menu(pc.resident)), 0);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].line.substr(0, 22), "Enter macro:  !F1 !F2 ");
    EXPECT_EQ(shown[0].selected, "!F1") << "on the first cell when the keys do not fit";
    for (const Shown& s : shown) EXPECT_LE(s.line.find_last_not_of(' ') + 1, 74u) << s.line;
    EXPECT_EQ(shown[1].selected, " ") << "after the last cell";
    EXPECT_NE(shown[1].line, shown[0].line) << "the shown keys moved forward";
    // The last nonblank character is the 4 of !F4. Going back seven from it and taking eight gives
    // the last two cells with their leading blanks.
    EXPECT_EQ(shown[1].line.substr(shown[1].line.find_last_not_of(' ') - 7, 8), " !F3 !F4")
        << "the last key shown: " << shown[1].line;
    // Left from the end lands on the last key, which is already in view, so the line must not
    // scroll.
    EXPECT_EQ(shown[2].selected, "!F4");
    EXPECT_EQ(shown[2].line, shown[1].line);
    EXPECT_EQ(shown[3].line, shown[0].line) << "Home shows the first cell again";
    EXPECT_EQ(shown[3].selected, "!F1");
}

}  // namespace
}  // namespace controller

/*
 * Checks the default key map cell by cell: which command or ordinary key each scan code gives in
 * each of seven modifier columns. The expected cells stand in two hand-written lists; one test
 * looks up what they name, and another requires the other cells to be zero, apart from the lock
 * rows and the keypad's home-row cells, which have tests of their own. The last tests cover
 * lookups in a changed copy, lookups out of range, and the split of a cell into its two bytes.
 * Adding a default key means adding a row here, or the test for unmapped keys fails.
 */
#include "controller/keyboard/key_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <utility>

#include "controller/commands/command_numbers.h"
#include "pc/scan_codes.h"

namespace controller {
namespace {

namespace cmd = command;
namespace key = pc::scan_code;

// A cell as the map stores it: a command token (the marker, then the
// command), or an ordinary key word for the application.
constexpr uint16_t token(uint8_t command) {
    // The marker 0xFF fills the high byte, where an ordinary cell has its character: command 5
    // becomes 0xFF05. The key words in the BIOS buffer have the two bytes the other way round.
    return static_cast<uint16_t>(0xFF00 | command);
}
// Character high, scan code low: character 0 with scan code 0x48 gives 0x0048. The shift binds
// tighter than the "or", so no further brackets are needed.
constexpr uint16_t key_word(uint8_t character, uint8_t scan) {
    return static_cast<uint16_t>(character << 8 | scan);
}

// Column indexes into a row of the map. They must stay in step with the map's own column order,
// since the tests pass them straight to keymap_cell and also run plain loops from 0 to 6.
constexpr uint8_t kPlain = 0, kYaro = 1, kCtrl = 2, kAlt = 3, kShift = 4, kHomeRow = 5,
                  kKeypadLayer = 6;

// One expected cell. The key text is used only in failure messages; scan and column are what
// select the cell.
struct CellCase {
    const char* key;
    uint8_t scan;
    uint8_t column;
    uint16_t cell;  // character in the high byte, scan code or command in the low byte
};

// Every default key of the command table, as the table lists it.
constexpr CellCase kCommandKeys[] = {
    {"YARO+6", key::k6, kYaro, token(cmd::kFieldToggle)},
    {"YARO+P", key::kP, kYaro, token(cmd::kRouteYaroToPc)},
    {"YARO+keypad -", key::kKeypadMinus, kYaro, token(cmd::kRouteYaroToPc)},
    {"YARO+;", key::kSemicolon, kYaro, token(cmd::kRoutePcToYaro)},
    {"YARO+keypad +", key::kKeypadPlus, kYaro, token(cmd::kRoutePcToYaro)},
    {"keypad 1", key::kEnd, kPlain, token(cmd::kEndOfLine)},
    {"home-row M", key::kM, kHomeRow, token(cmd::kEndOfLine)},
    {"keypad 7", key::kHome, kPlain, token(cmd::kStartOfLine)},
    {"home-row U", key::kU, kHomeRow, token(cmd::kStartOfLine)},
    {"keypad 9", key::kPageUp, kPlain, token(cmd::kPageUp)},
    {"home-row O", key::kO, kHomeRow, token(cmd::kPageUp)},
    {"keypad 3", key::kPageDown, kPlain, token(cmd::kPageDown)},
    {"home-row .", key::kPeriod, kHomeRow, token(cmd::kPageDown)},
    {"YARO+4", key::k4, kYaro, token(cmd::kMacrosToggle)},
    {"Ctrl+/", key::kSlash, kCtrl, token(cmd::kMenu)},
    {"Ctrl+Ins", key::kInsert, kCtrl, token(cmd::kMenu)},
    {"keypad 4", key::kLeft, kPlain, token(cmd::kPriorCharacter)},
    {"home-row J", key::kJ, kHomeRow, token(cmd::kPriorCharacter)},
    {"YARO+U", key::kU, kYaro, token(cmd::kSayUpToCursor)},
    {"YARO+keypad 7", key::kHome, kYaro, token(cmd::kSayUpToCursor)},
    {"YARO+1", key::k1, kYaro, token(cmd::kHelpMode)},
    {"YARO+3", key::k3, kYaro, token(cmd::kPassKeyThrough)},
    {"YARO+5", key::k5, kYaro, token(cmd::kSayEnhancement)},
    {"Backspace", key::kBackspace, kPlain, token(cmd::kBackspace)},
    {"home-row Backspace", key::kBackspace, kHomeRow, token(cmd::kBackspace)},
    {"YARO+7", key::k7, kYaro, token(cmd::kChangeRoute)},
    {"keypad 6", key::kRight, kPlain, token(cmd::kNextCharacter)},
    {"home-row L", key::kL, kHomeRow, token(cmd::kNextCharacter)},
    {"YARO+J", key::kJ, kYaro, token(cmd::kPriorWord)},
    {"YARO+keypad 4", key::kLeft, kYaro, token(cmd::kPriorWord)},
    {"YARO+L", key::kL, kYaro, token(cmd::kNextWord)},
    {"YARO+keypad 6", key::kRight, kYaro, token(cmd::kNextWord)},
    {"keypad 8", key::kUp, kPlain, token(cmd::kPriorLine)},
    {"home-row I", key::kI, kHomeRow, token(cmd::kPriorLine)},
    {"keypad 2", key::kDown, kPlain, token(cmd::kNextLine)},
    {"home-row ,", key::kComma, kHomeRow, token(cmd::kNextLine)},
    {"keypad Del", key::kDelete, kPlain, token(cmd::kPosition)},
    {"home-row /", key::kSlash, kHomeRow, token(cmd::kPosition)},
    {"keypad +", key::kKeypadPlus, kPlain, token(cmd::kPcCursor)},
    {"home-row ;", key::kSemicolon, kHomeRow, token(cmd::kPcCursor)},
    {"keypad -", key::kKeypadMinus, kPlain, token(cmd::kYaroCursor)},
    {"home-row P", key::kP, kHomeRow, token(cmd::kYaroCursor)},
    {"YARO+M", key::kM, kYaro, token(cmd::kReadLineOne)},
    {"YARO+keypad 1", key::kEnd, kYaro, token(cmd::kReadLineOne)},
    {"YARO+.", key::kPeriod, kYaro, token(cmd::kReadLineTwentyFive)},
    {"YARO+keypad 3", key::kPageDown, kYaro, token(cmd::kReadLineTwentyFive)},
    {"YARO+9", key::k9, kYaro, token(cmd::kMonitor)},
    {"Alt+keypad Del", key::kDelete, kAlt, token(cmd::kDelete)},
    {"YARO+0", key::k0, kYaro, token(cmd::kEmulation)},
    {"YARO+/", key::kSlash, kYaro, token(cmd::kInactivePosition)},
    {"YARO+keypad Del", key::kDelete, kYaro, token(cmd::kInactivePosition)},
    {"YARO+O", key::kO, kYaro, token(cmd::kSayFromCursor)},
    {"YARO+keypad 9", key::kPageUp, kYaro, token(cmd::kSayFromCursor)},
    {"YARO+I", key::kI, kYaro, token(cmd::kSayLine)},
    {"YARO+keypad 8", key::kUp, kYaro, token(cmd::kSayLine)},
    {"YARO+K", key::kK, kYaro, token(cmd::kSayWordOrSpell)},
    {"YARO+keypad 5", key::kKeypad5, kYaro, token(cmd::kSayWordOrSpell)},
    {"keypad 5", key::kKeypad5, kPlain, token(cmd::kSayCharacterOrPhonetic)},
    {"home-row K", key::kK, kHomeRow, token(cmd::kSayCharacterOrPhonetic)},
    {"YARO+,", key::kComma, kYaro, token(cmd::kSayAll)},
    {"YARO+keypad 2", key::kDown, kYaro, token(cmd::kSayAll)},
    // Home-row letters and punctuation without a reading function: "not used ".
    {"home-row Q", key::kQ, kHomeRow, token(cmd::kNotUsed)},
    {"home-row W", key::kW, kHomeRow, token(cmd::kNotUsed)},
    {"home-row E", key::kE, kHomeRow, token(cmd::kNotUsed)},
    {"home-row R", key::kR, kHomeRow, token(cmd::kNotUsed)},
    {"home-row T", key::kT, kHomeRow, token(cmd::kNotUsed)},
    {"home-row Y", key::kY, kHomeRow, token(cmd::kNotUsed)},
    {"home-row [", key::kLeftBracket, kHomeRow, token(cmd::kNotUsed)},
    {"home-row ]", key::kRightBracket, kHomeRow, token(cmd::kNotUsed)},
    {"home-row A", key::kA, kHomeRow, token(cmd::kNotUsed)},
    {"home-row S", key::kS, kHomeRow, token(cmd::kNotUsed)},
    {"home-row D", key::kD, kHomeRow, token(cmd::kNotUsed)},
    {"home-row F", key::kF, kHomeRow, token(cmd::kNotUsed)},
    {"home-row G", key::kG, kHomeRow, token(cmd::kNotUsed)},
    {"home-row H", key::kH, kHomeRow, token(cmd::kNotUsed)},
    {"home-row '", key::kApostrophe, kHomeRow, token(cmd::kNotUsed)},
    {"home-row \\", key::kBackslash, kHomeRow, token(cmd::kNotUsed)},
    {"home-row Z", key::kZ, kHomeRow, token(cmd::kNotUsed)},
    {"home-row X", key::kX, kHomeRow, token(cmd::kNotUsed)},
    {"home-row C", key::kC, kHomeRow, token(cmd::kNotUsed)},
    {"home-row V", key::kV, kHomeRow, token(cmd::kNotUsed)},
    {"home-row B", key::kB, kHomeRow, token(cmd::kNotUsed)},
    {"home-row N", key::kN, kHomeRow, token(cmd::kNotUsed)},
};

// Alt with the keypad gives the application ordinary keys, not commands.
constexpr CellCase kAltKeypadKeys[] = {
    {"Alt+keypad 7 Home", key::kHome, kAlt, key_word(0, key::kHome)},
    {"Alt+keypad 8 Up", key::kUp, kAlt, key_word(0, key::kUp)},
    {"Alt+keypad 9 PgUp", key::kPageUp, kAlt, key_word(0, key::kPageUp)},
    {"Alt+keypad -", key::kKeypadMinus, kAlt, key_word('-', key::kKeypadMinus)},
    {"Alt+keypad 4 Left", key::kLeft, kAlt, key_word(0, key::kLeft)},
    {"Alt+keypad 6 Right", key::kRight, kAlt, key_word(0, key::kRight)},
    {"Alt+keypad +", key::kKeypadPlus, kAlt, key_word('+', key::kKeypadPlus)},
    {"Alt+keypad 1 End", key::kEnd, kAlt, key_word(0, key::kEnd)},
    {"Alt+keypad 2 Down", key::kDown, kAlt, key_word(0, key::kDown)},
    {"Alt+keypad 3 PgDn", key::kPageDown, kAlt, key_word(0, key::kPageDown)},
    {"Alt+keypad 0 Ins", key::kInsert, kAlt, key_word(0, key::kInsert)},
};

// Each lock key with the command its row holds. Num Lock's row has one exception, in the Shift
// column, which the lock row test adds itself.
constexpr std::array<std::pair<uint8_t, uint8_t>, 3> kLockRows = {{
    {key::kCapsLock, cmd::kCapsLock},
    {key::kNumLock, cmd::kNumLock},
    {key::kScrollLock, cmd::kScrollLock},
}};

// Lock rows hold commands in several columns but are not in kCommandKeys, so the test for unmapped
// keys has to leave them out. A lock key added to kLockRows must be added here too.
bool is_lock_row(uint8_t scan) {
    return scan == key::kCapsLock || scan == key::kNumLock || scan == key::kScrollLock;
}

TEST(KeyMap, EveryDefaultKeyGivesItsCell) {
    // The key text goes into the message because the line number is the same for all rows of both
    // lists.
    auto check = [](const CellCase& c) {
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, c.scan, c.column), c.cell) << c.key;
    };
    for (const CellCase& c : kCommandKeys) check(c);
    for (const CellCase& c : kAltKeypadKeys) check(c);
}

// No key outside the table is taken from the application.
TEST(KeyMap, KeysNotInTheTableAreUnmapped) {
    std::set<int> listed;
    // Packs scan code and column into one number. The column is below 7, so no two cells share a
    // value: scan 0x48 (72) in column 3 gives 72 * 7 + 3 = 507. The loop below must use the same
    // formula to find a cell again.
    for (const CellCase& c : kCommandKeys) listed.insert(c.scan * 7 + c.column);
    for (const CellCase& c : kAltKeypadKeys) listed.insert(c.scan * 7 + c.column);
    // The set drops duplicates, so it is smaller than the two lists together if a cell appears
    // twice. The check is fatal because two rows for one cell leave it unclear which of them
    // holds.
    ASSERT_EQ(listed.size(), std::size(kCommandKeys) + std::size(kAltKeypadKeys))
        << "a key is listed twice";

    // 0x57 is the last scan code with a row, so this visits 88 rows of 7 columns. An int counter
    // is used, with casts where the lookup wants bytes.
    for (int scan = 0; scan <= 0x57; ++scan) {
        if (is_lock_row(static_cast<uint8_t>(scan))) continue;
        for (int column = 0; column < 7; ++column) {
            if (listed.count(scan * 7 + column)) continue;
            // The keypad's home-row cells repeat its plain ones (tested below).
            if (column == kHomeRow && scan >= key::kHome && scan <= key::kDelete) continue;
            // Zero is the value of an unmapped cell. A stray non-zero cell would mean that a key
            // has been taken from the application without being in the lists above.
            EXPECT_EQ(keymap_cell(kDefaultKeyMap, static_cast<uint8_t>(scan),
                                  static_cast<uint8_t>(column)),
                      0)
                << "scan 0x" << std::hex << scan << " column " << column;
        }
    }
}

// Plain, Shift and keypad-layer cells are pinned exactly. The other columns may hold either the
// row's own command or nothing, as long as enough of them hold it.
TEST(KeyMap, LockRowsHoldTheirCommandInMostColumns) {
    for (auto [scan, command] : kLockRows) {
        SCOPED_TRACE(testing::Message() << "scan 0x" << std::hex << int{scan});
        const uint16_t own = token(command);
        // With Shift, Num Lock switches the keypad layer instead of reporting the lock; the other
        // two rows give the same command with and without Shift.
        const uint16_t with_shift = scan == key::kNumLock ? token(cmd::kKeypadLayer) : own;

        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kPlain), own);
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kShift), with_shift);
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kKeypadLayer), 0);
        int holding = 0;
        for (uint8_t column = 0; column < 7; ++column) {
            uint16_t cell = keymap_cell(kDefaultKeyMap, scan, column);
            // The second half of the condition lets Num Lock's Shift cell count as holding a
            // command although it differs from the row's own. A cell that is neither of these must
            // be zero.
            if (cell == own || (column == kShift && cell == with_shift)) {
                ++holding;
            } else {
                EXPECT_EQ(cell, 0) << "column " << int{column};
            }
        }
        // More than 3 means at least four of the seven columns. Six is the most possible, since
        // the keypad-layer cell was required to be zero above.
        EXPECT_GT(holding, 3);
    }
}

// With the home row on, the keypad must go on giving its plain commands, so the two columns have
// to be changed together for the scan codes from kHome to kDelete. An empty keypad-layer column is
// what leaves the keypad to the application while that layer is on.
TEST(KeyMap, HomeRowColumnRepeatsThePlainKeypadAndKeypadLayerMapsNothing) {
    for (uint8_t scan = key::kHome; scan <= key::kDelete; ++scan)
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kHomeRow),
                  keymap_cell(kDefaultKeyMap, scan, kPlain))
            << "scan 0x" << std::hex << int{scan};
    // Here the lock rows are included: the keypad-layer column is empty for them as well.
    for (uint8_t scan = 0; scan <= 0x57; ++scan)
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kKeypadLayer), 0)
            << "scan 0x" << std::hex << int{scan};
}

TEST(KeyMap, LookupReadsTheGivenCopyAndNothingOutsideIt) {
    // A real copy of the whole map, so the change below must show up in the copy and leave the
    // default as it was. The lookup has to read the map it is given and not the default.
    KeyMap resident_copy = kDefaultKeyMap;
    // Indexed by scan code first, then by column.
    resident_copy[key::kF1][kPlain] = token(cmd::kSayLine);  // F1 made to say the line
    EXPECT_EQ(keymap_cell(resident_copy, key::kF1, kPlain), token(cmd::kSayLine));
    EXPECT_EQ(keymap_cell(kDefaultKeyMap, key::kF1, kPlain), 0);
    EXPECT_EQ(keymap_cell(resident_copy, key::kUp, kPlain), token(cmd::kPriorLine));

    // Only scan codes 0x00..0x57 and columns 0..6 have cells.
    EXPECT_EQ(keymap_cell(resident_copy, 0x58, kPlain), 0);
    // 0xFF is the largest scan code a byte can hold; 0x58 above is the first one past the last
    // row.
    EXPECT_EQ(keymap_cell(resident_copy, 0xFF, kYaro), 0);
    // The column needs its own check. Rows are seven cells wide, so in a contiguous table column 7
    // of one row is the place of column 0 of the next, and a lookup without that check could
    // return the neighbouring key's cell.
    EXPECT_EQ(keymap_cell(resident_copy, key::kUp, 7), 0);
}

TEST(KeyMap, CellBytesSplitAsTheHookInsertsThem) {
    // High byte to AL (the character), low byte to AH (the scan code).
    uint16_t alt_pad_minus = keymap_cell(kDefaultKeyMap, key::kKeypadMinus, kAlt);
    // An ordinary cell: both halves are real key data, and the character must not be mistaken for
    // the command marker.
    EXPECT_EQ(cell_character(alt_pad_minus), '-');
    EXPECT_EQ(cell_scan(alt_pad_minus), key::kKeypadMinus);
    EXPECT_FALSE(cell_is_command(alt_pad_minus));

    // For a command cell the low byte is the command number, so cell_scan returns the command here
    // and not the key's scan code. Callers have to ask cell_is_command before they decide what the
    // low byte means.
    uint16_t pad8 = keymap_cell(kDefaultKeyMap, key::kUp, kPlain);
    EXPECT_TRUE(cell_is_command(pad8));
    EXPECT_EQ(cell_scan(pad8), cmd::kPriorLine);
}

}  // namespace
}  // namespace controller

#include "controller/keyboard/key_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <utility>

namespace controller {
namespace {

// Scan codes of the IBM PC keyboard, by key.
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kCapsLock = 0x3A;
constexpr uint8_t kNumLock = 0x45;
constexpr uint8_t kScrollLock = 0x46;
constexpr uint8_t kPad7 = 0x47, kPad8 = 0x48, kPad9 = 0x49, kPadMinus = 0x4A;
constexpr uint8_t kPad4 = 0x4B, kPad5 = 0x4C, kPad6 = 0x4D, kPadPlus = 0x4E;
constexpr uint8_t kPad1 = 0x4F, kPad2 = 0x50, kPad3 = 0x51, kPad0 = 0x52, kPadDel = 0x53;

constexpr uint8_t kPlain = 0, kYaro = 1, kCtrl = 2, kAlt = 3, kShift = 4, kHomeRow = 5,
                  kKeypadLayer = 6;

struct CellCase {
    const char* key;
    uint8_t scan;
    uint8_t column;
    uint16_t cell;  // character in the high byte, scan code or command in the low byte
};

// Every default key of the command table, as the table lists it.
constexpr CellCase kCommandKeys[] = {
    {"YARO+6", 0x07, kYaro, 0xFF03},
    {"YARO+P", 0x19, kYaro, 0xFF05},
    {"YARO+keypad -", kPadMinus, kYaro, 0xFF05},
    {"YARO+;", 0x27, kYaro, 0xFF06},
    {"YARO+keypad +", kPadPlus, kYaro, 0xFF06},
    {"keypad 1", kPad1, kPlain, 0xFF0A},
    {"home-row M", 0x32, kHomeRow, 0xFF0A},
    {"keypad 7", kPad7, kPlain, 0xFF0B},
    {"home-row U", 0x16, kHomeRow, 0xFF0B},
    {"keypad 9", kPad9, kPlain, 0xFF0C},
    {"home-row O", 0x18, kHomeRow, 0xFF0C},
    {"keypad 3", kPad3, kPlain, 0xFF0D},
    {"home-row .", 0x34, kHomeRow, 0xFF0D},
    {"YARO+4", 0x05, kYaro, 0xFF10},
    {"Ctrl+/", 0x35, kCtrl, 0xFF11},
    {"Ctrl+Ins", kPad0, kCtrl, 0xFF11},
    {"keypad 4", kPad4, kPlain, 0xFF12},
    {"home-row J", 0x24, kHomeRow, 0xFF12},
    {"YARO+U", 0x16, kYaro, 0xFF13},
    {"YARO+keypad 7", kPad7, kYaro, 0xFF13},
    {"YARO+1", 0x02, kYaro, 0xFF14},
    {"YARO+3", 0x04, kYaro, 0xFF15},
    {"YARO+5", 0x06, kYaro, 0xFF16},
    {"Backspace", kBackspace, kPlain, 0xFF18},
    {"home-row Backspace", kBackspace, kHomeRow, 0xFF18},
    {"YARO+7", 0x08, kYaro, 0xFF19},
    {"keypad 6", kPad6, kPlain, 0xFF1E},
    {"home-row L", 0x26, kHomeRow, 0xFF1E},
    {"YARO+J", 0x24, kYaro, 0xFF1F},
    {"YARO+keypad 4", kPad4, kYaro, 0xFF1F},
    {"YARO+L", 0x26, kYaro, 0xFF20},
    {"YARO+keypad 6", kPad6, kYaro, 0xFF20},
    {"keypad 8", kPad8, kPlain, 0xFF21},
    {"home-row I", 0x17, kHomeRow, 0xFF21},
    {"keypad 2", kPad2, kPlain, 0xFF22},
    {"home-row ,", 0x33, kHomeRow, 0xFF22},
    {"keypad Del", kPadDel, kPlain, 0xFF23},
    {"home-row /", 0x35, kHomeRow, 0xFF23},
    {"keypad +", kPadPlus, kPlain, 0xFF28},
    {"home-row ;", 0x27, kHomeRow, 0xFF28},
    {"keypad -", kPadMinus, kPlain, 0xFF29},
    {"home-row P", 0x19, kHomeRow, 0xFF29},
    {"YARO+M", 0x32, kYaro, 0xFF2B},
    {"YARO+keypad 1", kPad1, kYaro, 0xFF2B},
    {"YARO+.", 0x34, kYaro, 0xFF2C},
    {"YARO+keypad 3", kPad3, kYaro, 0xFF2C},
    {"YARO+9", 0x0A, kYaro, 0xFF2D},
    {"Alt+keypad Del", kPadDel, kAlt, 0xFF31},
    {"YARO+0", 0x0B, kYaro, 0xFF33},
    {"YARO+/", 0x35, kYaro, 0xFF37},
    {"YARO+keypad Del", kPadDel, kYaro, 0xFF37},
    {"YARO+O", 0x18, kYaro, 0xFF39},
    {"YARO+keypad 9", kPad9, kYaro, 0xFF39},
    {"YARO+I", 0x17, kYaro, 0xFF48},
    {"YARO+keypad 8", kPad8, kYaro, 0xFF48},
    {"YARO+K", 0x25, kYaro, 0xFF4C},
    {"YARO+keypad 5", kPad5, kYaro, 0xFF4C},
    {"keypad 5", kPad5, kPlain, 0xFF50},
    {"home-row K", 0x25, kHomeRow, 0xFF50},
    {"YARO+,", 0x33, kYaro, 0xFF55},
    {"YARO+keypad 2", kPad2, kYaro, 0xFF55},
    // Home-row letters and punctuation without a reading function: "not used ".
    {"home-row Q", 0x10, kHomeRow, 0xFF08},
    {"home-row W", 0x11, kHomeRow, 0xFF08},
    {"home-row E", 0x12, kHomeRow, 0xFF08},
    {"home-row R", 0x13, kHomeRow, 0xFF08},
    {"home-row T", 0x14, kHomeRow, 0xFF08},
    {"home-row Y", 0x15, kHomeRow, 0xFF08},
    {"home-row [", 0x1A, kHomeRow, 0xFF08},
    {"home-row ]", 0x1B, kHomeRow, 0xFF08},
    {"home-row A", 0x1E, kHomeRow, 0xFF08},
    {"home-row S", 0x1F, kHomeRow, 0xFF08},
    {"home-row D", 0x20, kHomeRow, 0xFF08},
    {"home-row F", 0x21, kHomeRow, 0xFF08},
    {"home-row G", 0x22, kHomeRow, 0xFF08},
    {"home-row H", 0x23, kHomeRow, 0xFF08},
    {"home-row '", 0x28, kHomeRow, 0xFF08},
    {"home-row \\", 0x2B, kHomeRow, 0xFF08},
    {"home-row Z", 0x2C, kHomeRow, 0xFF08},
    {"home-row X", 0x2D, kHomeRow, 0xFF08},
    {"home-row C", 0x2E, kHomeRow, 0xFF08},
    {"home-row V", 0x2F, kHomeRow, 0xFF08},
    {"home-row B", 0x30, kHomeRow, 0xFF08},
    {"home-row N", 0x31, kHomeRow, 0xFF08},
};

// Alt with the keypad gives the application ordinary keys, not commands.
constexpr CellCase kAltKeypadKeys[] = {
    {"Alt+keypad 7 Home", kPad7, kAlt, 0x0047}, {"Alt+keypad 8 Up", kPad8, kAlt, 0x0048},
    {"Alt+keypad 9 PgUp", kPad9, kAlt, 0x0049}, {"Alt+keypad -", kPadMinus, kAlt, 0x2D4A},
    {"Alt+keypad 4 Left", kPad4, kAlt, 0x004B}, {"Alt+keypad 6 Right", kPad6, kAlt, 0x004D},
    {"Alt+keypad +", kPadPlus, kAlt, 0x2B4E},   {"Alt+keypad 1 End", kPad1, kAlt, 0x004F},
    {"Alt+keypad 2 Down", kPad2, kAlt, 0x0050}, {"Alt+keypad 3 PgDn", kPad3, kAlt, 0x0051},
    {"Alt+keypad 0 Ins", kPad0, kAlt, 0x0052},
};

constexpr std::array<std::pair<uint8_t, uint8_t>, 3> kLockRows = {{
    {kCapsLock, 58},
    {kNumLock, 69},
    {kScrollLock, 70},
}};

bool is_lock_row(uint8_t scan) {
    return scan == kCapsLock || scan == kNumLock || scan == kScrollLock;
}

TEST(KeyMap, EveryDefaultKeyGivesItsCell) {
    auto check = [](const CellCase& c) {
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, c.scan, c.column), c.cell) << c.key;
    };
    for (const CellCase& c : kCommandKeys) check(c);
    for (const CellCase& c : kAltKeypadKeys) check(c);
}

// No key outside the table is taken from the application.
TEST(KeyMap, KeysNotInTheTableAreUnmapped) {
    std::set<int> listed;
    for (const CellCase& c : kCommandKeys) listed.insert(c.scan * 7 + c.column);
    for (const CellCase& c : kAltKeypadKeys) listed.insert(c.scan * 7 + c.column);
    ASSERT_EQ(listed.size(), std::size(kCommandKeys) + std::size(kAltKeypadKeys))
        << "a key is listed twice";

    for (int scan = 0; scan <= 0x57; ++scan) {
        if (is_lock_row(static_cast<uint8_t>(scan))) continue;
        for (int column = 0; column < 7; ++column) {
            if (listed.count(scan * 7 + column)) continue;
            // The keypad's home-row cells repeat its plain ones (tested below).
            if (column == kHomeRow && scan >= kPad7 && scan <= kPadDel) continue;
            EXPECT_EQ(keymap_cell(kDefaultKeyMap, static_cast<uint8_t>(scan),
                                  static_cast<uint8_t>(column)),
                      0)
                << "scan 0x" << std::hex << scan << " column " << column;
        }
    }
}

TEST(KeyMap, LockRowsHoldTheirCommandInMostColumns) {
    for (auto [scan, command] : kLockRows) {
        SCOPED_TRACE(testing::Message() << "scan 0x" << std::hex << int{scan});
        const uint16_t own = static_cast<uint16_t>(0xFF00 | command);
        const uint16_t with_shift = scan == kNumLock ? 0xFF17 : own;

        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kPlain), own);
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kShift), with_shift);
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kKeypadLayer), 0);
        int holding = 0;
        for (uint8_t column = 0; column < 7; ++column) {
            uint16_t cell = keymap_cell(kDefaultKeyMap, scan, column);
            if (cell == own || (column == kShift && cell == with_shift)) {
                ++holding;
            } else {
                EXPECT_EQ(cell, 0) << "column " << int{column};
            }
        }
        EXPECT_GT(holding, 3);
    }
}

TEST(KeyMap, HomeRowColumnRepeatsThePlainKeypadAndKeypadLayerMapsNothing) {
    for (uint8_t scan = kPad7; scan <= kPadDel; ++scan)
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kHomeRow),
                  keymap_cell(kDefaultKeyMap, scan, kPlain))
            << "scan 0x" << std::hex << int{scan};
    for (uint8_t scan = 0; scan <= 0x57; ++scan)
        EXPECT_EQ(keymap_cell(kDefaultKeyMap, scan, kKeypadLayer), 0)
            << "scan 0x" << std::hex << int{scan};
}

TEST(KeyMap, LookupReadsTheGivenCopyAndNothingOutsideIt) {
    KeyMap resident_copy = kDefaultKeyMap;
    resident_copy[0x3B][kPlain] = 0xFF48;  // F1 made to say the line
    EXPECT_EQ(keymap_cell(resident_copy, 0x3B, kPlain), 0xFF48);
    EXPECT_EQ(keymap_cell(kDefaultKeyMap, 0x3B, kPlain), 0);
    EXPECT_EQ(keymap_cell(resident_copy, kPad8, kPlain), 0xFF21);

    // Only scan codes 0x00..0x57 and columns 0..6 have cells.
    EXPECT_EQ(keymap_cell(resident_copy, 0x58, kPlain), 0);
    EXPECT_EQ(keymap_cell(resident_copy, 0xFF, kYaro), 0);
    EXPECT_EQ(keymap_cell(resident_copy, kPad8, 7), 0);
}

TEST(KeyMap, CellBytesSplitAsTheHookInsertsThem) {
    // High byte to AL (the character), low byte to AH (the scan code).
    uint16_t alt_pad_minus = keymap_cell(kDefaultKeyMap, kPadMinus, kAlt);
    EXPECT_EQ(cell_character(alt_pad_minus), '-');
    EXPECT_EQ(cell_scan(alt_pad_minus), 0x4A);
    EXPECT_FALSE(cell_is_command(alt_pad_minus));

    uint16_t pad8 = keymap_cell(kDefaultKeyMap, kPad8, kPlain);
    EXPECT_TRUE(cell_is_command(pad8));
    EXPECT_EQ(cell_scan(pad8), 0x21);
}

}  // namespace
}  // namespace controller

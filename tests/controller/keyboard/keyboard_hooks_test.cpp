// The keyboard hooks on a PC with the real BIOS under them: which key words
// the hardware hook leaves in the BIOS buffer for each key and state, and
// how the service hook runs command tokens, reports keys and echoes them.

#include "controller/keyboard/keyboard_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "controller/commands/command_numbers.h"
#include "controller/keyboard/key_map.h"
#include "controller/keyboard/macros.h"
#include "controller/keyboard/mode_commands.h"
#include "controller/review/routing.h"
#include "pc/scan_codes.h"
#include "tests/controller/keyboard/keyboard_test_support.h"

namespace controller {
namespace {

using testing::grey;
using testing::key;
using testing::KeyboardPc;
using testing::kSilence;
namespace scan_code = pc::scan_code;

constexpr pc::KeyCode kAlt = key(scan_code::kAlt), kCtrl = key(scan_code::kCtrl);
constexpr pc::KeyCode kShift = key(scan_code::kLeftShift),
                      kRightShift = key(scan_code::kRightShift);
constexpr pc::KeyCode kKeypad0 = key(scan_code::kInsert), kKeypad8 = key(scan_code::kUp);
// The keypad star shares its scan code with PrtSc. That is why the tests below expect either the
// print screen command or 0x372A, scan code 0x37 with the character '*', from this one key.
constexpr pc::KeyCode kKeypadStar = key(scan_code::kPrintScreen);
constexpr pc::KeyCode kSpace = key(scan_code::kSpace);
constexpr pc::KeyCode kQ = key(scan_code::kQ), kU = key(scan_code::kU), kA = key(scan_code::kA);
constexpr pc::KeyCode kX = key(scan_code::kX), kTwo = key(scan_code::k2), kOne = key(scan_code::k1);
constexpr pc::KeyCode kEsc = key(scan_code::kEsc);
constexpr pc::KeyCode kF1 = key(scan_code::kF1), kF2 = key(scan_code::kF2);
constexpr pc::KeyCode kF3 = key(scan_code::kF3), kF12 = key(scan_code::kF12);
constexpr pc::KeyCode kCapsLock = key(scan_code::kCapsLock), kNumLock = key(scan_code::kNumLock);
constexpr pc::KeyCode kScrollLock = key(scan_code::kScrollLock);
// The grey Insert has the same scan code as keypad 0 and differs in being made with grey() instead
// of key().
constexpr pc::KeyCode kInsert = grey(scan_code::kInsert);

// A number the command table keeps empty for good.
constexpr uint8_t kEmptyCommand = 0x04;

// The token as it lies in the BIOS buffer: command number in the high byte, where a scan code
// would be, and the marker in the low byte, where the character would be. This is the byte-swapped
// form of the key map's cell, so the two must not be mixed.
constexpr pc::KeyWord token(uint8_t number) {
    return static_cast<pc::KeyWord>(number << 8 | kCommandMarker);
}

// Turns key words into text so that a mismatch prints readable hex: 0x1E61 becomes "1e61 ". The
// width has to be set again for each word, because a stream forgets it after one output.
std::string words(const std::vector<pc::KeyWord>& keys) {
    std::ostringstream out;
    for (pc::KeyWord k : keys) out << std::hex << std::setw(4) << std::setfill('0') << k << ' ';
    return out.str();
}

// ---- the key-map column choice --------------------------------------------

TEST(KeymapColumn, ModifiersLayersAndTheYaroKeyPickTheColumn) {
    constexpr uint8_t S = kStateShift, C = kStateCtrl, A = kStateAlt, K = kStateKeypadLayer;
    // The inputs are one scan code, the recorded modifier bits, and three flags that are 0 when
    // off and 0xFF when on.
    struct Case {
        const char* what;
        uint8_t scan, state, yaro, home_row, menu;
        ColumnChoice choice;
        uint8_t column;
    };
    // The rows fix the order of precedence. The YARO key beats Alt+Shift and the home row; the
    // home row beats the keypad layer; Shift beats the keypad layer; Ctrl beats Shift. Ctrl+Alt is
    // passed on, but with Shift added it counts as no modifier at all and falls back to the plain
    // or home-row column.
    const Case cases[] = {
        {"plain", 0x48, 0, 0, 0, 0, ColumnChoice::kCell, kColumnPlain},
        {"Shift", 0x48, S, 0, 0, 0, ColumnChoice::kCell, kColumnShift},
        {"Ctrl", 0x48, C, 0, 0, 0, ColumnChoice::kCell, kColumnCtrl},
        {"Ctrl+Shift", 0x2D, C | S, 0, 0, 0, ColumnChoice::kCell, kColumnCtrl},
        {"Ctrl+Shift in a menu", 0x2D, C | S, 0, 0, 0xFF, ColumnChoice::kMenuCtrlShift,
         kColumnCtrl},
        {"Alt", 0x48, A, 0, 0, 0, ColumnChoice::kCell, kColumnAlt},
        {"Alt+Shift+F1", 0x3B, A | S, 0, 0, 0, ColumnChoice::kCommandToken, kColumnAlt},
        {"Alt+Shift+F2", 0x3C, A | S, 0, 0, 0, ColumnChoice::kCommandToken, kColumnAlt},
        {"Alt+Shift+F3", 0x3D, A | S, 0, 0, 0, ColumnChoice::kPass, kColumnAlt},
        {"Ctrl+Alt", 0x48, C | A, 0, 0, 0, ColumnChoice::kPass, kColumnPlain},
        {"Ctrl+Alt+Shift", 0x48, C | A | S, 0, 0, 0, ColumnChoice::kCell, kColumnPlain},
        {"Ctrl+Alt+Shift, home row", 0x48, C | A | S, 0, 0xFF, 0, ColumnChoice::kCell,
         kColumnHomeRow},
        {"home row", 0x16, 0, 0, 0xFF, 0, ColumnChoice::kCell, kColumnHomeRow},
        {"home row before the keypad layer", 0x16, K, 0, 0xFF, 0, ColumnChoice::kCell,
         kColumnHomeRow},
        {"keypad layer", 0x48, K, 0, 0, 0, ColumnChoice::kCell, kColumnKeypad},
        {"keypad layer with Shift", 0x48, K | S, 0, 0, 0, ColumnChoice::kCell, kColumnShift},
        {"YARO key", 0x48, 0, 0xFF, 0, 0, ColumnChoice::kCell, kColumnYaro},
        {"YARO key over Alt+Shift", 0x3B, A | S, 0xFF, 0, 0, ColumnChoice::kCell, kColumnYaro},
        {"YARO key over the home row", 0x16, 0, 0xFF, 0xFF, 0, ColumnChoice::kCell, kColumnYaro},
    };
    for (const Case& c : cases) {
        KeyColumn got = keymap_column(c.scan, c.state, c.yaro, c.home_row, c.menu);
        EXPECT_EQ(got.choice, c.choice) << c.what;
        // The column means something only when a cell is to be read. In rows with another choice
        // the expected column is just a filler and is not compared.
        if (got.choice == ColumnChoice::kCell) {
            EXPECT_EQ(got.column, c.column) << c.what;
        }
    }
}

// The three arguments are the BIOS shift flags, the hook's own Shift tracking and the keypad
// layer. The right Shift is taken from the BIOS flags; the left one must come through the second
// argument.
TEST(RecordedShiftState, RightShiftOrOwnShiftTrackingCtrlAltAndTheKeypadLayer) {
    namespace shift = pc::bios::shift;
    EXPECT_EQ(recorded_shift_state(shift::kRightShift, 0, 0), kStateShift);
    EXPECT_EQ(recorded_shift_state(shift::kLeftShift, 0, 0), 0)
        << "only our own tracking counts the left Shift";
    EXPECT_EQ(recorded_shift_state(0, 1, 0), kStateShift);
    EXPECT_EQ(recorded_shift_state(shift::kCtrl | shift::kAlt, 0, 0), kStateCtrl | kStateAlt);
    // Lock and insert states share the BIOS flag byte with the modifiers, so they have to be
    // masked out or they would change the column.
    EXPECT_EQ(recorded_shift_state(shift::kNumLock | shift::kCapsLock | shift::kInsert, 0, 0), 0);
    EXPECT_EQ(recorded_shift_state(0, 0, kKeypadLayerOn), kStateKeypadLayer);
}

// ---- what the hardware hook leaves in the BIOS buffer ----------------------

TEST(HardwareHook, EachKeyAndStateLeavesTheseKeyWords) {
    // setup may be null and runs before any key is sent. Each press call takes keys held down
    // together and released at its end, so separate calls mean separate strokes.
    struct Case {
        const char* what;
        std::function<void(KeyboardPc&)> setup;
        std::function<void(KeyboardPc&)> keys;
        std::vector<pc::KeyWord> expected;
    };
    using P = KeyboardPc&;
    const Case cases[] = {
        {"keypad 8: prior line",
         nullptr,
         [](P pc) { pc.press({kKeypad8}); },
         {token(command::kPriorLine)}},
        {"Alt+keypad 8: the application's Up",
         nullptr,
         [](P pc) {
             pc.press({kAlt, kKeypad8});
         },
         {0x4800}},
        {"keypad 0 alone: the YARO key",
         nullptr,
         [](P pc) { pc.press({kKeypad0}); },
         {token(command::kYaroKey)}},
        {"YARO+keypad 8: say line",
         nullptr,
         [](P pc) {
             // The YARO key leaves its own token when it goes down, and keypad 8 is then looked up
             // in the YARO column. That is why two words are expected for one key combination.
             pc.press({kKeypad0, kKeypad8});
         },
         {token(command::kYaroKey), token(command::kSayLine)}},
        {"Ctrl+Ins is the YARO key too",
         nullptr,
         [](P pc) {
             pc.press({kCtrl, kInsert, kOne});
         },
         {token(command::kYaroKey), token(command::kHelpMode)}},
        {"Ctrl+/: the menu",
         nullptr,
         [](P pc) {
             pc.press({kCtrl, key(scan_code::kSlash)});
         },
         {token(command::kMenu)}},
        {"a letter goes to the BIOS", nullptr, [](P pc) { pc.press({kA}); }, {0x1E61}},
        {"Backspace is a command",
         nullptr,
         [](P pc) { pc.press({key(scan_code::kBackspace)}); },
         {token(command::kBackspace)}},
        {"Shift+Space: home row, announced",
         nullptr,
         [](P pc) {
             pc.press({kShift, kSpace});
         },
         {token(command::kHomeRow)}},
        {"Right Shift+Space too",
         nullptr,
         [](P pc) {
             pc.press({kRightShift, kSpace});
         },
         {token(command::kHomeRow)}},
        {"home row: Q is not used, U is home",
         nullptr,
         [](P pc) {
             // The first stroke switches the home row on and stays in effect after its release, so
             // the next two keys are looked up in the home-row column.
             pc.press({kShift, kSpace});
             pc.press({kQ});
             pc.press({kU});
         },
         {token(command::kHomeRow), token(command::kNotUsed), token(command::kStartOfLine)}},
        {"home row: Space is the YARO key, its release lets go",
         nullptr,
         [](P pc) {
             pc.press({kShift, kSpace});
             // U is struck twice. While Space is held it comes from the YARO column and gives "say
             // up to cursor"; after the release it comes from the home-row column and gives
             // "home". If the release of Space were missed, both would give the same command.
             pc.press({kSpace, kU});
             pc.press({kU});
         },
         // The YARO key's token goes in at the head, before the announcement.
         {token(command::kYaroKey), token(command::kHomeRow), token(command::kSayUpToCursor),
          token(command::kStartOfLine)}},
        {"home row: the keypad keeps its commands",
         nullptr,
         [](P pc) {
             pc.press({kShift, kSpace});
             pc.press({kKeypad8});
         },
         {token(command::kHomeRow), token(command::kPriorLine)}},
        {"Alt+Shift+F1: removal",
         nullptr,
         [](P pc) {
             // The column choice is a command token here, so no cell of the map is read for F1 or
             // F2.
             pc.press({kAlt, kShift, kF1});
         },
         {token(command::kRemove)}},
        {"Alt+Shift+F2: key repeat",
         nullptr,
         [](P pc) {
             pc.press({kAlt, kShift, kF2});
         },
         {token(command::kKeyRepeat)}},
        {"Alt+Shift+F3 goes to the BIOS",
         nullptr,
         [](P pc) {
             // Only F1 and F2 are commands with Alt+Shift. 0x6A00 is the BIOS's word for Alt+F3,
             // because the BIOS puts Alt before Shift.
             pc.press({kAlt, kShift, kF3});
         },
         {0x6A00}},
        {"Ctrl+Alt goes to the BIOS",
         nullptr,
         [](P pc) {
             // 0x1E00 is the BIOS's Alt+A, scan code 0x1E with no character: Alt wins over Ctrl
             // there too.
             pc.press({kCtrl, kAlt, kA});
         },
         {0x1E00}},
        {"Ctrl+Shift+X outside a menu: the BIOS's Ctrl+X",
         nullptr,
         [](P pc) {
             // The BIOS puts Ctrl before Shift and stores the control character: X is the 24th
             // letter, hence 0x18 beside scan code 0x2D.
             pc.press({kCtrl, kShift, kX});
         },
         {0x2D18}},
        {"Ctrl+Shift+X in a menu",
         [](P pc) { pc.resident.menu_session.open = 1; },
         [](P pc) {
             // In a menu the same keys keep the scan code 0x2D but carry 0xFE instead of the
             // control character, so the menu can tell Ctrl+Shift+X from Ctrl+X.
             pc.press({kCtrl, kShift, kX});
         },
         {0x2DFE}},
        {"Alt+Esc in a menu",
         [](P pc) { pc.resident.menu_session.open = 1; },
         [](P pc) {
             // In a menu Alt+Esc is stored with character 0. Outside one, the BIOS's own word
             // 0x01F0 is expected.
             pc.press({kAlt, kEsc});
         },
         {0x0100}},
        {"Alt+Esc outside a menu goes to the BIOS",
         nullptr,
         [](P pc) {
             pc.press({kAlt, kEsc});
         },
         {0x01F0}},
        {"F12 is past the key map", nullptr, [](P pc) { pc.press({kF12}); }, {0x8600}},
        {"keypad layer: the keypad goes to the BIOS",
         [](P pc) { pc.resident.keyboard.keypad_layer = kKeypadLayerOn; },
         [](P pc) {
             // With this layer on, keypad 0 is no longer the YARO key: both words are plain BIOS
             // keys and no token appears.
             pc.press({kKeypad8, kKeypad0});
         },
         {0x4800, 0x5200}},
        {"Caps Lock is announced",
         nullptr,
         [](P pc) { pc.press({kCapsLock}); },
         {token(command::kCapsLock)}},
        {"Num Lock is announced",
         nullptr,
         [](P pc) { pc.press({kNumLock}); },
         {token(command::kNumLock)}},
        {"Shift+Num Lock: the keypad layer",
         nullptr,
         [](P pc) {
             pc.press({kShift, kNumLock});
         },
         {token(command::kKeypadLayer)}},
        {"Scroll Lock is announced",
         nullptr,
         [](P pc) { pc.press({kScrollLock}); },
         {token(command::kScrollLock)}},
        {"Ctrl+Scroll Lock is Break, not announced",
         nullptr,
         [](P pc) {
             // The BIOS empties its buffer on Ctrl+Break and stores a zero word, which is the
             // 0x0000 expected here.
             pc.press({kCtrl, kScrollLock});
         },
         {0x0000}},
        // The key that ends the pause is not stored either.
        {"Pause's Num Lock is not announced",
         nullptr,
         [](P pc) {
             // The six bytes from 0xE1 on are one Pause stroke, with Num Lock's 0x45 inside it.
             // The BIOS then waits in its pause loop until another key comes, so the make and
             // release of A (0x1E, 0x9E) are needed for the test to go on.
             pc.send({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x1E, 0x9E});
         },
         {}},
        {"the enhanced keyboard's own Shift around a grey key is not the user's",
         nullptr,
         [](P pc) {
             // 0xE0 0x2A and 0xE0 0xAA are a Shift make and release that the keyboard adds by
             // itself around the grey Up key. If they counted as Shift, the key would be looked up
             // in the Shift column instead of the plain one.
             pc.send({0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA});
         },
         {token(command::kPriorLine)}},
        {"Ctrl is named in help mode only",
         [](P pc) { pc.resident.modes.help_mode_flag = 0xFF; },
         [](P pc) { pc.press({kCtrl}); },
         {token(command::kControlKey)}},
        {"Alt is named in help mode",
         [](P pc) { pc.resident.modes.help_mode_flag = 0xFF; },
         [](P pc) { pc.press({kAlt}); },
         {token(command::kAltKey)}},
        {"PrtSc is named in help mode",
         [](P pc) { pc.resident.modes.help_mode_flag = 0xFF; },
         [](P pc) { pc.press({kKeypadStar}); },
         {token(command::kPrintScreen)}},
        {"PrtSc is the application's outside help mode",
         nullptr,
         [](P pc) { pc.press({kKeypadStar}); },
         {0x372A}},
        {"YARO+2 ending a definition is named in help mode",
         [](P pc) { pc.resident.modes.help_mode_flag = 0xFF; },
         [](P pc) {
             // The YARO key goes down first, yet its token is expected second: the token for the
             // end of the macro goes in ahead of it.
             pc.press({kKeypad0, kTwo});
         },
         {token(command::kMacroEnd), token(command::kYaroKey)}},
        {"YARO+2 never reaches the BIOS: it starts a definition, whose prompt follows",
         nullptr,
         [](P pc) {
             pc.press({kKeypad0, kTwo});
         },
         {token(command::kYaroKey), token(command::kMacroKeyPrompt)}},
        {"pass key through: one key unexamined, then commands again",
         [](P pc) { pc.resident.keyboard.pass_through = 0xFF; },
         [](P pc) {
             // The flag is good for one key. The first stroke reaches the BIOS as 0x4800; the
             // second is looked up in the map again.
             pc.press({kKeypad8});
             pc.press({kKeypad8});
         },
         {0x4800, token(command::kPriorLine)}},
        {"a macro playing refuses typed keys",
         [](P pc) { pc.resident.modes.no_interrupt_mode = 0xFF; },
         [](P pc) {
             // Both an ordinary letter and a command key are tried, since neither may get between
             // the keys of the macro.
             pc.press({kA});
             pc.press({kKeypad8});
         },
         {}},
    };
    for (const Case& c : cases) {
        // A new PC for each case, so buffer contents, layers and flags from one case can't reach
        // the next.
        KeyboardPc pc;
        // Calling an empty std::function throws, so cases with a null setup must skip the call.
        if (c.setup) c.setup(pc);
        c.keys(pc);
        EXPECT_EQ(words(pc.buffer()), words(c.expected)) << c.what;
    }
}

// Every cell of the default map, reached with its column's modifiers, puts
// exactly that cell into the buffer and nothing else reaches the BIOS.
TEST(HardwareHook, EveryDefaultKeyGivesExactlyItsCell) {
    // Indexed by column number: nothing for plain, then the YARO key, Ctrl, Alt and Shift. The
    // home-row column comes after these and has no entry, so it must not be used as an index here.
    const pc::KeyCode column_keys[] = {{}, kKeypad0, kCtrl, kAlt, kShift};
    int cells = 0;
    for (uint8_t scan = 0; scan < kKeyMapRows; ++scan) {
        // The lock keys are handled before the map is read; Ctrl+keypad 0
        // is the YARO key.
        if (scan == 0x3A || scan == 0x45 || scan == 0x46) continue;
        for (uint8_t column = kColumnPlain; column <= kColumnHomeRow; ++column) {
            KeyCell cell = kDefaultKeyMap[scan][column];
            // Unmapped cells are left out because their keys go to the BIOS and give words the map
            // knows nothing about.
            if (cell == kCellUnmapped || (scan == 0x52 && column == kColumnCtrl)) continue;
            ++cells;
            KeyboardPc pc;
            std::vector<pc::KeyWord> expected;
            // Holding the YARO key puts its own token into the buffer ahead of the cell's word.
            if (column == kColumnYaro) expected.push_back(token(command::kYaroKey));
            // Swaps the bytes from the map's order to the buffer's: the cell's low byte, a scan
            // code or command, goes high, and its high byte, a character or the marker, goes low.
            expected.push_back(
                static_cast<pc::KeyWord>(cell_scan(cell) << 8 | cell_character(cell)));
            if (column == kColumnHomeRow) pc.resident.keyboard.home_row_layer = 0xFF;
            // The plain and home-row columns need no modifier key. The home row is reached through
            // the layer flag set above, which also keeps the index into column_keys within its
            // five entries.
            if (column == kColumnPlain || column == kColumnHomeRow)
                pc.press({key(scan)});
            else
                pc.press({column_keys[column], key(scan)});
            EXPECT_EQ(words(pc.buffer()), words(expected))
                << "scan " << std::hex << int{scan} << " column " << int{column};
        }
    }
    // The loop skips cells quietly, so with an empty map it would pass without testing anything;
    // this check prevents that.
    EXPECT_GT(cells, 0) << "no command key was tried";
}

TEST(HardwareHook, LockKeysSwitchTheBiosStateExceptInHelpMode) {
    for (bool help : {false, true}) {
        // A new PC for each mode, because the lock flags set in normal mode would still be on in
        // the second round.
        KeyboardPc pc;
        pc.resident.modes.help_mode_flag = help ? 0xFF : 0;
        pc.press({kCapsLock});
        pc.press({kNumLock});
        pc.press({kScrollLock});
        // The mask leaves out the other bits of the flag byte, so the check is about the three
        // lock states alone: all set in normal mode, none in help mode.
        uint8_t locks =
            pc::bios::shift::kCapsLock | pc::bios::shift::kNumLock | pc::bios::shift::kScrollLock;
        EXPECT_EQ(pc.shift_flags() & locks, help ? 0 : locks) << (help ? "help mode" : "normal");
    }
    KeyboardPc pc;
    pc.press({kShift, kNumLock});
    EXPECT_EQ(pc.shift_flags() & pc::bios::shift::kNumLock, 0)
        << "Shift+Num Lock leaves the BIOS alone";
}

TEST(HardwareHook, KeyRepeatOffSwallowsTheKeyboardsRepeatsOnLetsThemThrough) {
    for (uint8_t repeat : {uint8_t{0}, uint8_t{0xFF}}) {
        KeyboardPc pc;
        pc.resident.settings.general.key_repeat = repeat;
        // A held key sends its make code again and again and one release code, which is the make
        // code plus 0x80: 0x48 and 0xC8. The hook has to remember that the key is down to tell a
        // repeat from a new press.
        pc.send({0x48, 0x48, 0x48, 0xC8});  // keypad 8 held for two repeats
        pc.send({0x48, 0xC8});              // and pressed again
        // With repeat on, the three makes and the later one give 4 words; with it off, one word
        // for each real press gives 2. The round brackets matter: braces would build a list of two
        // elements instead of a count and a value.
        std::vector<pc::KeyWord> expected(repeat ? 4 : 2, token(command::kPriorLine));
        EXPECT_EQ(words(pc.buffer()), words(expected)) << "key repeat " << int{repeat};
    }
}

TEST(HardwareHook, ABurstOfBytesLosesNoneAndLeavesNoModifierDown) {
    // Twelve bytes, each latched the moment the one before is acknowledged.
    KeyboardPc pc;
    // Each call sends six bytes, three makes and three releases. A lost release would leave Alt or
    // Shift down, which the last two checks look for in the BIOS flags and in the hook's own
    // tracking.
    pc.press({kAlt, kShift, kF2});
    pc.press({kAlt, kShift, kF2});
    EXPECT_EQ(words(pc.buffer()), words({token(command::kKeyRepeat), token(command::kKeyRepeat)}));
    EXPECT_EQ(pc.shift_flags() & (pc::bios::shift::kAlt | pc::bios::shift::kLeftShift), 0);
    EXPECT_EQ(pc.resident.keyboard.shift_down, 0);
}

TEST(HardwareHook, AltAloneSilencesAtOnceAndTheNextOtherKeyEndsTheMute) {
    KeyboardPc pc;
    // The mute is a toggle: the first Alt turns speech off and sends bytes to the synthesizer at
    // once, the second turns it on again, and the third, further down, mutes once more so that a
    // letter can end it.
    pc.press({kAlt});
    EXPECT_EQ(pc.resident.synth.speech_on, 0);
    EXPECT_EQ(pc.received(), "\x18" + kSilence);
    pc.press({kAlt});
    EXPECT_NE(pc.resident.synth.speech_on, 0) << "a second Alt toggles the mute off";

    pc.press({kAlt});
    pc.press({kA});
    EXPECT_NE(pc.resident.synth.speech_on, 0);
    // Shift follows while speech is already on; it must not start a mute the way Alt does.
    pc.press({kShift});
    EXPECT_NE(pc.resident.synth.speech_on, 0);
}

TEST(HardwareHook, RefusedKeysInQuietModeBeepButAltStillMutes) {
    KeyboardPc pc;
    pc.resident.modes.no_interrupt_mode = 0xFF;
    pc.press({kA});
    std::vector<pc::Tone> tones = pc.tones();
    // Fatal, because the next line reads the first tone and there might be none. Exactly one beep
    // is expected for one refused key.
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].hz, 254u);
    // Alt is acted on even while typed keys are refused, so speech can still be silenced. It
    // leaves nothing in the buffer either.
    pc.press({kAlt});
    EXPECT_EQ(pc.resident.synth.speech_on, 0);
    EXPECT_TRUE(pc.buffer().empty());
}

TEST(HardwareHook, TheYaroKeyIsHeldUntilItsRelease) {
    KeyboardPc pc;
    // Press and release are sent separately here, since press() on the test PC would already have
    // released the key before the flag could be looked at.
    pc.machine.keyboard.press(kKeypad0);
    pc.deliver();
    EXPECT_NE(pc.resident.keyboard.yaro_key_held, 0);
    pc.machine.keyboard.release(kKeypad0);
    pc.deliver();
    EXPECT_EQ(pc.resident.keyboard.yaro_key_held, 0);
    // Keypad 0 with Shift is the application's key.
    pc.clear_buffer();
    // 0x5230 is scan code 0x52 with the character '0'. The buffer is cleared first because the
    // earlier press left the YARO key's token in it.
    pc.press({kShift, kKeypad0});
    EXPECT_EQ(words(pc.buffer()), words({0x5230}));
}

TEST(HardwareHook, TheLastMakeCodeIsKeptForSayAll) {
    KeyboardPc pc;
    pc.press({kKeypad8});
    EXPECT_EQ(pc.resident.command_pass.last_make_code, 0x48);
    // F12's 0x58 lies past the last row of the key map, so the make code has to be recorded even
    // for keys that have no cell.
    pc.press({kF12});
    EXPECT_EQ(pc.resident.command_pass.last_make_code, 0x58);
}

// ---- the service hook ------------------------------------------------------

TEST(ServiceHook, ReadRunsCommandsAndReturnsTheNextOrdinaryKey) {
    KeyboardPc pc;
    // Puts words straight into the BIOS buffer, so the service hook is tested without the hardware
    // hook. The read must run the token and go on to the letter in the same call.
    pc.stuff({token(command::kKeypadLayer), 0x1E61});
    EXPECT_EQ(pc.read(), 0x1E61);
    EXPECT_EQ(pc.resident.keyboard.keypad_layer, kKeypadLayerOn);
}

TEST(ServiceHook, ReadHandsATokenWithoutAHandlerToTheApplication) {
    KeyboardPc pc;
    // A token with no handler is not swallowed by a read: the application gets it as it stands,
    // and the letter behind it comes with the next read. A status call treats it differently, as a
    // later test shows.
    pc.stuff({token(kEmptyCommand), 0x1E61});
    EXPECT_EQ(pc.read(), token(kEmptyCommand));
    EXPECT_EQ(pc.read(), 0x1E61);
}

TEST(ServiceHook, StatusRunsATokenAtTheHeadAndReportsTheNextOrdinaryKey) {
    KeyboardPc pc;
    pc.stuff({token(command::kKeypadLayer), 0x1E61});
    KeyboardPc::Result status = pc.int16(pc::keyboard_service::kStatus);
    // A clear zero flag means a key is waiting, as with the BIOS's own status call.
    EXPECT_FALSE(status.zero);
    EXPECT_EQ(status.ax, 0x1E61);
    EXPECT_EQ(pc.resident.keyboard.keypad_layer, kKeypadLayerOn);
    EXPECT_EQ(words(pc.buffer()), words({0x1E61})) << "status leaves the key for the read";

    pc.clear_buffer();
    pc.stuff({token(command::kKeypadLayer)});
    // The enhanced status call must run tokens too. The same command switches the layer back off,
    // which shows that it ran a second time.
    status = pc.int16(pc::keyboard_service::kStatusEnhanced);
    EXPECT_TRUE(status.zero) << "nothing is left once the command ran";
    EXPECT_EQ(pc.resident.keyboard.keypad_layer, 0);
}

TEST(ServiceHook, StatusBeepsForATokenWithoutAHandlerAndReadsItAway) {
    KeyboardPc pc;
    pc.stuff({token(kEmptyCommand)});
    // The status call can't report this token as a key, so it beeps, takes the token out of the
    // buffer and answers that nothing is waiting.
    EXPECT_TRUE(pc.int16(pc::keyboard_service::kStatus).zero);
    std::vector<pc::Tone> tones = pc.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].hz, 254u);
    // The tone's length in timer ticks, accepted from 1 to 3. The cast keeps the fraction that an
    // integer division would drop.
    EXPECT_NEAR(static_cast<double>(tones[0].end - tones[0].start) / pc::kClocksPerTick, 2.0, 1.0);
    EXPECT_TRUE(pc.buffer().empty());
}

TEST(ServiceHook, ShiftStatusRunsPendingTokensFirstAndLeavesOrdinaryKeys) {
    KeyboardPc pc;
    pc.stuff({token(command::kKeypadLayer), 0x1E61});
    // The flag byte is written directly, without a keystroke, so the buffer holds just the two
    // words above. The call must return this byte in AL, hence the mask on AX, after it has run
    // the waiting token.
    pc.machine.memory.write8(pc::bios::address(pc::bios::kShiftFlags), pc::bios::shift::kCapsLock);
    EXPECT_EQ(pc.int16(pc::keyboard_service::kShiftFlags).ax & 0xFF, pc::bios::shift::kCapsLock);
    EXPECT_EQ(pc.resident.keyboard.keypad_layer, kKeypadLayerOn);
    EXPECT_EQ(words(pc.buffer()), words({0x1E61}));
}

TEST(ServiceHook, InHelpModeOrdinaryKeysAreSpokenAndNeverReachTheApplication) {
    KeyboardPc pc;
    pc.resident.modes.help_mode_flag = 0xFF;
    pc.stuff({0x1E61, 0x3B00});
    // Even a status call consumes ordinary keys in help mode: both are spoken and removed, and the
    // application is told that there is no key.
    EXPECT_TRUE(pc.int16(pc::keyboard_service::kStatus).zero);
    EXPECT_EQ(pc.spoken(), (std::vector<std::string>{"a", "f1"}));
    EXPECT_TRUE(pc.buffer().empty());

    // A read goes on past them, running commands, to a key the application
    // gets: here a token without a handler.
    pc.stuff({0x4800, 0x1E61, token(command::kKeypadLayer), token(kEmptyCommand)});
    // The read passes two spoken keys and one command before it returns. The token without a
    // handler is needed at the end, because a read waits until it has a key for the application.
    EXPECT_EQ(pc.read(), token(kEmptyCommand));
    EXPECT_EQ(pc.spoken(), (std::vector<std::string>{"up", "a"}));
    EXPECT_EQ(pc.resident.keyboard.keypad_layer, kKeypadLayerOn);
}

// A route whose key the application took without moving, with a command
// key behind it: the application's read runs the command and waits on. The
// route still ends there; otherwise a macro held behind it (quiet mode on,
// every typed key refused) never plays its next key and the read never
// returns.
TEST(ServiceHook, ARouteOvertakenByACommandStillEndsAndTheMacroBehindItPlaysOn) {
    KeyboardPc pc;
    // Two bytes for each macro key, the character or the marker first and the scan code or command
    // number second. That is a buffer key word with its low byte first.
    const uint8_t macro[] = {0,   scan_code::kF5, kCommandMarker, command::kQuietOn,
                             'a', scan_code::kA,  kCommandMarker, command::kQuietOff};
    std::copy(std::begin(macro), std::end(macro), pc.resident.settings.macro_table.begin());
    pc.resident.settings.general.macro_count = 1;
    macro_start(pc.resident, 0);
    // Two bytes are one macro key, so this steps over the quiet-on command. Its effect is then
    // produced by calling quiet_on directly.
    pc.resident.macros.playback += 2;  // its quiet on has run
    quiet_on(pc.resident);
    route_start(pc.resident, kRouteRow, 0, 5);
    // Its first key has gone, the cursor did not move, and it is not late.
    pc.resident.command_pass.continue_flag = 0xFF;
    pc.resident.route.route_best_distance = 5;
    // The current tick count as the time of the last step makes the route look freshly moved, so
    // it can't end here by running out of time.
    pc.resident.route.last_route_step = pc::bios::read32(pc.machine.memory, pc::bios::kTickCount);
    pc.stuff({token(command::kKeypadLayer)});

    // The 'a' is the macro's next key, not something in the buffer. Getting it shows that the
    // command ran, the route ended and playback went on, all inside one read.
    EXPECT_EQ(pc.read(), 0x1E61);
    EXPECT_FALSE(route_in_progress(pc.resident));
    EXPECT_EQ(pc.resident.keyboard.keypad_layer, kKeypadLayerOn);
}

TEST(ServiceHook, AKeyForTheApplicationEndsTheMute) {
    KeyboardPc pc;
    pc.resident.synth.speech_on = 0;
    pc.stuff({0x1E61});
    // Reporting the key through a status call is enough to end the mute; no read is needed.
    EXPECT_FALSE(pc.int16(pc::keyboard_service::kStatus).zero);
    EXPECT_NE(pc.resident.synth.speech_on, 0);
}

TEST(ServiceHook, OtherFunctionsGoToTheBios) {
    KeyboardPc pc;
    pc.machine.cpu.regs.cx = token(command::kKeypadLayer);
    // The store function takes its key word in CX. AL comes back 0 when the BIOS has stored it,
    // and the token must still be in the buffer afterwards, so the call itself runs nothing.
    pc.machine.cpu.regs.ax = static_cast<uint16_t>(pc::keyboard_service::kStore << 8);
    pc.machine.cpu.interrupt(pc::kKeyboardService);
    EXPECT_EQ(pc.machine.cpu.regs.ax & 0xFF, 0);
    EXPECT_EQ(words(pc.buffer()), words({token(command::kKeypadLayer)}));
}

// ---- keyboard echo ---------------------------------------------------------

std::vector<std::string> echo_of(KeyboardPc& pc, std::initializer_list<pc::KeyWord> keys) {
    pc.stuff(keys);
    // One read for each word, so the words have to be keys the application gets. With a token that
    // is run and swallowed, the last read would have nothing to return.
    for (size_t i = 0; i < keys.size(); ++i) pc.read();
    return pc.spoken();
}

TEST(KeyboardEcho, CharactersModeSpeaksEveryKeyByItsCharacterOrName) {
    KeyboardPc pc;
    // Seven keys but three utterances: the blank, Backspace and both forms of Up, 0x4800 and
    // 0x48E0, say nothing in this mode.
    EXPECT_EQ(echo_of(pc, {0x1E61, 0x3920, 0x0E08, 0x3B00, 0x4800, 0x48E0, 0x011B}),
              (std::vector<std::string>{"a", "f1", "escape"}));
    // a, blank and Backspace are echoed on the screen; the others are not.
    EXPECT_EQ(pc.resident.keyboard.typed_count, 3);
}

TEST(KeyboardEcho, ACapitalIsSpokenInTheRaisedKeyboardVoice) {
    KeyboardPc pc;
    pc.stuff({0x1E41});
    pc.read();
    // Lets the output reach the synthesizer before its list of utterances is examined.
    pc.settle();
    const auto& said = pc.synth.utterances().pending();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, "A");
    // The voice recorded with the utterance is louder and higher than the one in force afterwards:
    // volume 15 against 12, pitch 33 against 24. Both values have to be restored.
    EXPECT_EQ(said[0].voice.volume, 15);
    EXPECT_EQ(said[0].voice.pitch, 33);
    EXPECT_EQ(pc.synth.voice().volume, 12) << "the voice is put back";
    EXPECT_EQ(pc.synth.voice().pitch, 24);
}

TEST(KeyboardEcho, EchoOffOnlyCountsWhatTheApplicationWillShow) {
    KeyboardPc pc;
    pc.resident.settings.general.keyboard_echo_mode = 0;
    // Nothing is spoken, yet the count still moves: two of these four keys are counted.
    EXPECT_TRUE(echo_of(pc, {0x1E61, 0x0E08, 0x1C0D, 0x3920}).empty());
    EXPECT_EQ(pc.resident.keyboard.typed_count, 2);
}

TEST(KeyboardEcho, WordsModeSpeaksEachWordWhenItEnds) {
    struct Case {
        const char* what;
        std::vector<pc::KeyWord> keys;
        std::vector<std::string> expected;
    };
    // Gives each character a scan code of 0, so 'h' becomes 0x0068. The cast through uint8_t stops
    // a negative char from spreading into the high byte.
    auto typed = [](const std::string& text) {
        std::vector<pc::KeyWord> keys;
        for (char c : text) keys.push_back(static_cast<uint8_t>(c));
        return keys;
    };
    // Takes the vector by value, so the key is added to a copy of its own.
    auto with = [](std::vector<pc::KeyWord> keys, pc::KeyWord last) {
        keys.push_back(last);
        return keys;
    };
    const Case cases[] = {
        {"a blank ends a word and is not said", typed("hello world "), {"hello", "world"}},
        // The utterance is the whole word as the normaliser speaks it.
        {"punctuation ends a word and is part of it", typed("don't."), {"don' t. "}},
        {"a lone blank says nothing", typed("  "), {}},
        {"Tab is named after the word", with(typed("x"), 0x0F09), {"x tab"}},
        {"Enter ends the word without a name", with(typed("go"), 0x1C0D), {"go"}},
        {"Home ends the word with its name", with(typed("on"), 0x4700), {"on home"}},
        {"Up is not named", with(typed("up"), 0x4800), {"up"}},
        {"an unfinished word is not said", typed("pending"), {}},
    };
    for (const Case& c : cases) {
        // A new PC for each case, since an unfinished word such as "pending" would otherwise run
        // into the next one.
        KeyboardPc pc;
        pc.resident.settings.general.keyboard_echo_mode = kKeyboardEchoWords;
        pc.resident.settings.general.interruptable_keyboard.set(0);
        for (pc::KeyWord k : c.keys) {
            pc.stuff({k});
            pc.read();
        }
        EXPECT_EQ(pc.spoken(), c.expected) << c.what;
    }
}

TEST(KeyboardEcho, AWordLongerThanTheBufferIsSpokenInPieces) {
    KeyboardPc pc;
    pc.resident.settings.general.keyboard_echo_mode = kKeyboardEchoWords;
    pc.resident.settings.general.interruptable_keyboard.set(0);
    std::string word;
    // Repeats the letters a to g, so index 7 is 'a' again. A letter lost or doubled where the word
    // is split would show when the pieces are joined.
    for (int i = 0; i < 180; ++i) word += static_cast<char>('a' + i % 7);
    // The blank at the end finishes the word; without it the second piece would stay in the buffer
    // unspoken.
    for (char c : word + " ") {
        // Stores and reads one key at a time, because the BIOS buffer has room for only 15 keys
        // and this word has 180.
        pc.stuff({static_cast<uint8_t>(c)});
        pc.read();
    }
    std::vector<std::string> said = pc.spoken();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].size(), static_cast<size_t>(kWordBufferSize));
    // The pieces together must give the word exactly, without the blank that ended it.
    EXPECT_EQ(said[0] + said[1], word);
}

TEST(KeyboardEcho, ATypedWordInCapitalsGoesOutInTheRaisedVoice) {
    KeyboardPc pc;
    pc.resident.settings.general.keyboard_echo_mode = kKeyboardEchoWords;
    pc.resident.settings.general.interruptable_keyboard.set(0);
    // A std::string on purpose: looping over the bare literal would also type its terminating NUL
    // as a key.
    for (char c : std::string("OK ")) {
        pc.stuff({static_cast<uint8_t>(c)});
        pc.read();
    }
    pc.settle();
    const auto& said = pc.synth.utterances().pending();
    ASSERT_EQ(said.size(), 1u);
    // The whole word is one utterance in the raised voice, not one for each capital.
    EXPECT_EQ(said[0].text, "OK");
    EXPECT_EQ(said[0].voice.volume, 15);
    // The marker has to be back at 0 once the word is out, so that it doesn't carry over to the
    // next one.
    EXPECT_EQ(pc.resident.text.word_echo_marker, 0);
}

}  // namespace
}  // namespace controller

// The mode and toggle commands as the command table runs them: what each
// changes and says, in and out of help mode and quiet mode, and the help
// opening and label that every named command shares.

#include "controller/keyboard/mode_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/commands/command_numbers.h"
#include "controller/keyboard/command_table.h"
#include "pc/scan_codes.h"
#include "tests/controller/keyboard/keyboard_test_support.h"

namespace controller {
namespace {

using testing::KeyboardPc;
using Said = std::vector<std::string>;

// Runs one command and returns the speech it caused. The first test calls this twice on one
// machine and expects just the second announcement the second time, so spoken() has to hand over
// what was said since it was last asked. A command without a handler is reported but does not stop
// the test.
Said run(KeyboardPc& pc, uint8_t number) {
    EXPECT_TRUE(command_run(pc.resident, number)) << "command " << int{number} << " has no handler";
    return pc.spoken();
}

// The two settings start out different, 0 and 1, so that the second command must bring back each
// one's own value. Had both started at 1, a handler that simply wrote 1 to both would pass as
// well.
TEST(ModeCommands, HelpModeSavesZeroesAndRestoresBothInterruptableSettings) {
    KeyboardPc pc;
    GeneralSettings& general = pc.resident.settings.general;
    general.interruptable_keyboard.set(0);
    general.interruptable_speech_pad.set(1);
    pc.resident.text.spell_flag = 0xFF;

    EXPECT_EQ(run(pc, command::kHelpMode), (Said{"help mode ", "on"}));
    EXPECT_NE(pc.resident.modes.help_mode_flag, 0);
    EXPECT_EQ(general.interruptable_keyboard.get(), 0);
    EXPECT_EQ(general.interruptable_speech_pad.get(), 0);
    // Entering help mode also drops a pending spell flag, set to 0xFF above.
    EXPECT_EQ(pc.resident.text.spell_flag, 0);

    EXPECT_EQ(run(pc, command::kHelpMode), (Said{"help mode ", "off"}));
    EXPECT_EQ(pc.resident.modes.help_mode_flag, 0);
    // The keyboard setting was 0 before help mode and is 0 again, while the speech pad setting
    // goes 1, 0, 1.
    EXPECT_EQ(general.interruptable_keyboard.get(), 0);
    EXPECT_EQ(general.interruptable_speech_pad.get(), 1);
}

// Macros, field and emulation add their present state to the name in help mode; the other five
// give the name alone. The state spoken is the unchanged one: macros start on, so the answer is
// "on", where the same command outside help mode switches them and says "off".
TEST(ModeCommands, InHelpModeTogglesNameThemselvesAndChangeNothing) {
    struct Case {
        uint8_t number;
        Said said;
    };
    const Case cases[] = {
        {command::kMacrosToggle, {"macros ", "on"}},
        {command::kFieldToggle, {"field ", "off"}},
        {command::kEmulation, {"emulation", "off"}},
        {command::kKeyboardEchoToggle, {"key board echo "}},
        {command::kScreenEchoToggle, {"screen echo "}},
        {command::kPassKeyThrough, {"pass key through "}},
        {command::kYaroKey, {"zeero key "}},
        {command::kPhoneticSpell, {"phonectic spell "}},
    };
    for (const Case& c : cases) {
        KeyboardPc pc;
        pc.resident.modes.help_mode_flag = 0xFF;
        // A full copy taken before the command, so the comparison below does not depend on what
        // the default settings are.
        const SettingsBlock before = pc.resident.settings;
        EXPECT_EQ(run(pc, c.number), c.said) << "command " << int{c.number};
        const GeneralSettings& now = pc.resident.settings.general;
        EXPECT_EQ(now.macros_enabled, before.general.macros_enabled);
        EXPECT_EQ(now.field_mode, before.general.field_mode);
        EXPECT_EQ(now.keyboard_echo_mode, before.general.keyboard_echo_mode);
        EXPECT_EQ(now.screen_echo, before.general.screen_echo);
        // Emulation and pass-through are kept outside the settings block and so are not in the
        // copy; they are compared with 0, their value on a new machine.
        EXPECT_EQ(pc.resident.mode_state.emulation, 0);
        EXPECT_EQ(pc.resident.keyboard.pass_through, 0);
    }
}

// Key repeat is an exception to both rules tested around it: help mode does not stop it from
// changing its setting, and quiet mode does not stop it from speaking.
TEST(ModeCommands, KeyRepeatActsInHelpModeAndSpeaksEvenInQuietMode) {
    KeyboardPc pc;
    pc.resident.modes.help_mode_flag = 0xFF;
    EXPECT_EQ(run(pc, command::kKeyRepeat), (Said{"repeat ", "on"}));
    EXPECT_NE(pc.resident.settings.general.key_repeat, 0);
    // Help mode is cleared before quiet mode is set, so each mode is tested by itself. The second
    // run then switches repeat off again.
    pc.resident.modes.help_mode_flag = 0;
    pc.resident.modes.no_interrupt_mode = 0xFF;
    EXPECT_EQ(run(pc, command::kKeyRepeat), (Said{"repeat ", "off"}));
    EXPECT_EQ(pc.resident.settings.general.key_repeat, 0);
}

// Each command runs once aloud and once in quiet mode. The loud run shows that there was something
// to silence; without it, a command that had lost its speech would pass the quiet half.
TEST(ModeCommands, QuietModeSilencesLabelsAndToggleAnnouncements) {
    struct Case {
        uint8_t number;
        Said loud;
    };
    const Case cases[] = {
        {command::kFieldToggle, {"field ", "on"}},
        {command::kEmulation, {"emulation", "on"}},
        {command::kMacrosToggle, {"macros ", "off"}},
        {command::kKeyboardEchoToggle, {"key board echo ", "off"}},
        {command::kScreenEchoToggle, {"screen echo ", "off"}},
        {command::kPassKeyThrough, {"pass key through "}},
    };
    for (bool quiet : {false, true}) {
        for (const Case& c : cases) {
            // A new machine for each run, because these commands flip a state: on a shared machine
            // the quiet pass would start from what the loud pass left, and "on" and "off" would
            // depend on the order of the cases.
            KeyboardPc pc;
            pc.resident.modes.no_interrupt_mode = quiet ? 0xFF : 0;
            EXPECT_EQ(run(pc, c.number), quiet ? Said{} : c.loud)
                << "command " << int{c.number} << (quiet ? " in quiet mode" : "");
        }
    }
}

// On is stored as 0xFF in these settings, not as 1, and off as 0. Field mode starts off, so its
// first toggle gives 0xFF; screen echo and macros start on, so theirs gives 0 and the second gives
// 0xFF. The keypad layer uses its own on value, kKeypadLayerOn.
TEST(ModeCommands, TogglesSwitchBetweenOffAndOn) {
    KeyboardPc pc;
    GeneralSettings& general = pc.resident.settings.general;
    command_run(pc.resident, command::kFieldToggle);
    EXPECT_EQ(general.field_mode, 0xFF);
    command_run(pc.resident, command::kScreenEchoToggle);
    EXPECT_EQ(general.screen_echo, 0);
    command_run(pc.resident, command::kScreenEchoToggle);
    EXPECT_EQ(general.screen_echo, 0xFF);
    command_run(pc.resident, command::kMacrosToggle);
    EXPECT_EQ(general.macros_enabled, 0);
    command_run(pc.resident, command::kMacrosToggle);
    EXPECT_EQ(general.macros_enabled, 0xFF);
    command_run(pc.resident, command::kKeypadLayer);
    EXPECT_EQ(pc.resident.keyboard.keypad_layer, kKeypadLayerOn);
    command_run(pc.resident, command::kKeypadLayer);
    EXPECT_EQ(pc.resident.keyboard.keypad_layer, 0);
}

// Three typed keys are still counted when the echo is toggled; the command must bring the count to
// 0, or a count from before the switch would carry over to after it.
TEST(ModeCommands, ScreenEchoForgetsTheTypedKeysItWasToSkip) {
    KeyboardPc pc;
    pc.resident.keyboard.typed_count = 3;
    command_run(pc.resident, command::kScreenEchoToggle);
    EXPECT_EQ(pc.resident.keyboard.typed_count, 0);
}

// Switching echo off writes 0 to the current mode and leaves the remembered mode alone; switching
// it on copies the remembered mode back. Both fields are set to words first, so the round trip
// ends where it began.
TEST(ModeCommands, KeyboardEchoComesBackInTheRememberedMode) {
    KeyboardPc pc;
    GeneralSettings& general = pc.resident.settings.general;
    general.keyboard_echo_mode = kKeyboardEchoWords;
    pc.resident.mode_state.remembered_echo_mode = kKeyboardEchoWords;
    EXPECT_EQ(run(pc, command::kKeyboardEchoToggle), (Said{"key board echo ", "off"}));
    EXPECT_EQ(general.keyboard_echo_mode, 0);
    EXPECT_EQ(run(pc, command::kKeyboardEchoToggle), (Said{"key board echo ", "on"}));
    EXPECT_EQ(general.keyboard_echo_mode, kKeyboardEchoWords);
    EXPECT_EQ(pc.resident.mode_state.remembered_echo_mode, kKeyboardEchoWords);

    // Echo loaded as words but characters last chosen in the menu: the
    // command switches it back on as characters.
    general.keyboard_echo_mode = kKeyboardEchoWords;
    // The two fields now disagree. Switching off must not save the current mode (words) over the
    // remembered one (characters), since the next switch on takes its value from there.
    pc.resident.mode_state.remembered_echo_mode = kKeyboardEchoCharacters;
    command_run(pc.resident, command::kKeyboardEchoToggle);
    command_run(pc.resident, command::kKeyboardEchoToggle);
    EXPECT_EQ(general.keyboard_echo_mode, kKeyboardEchoCharacters);
}

TEST(ModeCommands, EmulationSetsTheRoutingTimeouts) {
    KeyboardPc pc;
    ModeState& modes = pc.resident.mode_state;
    // Set to a value other than the 15 expected below, so the check proves that the command wrote
    // it.
    modes.idle_threshold = 3;
    command_run(pc.resident, command::kEmulation);
    EXPECT_EQ(modes.emulation, kEmulationOn);
    EXPECT_EQ(modes.vertical_route_timeout, 54);
    EXPECT_EQ(modes.horizontal_route_timeout, 54);
    EXPECT_EQ(modes.idle_threshold, 15);
    // Switching off gives the two directions different timeouts, 8 for vertical and 18 for
    // horizontal, where emulation used 54 for both. A handler that wrote one value to both would
    // be caught here.
    command_run(pc.resident, command::kEmulation);
    EXPECT_EQ(modes.emulation, 0);
    EXPECT_EQ(modes.vertical_route_timeout, 8);
    EXPECT_EQ(modes.horizontal_route_timeout, 18);
}

TEST(ModeCommands, QuietOnHidesMenusAndKeyEchoUntilTheNextKeystroke) {
    KeyboardPc pc;
    command_run(pc.resident, command::kQuietOn);
    EXPECT_NE(pc.resident.modes.no_interrupt_mode, 0);
    EXPECT_EQ(pc.resident.mode_state.menus_visible, 0);
    EXPECT_NE(pc.resident.modes.key_echo_suppressed, 0);
    pc.stuff({0x1E61});
    pc.read();
    EXPECT_TRUE(pc.spoken().empty()) << "a key fed by a macro is not echoed";
    command_run(pc.resident, command::kQuietOff);
    EXPECT_EQ(pc.resident.modes.no_interrupt_mode, 0);
    EXPECT_NE(pc.resident.mode_state.menus_visible, 0);
    pc.press({testing::key(pc::scan_code::kA)});
    EXPECT_EQ(pc.resident.modes.key_echo_suppressed, 0) << "a key from the keyboard ends it";
    pc.read();
    EXPECT_EQ(pc.spoken(), (Said{"a"}));

    // Inside a menu, quiet on leaves the menu shown.
    KeyboardPc in_menu;
    in_menu.resident.menu_session.open = 1;
    command_run(in_menu.resident, command::kQuietOn);
    EXPECT_NE(in_menu.resident.mode_state.menus_visible, 0);
}

// Besides speaking their own state, these commands set the keypad layer from the BIOS Num Lock
// bit. The second case shows the two are separate: with just Num Lock set, the Caps Lock command
// says "off" and yet turns the layer on.
TEST(ModeCommands, LockKeyAnnouncementsReadTheBiosState) {
    struct Case {
        uint8_t number;
        uint8_t bios_flags;
        Said said;
        uint8_t keypad_layer;
    };
    namespace shift = pc::bios::shift;
    const Case cases[] = {
        {command::kCapsLock, shift::kCapsLock, {"caps lock", "on"}, 0},
        {command::kCapsLock, shift::kNumLock, {"caps lock", "off"}, kKeypadLayerOn},
        {command::kNumLock, shift::kNumLock, {"num lock", "on"}, kKeypadLayerOn},
        {command::kNumLock, 0, {"num lock", "off"}, 0},
        {command::kScrollLock, shift::kScrollLock, {"scroll lock", "on"}, 0},
        {command::kInsert, shift::kInsert, {"insert", "on"}, 0},
        {command::kInsert, 0, {"insert", "off"}, 0},
    };
    for (const Case& c : cases) {
        KeyboardPc pc;
        // The layer set the other way round shows that it is taken from the BIOS.
        pc.resident.keyboard.keypad_layer = c.keypad_layer ^ kKeypadLayerOn;
        // The flag byte is written directly, with no lock key pressed, so both the spoken word and
        // the layer can come from nowhere else.
        pc.machine.memory.write8(pc::bios::address(pc::bios::kShiftFlags), c.bios_flags);
        EXPECT_EQ(run(pc, c.number), c.said) << "command " << int{c.number};
        EXPECT_EQ(pc.resident.keyboard.keypad_layer, c.keypad_layer) << "command " << int{c.number};
    }
    KeyboardPc pc;
    // Insert goes on to the buffer as scan code 0x52 with character 0, the ordinary key word for
    // that key.
    command_run(pc.resident, command::kInsert);
    EXPECT_EQ(pc.buffer(), (std::vector<pc::KeyWord>{0x5200}))
        << "the application still gets Insert";
}

// All four commands run before the speech is read, so the order is checked too. Both shift keys
// are called "shift", with no left or right.
TEST(ModeCommands, ModifierNamesAreHeardInHelpModeOnly) {
    for (bool help : {false, true}) {
        KeyboardPc pc;
        pc.resident.modes.help_mode_flag = help ? 0xFF : 0;
        command_run(pc.resident, command::kControlKey);
        command_run(pc.resident, command::kLeftShiftKey);
        command_run(pc.resident, command::kRightShiftKey);
        command_run(pc.resident, command::kAltKey);
        EXPECT_EQ(pc.spoken(), help ? (Said{"control", "shift", "shift", "alt"}) : Said{});
    }
}

// These run outside help mode. kYaroKey says nothing here, although it names itself in help mode.
TEST(ModeCommands, FixedAnnouncementsAndMacroPrompts) {
    struct Case {
        uint8_t number;
        Said said;
    };
    const Case cases[] = {
        {command::kNotUsed, {"not used "}},
        {command::kPrintScreen, {"print screen "}},
        {command::kSpellWord, {"spell word "}},
        {command::kMacroKeyPrompt, {"press the key to be defined"}},
        {command::kMacroEnd, {"end of macro reecording "}},
        {command::kHomeRow, {"home row ", "off"}},
        {command::kYaroKey, {}},
    };
    for (const Case& c : cases) {
        KeyboardPc pc;
        EXPECT_EQ(run(pc, c.number), c.said) << "command " << int{c.number};
    }
    // Through the pipeline, as text: the double e is spoken as written.
    KeyboardPc pc;
    std::vector<std::string> said = run(pc, command::kMacroKeysPrompt);
    // An assertion that ends the test, since reading said[0] from an empty vector would be
    // undefined.
    ASSERT_EQ(said.size(), 1u);
    // Position 0 means the text starts with these words; what follows them is not checked.
    EXPECT_EQ(said[0].find("press the keys to"), 0u) << said[0];
}

TEST(ModeCommands, TheMenuCommandDoesNothingWhileTheMenuIsOpen) {
    KeyboardPc pc;
    pc.resident.menu_session.open = 1;
    pc.resident.text.phonetic_flag = 0xFF;
    command_run(pc.resident, command::kMenu);
    EXPECT_EQ(pc.resident.idle.menu_request, 0);
    EXPECT_EQ(pc.resident.text.phonetic_flag, 0);
}

// The return value tells the caller whether to stop: true in help mode, where naming the command
// is all that happens, and false when the command should go on to do its work.
TEST(CommandOpening, HelpModeNamesAndStopsLabelsSpeakUnlessQuiet) {
    KeyboardPc pc;
    pc.resident.modes.help_mode_flag = 0xFF;
    EXPECT_TRUE(command_opening(pc.resident, command::kSayLine));
    EXPECT_EQ(pc.spoken(), (Said{"say line "}));

    pc.resident.modes.help_mode_flag = 0;
    // Both commands run before the speech is read. Say line adds nothing, because its name is kept
    // for help mode, so "page up " is the whole of it.
    EXPECT_FALSE(command_opening(pc.resident, command::kSayLine));
    EXPECT_FALSE(command_opening(pc.resident, command::kPageUp));
    EXPECT_EQ(pc.spoken(), (Said{"page up "})) << "only commands with a label say it";

    // Quiet mode takes away the label but the result is still false: the command itself goes on.
    pc.resident.modes.no_interrupt_mode = 0xFF;
    EXPECT_FALSE(command_opening(pc.resident, command::kPageUp));
    EXPECT_TRUE(pc.spoken().empty());
}

// 0x0100 has a low byte of 0 and is spoken as "off" although the whole value is not zero; 0x0020
// has a low byte of 0x20 and is "on", so a value other than 0xFF counts as on.
TEST(SayOnOff, LooksAtTheLowByteOnly) {
    KeyboardPc pc;
    say_on_off(pc.resident, 0x0100);
    say_on_off(pc.resident, 0x0020);
    EXPECT_EQ(pc.spoken(), (Said{"off", "on"}));
}

}  // namespace
}  // namespace controller

/*
 * Runs the voice menus: global, keyboard, screen and speech pad, with the universal speech menu
 * reached from the same top menu. Each menu function passes a record and a handler to menu_loop,
 * and the handler opens a deeper menu, an on/off dialog or a value adjuster and returns its
 * MenuOutcome. The exception is the keyboard echo submenu, which takes one choice and returns.
 * Volume, rate and pitch live in two places, the general settings and the synthesizer's voice of a
 * channel, and apply_value writes both so that they agree. The global entry has no voice of its
 * own; setting it overwrites the three channels.
 */
#include "controller/menus/voice_menus.h"

#include <array>

#include "controller/menus/menus_part.h"
#include "controller/menus/spoken_menus.h"
#include "controller/menus/fields.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/on_off_dialog.h"
#include "controller/menus/speech_menus.h"
#include "controller/speech/synth_protocol.h"

namespace controller {

namespace {

constexpr int kVoiceMaximum = kVoiceValueMaximum;

// ---- the records

constexpr MenuTitle kVoiceTitle = menu_title(6, " YARO Voice Menu ", 6);
// Positions are 1-based columns in the item line below: Global covers 1 to 6, two blanks follow,
// and Keyboard starts at 9. Hot letters must differ within a menu, as a letter is matched to the
// first item that has it; Screen has S, so speechPad is written with a capital P.
constexpr std::array<MenuItem, 5> kVoiceItems{{
    {1, 6, 'G', "Adjust speech parameters for keyboard, screen, and speech pad"},
    {9, 8, 'K', "Adjust voice parameters for keyboard echo"},
    {19, 6, 'S', "Adjust voice parameters for screen echo"},
    {27, 9, 'P', "Adjust voice parameters for the speech pad"},
    {38, 9, 'U', "Dictionary, numbers, symbols, pause, case, filter, etc."},
}};
constexpr MenuRecord kVoiceMenu =
    menu_record(kVoiceTitle.data(), "Global  Keyboard  Screen  speechPad  Universal", kVoiceItems);

constexpr MenuTitle kGlobalTitle = menu_title(3, " YARO Global Echo Menu ", 3);
constexpr std::array<MenuItem, 4> kGlobalItems{{
    {1, 4, 'E', "Enable or disable both keyboard and screen echoing"},
    {7, 6, 'V', "Adjust the overall volume level"},
    {15, 4, 'R', "Adjust overall rate of speech"},
    {21, 5, 'P', "Adjust overall pitch"},
}};
constexpr MenuRecord kGlobalMenu =
    menu_record(kGlobalTitle.data(), "Echo  Volume  Rate  Pitch", kGlobalItems);

// This title is used by two records, the keyboard menu and its Echo submenu. The spoken menus
// compare title pointers, not texts, so going from one to the other does not say the title again.
constexpr MenuTitle kKeyboardTitle = menu_title(2, " YARO Keyboard Echo Menu ", 2);
// Seven items share one line, so a changed word shifts all that follow it: Interruptable starts at
// 28 and is 13 long, which puts Labels at 43 and Keyrepeat at 51.
constexpr std::array<MenuItem, 7> kKeyboardItems{{
    {1, 4, 'E', "Characters, words, off"},
    {7, 6, 'V', "Adjust the volume level for keyboard echoing"},
    {15, 4, 'R', "Adjust the rate of speech for keyboard echoing"},
    {21, 5, 'P', "Adjust the pitch for keyboard echoing"},
    {28, 13, 'I', "Enable or disable interruptable speech for keyboard echoing"},
    {43, 6, 'L', "Turn keyboard labels on or off"},
    {51, 9, 'K', "Turn automatic key repeat on or off"},
}};
constexpr MenuRecord kKeyboardMenu =
    menu_record(kKeyboardTitle.data(),
                "Echo  Volume  Rate  Pitch  Interruptable  Labels  Keyrepeat", kKeyboardItems);

// C and W are stored as the echo mode itself, but F is not: keyboard_echo_submenu stores 0 for it,
// the value tested as off throughout this code.
constexpr std::array<MenuItem, 3> kKeyboardEchoItems{{
    {1, 10, 'C', "Echo individual characters"},
    {13, 5, 'W', "Echo complete words"},
    {20, 3, 'F', "Turn off keyboard echoing"},
}};
constexpr MenuRecord kKeyboardEchoSubmenu =
    menu_record(kKeyboardTitle.data(), "Characters  Words  ofF", kKeyboardEchoItems);

constexpr MenuTitle kScreenTitle = menu_title(3, " YARO Screen Echo Menu ", 3);
constexpr std::array<MenuItem, 4> kScreenItems{{
    {1, 4, 'E', "Enable or disable screen echoing"},
    {7, 6, 'V', "Adjust the volume level for screen echoing"},
    {15, 4, 'R', "Adjust the rate of speech for screen echoing"},
    {21, 5, 'P', "Adjust the pitch for screen echoing"},
}};
constexpr MenuRecord kScreenMenu =
    menu_record(kScreenTitle.data(), "Echo  Volume  Rate  Pitch", kScreenItems);

constexpr MenuTitle kSpeechPadTitle = menu_title(1, " YARO Speech Pad Echo Menu ", 1);
// There is no Echo item here, so the menu starts on Volume, while the global, keyboard and screen
// menus start on Echo.
constexpr std::array<MenuItem, 4> kSpeechPadItems{{
    {1, 6, 'V', "Adjust the volume level for the speech pad"},
    {9, 4, 'R', "Adjust the rate of speech for the speech pad"},
    {15, 5, 'P', "Adjust the pitch for the speech pad"},
    {22, 13, 'I', "Enable or disable interruptable speech for the speech pad"},
}};
constexpr MenuRecord kSpeechPadMenu =
    menu_record(kSpeechPadTitle.data(), "Volume  Rate  Pitch  Interruptable", kSpeechPadItems);

// ---- on/off dialogs

GeneralSettings& general(MenusPart& resident) {
    return resident.settings.general;
}
// The const overload serves the dialogs' reading functions, which get a const MenusPart; the
// storing functions use the other one.
const GeneralSettings& general(const MenusPart& resident) {
    return resident.settings.general;
}

// One dialog stands for two settings. It reads as on when either echo is on, so keyboard off with
// screen on still shows on, and the choice then brings both to the same state. Turning on stores
// the character mode for the keyboard, even where words were echoed before.
constexpr OnOffDialog kGlobalEcho{
    menu_title(3, " Global Echoing oN/ofF ", 3), "Turn on keyboard and screen echoing",
    "Turn off keyboard and screen echoing",
    [](const MenusPart& r) {
        return general(r).keyboard_echo_mode != 0 || general(r).screen_echo != 0;
    },
    [](MenusPart& r, bool on) {
        general(r).keyboard_echo_mode = on ? kKeyboardEchoCharacters : 0;
        general(r).screen_echo = on ? 1 : 0;
    }};
constexpr OnOffDialog kInterruptableKeyboard{
    menu_title(3, " Interruptable Keyboard ", 2), "Enable interruptable keyboard echoing",
    "Disable interruptable keyboard echoing",
    [](const MenusPart& r) { return general(r).interruptable_keyboard.get() != 0; },
    [](MenusPart& r, bool on) { general(r).interruptable_keyboard.set(on ? 1 : 0); }};
// Unlike the other dialogs here, this one changes resident.modes and not the general settings.
constexpr OnOffDialog kKeyboardLabels{
    menu_title(3, " Keyboard Labels On/Off ", 2), "Turn keyboard labels on",
    "Turn keyboard labels off",
    [](const MenusPart& r) { return r.modes.keyboard_labels != 0; },
    [](MenusPart& r, bool on) { r.modes.keyboard_labels = on ? 1 : 0; }};
constexpr OnOffDialog kKeyRepeat{
    menu_title(3, " Keyboard Repeat On/Off ", 2), "Turn automatic keyboard repeat on",
    "Turn automatic keyboard repeat off",
    [](const MenusPart& r) { return general(r).key_repeat != 0; },
    [](MenusPart& r, bool on) { general(r).key_repeat = on ? 1 : 0; }};
constexpr OnOffDialog kScreenEcho{
    menu_title(3, " Screen Echoing oN/ofF ", 3), "Turn on screen echoing",
    "Turn off screen echoing", [](const MenusPart& r) { return general(r).screen_echo != 0; },
    [](MenusPart& r, bool on) { general(r).screen_echo = on ? 1 : 0; }};
constexpr OnOffDialog kInterruptableSpeechPad{
    menu_title(2, " Interruptable SpeechPad ", 2), "Enable interruptable speech pad echoing",
    "Disable interruptable speech pad echoing",
    [](const MenusPart& r) { return general(r).interruptable_speech_pad.get() != 0; },
    [](MenusPart& r, bool on) { general(r).interruptable_speech_pad.set(on ? 1 : 0); }};

// ---- adjusters

enum class Quantity { kVolume, kRate, kPitch };

// Returns a reference so that apply_value can assign through it. Pitch is the default case, which
// gives the function a return on all paths; a new Quantity would land on pitch until it gets a
// case here and in setting_array.
uint8_t& voice_value(Voice& voice, Quantity quantity) {
    switch (quantity) {
        case Quantity::kVolume:
            return voice.volume;
        case Quantity::kRate:
            return voice.rate;
        default:
            return voice.pitch;
    }
}

// The array has four entries indexed by VoiceSetting, one for the global value and one for each of
// the three channels, so an index must stay below 4.
std::array<LeWord, 4>& setting_array(MenusPart& resident, Quantity quantity) {
    switch (quantity) {
        case Quantity::kVolume:
            return general(resident).volume;
        case Quantity::kRate:
            return general(resident).rate;
        default:
            return general(resident).pitch;
    }
}

// The default is the speech pad, so kVoiceGlobal would also get the speech pad's voice. Callers
// must rule out the global setting first, as apply_value does.
Voice& channel_voice(MenusPart& resident, VoiceSetting channel) {
    switch (channel) {
        case kVoiceKeyboard:
            return resident.synth.keyboard_voice;
        case kVoiceScreen:
            return resident.synth.screen_voice;
        default:
            return resident.synth.speech_pad_voice;
    }
}

// The global values go to every channel; a channel's only to its own.
void apply_value(MenusPart& resident, VoiceSetting channel, Quantity quantity, int value) {
    std::array<LeWord, 4>& settings = setting_array(resident, quantity);
    const uint8_t byte = static_cast<uint8_t>(value);
    // The entry of the setting itself is stored in both cases. A channel's change leaves the
    // global entry alone, so the global adjuster starts from the last global value even when the
    // channels have since moved away from it.
    settings[channel].set(byte);
    // A keyboard pitch of 3 stops here, with settings[kVoiceKeyboard] and keyboard_voice.pitch
    // both 3 and the other channels untouched.
    if (channel != kVoiceGlobal) {
        voice_value(channel_voice(resident, channel), quantity) = byte;
        return;
    }
    // A global rate of 5 puts 5 into the rate settings and the voices of all three channels,
    // replacing whatever they had been set to separately.
    for (VoiceSetting each : {kVoiceScreen, kVoiceKeyboard, kVoiceSpeechPad}) {
        settings[each].set(byte);
        voice_value(channel_voice(resident, each), quantity) = byte;
    }
}

// value_adjuster passes its function just the resident and a value, so channel and quantity are
// fixed as template arguments. Each pair gives a function of its own that fits AdjusterApply.
template <VoiceSetting channel, Quantity quantity>
void apply(MenusPart& resident, int value) {
    apply_value(resident, channel, quantity, value);
}

// Channel and quantity are kept beside the function because adjust needs them to read the start
// value, and they cannot be got back out of the function.
struct Adjuster {
    const char* title;  // null: the frame keeps the menu's title
    VoiceSetting channel;
    Quantity quantity;
    AdjusterApply apply;
};

// Fills both the fields and the function from the same template arguments, so an adjuster cannot
// read one setting and write another. Build new adjusters through this and not by hand.
template <VoiceSetting channel, Quantity quantity>
constexpr Adjuster adjuster(const char* title) {
    return {title, channel, quantity, apply<channel, quantity>};
}

// The padding numbers and the text length again add up to 29 in these titles: 4 + 20 + 5 here, 2 +
// 25 + 2 for the speech pad's volume. The adjusters hold pointers to them, and the spoken menus
// remember the last title by pointer, so they must outlive the menus.
constexpr MenuTitle kGlobalRateTitle = menu_title(4, " Adjust Global Rate ", 5);
constexpr MenuTitle kGlobalPitchTitle = menu_title(4, " Adjust Global Pitch ", 4);
constexpr MenuTitle kKeyboardVolumeTitle = menu_title(2, " Adjust Keyboard Volume ", 3);
constexpr MenuTitle kKeyboardRateTitle = menu_title(3, " Adjust Keyboard Rate ", 4);
constexpr MenuTitle kKeyboardPitchTitle = menu_title(3, " Adjust Keyboard Pitch ", 3);
constexpr MenuTitle kScreenVolumeTitle = menu_title(4, " Adjust Screen Volume ", 3);
constexpr MenuTitle kScreenRateTitle = menu_title(5, " Adjust Screen Rate ", 4);
constexpr MenuTitle kScreenPitchTitle = menu_title(4, " Adjust Screen Pitch ", 4);
constexpr MenuTitle kSpeechPadVolumeTitle = menu_title(2, " Adjust speechPad Volume ", 2);
constexpr MenuTitle kSpeechPadRateTitle = menu_title(3, " Adjust speechPad Rate ", 3);
constexpr MenuTitle kSpeechPadPitchTitle = menu_title(2, " Adjust speechPad Pitch ", 3);

// With no title of its own, this adjuster runs under the menu's title. If that was the last one
// spoken, only the value is said on entering.
constexpr Adjuster kGlobalVolume = adjuster<kVoiceGlobal, Quantity::kVolume>(nullptr);
constexpr Adjuster kGlobalRate = adjuster<kVoiceGlobal, Quantity::kRate>(kGlobalRateTitle.data());
constexpr Adjuster kGlobalPitch =
    adjuster<kVoiceGlobal, Quantity::kPitch>(kGlobalPitchTitle.data());
constexpr Adjuster kKeyboardVolume =
    adjuster<kVoiceKeyboard, Quantity::kVolume>(kKeyboardVolumeTitle.data());
constexpr Adjuster kKeyboardRate =
    adjuster<kVoiceKeyboard, Quantity::kRate>(kKeyboardRateTitle.data());
constexpr Adjuster kKeyboardPitch =
    adjuster<kVoiceKeyboard, Quantity::kPitch>(kKeyboardPitchTitle.data());
constexpr Adjuster kScreenVolume =
    adjuster<kVoiceScreen, Quantity::kVolume>(kScreenVolumeTitle.data());
constexpr Adjuster kScreenRate = adjuster<kVoiceScreen, Quantity::kRate>(kScreenRateTitle.data());
constexpr Adjuster kScreenPitch =
    adjuster<kVoiceScreen, Quantity::kPitch>(kScreenPitchTitle.data());
constexpr Adjuster kSpeechPadVolume =
    adjuster<kVoiceSpeechPad, Quantity::kVolume>(kSpeechPadVolumeTitle.data());
constexpr Adjuster kSpeechPadRate =
    adjuster<kVoiceSpeechPad, Quantity::kRate>(kSpeechPadRateTitle.data());
constexpr Adjuster kSpeechPadPitch =
    adjuster<kVoiceSpeechPad, Quantity::kPitch>(kSpeechPadPitchTitle.data());

MenuOutcome adjust(MenusPart& resident, const Adjuster& adjuster) {
    // Must come before value_adjuster, whose first pass can speak the frame's title.
    if (adjuster.title != nullptr) menu_set_title(resident, adjuster.title);
    // The start value comes from the settings array, not from the channel's voice, because the
    // global entry exists only there.
    const int value = setting_array(resident, adjuster.quantity)[adjuster.channel].get();
    return value_adjuster(resident, kVoiceMaximum, value, adjuster.apply);
}

}  // namespace

MenuOutcome voice_menu(MenusPart& resident) {
    // A deeper menu's outcome is returned unchanged from the handler, so leaving all menus from,
    // say, the keyboard echo submenu passes through keyboard_echo_menu to this loop. A letter
    // added to the item table also needs a case here, or choosing it does nothing.
    return menu_loop(resident, kVoiceMenu, 'G', [&](uint8_t letter) {
        switch (letter) {
            case 'G':
                return global_echo_menu(resident);
            case 'K':
                return keyboard_echo_menu(resident);
            case 'S':
                return screen_echo_menu(resident);
            case 'P':
                return speech_pad_menu(resident);
            case 'U':
                return universal_menu(resident);
            default:
                return MenuOutcome::kStay;
        }
    });
}

MenuOutcome global_echo_menu(MenusPart& resident) {
    // The three adjusters here write through to the channels, and Echo sets both keyboard and
    // screen, so each choice in this menu can overwrite what the channel menus set.
    return menu_loop(resident, kGlobalMenu, 'E', [&](uint8_t letter) {
        switch (letter) {
            case 'E':
                return on_off_dialog(resident, kGlobalEcho);
            case 'V':
                return adjust(resident, kGlobalVolume);
            case 'R':
                return adjust(resident, kGlobalRate);
            case 'P':
                return adjust(resident, kGlobalPitch);
            default:
                return MenuOutcome::kStay;
        }
    });
}

MenuOutcome keyboard_echo_menu(MenusPart& resident) {
    // Echo opens a further menu because it has three states, characters, words and off; the plain
    // on/off settings go to dialogs.
    return menu_loop(resident, kKeyboardMenu, 'E', [&](uint8_t letter) {
        switch (letter) {
            case 'E':
                return keyboard_echo_submenu(resident);
            case 'V':
                return adjust(resident, kKeyboardVolume);
            case 'R':
                return adjust(resident, kKeyboardRate);
            case 'P':
                return adjust(resident, kKeyboardPitch);
            case 'I':
                return on_off_dialog(resident, kInterruptableKeyboard);
            case 'L':
                return on_off_dialog(resident, kKeyboardLabels);
            case 'K':
                return on_off_dialog(resident, kKeyRepeat);
            default:
                return MenuOutcome::kStay;
        }
    });
}

MenuOutcome keyboard_echo_submenu(MenusPart& resident) {
    GeneralSettings& settings = general(resident);
    uint8_t& remembered = resident.mode_state.remembered_echo_mode;
    // While echo is on, the remembered letter is selected; an echo mode of 0 selects F whatever is
    // remembered.
    const uint8_t initial = settings.keyboard_echo_mode != 0 ? remembered : 'F';
    // Calls menu_run directly, as a choice here does more than store its letter: C and W go to two
    // places and F becomes 0.
    const uint8_t letter = menu_run(resident, kKeyboardEchoSubmenu, initial);
    switch (letter) {
        case kMenuLeaveAll:
            return MenuOutcome::kLeaveAll;
        case 'C':
        case 'W':
            settings.keyboard_echo_mode = letter;
            // Only C and W are remembered. Turning echo off leaves the last of them in place, so
            // after W and then F the mode is 0 and the remembered letter is still W.
            remembered = letter;
            spoken_chosen(resident, kKeyboardEchoSubmenu, letter);
            return MenuOutcome::kStay;
        case 'F':
            settings.keyboard_echo_mode = 0;
            spoken_chosen(resident, kKeyboardEchoSubmenu, letter);
            return MenuOutcome::kStay;
        // Takes kMenuBack, so going back changes no setting and says no confirmation.
        default:
            return MenuOutcome::kStay;
    }
}

MenuOutcome screen_echo_menu(MenusPart& resident) {
    // The same four choices as the global menu, but the adjusters are bound to kVoiceScreen, so
    // they leave the other channels and the global value as they are.
    return menu_loop(resident, kScreenMenu, 'E', [&](uint8_t letter) {
        switch (letter) {
            case 'E':
                return on_off_dialog(resident, kScreenEcho);
            case 'V':
                return adjust(resident, kScreenVolume);
            case 'R':
                return adjust(resident, kScreenRate);
            case 'P':
                return adjust(resident, kScreenPitch);
            default:
                return MenuOutcome::kStay;
        }
    });
}

MenuOutcome speech_pad_menu(MenusPart& resident) {
    return menu_loop(resident, kSpeechPadMenu, 'V', [&](uint8_t letter) {
        switch (letter) {
            case 'V':
                return adjust(resident, kSpeechPadVolume);
            case 'R':
                return adjust(resident, kSpeechPadRate);
            case 'P':
                return adjust(resident, kSpeechPadPitch);
            case 'I':
                // This setting also governs the spoken menus, which speak on the speech pad's
                // channel: it decides whether an announcement starts out interruptable, unless the
                // last message has to be kept.
                return on_off_dialog(resident, kInterruptableSpeechPad);
            default:
                return MenuOutcome::kStay;
        }
    });
}

}  // namespace controller

#pragma once
// Command numbers: the scan byte of a command token (0xFF, number). Numbers
// without a name here have no handler and no key.

#include <cstdint>

namespace controller {

// The character of a command token in the BIOS buffer: its scan byte is the
// command number.
inline constexpr uint8_t kCommandMarker = 0xFF;

inline constexpr int kCommandCount = 88;  // numbers 0..87; higher ones never occur

namespace command {

inline constexpr uint8_t kAltSilence = 0x00;  // also run by the Alt key itself
inline constexpr uint8_t kQuietOn = 0x01;     // first key of every macro
inline constexpr uint8_t kCursorSwitch = 0x02;
inline constexpr uint8_t kFieldToggle = 0x03;
inline constexpr uint8_t kRouteYaroToPc = 0x05;
inline constexpr uint8_t kRoutePcToYaro = 0x06;
inline constexpr uint8_t kHomeRow = 0x07;
inline constexpr uint8_t kNotUsed = 0x08;
inline constexpr uint8_t kEndOfLine = 0x0A;
inline constexpr uint8_t kStartOfLine = 0x0B;
inline constexpr uint8_t kPageUp = 0x0C;
inline constexpr uint8_t kPageDown = 0x0D;
inline constexpr uint8_t kKeyboardEchoToggle = 0x0E;
inline constexpr uint8_t kScreenEchoToggle = 0x0F;
inline constexpr uint8_t kMacrosToggle = 0x10;
inline constexpr uint8_t kMenu = 0x11;
inline constexpr uint8_t kPriorCharacter = 0x12;
inline constexpr uint8_t kSayUpToCursor = 0x13;
inline constexpr uint8_t kHelpMode = 0x14;
inline constexpr uint8_t kPassKeyThrough = 0x15;
inline constexpr uint8_t kSayEnhancement = 0x16;
inline constexpr uint8_t kKeypadLayer = 0x17;
inline constexpr uint8_t kBackspace = 0x18;
inline constexpr uint8_t kChangeRoute = 0x19;
inline constexpr uint8_t kYaroKey = 0x1C;
inline constexpr uint8_t kControlKey = 0x1D;
inline constexpr uint8_t kNextCharacter = 0x1E;
inline constexpr uint8_t kPriorWord = 0x1F;
inline constexpr uint8_t kNextWord = 0x20;
inline constexpr uint8_t kPriorLine = 0x21;
inline constexpr uint8_t kNextLine = 0x22;
inline constexpr uint8_t kPosition = 0x23;
inline constexpr uint8_t kPhoneticSpell = 0x24;
inline constexpr uint8_t kSayWord = 0x25;
inline constexpr uint8_t kSayCharacter = 0x26;
inline constexpr uint8_t kSpellWord = 0x27;
inline constexpr uint8_t kPcCursor = 0x28;
inline constexpr uint8_t kYaroCursor = 0x29;
inline constexpr uint8_t kLeftShiftKey = 0x2A;
inline constexpr uint8_t kReadLineOne = 0x2B;
inline constexpr uint8_t kReadLineTwentyFive = 0x2C;
inline constexpr uint8_t kMonitor = 0x2D;
inline constexpr uint8_t kMacroKeyPrompt = 0x2E;   // "press the key to be defined"
inline constexpr uint8_t kMacroKeysPrompt = 0x2F;  // "press the keys to reecord"
inline constexpr uint8_t kMacroEnd = 0x30;         // "end of macro reecording "
inline constexpr uint8_t kDelete = 0x31;
// Empty in the table: the spoken-menus toggle of YARO+8 where the launcher
// was given the switch for it (menus/spoken_menus.h).
inline constexpr uint8_t kSpokenMenus = 0x32;
inline constexpr uint8_t kEmulation = 0x33;
inline constexpr uint8_t kRightShiftKey = 0x36;
inline constexpr uint8_t kInactivePosition = 0x37;
inline constexpr uint8_t kAltKey = 0x38;
inline constexpr uint8_t kSayFromCursor = 0x39;
inline constexpr uint8_t kCapsLock = 0x3A;
inline constexpr uint8_t kRemove = 0x3B;
inline constexpr uint8_t kKeyRepeat = 0x3C;
inline constexpr uint8_t kNumLock = 0x45;
inline constexpr uint8_t kScrollLock = 0x46;
inline constexpr uint8_t kLineUp = 0x47;
inline constexpr uint8_t kSayLine = 0x48;
inline constexpr uint8_t kLineDown = 0x49;
inline constexpr uint8_t kWordLeft = 0x4B;
inline constexpr uint8_t kSayWordOrSpell = 0x4C;  // a second press spells
inline constexpr uint8_t kWordRight = 0x4D;
inline constexpr uint8_t kCharacterLeft = 0x4F;
inline constexpr uint8_t kSayCharacterOrPhonetic = 0x50;  // a second press says it phonetically
inline constexpr uint8_t kCharacterRight = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kPrintScreen = 0x53;
inline constexpr uint8_t kSayAll = 0x55;
inline constexpr uint8_t kQuietOff = 0x57;  // last key of every macro

}  // namespace command
}  // namespace controller

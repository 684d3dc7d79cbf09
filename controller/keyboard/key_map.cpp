#include "controller/keyboard/key_map.h"

#include "controller/commands/command_numbers.h"

namespace controller {

namespace {

using namespace command;

constexpr KeyCell cmd(uint8_t number) {
    return command_cell(number);
}

// The lock keys reach the map only in theory: the keyboard hook handles Caps
// Lock, Num Lock and Scroll Lock before it looks a key up. Their rows still
// carry the command in every column but the keypad layer's, which maps
// nothing at all.
constexpr KeyMapRow lock_row(uint8_t number, uint8_t with_shift) {
    return {cmd(number), cmd(number), cmd(number), cmd(number), cmd(with_shift), cmd(number), 0};
}

}  // namespace

// Columns: plain, YARO key, Ctrl, Alt, Shift, home-row layer, keypad layer.
//
// The home-row layer turns U I O / J K L / M , . into keypad 7 8 9 / 4 5 6 /
// 1 2 3, with ; as keypad +, P as keypad - and / as keypad Del; the other
// letters of the left hand and the punctuation beside them say "not used ".
// With the YARO key held both the keypad and those letters give the second
// set of reading commands. Alt with the keypad gives the application plain
// cursor keys, so it still has them while the keypad reads the screen.
extern constexpr KeyMap kDefaultKeyMap = {{
    /* 0x00 (none) */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x01 Esc */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x02 1 */ {0, cmd(kHelpMode), 0, 0, 0, 0, 0},
    // YARO+2 starts and ends a macro definition in the hook itself.
    /* 0x03 2 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x04 3 */ {0, cmd(kPassKeyThrough), 0, 0, 0, 0, 0},
    /* 0x05 4 */ {0, cmd(kMacrosToggle), 0, 0, 0, 0, 0},
    /* 0x06 5 */ {0, cmd(kSayEnhancement), 0, 0, 0, 0, 0},
    /* 0x07 6 */ {0, cmd(kFieldToggle), 0, 0, 0, 0, 0},
    /* 0x08 7 */ {0, cmd(kChangeRoute), 0, 0, 0, 0, 0},
    /* 0x09 8 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x0A 9 */ {0, cmd(kMonitor), 0, 0, 0, 0, 0},
    /* 0x0B 0 */ {0, cmd(kEmulation), 0, 0, 0, 0, 0},
    /* 0x0C - */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x0D = */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x0E Backspace */ {cmd(kBackspace), 0, 0, 0, 0, cmd(kBackspace), 0},
    /* 0x0F Tab */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x10 Q */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x11 W */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x12 E */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x13 R */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x14 T */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x15 Y */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x16 U */ {0, cmd(kSayUpToCursor), 0, 0, 0, cmd(kStartOfLine), 0},
    /* 0x17 I */ {0, cmd(kSayLine), 0, 0, 0, cmd(kPriorLine), 0},
    /* 0x18 O */ {0, cmd(kSayFromCursor), 0, 0, 0, cmd(kPageUp), 0},
    /* 0x19 P */ {0, cmd(kRouteYaroToPc), 0, 0, 0, cmd(kYaroCursor), 0},
    /* 0x1A [ */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x1B ] */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x1C Enter */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x1D Ctrl */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x1E A */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x1F S */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x20 D */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x21 F */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x22 G */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x23 H */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x24 J */ {0, cmd(kPriorWord), 0, 0, 0, cmd(kPriorCharacter), 0},
    /* 0x25 K */ {0, cmd(kSayWordOrSpell), 0, 0, 0, cmd(kSayCharacterOrPhonetic), 0},
    /* 0x26 L */ {0, cmd(kNextWord), 0, 0, 0, cmd(kNextCharacter), 0},
    /* 0x27 ; */ {0, cmd(kRoutePcToYaro), 0, 0, 0, cmd(kPcCursor), 0},
    /* 0x28 ' */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x29 ` */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x2A Left Shift */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x2B \ */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x2C Z */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x2D X */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x2E C */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x2F V */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x30 B */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x31 N */ {0, 0, 0, 0, 0, cmd(kNotUsed), 0},
    /* 0x32 M */ {0, cmd(kReadLineOne), 0, 0, 0, cmd(kEndOfLine), 0},
    /* 0x33 , */ {0, cmd(kSayAll), 0, 0, 0, cmd(kNextLine), 0},
    /* 0x34 . */ {0, cmd(kReadLineTwentyFive), 0, 0, 0, cmd(kPageDown), 0},
    /* 0x35 / */ {0, cmd(kInactivePosition), cmd(kMenu), 0, 0, cmd(kPosition), 0},
    /* 0x36 Right Shift */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x37 PrtSc, keypad * */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x38 Alt */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x39 Space */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x3A Caps Lock */ lock_row(kCapsLock, kCapsLock),
    /* 0x3B F1 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x3C F2 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x3D F3 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x3E F4 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x3F F5 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x40 F6 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x41 F7 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x42 F8 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x43 F9 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x44 F10 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x45 Num Lock */ lock_row(kNumLock, kKeypadLayer),
    /* 0x46 Scroll Lock */ lock_row(kScrollLock, kScrollLock),
    /* 0x47 keypad 7 Home */
    {cmd(kStartOfLine), cmd(kSayUpToCursor), 0, key_cell(0x00, 0x47), 0, cmd(kStartOfLine), 0},
    /* 0x48 keypad 8 Up */
    {cmd(kPriorLine), cmd(kSayLine), 0, key_cell(0x00, 0x48), 0, cmd(kPriorLine), 0},
    /* 0x49 keypad 9 PgUp */
    {cmd(kPageUp), cmd(kSayFromCursor), 0, key_cell(0x00, 0x49), 0, cmd(kPageUp), 0},
    /* 0x4A keypad - */
    {cmd(kYaroCursor), cmd(kRouteYaroToPc), 0, key_cell('-', 0x4A), 0, cmd(kYaroCursor), 0},
    /* 0x4B keypad 4 Left */
    {cmd(kPriorCharacter), cmd(kPriorWord), 0, key_cell(0x00, 0x4B), 0, cmd(kPriorCharacter), 0},
    /* 0x4C keypad 5 */
    {cmd(kSayCharacterOrPhonetic), cmd(kSayWordOrSpell), 0, 0, 0, cmd(kSayCharacterOrPhonetic), 0},
    /* 0x4D keypad 6 Right */
    {cmd(kNextCharacter), cmd(kNextWord), 0, key_cell(0x00, 0x4D), 0, cmd(kNextCharacter), 0},
    /* 0x4E keypad + */
    {cmd(kPcCursor), cmd(kRoutePcToYaro), 0, key_cell('+', 0x4E), 0, cmd(kPcCursor), 0},
    /* 0x4F keypad 1 End */
    {cmd(kEndOfLine), cmd(kReadLineOne), 0, key_cell(0x00, 0x4F), 0, cmd(kEndOfLine), 0},
    /* 0x50 keypad 2 Down */
    {cmd(kNextLine), cmd(kSayAll), 0, key_cell(0x00, 0x50), 0, cmd(kNextLine), 0},
    /* 0x51 keypad 3 PgDn */
    {cmd(kPageDown), cmd(kReadLineTwentyFive), 0, key_cell(0x00, 0x51), 0, cmd(kPageDown), 0},
    // Keypad 0 alone is the YARO key, and Ctrl with it is taken as the YARO key
    // too before the map is read, so its Ctrl cell is never reached.
    /* 0x52 keypad 0 Ins */ {0, 0, cmd(kMenu), key_cell(0x00, 0x52), 0, 0, 0},
    /* 0x53 keypad . Del */
    {cmd(kPosition), cmd(kInactivePosition), 0, cmd(kDelete), 0, cmd(kPosition), 0},
    /* 0x54 SysReq */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x55 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x56 */ {0, 0, 0, 0, 0, 0, 0},
    /* 0x57 F11 */ {0, 0, 0, 0, 0, 0, 0},
}};

KeyCell keymap_cell(const KeyMap& map, uint8_t scan, uint8_t column) {
    if (scan >= kKeyMapRows || column >= kKeyMapColumns) return kCellUnmapped;
    return map[scan][column];
}

}  // namespace controller

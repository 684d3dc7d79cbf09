#include "pc/bios_keyboard.h"

#include <array>

#include "pc/bios_data.h"
#include "pc/bios_time.h"
#include "pc/key_ring.h"
#include "pc/machine.h"
#include "pc/scan_codes.h"

namespace pc {

namespace {

// A combination that types nothing (Ctrl+1, Alt+F11 on the keypad, ...).
constexpr KeyWord kNoKey = 0xFFFF;
// The character of keys only the enhanced functions give: they read it as
// 0, the old functions drop the key. Alt+F0 typed on the keypad has scan 0
// and stays.
constexpr uint8_t kEnhancedOnly = 0xF0;
// The character of the grey cursor keys on the enhanced functions; the old
// ones read 0 there. In the scan byte it marks keypad Enter and keypad /.
constexpr uint8_t kGreyMark = 0xE0;
// The highest scan code the old functions know.
constexpr uint8_t kLastStandardScan = 0x84;

enum class KeyGroup : uint8_t {
    kPlain,
    kLetter,  // Caps Lock swaps its cases
    kKeypad,  // Num Lock swaps digit and cursor key; Alt types its digit
};
using enum KeyGroup;

struct ScanRow {
    KeyWord normal;
    KeyWord shift;
    KeyWord ctrl;
    KeyWord alt;
    KeyGroup group;
};
constexpr ScanRow kNoRow{kNoKey, kNoKey, kNoKey, kNoKey, kPlain};

// Set-1 make code to key word, one column per shift state. Shift, Ctrl,
// Alt and the lock keys have no row: INT 09h keeps them as shift states.
constexpr std::array<ScanRow, 0x59> kScanTable{{
    kNoRow,                                     // 00
    {0x011B, 0x011B, 0x011B, 0x01F0, kPlain},   // 01 Esc
    {0x0231, 0x0221, kNoKey, 0x7800, kPlain},   // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900, kPlain},   // 03 2 @
    {0x0433, 0x0423, kNoKey, 0x7A00, kPlain},   // 04 3 #
    {0x0534, 0x0524, kNoKey, 0x7B00, kPlain},   // 05 4 $
    {0x0635, 0x0625, kNoKey, 0x7C00, kPlain},   // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00, kPlain},   // 07 6 ^
    {0x0837, 0x0826, kNoKey, 0x7E00, kPlain},   // 08 7 &
    {0x0938, 0x092A, kNoKey, 0x7F00, kPlain},   // 09 8 *
    {0x0A39, 0x0A28, kNoKey, 0x8000, kPlain},   // 0A 9 (
    {0x0B30, 0x0B29, kNoKey, 0x8100, kPlain},   // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200, kPlain},   // 0C - _
    {0x0D3D, 0x0D2B, kNoKey, 0x8300, kPlain},   // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0EF0, kPlain},   // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500, kPlain},   // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000, kLetter},  // 10 Q
    {0x1177, 0x1157, 0x1117, 0x1100, kLetter},  // 11 W
    {0x1265, 0x1245, 0x1205, 0x1200, kLetter},  // 12 E
    {0x1372, 0x1352, 0x1312, 0x1300, kLetter},  // 13 R
    {0x1474, 0x1454, 0x1414, 0x1400, kLetter},  // 14 T
    {0x1579, 0x1559, 0x1519, 0x1500, kLetter},  // 15 Y
    {0x1675, 0x1655, 0x1615, 0x1600, kLetter},  // 16 U
    {0x1769, 0x1749, 0x1709, 0x1700, kLetter},  // 17 I
    {0x186F, 0x184F, 0x180F, 0x1800, kLetter},  // 18 O
    {0x1970, 0x1950, 0x1910, 0x1900, kLetter},  // 19 P
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0, kPlain},   // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0, kPlain},   // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0, kPlain},   // 1C Enter
    kNoRow,                                     // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00, kLetter},  // 1E A
    {0x1F73, 0x1F53, 0x1F13, 0x1F00, kLetter},  // 1F S
    {0x2064, 0x2044, 0x2004, 0x2000, kLetter},  // 20 D
    {0x2166, 0x2146, 0x2106, 0x2100, kLetter},  // 21 F
    {0x2267, 0x2247, 0x2207, 0x2200, kLetter},  // 22 G
    {0x2368, 0x2348, 0x2308, 0x2300, kLetter},  // 23 H
    {0x246A, 0x244A, 0x240A, 0x2400, kLetter},  // 24 J
    {0x256B, 0x254B, 0x250B, 0x2500, kLetter},  // 25 K
    {0x266C, 0x264C, 0x260C, 0x2600, kLetter},  // 26 L
    {0x273B, 0x273A, kNoKey, 0x27F0, kPlain},   // 27 ; :
    {0x2827, 0x2822, kNoKey, 0x28F0, kPlain},   // 28 ' "
    {0x2960, 0x297E, kNoKey, 0x29F0, kPlain},   // 29 ` ~
    kNoRow,                                     // 2A Left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0, kPlain},   // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00, kLetter},  // 2C Z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00, kLetter},  // 2D X
    {0x2E63, 0x2E43, 0x2E03, 0x2E00, kLetter},  // 2E C
    {0x2F76, 0x2F56, 0x2F16, 0x2F00, kLetter},  // 2F V
    {0x3062, 0x3042, 0x3002, 0x3000, kLetter},  // 30 B
    {0x316E, 0x314E, 0x310E, 0x3100, kLetter},  // 31 N
    {0x326D, 0x324D, 0x320D, 0x3200, kLetter},  // 32 M
    {0x332C, 0x333C, kNoKey, 0x33F0, kPlain},   // 33 , <
    {0x342E, 0x343E, kNoKey, 0x34F0, kPlain},   // 34 . >
    {0x352F, 0x353F, kNoKey, 0x35F0, kPlain},   // 35 / ?
    kNoRow,                                     // 36 Right Shift
    {0x372A, 0x372A, 0x9600, 0x37F0, kPlain},   // 37 keypad *
    kNoRow,                                     // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920, kPlain},   // 39 Space
    kNoRow,                                     // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800, kPlain},   // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900, kPlain},   // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00, kPlain},   // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00, kPlain},   // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00, kPlain},   // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00, kPlain},   // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00, kPlain},   // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00, kPlain},   // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000, kPlain},   // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100, kPlain},   // 44 F10
    kNoRow,                                     // 45 Num Lock
    kNoRow,                                     // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, kNoKey, kKeypad},  // 47 keypad 7 / Home
    {0x4800, 0x4838, 0x8D00, kNoKey, kKeypad},  // 48 keypad 8 / Up
    {0x4900, 0x4939, 0x8400, kNoKey, kKeypad},  // 49 keypad 9 / PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4AF0, kPlain},   // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, kNoKey, kKeypad},  // 4B keypad 4 / Left
    {0x4CF0, 0x4C35, 0x8F00, kNoKey, kKeypad},  // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, kNoKey, kKeypad},  // 4D keypad 6 / Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4EF0, kPlain},   // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, kNoKey, kKeypad},  // 4F keypad 1 / End
    {0x5000, 0x5032, 0x9100, kNoKey, kKeypad},  // 50 keypad 2 / Down
    {0x5100, 0x5133, 0x7600, kNoKey, kKeypad},  // 51 keypad 3 / PgDn
    {0x5200, 0x5230, 0x9200, kNoKey, kKeypad},  // 52 keypad 0 / Ins
    {0x5300, 0x532E, 0x9300, kNoKey, kKeypad},  // 53 keypad . / Del
    kNoRow,                                     // 54 SysReq
    kNoRow,                                     // 55
    kNoRow,                                     // 56
    {0x8500, 0x8700, 0x8900, 0x8B00, kPlain},   // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00, kPlain},   // 58 F12
}};

// The enhanced keyboard's grey keys, sent with the E0 prefix.
struct GreyRow {
    uint8_t scan;
    KeyWord normal;
    KeyWord shift;
    KeyWord ctrl;
    KeyWord alt;
};
constexpr std::array<GreyRow, 12> kGreyKeys{{
    {0x1C, 0xE00D, 0xE00D, 0xE00A, 0xA600},  // keypad Enter
    {0x35, 0xE02F, 0xE02F, 0x9500, 0xA400},  // keypad /
    {0x47, 0x47E0, 0x47E0, 0x77E0, 0x9700},  // Home
    {0x48, 0x48E0, 0x48E0, 0x8DE0, 0x9800},  // Up
    {0x49, 0x49E0, 0x49E0, 0x84E0, 0x9900},  // Page Up
    {0x4B, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},  // Left
    {0x4D, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},  // Right
    {0x4F, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},  // End
    {0x50, 0x50E0, 0x50E0, 0x91E0, 0xA000},  // Down
    {0x51, 0x51E0, 0x51E0, 0x76E0, 0xA100},  // Page Down
    {0x52, 0x52E0, 0x52E0, 0x92E0, 0xA200},  // Insert
    {0x53, 0x53E0, 0x53E0, 0x93E0, 0xA300},  // Delete
}};

// The shift and lock keys: which bit of the shift flags they drive and
// where their "held" bit is (0 for the shifts, whose flag is their state).
struct ShiftKeyRow {
    uint8_t scan;
    bool extended;
    uint8_t flag;
    uint16_t held_at;
    uint8_t held_bit;
    bool toggles;
};
// clang-format off
constexpr std::array<ShiftKeyRow, 9> kShiftKeys{{
    {0x2A, false, bios::shift::kLeftShift,  0,                     0,                         false},  // Left Shift
    {0x36, false, bios::shift::kRightShift, 0,                     0,                         false},  // Right Shift
    {0x1D, false, bios::shift::kCtrl,       bios::kHeldFlags,      bios::held::kLeftCtrl,     false},  // Left Ctrl
    {0x1D, true,  bios::shift::kCtrl,       bios::kKeyboardStatus, bios::status::kRightCtrl,  false},  // Right Ctrl
    {0x38, false, bios::shift::kAlt,        bios::kHeldFlags,      bios::held::kLeftAlt,      false},  // Left Alt
    {0x38, true,  bios::shift::kAlt,        bios::kKeyboardStatus, bios::status::kRightAlt,   false},  // Right Alt
    {0x3A, false, bios::shift::kCapsLock,   bios::kHeldFlags,      bios::held::kCapsLock,     true},   // Caps Lock
    {0x45, false, bios::shift::kNumLock,    bios::kHeldFlags,      bios::held::kNumLock,      true},   // Num Lock
    {0x46, false, bios::shift::kScrollLock, bios::kHeldFlags,      bios::held::kScrollLock,   true},   // Scroll Lock
}};
// clang-format on

// Keys INT 09h treats apart.
constexpr KeyWord kCtrlPrintScreen = 0x7200;
constexpr KeyWord kBreakKey = 0x0000;

// Alt + keypad digits types a character by its decimal code.
constexpr std::array<int8_t, 13> kKeypadDigits{7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};  // 47..53

constexpr uint32_t kBufferFullHz = 1760;
constexpr Clocks kBufferFullBeep = kClocksPerTick;

constexpr uint8_t kEitherShift = bios::shift::kLeftShift | bios::shift::kRightShift;

enum class Outcome { kDone, kPause };

KeyWord take_key(Memory& memory) {
    return key_ring_take(memory, bios_key_ring(memory));
}

const GreyRow* find_grey_key(uint8_t scan) {
    for (const GreyRow& row : kGreyKeys)
        if (row.scan == scan) return &row;
    return nullptr;
}

const ShiftKeyRow* find_shift_key(uint8_t scan, bool extended) {
    for (const ShiftKeyRow& row : kShiftKeys)
        if (row.scan == scan && row.extended == extended) return &row;
    return nullptr;
}

int keypad_digit(uint8_t scan) {
    if (scan < scan_code::kHome || scan >= scan_code::kHome + kKeypadDigits.size()) return -1;
    return kKeypadDigits[scan - scan_code::kHome];
}

// One INT 09h or INT 16h call; all state is in the BIOS data area.
class Keyboard {
  public:
    explicit Keyboard(Machine& machine)
        : machine_(machine), memory_(machine.memory), regs_(machine.cpu.regs) {}

    void interrupt();
    void service();

  private:
    uint8_t get(uint16_t offset) const { return bios::read8(memory_, offset); }
    void put(uint16_t offset, uint8_t value) { bios::write8(memory_, offset, value); }
    void set_bits(uint16_t offset, uint8_t bits, bool on) {
        uint8_t value = get(offset);
        put(offset, static_cast<uint8_t>(on ? value | bits : value & ~bits));
    }
    bool has(uint8_t bits) const { return (get(bios::kShiftFlags) & bits) != 0; }
    bool paused() const { return (get(bios::kHeldFlags) & bios::held::kPause) != 0; }

    void acknowledge();
    Outcome scan_code(uint8_t code);
    Outcome pause_key();
    void shift_key(const ShiftKeyRow& key, bool released);
    void key_press(uint8_t scan, bool extended);
    KeyWord grey_key(uint8_t scan);
    KeyWord main_key(uint8_t scan);
    bool toggle_insert();
    void ctrl_break();
    void store(KeyWord key);

    std::optional<KeyWord> next_key(bool enhanced);
    KeyWord wait_key(bool enhanced);
    uint8_t shift_keys_down() const;

    Machine& machine_;
    Memory& memory_;
    Registers& regs_;
};

void Keyboard::interrupt() {
    uint8_t code = machine_.ports.in(kKeyboardData);
    acknowledge();
    Outcome outcome = scan_code(code);
    machine_.ports.out(kPicCommand, kEndOfInterrupt);
    if (outcome != Outcome::kPause) return;
    // Paused: the machine waits here, interrupts on, until a key ends it.
    machine_.cpu.set_interrupt_flag(true);
    while (paused()) machine_.idle(IdleReason::kKeyWait);
}

void Keyboard::acknowledge() {
    uint8_t control = machine_.ports.in(kSystemControl);
    machine_.ports.out(kSystemControl, control | kKeyboardAcknowledge);
    machine_.ports.out(kSystemControl, control);
}

Outcome Keyboard::scan_code(uint8_t code) {
    if (code == kExtendedPrefix) {
        set_bits(bios::kKeyboardStatus, bios::status::kLastE0, true);
        return Outcome::kDone;
    }
    if (code == kPausePrefix) {
        set_bits(bios::kKeyboardStatus, bios::status::kLastE1, true);
        return Outcome::kDone;
    }
    uint8_t status = get(bios::kKeyboardStatus);
    bool extended = status & bios::status::kLastE0;
    bool after_e1 = status & bios::status::kLastE1;
    set_bits(bios::kKeyboardStatus, bios::status::kLastE0 | bios::status::kLastE1, false);
    bool released = code & kBreakBit;
    uint8_t scan = code & static_cast<uint8_t>(~kBreakBit);

    if (after_e1) {
        // Pause is E1 1D 45 E1 9D C5: the 1D keeps the prefix for the 45.
        if (scan == scan_code::kCtrl) set_bits(bios::kKeyboardStatus, bios::status::kLastE1, true);
        if (scan == scan_code::kNumLock && !released) return pause_key();
        return Outcome::kDone;
    }
    // The enhanced keyboard's own shift codes around the grey keys.
    if (extended && (scan == scan_code::kLeftShift || scan == scan_code::kRightShift)) return Outcome::kDone;

    const ShiftKeyRow* shift = find_shift_key(scan, extended);
    if (!released && paused() && shift == nullptr) {
        put(bios::kHeldFlags, get(bios::kHeldFlags) & static_cast<uint8_t>(~bios::held::kPause));
        return Outcome::kDone;  // the key that ends a pause is not stored
    }
    if (!released && !extended && has(bios::shift::kCtrl)) {
        // The old keyboard's Ctrl+Num Lock is Pause and Ctrl+Scroll Lock is Break.
        if (scan == scan_code::kNumLock) return pause_key();
        if (scan == scan_code::kScrollLock) {
            ctrl_break();
            return Outcome::kDone;
        }
    }
    if (shift != nullptr) {
        shift_key(*shift, released);
        return Outcome::kDone;
    }
    if (scan == scan_code::kSysReq) {
        set_bits(bios::kHeldFlags, bios::held::kSysReq, !released);
        return Outcome::kDone;
    }
    if (released) {
        if (scan == scan_code::kInsert) set_bits(bios::kHeldFlags, bios::held::kInsert, false);
        return Outcome::kDone;
    }
    key_press(scan, extended);
    return Outcome::kDone;
}

Outcome Keyboard::pause_key() {
    // Our keyboard sends Pause even with Ctrl down, where the enhanced
    // keyboard would send Break.
    if (has(bios::shift::kCtrl)) {
        ctrl_break();
        return Outcome::kDone;
    }
    if (paused()) return Outcome::kDone;
    set_bits(bios::kHeldFlags, bios::held::kPause, true);
    return Outcome::kPause;
}

void Keyboard::shift_key(const ShiftKeyRow& key, bool released) {
    if (key.toggles) {
        bool held = get(key.held_at) & key.held_bit;
        set_bits(key.held_at, key.held_bit, !released);
        // A lock key toggles once a press, not again while it repeats.
        if (released || held) return;
        put(bios::kShiftFlags, get(bios::kShiftFlags) ^ key.flag);
        uint8_t flags = get(bios::kShiftFlags);
        uint8_t leds = (flags & bios::shift::kScrollLock ? bios::leds::kScrollLock : 0) |
                       (flags & bios::shift::kNumLock ? bios::leds::kNumLock : 0) |
                       (flags & bios::shift::kCapsLock ? bios::leds::kCapsLock : 0);
        put(bios::kKeyboardLeds,
            static_cast<uint8_t>((get(bios::kKeyboardLeds) & ~bios::leds::kAll) | leds));
        return;
    }
    if (key.held_at == 0) {
        set_bits(bios::kShiftFlags, key.flag, !released);
        return;
    }
    set_bits(key.held_at, key.held_bit, !released);
    // Ctrl and Alt are down while either of their two keys is.
    uint8_t left = get(bios::kHeldFlags), right = get(bios::kKeyboardStatus);
    set_bits(bios::kShiftFlags, bios::shift::kCtrl,
             (left & bios::held::kLeftCtrl) || (right & bios::status::kRightCtrl));
    set_bits(bios::kShiftFlags, bios::shift::kAlt,
             (left & bios::held::kLeftAlt) || (right & bios::status::kRightAlt));
    if (key.scan != scan_code::kAlt) return;
    uint8_t typed = get(bios::kAltKeypad);
    put(bios::kAltKeypad, 0);
    if (released && typed != 0) store(key_word(0, typed));
}

void Keyboard::key_press(uint8_t scan, bool extended) {
    if (scan == scan_code::kDelete && has(bios::shift::kCtrl) && has(bios::shift::kAlt)) {
        // Ctrl+Alt+Del: the reset flag says "warm boot"; the host decides
        // whether the machine restarts.
        bios::write16(memory_, bios::kResetFlag, bios::kWarmBoot);
        return;
    }
    if (extended && scan == scan_code::kPrintScreen) {
        if (has(bios::shift::kCtrl))
            store(kCtrlPrintScreen);
        else
            machine_.cpu.interrupt(kPrintScreenInterrupt);
        return;
    }
    if (extended && scan == scan_code::kScrollLock) {
        ctrl_break();
        return;
    }
    KeyWord key = extended ? grey_key(scan) : main_key(scan);
    if (key == kNoKey) return;
    bool cursor_insert = scan == scan_code::kInsert && key_character(key) != '0' &&
                         !has(bios::shift::kCtrl | bios::shift::kAlt);
    if (cursor_insert && !toggle_insert()) return;
    store(key);
}

KeyWord Keyboard::grey_key(uint8_t scan) {
    const GreyRow* row = find_grey_key(scan);
    if (row == nullptr) return kNoKey;
    if (has(bios::shift::kAlt)) return row->alt;
    if (has(bios::shift::kCtrl)) return row->ctrl;
    if (has(kEitherShift)) return row->shift;
    return row->normal;
}

KeyWord Keyboard::main_key(uint8_t scan) {
    if (scan >= kScanTable.size()) return kNoKey;
    const ScanRow& row = kScanTable[scan];
    if (has(bios::shift::kAlt)) {
        int digit = row.group == kKeypad ? keypad_digit(scan) : -1;
        if (digit >= 0) {
            put(bios::kAltKeypad, static_cast<uint8_t>(get(bios::kAltKeypad) * 10 + digit));
            return kNoKey;
        }
        put(bios::kAltKeypad, 0);
        return row.alt;
    }
    if (has(bios::shift::kCtrl)) return row.ctrl;
    bool shifted = has(kEitherShift);
    if (row.group == kLetter && has(bios::shift::kCapsLock)) shifted = !shifted;
    if (row.group == kKeypad && has(bios::shift::kNumLock)) shifted = !shifted;
    return shifted ? row.shift : row.normal;
}

bool Keyboard::toggle_insert() {
    // Insert toggles once a press; its repeats are not keys at all.
    if (get(bios::kHeldFlags) & bios::held::kInsert) return false;
    set_bits(bios::kHeldFlags, bios::held::kInsert, true);
    put(bios::kShiftFlags, get(bios::kShiftFlags) ^ bios::shift::kInsert);
    return true;
}

void Keyboard::ctrl_break() {
    uint16_t start = bios::read16(memory_, bios::kKeyboardStart);
    bios::write16(memory_, bios::kKeyboardHead, start);
    bios::write16(memory_, bios::kKeyboardTail, start);
    put(bios::kBreakFlag, bios::kBreakSeen);
    machine_.cpu.interrupt(kBreakInterrupt);
    store(kBreakKey);
}

void Keyboard::store(KeyWord key) {
    if (!store_key(memory_, key)) bios_beep(machine_, kBufferFullHz, kBufferFullBeep);
}

void Keyboard::service() {
    // The BIOS enables interrupts at once, so keys come in while it waits.
    machine_.cpu.set_interrupt_flag(true);
    // This routine ends with RETF 2 for the status calls' ZF; the others
    // return the caller's flags, as an IRET would.
    uint16_t caller_flags = memory_.read16(linear(regs_.ss, static_cast<uint16_t>(regs_.sp + 4)));
    uint16_t returned_flags = caller_flags;
    switch (regs_.ah()) {
        case keyboard_service::kRead:
            regs_.ax = wait_key(false);
            break;
        case keyboard_service::kReadEnhanced:
            regs_.ax = wait_key(true);
            break;
        case keyboard_service::kStatus:
        case keyboard_service::kStatusEnhanced: {
            std::optional<KeyWord> key = next_key(regs_.ah() == keyboard_service::kStatusEnhanced);
            if (!key)
                machine_.idle(machine_.waiting_for_key() ? IdleReason::kKeyWait
                                                         : IdleReason::kBusy);
            else
                regs_.ax = *key;
            returned_flags = static_cast<uint16_t>(caller_flags | flag::kInterrupt);
            returned_flags = static_cast<uint16_t>(key ? returned_flags & ~flag::kZero
                                                       : returned_flags | flag::kZero);
            break;
        }
        case keyboard_service::kShiftFlags:
            regs_.set_al(get(bios::kShiftFlags));
            break;
        case keyboard_service::kShiftFlagsEnhanced:
            regs_.set_al(get(bios::kShiftFlags));
            regs_.set_ah(shift_keys_down());
            break;
        case keyboard_service::kStore:
            regs_.set_al(store_key(memory_, regs_.cx) ? 0 : 1);
            break;
        default:
            break;
    }
    regs_.flags = returned_flags;
}

std::optional<KeyWord> Keyboard::next_key(bool enhanced) {
    while (std::optional<KeyWord> stored = peek_key(memory_)) {
        if (enhanced) return enhanced_key(*stored);
        if (std::optional<KeyWord> key = standard_key(*stored)) return key;
        take_key(memory_);  // a key the old functions do not know is dropped
    }
    return std::nullopt;
}

KeyWord Keyboard::wait_key(bool enhanced) {
    for (;;) {
        // Where a PC would halt until the next interrupt.
        while (!peek_key(memory_)) machine_.idle(IdleReason::kKeyWait);
        KeyWord stored = take_key(memory_);
        if (enhanced) return enhanced_key(stored);
        if (std::optional<KeyWord> key = standard_key(stored)) return *key;
    }
}

uint8_t Keyboard::shift_keys_down() const {
    namespace ks = keyboard_service;
    uint8_t held = get(bios::kHeldFlags), status = get(bios::kKeyboardStatus);
    uint8_t down = 0;
    if (held & bios::held::kLeftCtrl) down |= ks::kLeftCtrlDown;
    if (held & bios::held::kLeftAlt) down |= ks::kLeftAltDown;
    if (status & bios::status::kRightCtrl) down |= ks::kRightCtrlDown;
    if (status & bios::status::kRightAlt) down |= ks::kRightAltDown;
    if (held & bios::held::kScrollLock) down |= ks::kScrollLockDown;
    if (held & bios::held::kNumLock) down |= ks::kNumLockDown;
    if (held & bios::held::kCapsLock) down |= ks::kCapsLockDown;
    if (held & bios::held::kSysReq) down |= ks::kSysReqDown;
    return down;
}

}  // namespace

bool store_key(Memory& memory, KeyWord key) {
    return key_ring_append(memory, bios_key_ring(memory), key);
}

std::optional<KeyWord> peek_key(const Memory& memory) {
    return key_ring_head(memory);
}

std::optional<KeyWord> standard_key(KeyWord stored) {
    uint8_t scan = key_scan(stored), character = key_character(stored);
    // Keypad Enter and keypad / go back to the main keys' scan codes.
    if (scan == kGreyMark) return key_word(character == '/' ? scan_code::kSlash : scan_code::kEnter, character);
    if (scan > kLastStandardScan) return std::nullopt;
    if (character == kEnhancedOnly && scan != 0) return std::nullopt;
    if (character == kGreyMark && scan != 0) return key_word(scan, 0);
    return stored;
}

KeyWord enhanced_key(KeyWord stored) {
    if (key_character(stored) == kEnhancedOnly && key_scan(stored) != 0)
        return key_word(key_scan(stored), 0);
    return stored;
}

void install_keyboard_bios(Machine& machine) {
    FarPtr interrupt = machine.bios_code.add(
        "INT 09h keyboard", [&machine] { Keyboard(machine).interrupt(); }, NativeExit::kIret);
    FarPtr service = machine.bios_code.add(
        "INT 16h keyboard service", [&machine] { Keyboard(machine).service(); },
        NativeExit::kRetf2);
    machine.cpu.set_vector(kKeyboardInterrupt, interrupt);
    machine.cpu.set_vector(kKeyboardService, service);
}

}  // namespace pc

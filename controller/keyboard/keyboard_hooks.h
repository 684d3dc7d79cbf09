#pragma once
// The keyboard hooks: INT 09h (every scan code) and INT 16h (the
// application asking for a key).
//
// INT 09h tracks the modifiers, the mute and the YARO key and turns command
// keys into command tokens (kCommandMarker, command number) in the BIOS
// buffer. INT 16h runs the tokens it meets there, speaks the keys the
// application receives, and uses the application's waiting time for the
// background work of the other subsystems. One file each: hardware_hook,
// service_hook, word_echo (the keyboard echo), key_insertion.

#include <array>
#include <cstdint>

#include "pc/memory.h"
#include "pc/scan_codes.h"
#include "shared/interrupt_registers.h"

namespace controller {

struct KeyboardPart;

inline constexpr int kWordBufferSize = 170;
inline constexpr uint8_t kYaroKeyScan = pc::scan_code::kInsert;  // keypad 0 / Ins
inline constexpr uint8_t kMacroKeyScan = pc::scan_code::k2;       // the '2' of the main row
inline constexpr uint8_t kKeypadLayerOn = 0x20;  // the same bit as the BIOS Num Lock

// Bits of the recorded shift state.
inline constexpr uint8_t kStateShift = 0x01;
inline constexpr uint8_t kStateLeftShift = 0x02;  // never recorded; the BIOS's bit
inline constexpr uint8_t kStateCtrl = 0x04;
inline constexpr uint8_t kStateAlt = 0x08;
inline constexpr uint8_t kStateKeypadLayer = kKeypadLayerOn;

// The interception state of the two hooks. Flags are 0 off, 0xFF on.
struct KeyboardState {
    // A Shift key is down, by its own make and break codes: the BIOS flags
    // are read before the BIOS has seen the byte at hand.
    uint8_t shift_down = 0;
    uint8_t previous_byte = 0;
    uint8_t last_code = 0;       // the last code that was not a swallowed repeat
    uint8_t pause_flag = 0;      // toggled by every E1 prefix
    // Shift kStateShift, Ctrl kStateCtrl, Alt kStateAlt, keypad layer kStateKeypadLayer.
    uint8_t shift_state = 0;
    uint8_t yaro_key_held = 0;
    uint8_t yaro_key_scan = kYaroKeyScan;
    uint8_t macro_key_scan = kMacroKeyScan;
    uint8_t home_row_layer = 0;       // Shift+Space
    uint8_t keypad_layer = 0;         // 0 or kKeypadLayerOn
    uint8_t pass_through = 0;         // the next key goes to the application unexamined
    // Keys handed to the application that it will echo on the screen; the
    // video hook skips a write for each.
    uint8_t typed_count = 0;
    // The word being typed, for word echo.
    std::array<uint8_t, kWordBufferSize> word_buffer{};
    uint8_t word_count = 0;
};

void keyboard_hardware_hook(KeyboardPart& resident, shared::InterruptRegisters& regs,
                            pc::FarPtr block, uint16_t& action);
void keyboard_service_hook(KeyboardPart& resident, shared::InterruptRegisters& regs,
                           pc::FarPtr block);

// One byte from the keyboard in the hardware hook, and the two ways it can
// end: passed on to the BIOS, or swallowed (acknowledged without the BIOS
// ever seeing it). Every byte ends exactly one way.
struct HardwareKey {
    KeyboardPart& resident;
    shared::InterruptRegisters& regs;
    pc::FarPtr block;
    uint16_t& action;
    uint8_t byte;

    void pass();
    void swallow();
};

// A key word into the BIOS buffer at its head or tail (kInsertAtHead,
// kInsertAtTail); a full buffer loses it with the refused beep.
void insert_key(KeyboardPart& resident, int position, uint8_t character, uint8_t scan);
void insert_command(KeyboardPart& resident, int position, uint8_t number);

// Caps Lock, Num Lock and Scroll Lock as the normal state handles them
// (macro definition handles them the same way); false for any other byte.
bool lock_key_step(KeyboardPart& resident, HardwareKey& key);

// The shift state as the hardware hook records it for the byte at hand: the
// BIOS flags with the Left Shift and Num Lock bits replaced by the hook's
// own shift tracking and keypad layer.
uint8_t recorded_shift_state(uint8_t bios_flags, uint8_t shift_down, uint8_t keypad_layer);

// What the key-map column choice decides for a make code.
enum class ColumnChoice : uint8_t {
    kCell,           // look the key up in `column`
    kPass,           // the application gets the key as it is
    kMenuCtrlShift,  // in a menu: the key goes in as (0xFE, scan)
    kCommandToken,   // Alt+Shift+F1/F2: the token with the scan code's number
};
struct KeyColumn {
    ColumnChoice choice = ColumnChoice::kCell;
    uint8_t column = 0;
};
// The column for a make code from the recorded shift state (its keypad layer
// bit included), the YARO key and the home-row layer.
KeyColumn keymap_column(uint8_t scan, uint8_t shift_state, uint8_t yaro_key_held,
                        uint8_t home_row_layer, uint8_t menu_open);

// The keyboard echo of a key the application receives: the typed-character
// count, and characters or completed words spoken on the keyboard channel.
void keyboard_echo(KeyboardPart& resident, uint16_t key);

}  // namespace controller

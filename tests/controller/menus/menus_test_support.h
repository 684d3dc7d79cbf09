#pragma once
// The menu engine on a PC with the BIOS and the synthesizer: keys stuffed
// into the BIOS buffer as the keyboard hook leaves them, the box read back
// from video memory.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "controller/menus/menu_engine.h"
#include "controller/review/screen_model.h"
#include "pc/bios_keyboard.h"
#include "tests/controller/review/review_test_support.h"

namespace controller::testing {

// Key words as menus find them in the BIOS buffer.
inline constexpr pc::KeyWord kEnterKey = pc::key_word(0x1C, 13);
inline constexpr pc::KeyWord kEscKey = pc::key_word(0x01, 27);
inline constexpr pc::KeyWord kBackspaceKey = pc::key_word(0x0E, 8);
inline constexpr pc::KeyWord kUpKey = pc::key_word(0x48, 0);
inline constexpr pc::KeyWord kDownKey = pc::key_word(0x50, 0);
inline constexpr pc::KeyWord kLeftKey = pc::key_word(0x4B, 0);
inline constexpr pc::KeyWord kRightKey = pc::key_word(0x4D, 0);
inline constexpr pc::KeyWord kGreyLeftKey = pc::key_word(0x4B, 0xE0);
inline constexpr pc::KeyWord kGreyRightKey = pc::key_word(0x4D, 0xE0);
inline constexpr pc::KeyWord kAltXKey = pc::key_word(0x2D, 0);
inline constexpr pc::KeyWord kAltEscKey = pc::key_word(0x01, 0);
inline constexpr pc::KeyWord kF1Key = pc::key_word(0x3B, 0);
inline constexpr pc::KeyWord typed(char c) {
    return pc::key_word(0x10, static_cast<uint8_t>(c));
}

struct MenuPc : ReviewPc {
    // The worker reads the video state before the menus run.
    explicit MenuPc(pc::MachineOptions options = {}) : ReviewPc(options) { video_refresh(resident); }

    void keys(std::initializer_list<pc::KeyWord> words) {
        for (pc::KeyWord word : words) pc::store_key(machine.memory, word);
    }
    void type(const std::string& text) {
        for (char c : text) pc::store_key(machine.memory, typed(c));
    }
    std::string row(int r, int first = 0, int count = 80) const {
        std::string out;
        for (int c = first; c < first + count; ++c)
            out += static_cast<char>(machine.memory.read8(cell(r, c)));
        return out;
    }
    uint8_t attribute(int r, int c) const { return machine.memory.read8(cell(r, c) + 1); }
    int menu_beeps() {
        int count = 0;
        for (const Beep& beep : beeps())
            if (beep.hz == 87) ++count;
        return count;
    }
};

}  // namespace controller::testing

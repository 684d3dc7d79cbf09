#pragma once
// The macro editor: a spoken one-line editor in the menu box in which each
// key of a macro is shown as a short word and typed as the key itself.
// Ctrl+Shift keys (which reach a menu as character 0xFE with the key's scan
// code) move, delete and switch between insert and overstrike; every other
// key, command keys included, goes into the macro.

#include <array>
#include <cstdint>

#include "controller/keyboard/macros.h"
#include "controller/machine/settings_block.h"

namespace controller {

struct MenusPart;

// A key of the macro being edited and its text as shown.
inline constexpr int kMacroKeyTextSize = 24;
struct MacroCell {
    uint8_t character = 0;
    uint8_t scan = 0;
    uint8_t length = 0;  // of text, its leading blank included
    std::array<char, kMacroKeyTextSize> text{};
};

// The lines the macro dialogs build, the editor's keys and the record of a
// macro still to be made.
struct MacroMenuState {
    std::array<char, 80> item_line{};
    std::array<char, 80> help_line{};
    std::array<MacroCell, kMacroKeysMaximum> cells{};
    int cell_count = 0;
    std::array<uint8_t, kMacroRecordSize> work{};
    uint32_t last_pad5 = 0;  // tick of the last slow Ctrl+Shift+Pad5
};

// The item line is kept this short, so that a key's text never reaches the
// box's right border.
inline constexpr int kMacroLineLength = 74;

// One key for a macro dialog, straight from the BIOS buffer: the labels of
// the Shift, Ctrl, Alt and YARO keys are skipped, the home-row announcement
// runs and is skipped, speech silenced with the toggle comes back on.
// Returns the key word (character low, scan high).
uint16_t macro_dialog_key(MenusPart& resident);

// Edits the 58-byte record in place: on Ctrl+Shift+Enter or Down its keys
// are written back (bytes 0 to 3 stay), on Ctrl+Shift+Esc or Up nothing is.
void macro_editor(MenusPart& resident, const char* prompt, const char* help, uint8_t* record);

}  // namespace controller

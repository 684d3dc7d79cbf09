#pragma once
// The terminal's own editing keys for the program. On the PC the grey
// Insert, Delete, Home, End, Page Up and Page Down act as the keypad's keys,
// which are the screen reader's: the YARO key, the position, start and end
// of line, page up and down. A terminal's user expects them to edit, as
// they do in bash, nano, vim and less, so the front end types each of them
// alone with Alt held, which is how the screen reader's key map hands the
// keypad's keys to the program (Alt with Delete also says the character
// that comes under the cursor). The keypad itself is left as it is, and an
// editing key typed with a modifier or after the YARO key keeps its PC
// meaning.

#include "host/terminal/key_events.h"

#include <vector>

namespace host {

class EditingKeys {
public:
    KeyEvents filter(const KeyEvents& events);

private:
    // Modifiers and the YARO key, by key, while they are down.
    std::vector<pc::KeyCode> held_;
    // Editing keys typed with Alt, until they come up.
    std::vector<pc::KeyCode> wrapped_;
};

// Insert, Delete, Home, End, Page Up or Page Down, the grey ones.
bool is_editing_key(pc::KeyCode key);

}  // namespace host

#include "controller/keyboard/hook_steps.h"
#include "controller/keyboard/key_map.h"
#include "controller/keyboard/keyboard_hooks.h"
#include "controller/machine/beeps.h"
#include "controller/machine/key_buffer.h"

namespace controller {

// A key the buffer has no room for is lost; the user hears that it was.
void insert_key(KeyboardPart& resident, int position, uint8_t character, uint8_t scan) {
    if (key_insert(resident, position, character, scan) == kKeyBufferFull)
        speaker_beep(resident, kRefusedHz, kRefusedTicks);
}

void insert_command(KeyboardPart& resident, int position, uint8_t number) {
    insert_key(resident, position, kCommandMarker, number);
}

}  // namespace controller

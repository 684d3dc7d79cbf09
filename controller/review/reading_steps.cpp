/*
 * Small steps that end in the speech or key buffer routines. Speaking a cell replaces the shared
 * text.range, so a caller must first copy any address it still needs.
 */
#include "controller/review/reading_steps.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "controller/review/review_part.h"
#include "controller/machine/key_buffer.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/speak_text.h"

namespace controller {

void speak_fixed(ReviewPart& resident, std::string_view text) {
    // The third argument is the index of the last character, not a length: "blank" gives 4.
    speak_raw(resident, text.data(), static_cast<int>(text.size()) - 1, kChannelSpeechPad,
              speech_pad_interruptable(resident.settings));
}

void key_for_application(ReviewPart& resident, AppKey key) {
    // Of two keys inserted in turn, the second is taken first.
    key_insert(resident, kInsertAtHead, key.character, key.scan);
}

// One screen cell as a character: its name, a phonetic word, " graphic ".
void speak_one_cell(ReviewPart& resident, uint32_t cell, int channel, bool interruptable,
                    bool announce_graphic) {
    TextState& text = resident.text;
    set_memory_range(text.range, resident.machine.memory, cell, cell, kStridePlain);
    if (announce_graphic) text.graphic_announce_flag = kFlagOn;
    speak_text(resident, channel, interruptable);
    text.graphic_announce_flag = 0;
    // Put back for callers that step over whole cells.
    text.range.text_stride = kStrideCells;
}

uint8_t attribute_at(const ReviewPart& resident, uint32_t cell) {
    // In text memory the attribute byte follows its character.
    return resident.machine.memory.read8(cell + 1);
}

}  // namespace controller

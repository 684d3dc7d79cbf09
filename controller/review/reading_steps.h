#pragma once
// The steps the reading commands, the cursor moves and the editing keys
// share: a key for the application, speaking a fixed text or one screen
// cell, and a cell's attribute.

#include <cstdint>
#include <string_view>

namespace controller {

struct ReviewPart;

// Keys for the application: (character, scan code).
struct AppKey {
    uint8_t character;
    uint8_t scan;
};

void speak_fixed(ReviewPart& resident, std::string_view text);
void key_for_application(ReviewPart& resident, AppKey key);
// One screen cell as a character: its name, a phonetic word, " graphic ".
void speak_one_cell(ReviewPart& resident, uint32_t cell, int channel, bool interruptable,
                    bool announce_graphic);
uint8_t attribute_at(const ReviewPart& resident, uint32_t cell);

}  // namespace controller

#pragma once
// The Frames menu: speak, activate, silence and revise a frame, and the
// form in which a frame's rectangle is edited.

#include <cstdint>

#include "controller/menus/fields.h"
#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

MenuOutcome frames_menu(MenusPart& resident);

// What a frame dialog's number field gave.
struct AskedFrame {
    enum Kind : uint8_t { kFrame, kBack, kLeaveAll };
    Kind kind = kBack;
    int frame = 0;
    bool by_letter = false;  // P, J or A named the frame under a cursor
};

inline constexpr const char* kAnyFrameRange = "All frame numbers must be in the range 0 to 200";
inline constexpr const char* kUserFrameRange = "All frame numbers must be in the range 1 to 200";

// The frame-number field of the frame dialogs, offering the last frame
// number: asked again after a refused first character (a beep) and after a
// number below `lowest` or above 200 (`range_message`). Letters P, J and A
// are taken only when `letters` is set.
AskedFrame frame_ask(MenusPart& resident, const char* help, FieldKind kind, bool letters,
                     int lowest, const char* range_message);

// The form on a frame's record: the four values counted from 1, edited
// field by field and checked on Accept. Accepted, the record takes the
// values; cancelled or left, its top row becomes 0xFF.
MenuOutcome frame_form(MenusPart& resident, int frame);

inline constexpr uint8_t kFormCancelled = 0xFF;

}  // namespace controller

#pragma once
// Input fields and value adjusters: text, digits and single keys typed into
// the item line of the menu box, and numeric settings moved along a scale.

#include <cstdint>

#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

// What an input field accepts (its kind).
enum class FieldKind : uint8_t {
    kPrintable,  // codes 32 to 126
    kDigits,
    kAny,
    kSingleKey,  // the first accepted key ends the field
};

// How an input field ended: the first character of its result, when it is
// a code and not text.
inline constexpr uint8_t kFieldEmpty = 13;     // Enter on an empty field without a default
inline constexpr uint8_t kFieldCancel = 27;    // Esc
inline constexpr uint8_t kFieldLeaveAll = 0xFF;  // Alt-X, Alt-Esc
inline constexpr uint8_t kFieldBack = 8;       // Up
inline constexpr uint8_t kFieldPrevious = 4;   // Left
inline constexpr uint8_t kFieldNext = 6;       // Right on an empty field

inline constexpr const char* kAdjusterHelp =
    "Lower:  Left Arrow or <,  Higher: Right Arrow or >,  Set: number Enter";

// With a prompt, start is 1 and the field follows the prompt; without one
// the caller has set the item line and selected the item whose last
// max_length characters are the field. Returns the shared result buffer:
// the text, or a one-character code.
uint8_t* input_field(MenusPart& resident, int start, const char* prompt, const char* default_text,
                     const char* help, int max_length, FieldKind kind);

using AdjusterApply = void (*)(MenusPart& resident, int value);
// Values 1 to maximum; apply is called with every value moved to. Leaves all
// menus when the user asked to.
MenuOutcome value_adjuster(MenusPart& resident, int maximum, int value, AdjusterApply apply);

// The decimal value of the first (at most five) characters.
uint16_t parse_number(const uint8_t* text);

// count times: one column left, the PC cursor there, a blank written.
void field_erase_left(MenusPart& resident, int count, int row, int column);

}  // namespace controller

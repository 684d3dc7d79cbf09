#pragma once
// Single characters: the phonetic alphabet, the form of a character spoken
// alone, and the form of each character of a spelled text.

#include <array>
#include <cstdint>
#include <string_view>

#include "controller/text/text_state.h"

namespace controller {

// One word per letter A to Z, filled up with blanks to eight characters and
// ended by a code 0.
inline constexpr std::array<std::array<char, 9>, 26> phonetic_table = {{
    {"able    "}, {"baker   "}, {"charlie "}, {"delta   "}, {"echo    "}, {"fox trot"},
    {"golf    "}, {"hotel   "}, {"india   "}, {"jericho "}, {"kappa   "}, {"lima    "},
    {"mike    "}, {"november"}, {"oscar   "}, {"pappa   "}, {"quebec  "}, {"romeo   "},
    {"sierra  "}, {"tango   "}, {"unicorn "}, {"victor  "}, {"whisky  "}, {"xray    "},
    {"yankee  "}, {"zebra   "},
}};

inline constexpr std::string_view kSpaceWord = " space ";
// The graphic announcement without its trailing blank, for a character alone.
inline constexpr std::string_view kGraphicAlone = " graphic";

// Whether a form is to be spoken in the raised capital voice.
enum class FormVoice : uint8_t { kNormal = 0, kRaisedCapital = 1 };

// Each fills speech_buffer with the form of c, sets speech_length to its
// length and ends it with two codes 0.
void phonetic_form(TextState& text, uint8_t c);
FormVoice single_character_form(TextState& text, uint8_t c, uint8_t case_mode);
FormVoice spell_character_form(TextState& text, uint8_t c, uint8_t case_mode);

}  // namespace controller

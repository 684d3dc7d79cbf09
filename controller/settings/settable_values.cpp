#include "controller/settings/settable_values.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "controller/machine/settings_block.h"
#include "controller/review/routing.h"

namespace controller {

namespace {

constexpr uint16_t kLowestSetting = 1;  // what every adjuster starts at
// A voice value of 0 is never sent to the synthesizer after the voices are
// rebuilt (the last-sent voice starts at 0), which keeps its own value for
// that field: a file may ask for that, so 0 stays.
constexpr uint16_t kLowestVoiceValue = 0;
constexpr uint16_t kSwitchOn = 1;       // what a two-choice dialog stores for on
// The Filter menu's choices, rising.
constexpr std::array<uint8_t, 5> kRepeatFilters{3, 4, 5, 6, kRepeatFilterAll};
// The Symbols menu's letters, in the order of their symbol levels.
constexpr std::string_view kSymbolsChoices = "AMSN";
constexpr std::string_view kNumbersModes = "DFP";
constexpr std::string_view kCaseModes = "SFO";
constexpr std::string_view kAcronymModes = "NF";
constexpr std::string_view kKeyboardEchoModes = "CW";  // or 0, off

void word_within(LeWord& word, uint16_t lowest, uint16_t highest) {
    word.set(std::clamp(word.get(), lowest, highest));
}

void byte_within(uint8_t& value, uint8_t lowest, uint8_t highest) {
    value = std::clamp(value, lowest, highest);
}

// The nearest of the rising `choices`; halfway between two, the lower.
uint8_t nearest_of(uint8_t value, std::span<const uint8_t> choices) {
    uint8_t nearest = choices.front();
    for (uint8_t choice : choices)
        if (std::abs(choice - value) < std::abs(nearest - value)) nearest = choice;
    return nearest;
}

bool is_one_of(uint8_t value, std::string_view letters) {
    return value != 0 && letters.find(static_cast<char>(value)) != std::string_view::npos;
}

void letter_of(uint8_t& value, std::string_view letters, uint8_t otherwise) {
    if (!is_one_of(value, letters)) value = otherwise;
}

}  // namespace

void settings_make_settable(SettingsBlock& settings) {
    constexpr SettingsBlock kInitial = initial_settings();
    GeneralSettings& general = settings.general;
    for (size_t voice = 0; voice < general.volume.size(); ++voice) {
        word_within(general.volume[voice], kLowestVoiceValue, kVoiceValueMaximum);
        word_within(general.rate[voice], kLowestVoiceValue, kVoiceValueMaximum);
        word_within(general.pitch[voice], kLowestVoiceValue, kVoiceValueMaximum);
    }
    word_within(general.interruptable_keyboard, 0, kSwitchOn);
    word_within(general.interruptable_speech_pad, 0, kSwitchOn);
    if (general.keyboard_echo_mode != 0)
        letter_of(general.keyboard_echo_mode, kKeyboardEchoModes, kInitial.general.keyboard_echo_mode);
    byte_within(general.symbol_level, kSymbolLevelAll, kSymbolLevelNone);
    letter_of(general.symbols_choice, kSymbolsChoices,
              static_cast<uint8_t>(kSymbolsChoices[general.symbol_level]));
    general.repeat_filter = nearest_of(general.repeat_filter, kRepeatFilters);
    byte_within(general.pause_length, kLowestSetting, kPauseLengthMaximum);

    ReadingOptions& reading = settings.reading;
    letter_of(reading.numbers_mode, kNumbersModes, kInitial.reading.numbers_mode);
    letter_of(reading.case_mode, kCaseModes, kInitial.reading.case_mode);
    letter_of(reading.acronym_spelling, kAcronymModes, kInitial.reading.acronym_spelling);
    byte_within(reading.route_style, kRouteSingles, kRouteControls);
}

}  // namespace controller

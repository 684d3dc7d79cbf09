/*
 * Speaks command names and toggle states through speak_raw, taking the names from the command
 * table. A handler calls command_opening first: help mode is tested before the label, so a
 * labelled command is not named twice, and a true result means the handler must skip its work.
 */
#include "controller/commands/command_opening.h"

#include <string_view>

#include "controller/commands/command_names.h"
#include "controller/commands/commands_part.h"
#include "controller/speech/synth_protocol.h"

namespace controller {

namespace {

constexpr std::string_view kOnText = "on";
constexpr std::string_view kOffText = "off";

void speak_name(CommandsPart& resident, uint8_t number) {
    speak_command_name(resident, number, kChannelKeyboard,
                       resident.settings.general.interruptable_keyboard.get());
}

}  // namespace

void say_on_off(CommandsPart& resident, uint16_t state) {
    const std::string_view text = (state & 0xFF) != 0 ? kOnText : kOffText;
    // speak_raw takes the index of the last character, so "on" passes 1 and "off" passes 2.
    speak_raw(resident, text.data(), static_cast<int>(text.size()) - 1, kChannelKeyboard, 0);
}

void speak_command_name(CommandsPart& resident, uint8_t number, int channel, bool interruptable) {
    CommandName name = command_spoken_name(number);
    if (name.empty()) return;
    speak_raw(resident, name.text, name.last_index, channel, interruptable);
}

bool help_mode_opening(CommandsPart& resident, uint8_t number) {
    if (!resident.modes.help_mode_flag) return false;
    speak_name(resident, number);
    // True even when the command has no name to speak, so help mode still stops the handler.
    return true;
}

void command_label(CommandsPart& resident, uint8_t number) {
    if (command_announces_name(number) && resident.modes.no_interrupt_mode == 0)
        speak_name(resident, number);
}

bool command_opening(CommandsPart& resident, uint8_t number) {
    if (help_mode_opening(resident, number)) return true;
    command_label(resident, number);
    return false;
}

}  // namespace controller

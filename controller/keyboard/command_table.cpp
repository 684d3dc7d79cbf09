#include "controller/keyboard/command_table.h"

#include <array>

#include "controller/keyboard/keyboard_part.h"
#include "controller/keyboard/mode_commands.h"
#include "controller/review/attributes.h"
#include "controller/review/position_monitor.h"
#include "controller/review/reading.h"
#include "controller/review/routing.h"
#include "controller/speech/synth_protocol.h"

namespace controller {

namespace {

// A handler of a lower folder, which takes that folder's part of the resident.
template <auto handler>
void part_handler(KeyboardPart& resident) {
    handler(resident);
}

// A handler of a floor above the keyboard, reached through the hand-over.
template <uint8_t number>
void handler_above(KeyboardPart& resident) {
    resident.commands_above(resident, number);
}

// One entry per command number. The handlers live with the subsystems that
// own them; the numbers marked "empty" have none (nullptr).
constexpr std::array<CommandHandler, kCommandCount> kCommandTable = {
    /* 0x00 alt silence: apply the mute state */ part_handler<mute_apply>,
    /* 0x01 quiet on: a macro starts playing */ quiet_on,
    /* 0x02 switch between PC and YARO cursor */ part_handler<switch_cursor>,
    /* 0x03 toggle field mode */ toggle_field_mode,
    /* 0x04 empty */ nullptr,
    /* 0x05 route the YARO cursor to the PC cursor */ part_handler<route_yaro_to_pc>,
    /* 0x06 route the PC cursor to the YARO cursor */ part_handler<route_pc_to_yaro>,
    /* 0x07 announce the home-row layer */ announce_home_row,
    /* 0x08 not used */ say_not_used,
    /* 0x09 empty */ nullptr,
    /* 0x0A end of line */ part_handler<end_of_line>,
    /* 0x0B start of line */ part_handler<start_of_line>,
    /* 0x0C page up */ part_handler<page_up>,
    /* 0x0D page down */ part_handler<page_down>,
    /* 0x0E toggle keyboard echo */ toggle_keyboard_echo,
    /* 0x0F toggle screen echo */ toggle_screen_echo,
    /* 0x10 toggle macros */ toggle_macros,
    /* 0x11 open the main menu */ handler_above<command::kMenu>,
    /* 0x12 prior character */ part_handler<prior_character>,
    /* 0x13 say up to the cursor */ part_handler<say_up_to_cursor>,
    /* 0x14 toggle help mode */ toggle_help_mode,
    /* 0x15 pass the next key through */ pass_key_through,
    /* 0x16 say the enhancement at the cursor */ part_handler<say_enhancement>,
    /* 0x17 toggle the keypad layer */ toggle_keypad_layer,
    /* 0x18 backspace */ part_handler<backspace_key>,
    /* 0x19 change the routing style */ part_handler<change_route>,
    /* 0x1A empty */ nullptr,
    /* 0x1B empty */ nullptr,
    /* 0x1C the YARO key pressed alone */ yaro_key_alone,
    /* 0x1D announce Ctrl */ announce_control,
    /* 0x1E next character */ part_handler<next_character>,
    /* 0x1F prior word */ part_handler<prior_word>,
    /* 0x20 next word */ part_handler<next_word>,
    /* 0x21 prior line */ part_handler<prior_line>,
    /* 0x22 next line */ part_handler<next_line>,
    /* 0x23 say the cursor position */ part_handler<say_position>,
    /* 0x24 phonetic spell: its name only */ phonetic_spell_name,
    /* 0x25 say the current word */ part_handler<say_word>,
    /* 0x26 say the current character */ part_handler<say_character>,
    /* 0x27 spell word: its name only */ spell_word_name,
    /* 0x28 make the PC cursor active */ part_handler<pc_cursor>,
    /* 0x29 make the YARO cursor active */ part_handler<yaro_cursor>,
    /* 0x2A announce Left Shift */ announce_shift,
    /* 0x2B read screen line 1 */ part_handler<read_line_one>,
    /* 0x2C read screen line 25 */ part_handler<read_line_twenty_five>,
    /* 0x2D add or remove a monitor spot */ part_handler<monitor_toggle>,
    /* 0x2E prompt for the key to define */ prompt_key_to_define,
    /* 0x2F prompt for the keys to record */ prompt_keys_to_record,
    /* 0x30 end of macro recording */ announce_end_of_recording,
    /* 0x31 delete, then say the character at the cursor */ part_handler<delete_key>,
    /* 0x32 empty */ nullptr,
    /* 0x33 toggle emulation */ toggle_emulation,
    /* 0x34 empty */ nullptr,
    /* 0x35 empty */ nullptr,
    /* 0x36 announce Right Shift */ announce_shift,
    /* 0x37 say the inactive cursor's position */ part_handler<say_inactive_position>,
    /* 0x38 announce Alt */ announce_alt,
    /* 0x39 say from the cursor */ part_handler<say_from_cursor>,
    /* 0x3A announce Caps Lock */ announce_caps_lock,
    /* 0x3B remove the speech controller */ handler_above<command::kRemove>,
    /* 0x3C toggle key repeat */ toggle_key_repeat,
    /* 0x3D empty */ nullptr,
    /* 0x3E empty */ nullptr,
    /* 0x3F empty */ nullptr,
    /* 0x40 empty */ nullptr,
    /* 0x41 empty */ nullptr,
    /* 0x42 empty */ nullptr,
    /* 0x43 empty */ nullptr,
    /* 0x44 empty */ nullptr,
    /* 0x45 announce Num Lock, take the keypad layer from it */ announce_num_lock,
    /* 0x46 announce Scroll Lock */ announce_scroll_lock,
    /* 0x47 line up */ part_handler<line_up>,
    /* 0x48 say the current line */ part_handler<say_line>,
    /* 0x49 line down */ part_handler<line_down>,
    /* 0x4A empty */ nullptr,
    /* 0x4B word left */ part_handler<word_left>,
    /* 0x4C say the word; twice spells it */ part_handler<say_word_or_spell>,
    /* 0x4D word right */ part_handler<word_right>,
    /* 0x4E empty */ nullptr,
    /* 0x4F character left */ part_handler<character_left>,
    /* 0x50 say the character; twice phonetically */ part_handler<say_character_or_phonetic>,
    /* 0x51 character right */ part_handler<character_right>,
    /* 0x52 announce Insert, then pass it on */ announce_insert,
    /* 0x53 print screen: its name only */ say_print_screen,
    /* 0x54 empty */ nullptr,
    /* 0x55 say all */ part_handler<say_all>,
    /* 0x56 empty */ nullptr,
    /* 0x57 quiet off: a macro has finished */ quiet_off,
};

}  // namespace

CommandHandler command_handler(uint8_t number) {
    if (number >= kCommandCount) return nullptr;
    return kCommandTable[number];
}

CommandHandler command_handler(const KeyboardPart& resident, uint8_t number) {
    if (number == command::kSpokenMenus && resident.menu_session.spoken_menus_offered)
        return handler_above<command::kSpokenMenus>;
    return command_handler(number);
}

bool command_run(KeyboardPart& resident, uint8_t number) {
    CommandHandler handler = command_handler(resident, number);
    if (handler == nullptr) return false;
    handler(resident);
    return true;
}

}  // namespace controller

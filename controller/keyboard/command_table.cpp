#include "controller/keyboard/command_table.h"

#include <array>
#include <cstddef>

#include "controller/core/residency.h"
#include "controller/core/resident.h"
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
void part_handler(Resident& resident) {
    handler(resident);
}

// One entry per command number. The handlers live with the subsystems that
// own them; the numbers marked "empty" have none (nullptr).
constexpr std::array<CommandHandler, kCommandCount> kCommandTable = {
    /* 0x00 alt silence: apply the mute state */ part_handler<mute_apply>,
    /* 0x01 quiet on: a macro starts playing */ quiet_on,
    /* 0x02 switch between PC and YARO cursor */ switch_cursor,
    /* 0x03 toggle field mode */ toggle_field_mode,
    /* 0x04 empty */ nullptr,
    /* 0x05 route the YARO cursor to the PC cursor */ route_yaro_to_pc,
    /* 0x06 route the PC cursor to the YARO cursor */ route_pc_to_yaro,
    /* 0x07 announce the home-row layer */ announce_home_row,
    /* 0x08 not used */ say_not_used,
    /* 0x09 empty */ nullptr,
    /* 0x0A end of line */ end_of_line,
    /* 0x0B start of line */ start_of_line,
    /* 0x0C page up */ page_up,
    /* 0x0D page down */ page_down,
    /* 0x0E toggle keyboard echo */ toggle_keyboard_echo,
    /* 0x0F toggle screen echo */ toggle_screen_echo,
    /* 0x10 toggle macros */ toggle_macros,
    /* 0x11 open the main menu */ open_main_menu,
    /* 0x12 prior character */ prior_character,
    /* 0x13 say up to the cursor */ say_up_to_cursor,
    /* 0x14 toggle help mode */ toggle_help_mode,
    /* 0x15 pass the next key through */ pass_key_through,
    /* 0x16 say the enhancement at the cursor */ say_enhancement,
    /* 0x17 toggle the keypad layer */ toggle_keypad_layer,
    /* 0x18 backspace */ backspace_key,
    /* 0x19 change the routing style */ change_route,
    /* 0x1A empty */ nullptr,
    /* 0x1B empty */ nullptr,
    /* 0x1C the YARO key pressed alone */ yaro_key_alone,
    /* 0x1D announce Ctrl */ announce_control,
    /* 0x1E next character */ next_character,
    /* 0x1F prior word */ prior_word,
    /* 0x20 next word */ next_word,
    /* 0x21 prior line */ prior_line,
    /* 0x22 next line */ next_line,
    /* 0x23 say the cursor position */ say_position,
    /* 0x24 phonetic spell: its name only */ phonetic_spell_name,
    /* 0x25 say the current word */ say_word,
    /* 0x26 say the current character */ say_character,
    /* 0x27 spell word: its name only */ spell_word_name,
    /* 0x28 make the PC cursor active */ pc_cursor,
    /* 0x29 make the YARO cursor active */ yaro_cursor,
    /* 0x2A announce Left Shift */ announce_shift,
    /* 0x2B read screen line 1 */ read_line_one,
    /* 0x2C read screen line 25 */ read_line_twenty_five,
    /* 0x2D add or remove a monitor spot */ monitor_toggle,
    /* 0x2E prompt for the key to define */ prompt_key_to_define,
    /* 0x2F prompt for the keys to record */ prompt_keys_to_record,
    /* 0x30 end of macro recording */ announce_end_of_recording,
    /* 0x31 delete, then say the character at the cursor */ delete_key,
    /* 0x32 empty */ nullptr,
    /* 0x33 toggle emulation */ toggle_emulation,
    /* 0x34 empty */ nullptr,
    /* 0x35 empty */ nullptr,
    /* 0x36 announce Right Shift */ announce_shift,
    /* 0x37 say the inactive cursor's position */ say_inactive_position,
    /* 0x38 announce Alt */ announce_alt,
    /* 0x39 say from the cursor */ say_from_cursor,
    /* 0x3A announce Caps Lock */ announce_caps_lock,
    /* 0x3B remove the speech controller */ remove_resident,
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
    /* 0x47 line up */ line_up,
    /* 0x48 say the current line */ say_line,
    /* 0x49 line down */ line_down,
    /* 0x4A empty */ nullptr,
    /* 0x4B word left */ word_left,
    /* 0x4C say the word; twice spells it */ say_word_or_spell,
    /* 0x4D word right */ word_right,
    /* 0x4E empty */ nullptr,
    /* 0x4F character left */ character_left,
    /* 0x50 say the character; twice says it phonetically */ say_character_or_phonetic,
    /* 0x51 character right */ character_right,
    /* 0x52 announce Insert, then pass it on */ announce_insert,
    /* 0x53 print screen: its name only */ say_print_screen,
    /* 0x54 empty */ nullptr,
    /* 0x55 say all */ say_all,
    /* 0x56 empty */ nullptr,
    /* 0x57 quiet off: a macro has finished */ quiet_off,
};

constexpr auto kName = HelpAction::kSpeakName;
constexpr auto kAct = HelpAction::kAct;
constexpr auto kEmpty = HelpAction::kNone;

// What each command says. The texts carry their own blanks; an empty text
// means no name. "Label" commands speak their name each time they run.
struct CommandTexts {
    std::string_view spoken;
    std::string_view listing;
    bool label;
    HelpAction help;
};

constexpr std::array<CommandTexts, kCommandCount> kCommandTexts = {{
    /* 0x00 */ {"alt silence", "", false, kName},
    /* 0x01 */ {"", "", false, kAct},
    /* 0x02 */ {"", "", false, kName},
    /* 0x03 */ {"field ", "field ", false, kName},
    // No handler, but a macro listing still names it.
    /* 0x04 */ {"", "format ", false, kEmpty},
    /* 0x05 */ {"route yaro to p c ", "route yaro to p c ", false, kName},
    /* 0x06 */ {"route p c to yaro ", "route p c to yaro ", false, kName},
    /* 0x07 */ {"home row ", "", false, kAct},
    /* 0x08 */ {"not used ", "not used", false, kAct},
    /* 0x09 */ {"", "", false, kEmpty},
    /* 0x0A */ {"end ", "end ", true, kName},
    /* 0x0B */ {"home ", "home ", true, kName},
    /* 0x0C */ {"page up ", "page up ", true, kName},
    /* 0x0D */ {"page down ", "page down ", true, kName},
    /* 0x0E */ {"key board echo ", "key board echo ", true, kName},
    /* 0x0F */ {"screen echo ", "screen echo ", true, kName},
    /* 0x10 */ {"macros ", "macros ", true, kName},
    /* 0x11 */ {"", "menu", false, kAct},
    /* 0x12 */ {"prior character ", "prior character ", false, kName},
    /* 0x13 */ {"say up to cursor ", "say up to cursor ", false, kName},
    /* 0x14 */ {"help mode ", "help mode ", true, kAct},
    /* 0x15 */ {"pass key through ", "pass key through ", true, kName},
    /* 0x16 */ {"say enhancement ", "say enhancement ", false, kName},
    /* 0x17 */ {"", "", false, kAct},
    /* 0x18 */ {"backspace ", "backspace ", false, kName},
    /* 0x19 */ {"change route ", "change route ", false, kAct},
    /* 0x1A */ {"", "", false, kEmpty},
    /* 0x1B */ {"", "", false, kEmpty},
    /* 0x1C */ {"zeero key ", "", false, kName},
    /* 0x1D */ {"", "", false, kAct},
    /* 0x1E */ {"next character ", "next character ", false, kName},
    /* 0x1F */ {"prior word ", "prior word ", false, kName},
    /* 0x20 */ {"next word ", "next word ", false, kName},
    /* 0x21 */ {"prior line ", "prior line ", false, kName},
    /* 0x22 */ {"next line ", "next line ", false, kName},
    /* 0x23 */ {"position ", "position ", false, kName},
    /* 0x24 */ {"phonectic spell ", "phonectic spell ", true, kName},
    /* 0x25 */ {"say word ", "", false, kName},
    /* 0x26 */ {"say character ", "", false, kName},
    /* 0x27 */ {"spell word ", "spell word ", true, kName},
    /* 0x28 */ {"p c cursor ", "p c cursor ", true, kName},
    /* 0x29 */ {"yaro cursor ", "yaro cursor ", true, kName},
    /* 0x2A */ {"", "", false, kAct},
    /* 0x2B */ {"read line one ", "read line one ", false, kName},
    /* 0x2C */ {"read line twenty five ", "read line twenty five ", false, kName},
    /* 0x2D */ {"monitor ", "monitor ", false, kName},
    /* 0x2E */ {"", "", false, kAct},
    /* 0x2F */ {"", "", false, kAct},
    /* 0x30 */ {"", "", false, kAct},
    /* 0x31 */ {"dee leat ", "", false, kName},
    /* 0x32 */ {"", "", false, kEmpty},
    /* 0x33 */ {"emulation", "", false, kName},
    /* 0x34 */ {"", "", false, kEmpty},
    /* 0x35 */ {"", "", false, kEmpty},
    /* 0x36 */ {"", "", false, kAct},
    /* 0x37 */ {"inactive position ", "inactive position ", false, kName},
    /* 0x38 */ {"", "", false, kAct},
    /* 0x39 */ {"say from cursor ", "say from cursor ", false, kName},
    /* 0x3A */ {"", "", false, kAct},
    /* 0x3B */ {"", "", false, kAct},
    /* 0x3C */ {"repeat ", "repeat ", false, kAct},
    /* 0x3D */ {"", "", false, kEmpty},
    /* 0x3E */ {"", "", false, kEmpty},
    /* 0x3F */ {"", "", false, kEmpty},
    /* 0x40 */ {"", "", false, kEmpty},
    /* 0x41 */ {"", "", false, kEmpty},
    /* 0x42 */ {"", "", false, kEmpty},
    /* 0x43 */ {"", "", false, kEmpty},
    /* 0x44 */ {"", "", false, kEmpty},
    /* 0x45 */ {"", "", false, kAct},
    /* 0x46 */ {"", "", false, kAct},
    /* 0x47 */ {"", "", false, kAct},
    /* 0x48 */ {"say line ", "say line ", false, kName},
    /* 0x49 */ {"", "", false, kAct},
    /* 0x4A */ {"", "", false, kEmpty},
    // The movement and double-press commands have no help-mode name of their
    // own, but a macro listing shows them as the command they stand for.
    /* 0x4B */ {"", "prior word ", false, kAct},
    /* 0x4C */ {"", "say word ", false, kAct},
    /* 0x4D */ {"", "", false, kAct},
    /* 0x4E */ {"", "", false, kEmpty},
    /* 0x4F */ {"", "", false, kAct},
    /* 0x50 */ {"", "say character ", false, kAct},
    /* 0x51 */ {"", "", false, kAct},
    /* 0x52 */ {"", "insert ", false, kAct},
    /* 0x53 */ {"print screen ", "", false, kName},
    /* 0x54 */ {"", "", false, kEmpty},
    /* 0x55 */ {"say all ", "say all ", false, kName},
    /* 0x56 */ {"", "", false, kEmpty},
    /* 0x57 */ {"", "", false, kAct},
}};

// The names packed as they are kept in memory: text, NUL, last index.
template <size_t Size>
struct NamePool {
    std::array<char, Size> bytes{};
    std::array<uint16_t, kCommandCount> offsets{};  // kNoName for a command without one
};

constexpr uint16_t kNoName = 0xFFFF;

template <typename Field>
constexpr size_t pool_size(Field field) {
    size_t size = 0;
    for (const CommandTexts& texts : kCommandTexts) {
        std::string_view name = texts.*field;
        if (!name.empty()) size += name.size() + 2;
    }
    return size;
}

template <size_t Size, typename Field>
constexpr NamePool<Size> build_pool(Field field) {
    NamePool<Size> pool;
    size_t at = 0;
    for (size_t number = 0; number < kCommandTexts.size(); ++number) {
        std::string_view name = kCommandTexts[number].*field;
        if (name.empty()) {
            pool.offsets[number] = kNoName;
            continue;
        }
        pool.offsets[number] = static_cast<uint16_t>(at);
        for (char c : name) pool.bytes[at++] = c;
        pool.bytes[at++] = '\0';
        pool.bytes[at++] = static_cast<char>(name.size() - 1);
    }
    return pool;
}

constexpr bool names_fit_last_index_byte() {
    for (const CommandTexts& texts : kCommandTexts)
        if (texts.spoken.size() > 256 || texts.listing.size() > 256) return false;
    return true;
}
static_assert(names_fit_last_index_byte());

constexpr auto kSpokenNames = build_pool<pool_size(&CommandTexts::spoken)>(&CommandTexts::spoken);
constexpr auto kListingNames =
    build_pool<pool_size(&CommandTexts::listing)>(&CommandTexts::listing);

template <size_t Size>
CommandName name_in(const NamePool<Size>& pool, uint8_t number) {
    if (number >= kCommandCount || pool.offsets[number] == kNoName) return {};
    const char* text = pool.bytes.data() + pool.offsets[number];
    size_t length = std::string_view{text}.size();
    return {text, static_cast<uint8_t>(text[length + 1])};
}

}  // namespace

CommandHandler command_handler(uint8_t number) {
    if (number >= kCommandCount) return nullptr;
    return kCommandTable[number];
}

bool command_run(Resident& resident, uint8_t number) {
    CommandHandler handler = command_handler(number);
    if (handler == nullptr) return false;
    handler(resident);
    return true;
}

CommandName command_spoken_name(uint8_t number) {
    return name_in(kSpokenNames, number);
}

CommandName command_listing_name(uint8_t number) {
    return name_in(kListingNames, number);
}

bool command_announces_name(uint8_t number) {
    return number < kCommandCount && kCommandTexts[number].label;
}

HelpAction command_help_action(uint8_t number) {
    if (number >= kCommandCount) return HelpAction::kNone;
    return kCommandTexts[number].help;
}

}  // namespace controller

#include "controller/commands/command_names.h"

#include <array>
#include <cstddef>

namespace controller {

namespace {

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

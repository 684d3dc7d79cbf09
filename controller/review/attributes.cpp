/*
 * Speaks the colours or the highlight of the cell under the active cursor. The handler sets up the
 * cursor's line, reads the cell's attribute byte and turns it into words: on a monochrome display
 * by looking up the whole byte, on a colour display by naming its two 4-bit halves. The words go
 * out through the text range held in the shared state, so its stride is put back to cells after
 * speaking.
 */
#include "controller/review/attributes.h"

#include <algorithm>
#include <array>
#include <span>

#include "controller/commands/command_numbers.h"
#include "controller/commands/command_opening.h"
#include "controller/review/review_part.h"
#include "controller/machine/machine_routines.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/speak_text.h"
#include "pc/bios_equipment.h"

namespace controller {

namespace {

// 16 names of 15 bytes each, zero filled.
constexpr int kColourNameBytes = 15;
using ColourName = std::array<char, kColourNameBytes>;

// Evaluated at compile time for the table below, so a name longer than the array stops the build
// instead of writing past its end.
constexpr ColourName colour(std::string_view text) {
    ColourName name{};
    std::copy(text.begin(), text.end(), name.begin());
    return name;
}

constexpr std::array<ColourName, 16> kColourNames = {
    colour("black "),       colour("blue "),          colour("green "),
    colour("cyan "),        colour("red "),           colour("magenta "),
    colour("brown "),       colour("white "),         colour("gray "),
    colour("light blue "),  colour("light green "),   colour("light cyan "),
    colour("light red "),   colour("light magenta "), colour("yellow "),
    colour("bright white "),
};

// The last byte of each name must stay zero, because colour_name builds its view from a bare
// pointer and finds the length by that zero. "light magenta " has 14 characters and just fits.
constexpr bool names_fit() {
    for (const ColourName& name : kColourNames)
        if (name[kColourNameBytes - 1] != '\0') return false;
    return true;
}
static_assert(names_fit());

constexpr std::string_view kJoin = "  on  ";

struct MonochromeName {
    uint8_t attribute;
    std::string_view name;
};
constexpr std::array<MonochromeName, 11> kMonochromeNames = {{
    {0x01, "normal underlined"},
    {0x07, "normal"},
    {0x09, "intense underlined"},
    {0x0F, "intense"},
    {0x70, "reverse image"},
    {0x78, "intense reverse "},
    {0x81, "blinking normal underlined"},
    {0x87, "blinking normal"},
    {0x89, "blinking intense underlined"},
    {0x8F, "blinking intense"},
    {0xF0, "blinking reverse "},
}};
constexpr std::string_view kUnknownHighlight = "I don't know";

// A colour phrase: two names and the join, 34 characters at most.
constexpr size_t kPhraseSize = 35;
static_assert(2 * (kColourNameBytes - 1) + kJoin.size() <= kPhraseSize - 1);

void speak_plain(ReviewPart& resident, std::span<const uint8_t> text, bool interruptible) {
    TextRange& range = resident.text.range;
    set_plain_text(range, text);
    speak_text(resident, kChannelSpeechPad, interruptible);
    range.text_stride = kStrideCells;
}

std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string_view colour_name(uint8_t number) {
    return kColourNames[number & 0x0F].data();
}

// The whole byte has to match an entry: 0x07 gives "normal", while 0x17 is not in the table and
// gives the fallback phrase.
std::string_view monochrome_name(uint8_t attribute) {
    for (const MonochromeName& entry : kMonochromeNames)
        if (entry.attribute == attribute) return entry.name;
    return kUnknownHighlight;
}

bool display_is_monochrome(ReviewPart& resident) {
    return (bios_equipment(resident) & pc::equipment::kVideoMask) == pc::equipment::kVideoMono;
}

void say_enhancement(ReviewPart& resident) {
    if (command_opening(resident, command::kSayEnhancement)) return;
    resident.text.spell_flag = 0;
    resident.text.phonetic_flag = 0;
    const bool monochrome = display_is_monochrome(resident);

    line_setup(resident);
    const ScreenModel& screen = resident.screen;
    // A cell is a character byte followed by its attribute byte, hence the + 1; line_setup must
    // run first, as the address is built on its line start.
    const uint8_t attribute =
        resident.machine.memory.read8(resident.text.range.text_start + screen.cursor_offset + 1);

    if (monochrome) {
        speak_plain(resident, bytes_of(monochrome_name(attribute)),
                    resident.settings.general.interruptable_speech_pad.get());
        return;
    }
    const uint8_t mode = resident.attributes.enhancement_say_mode;
    // Nothing is spoken in this mode, yet the stride is left at cells just as speak_plain leaves
    // it.
    if (mode == 0) {
        resident.text.range.text_stride = kStrideCells;
        return;
    }
    std::array<char, kPhraseSize> phrase{};
    size_t length = 0;
    auto add = [&](std::string_view text) {
        std::copy(text.begin(), text.end(), phrase.begin() + static_cast<std::ptrdiff_t>(length));
        length += text.size();
    };
    // In mode 17 both bits are set, so attribute 0x1E is spoken as "yellow ", the join, then "blue
    // ".
    if (mode & kSayForeground) add(colour_name(attribute & 0x0F));
    if (mode == kSayBoth) add(kJoin);
    // All four upper bits count as the background, so 0x9E names colour 9, "light blue ".
    if (mode & kSayBackground) add(colour_name(static_cast<uint8_t>(attribute >> 4)));
    speak_plain(resident, bytes_of({phrase.data(), length}), 0);
}

}  // namespace controller

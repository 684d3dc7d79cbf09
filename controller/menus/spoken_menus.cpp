#include "controller/menus/spoken_menus.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "controller/menus/menus_part.h"
#include "controller/commands/command_numbers.h"
#include "controller/keyboard/key_map.h"
#include "controller/commands/command_opening.h"
#include "controller/menus/menu_engine.h"
#include "controller/review/reading.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/speak_text.h"
#include "controller/text/text_range.h"

namespace controller {

namespace {

constexpr std::string_view kToggleName = "spoken menus ";
// YARO+8: the main row's 8 key with the YARO key held.
constexpr uint8_t kToggleScan = 0x09;

// Room for the longest thing said at once: a prompt or item line of 76
// characters and a default of 100.
constexpr size_t kSayRoom = 192;

bool title_border(char c) {
    return c == kBoxHorizontal || c == kTitleLeftEnd || c == kTitleRightEnd;
}

class Utterance {
public:
    void add(std::string_view text) {
        for (char c : text) {
            if (length_ + 1 >= text_.size()) return;
            text_[length_++] = c;
        }
    }
    // The text without its surrounding blanks.
    std::string_view trimmed() const {
        std::string_view text(text_.data(), length_);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        return text;
    }

private:
    std::array<char, kSayRoom> text_{};
    size_t length_ = 0;
};

class Number {
public:
    explicit Number(int value) { std::snprintf(digits_.data(), digits_.size(), "%d", value); }
    const char* text() const { return digits_.data(); }

private:
    std::array<char, 8> digits_{};
};

// One utterance on the speech pad; nothing for a text of blanks.
void say(MenusPart& resident, std::string_view text, bool interruptable) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return;
    set_plain_text(resident.text.range,
                   std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                            text.size()));
    speak_text(resident, kChannelSpeechPad, interruptable);
}

// A reading left pending by a movement inside the menus (the hot letter
// after keypad 6, the line after keypad 2) would only repeat what the
// announcement says.
void drop_pending_reading(MenusPart& resident) {
    uint16_t& pending = resident.reading.pending_command;
    if ((pending & 0xFF) != kCommandMarker) return;
    switch (pending >> 8) {
        case command::kSayLine:
        case command::kSayWord:
        case command::kSayCharacter:
        case command::kSayWordOrSpell:
        case command::kSayCharacterOrPhonetic:
            pending = 0;
            break;
        default:
            break;
    }
}

// The first utterance of an announcement silences what went before, unless
// that was something the user must hear; the rest follow it.
int first_interruptable(MenusPart& resident) {
    drop_pending_reading(resident);
    SpokenMenus& spoken = resident.menus.spoken;
    const int interruptable = spoken.keep ? 0 : speech_pad_interruptable(resident.settings);
    spoken.keep = 0;
    return interruptable;
}

std::string_view title_words(const char* title) {
    std::string_view text = title != nullptr ? title : "";
    while (!text.empty() && (title_border(text.front()) || text.front() == ' '))
        text.remove_prefix(1);
    while (!text.empty() && (title_border(text.back()) || text.back() == ' '))
        text.remove_suffix(1);
    // The main menu's version number is for the eye.
    const size_t last_word = text.rfind(' ');
    if (last_word != std::string_view::npos && last_word + 1 < text.size() &&
        text[last_word + 1] >= '0' && text[last_word + 1] <= '9')
        text = text.substr(0, last_word);
    return text;
}

// The title, when it is not the one last spoken. Returns the interruptable
// value for what follows it.
int say_title_if_new(MenusPart& resident) {
    SpokenMenus& spoken = resident.menus.spoken;
    int interruptable = first_interruptable(resident);
    const char* title = resident.menus.frame.title;
    if (title == spoken.title) return interruptable;
    spoken.title = title;
    std::string_view words = title_words(title);
    if (words.empty()) return interruptable;
    say(resident, words, interruptable);
    return 0;
}

// The item at `position` (1-based) of `length` characters, as the item
// line holds it.
std::string_view item_text(const char* item_line, uint8_t position, uint8_t length) {
    std::string_view line = item_line != nullptr ? item_line : "";
    const size_t first = position > 0 ? position - 1u : 0u;
    if (first >= line.size()) return {};
    return line.substr(first, length);
}

std::string_view selected_text(const MenuFrame& frame) {
    return item_text(frame.item_line, frame.position, frame.length);
}

void say_item_and_help(MenusPart& resident, bool interruptable) {
    const MenuFrame& frame = resident.menus.frame;
    std::string_view item = selected_text(frame);
    say(resident, item, interruptable);
    say(resident, frame.help_line != nullptr ? frame.help_line : "",
        item.empty() ? interruptable : 0);
}

}  // namespace

void spoken_menus_start(MenusPart& resident) {
    SpokenMenus& spoken = resident.menus.spoken;
    resident.menu_session.spoken_menus_offered = 1;
    spoken.on = 1;
    resident.key_map[kToggleScan][kColumnYaro] = command_cell(command::kSpokenMenus);
}

bool spoken_menus_heard(const MenusPart& resident) {
    return resident.menus.spoken.on && menus_visible(resident) &&
           resident.modes.no_interrupt_mode == 0;
}

void spoken_menus_title_said(MenusPart& resident) {
    if (!spoken_menus_heard(resident)) return;
    resident.menus.spoken.title = resident.menus.frame.title;
    resident.menus.spoken.keep = 1;
}

void spoken_menu_entered(MenusPart& resident) {
    if (!spoken_menus_heard(resident)) return;
    say_item_and_help(resident, say_title_if_new(resident));
}

void spoken_menu_moved(MenusPart& resident) {
    if (!spoken_menus_heard(resident)) return;
    say_item_and_help(resident, first_interruptable(resident));
}

void spoken_field_entered(MenusPart& resident, const char* prompt, const char* default_text) {
    if (!spoken_menus_heard(resident)) return;
    const int interruptable = say_title_if_new(resident);
    const MenuFrame& frame = resident.menus.frame;
    Utterance field;
    if (prompt != nullptr) {
        field.add(prompt);
        if (default_text != nullptr) field.add(default_text);
    } else {
        field.add(selected_text(frame));
    }
    say(resident, field.trimmed(), interruptable);
    say(resident, frame.help_line != nullptr ? frame.help_line : "", 0);
}

void spoken_value(MenusPart& resident, int value, bool entered) {
    if (!spoken_menus_heard(resident)) return;
    const int interruptable = entered ? say_title_if_new(resident) : first_interruptable(resident);
    Number number(value);
    say(resident, number.text(), interruptable);
}

void spoken_value_set(MenusPart& resident, int value) {
    Number number(value);
    spoken_done(resident, number.text());
}

void spoken_done(MenusPart& resident, std::string_view word) {
    if (!spoken_menus_heard(resident)) return;
    // Never cuts off what it confirms, such as a placemarker's key name.
    say(resident, word, 0);
    resident.menus.spoken.keep = 1;
}

void spoken_chosen(MenusPart& resident, const MenuRecord& menu, uint8_t letter) {
    for (const MenuItem& item : std::span<const MenuItem>(menu.items, menu.count)) {
        if (item.hot_letter != letter) continue;
        spoken_done(resident, item_text(menu.item_line, item.position, item.length));
        return;
    }
}

void toggle_spoken_menus(MenusPart& resident) {
    SpokenMenus& spoken = resident.menus.spoken;
    if (!resident.modes.help_mode_flag) spoken.on = spoken.on ? 0 : 1;
    if (resident.modes.no_interrupt_mode && !resident.modes.help_mode_flag) return;
    speak_raw(resident, kToggleName.data(), static_cast<int>(kToggleName.size()) - 1,
              kChannelKeyboard, resident.settings.general.interruptable_keyboard.get());
    say_on_off(resident, spoken.on);
}

}  // namespace controller

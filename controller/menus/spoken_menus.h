#pragma once
// Spoken menus: an option of this controller for users who hear the menus
// and never see them. With it on, the menus say where the user is: the
// menu's title and selected item on entering, each item landed on, each
// value of an adjuster, and one word when a save, a load, a frame change
// or a placemarker has been done. With it off (the start state unless the
// launcher was given the switch) the menus say only what they always say.
//
// The option is kept in memory only: the configuration file's bytes have no
// room of their own for it.

#include <cstdint>
#include <string_view>

namespace controller {

struct MenusPart;
struct MenuRecord;

struct SpokenMenus {
    uint8_t on = 0;
    // The title last spoken, so that a menu shown again under the same
    // title says only its item.
    const char* title = nullptr;
    // Something the user must hear has just been said: the next
    // announcement waits for it instead of silencing it.
    uint8_t keep = 0;
};

// The switch that asks for the option at start-up; it goes with /E in the
// one argument the launcher passes on ("/E/M").
inline constexpr char kSpokenMenusSwitch = 'M';

// Offers the option and turns it on, from the start-up switch.
void spoken_menus_start(MenusPart& resident);

// The option is on and the menus are being heard: they are visible and no
// macro is playing.
bool spoken_menus_heard(const MenusPart& resident);

// The frame's title as the title last spoken: the caller has just said it.
void spoken_menus_title_said(MenusPart& resident);

// menu_select is showing its menu: the title when it is not the one last
// spoken, then the selected item and its help line.
void spoken_menu_entered(MenusPart& resident);
// The highlight moved: the selected item and its help line.
void spoken_menu_moved(MenusPart& resident);
// input_field has drawn itself: the title when new, the prompt and the
// default shown after it (or, in a form, the selected item), then the help
// line unless it is blank.
void spoken_field_entered(MenusPart& resident, const char* prompt, const char* default_text);
// The value adjuster shows `value`; `entered` on its first pass, which says
// the title first.
void spoken_value(MenusPart& resident, int value, bool entered);
// A value typed and taken with Enter, as the adjuster closes.
void spoken_value_set(MenusPart& resident, int value);
// One word that an action was done ("saved"), kept from being cut off by
// what the menus say next.
void spoken_done(MenusPart& resident, std::string_view word);
// The item of `letter` was chosen from a list that sets what it names (the
// Symbols menu's None): its word, as spoken_done says one.
void spoken_chosen(MenusPart& resident, const MenuRecord& menu, uint8_t letter);

// Command handler: turns the option off and on and says "spoken menus " and
// "on" or "off" (in help mode it only says so). Reachable only where the
// option is offered.
void toggle_spoken_menus(MenusPart& resident);

}  // namespace controller

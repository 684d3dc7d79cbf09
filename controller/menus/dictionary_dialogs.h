#pragma once
// The Dictionary menu's dialogs: a rule typed to be added, a pattern typed
// to erase its rule. Each returns 0 to stay in the menu, 1 to leave all menus.

#include <array>
#include <cstdint>
#include <span>

namespace controller {

struct MenusPart;

inline constexpr int kRuleWorkSize = 75;

int dictionary_add_dialog(MenusPart& resident);
int dictionary_erase_dialog(MenusPart& resident);

// The typed text into the zero-filled work buffer, with its first backslash
// followed by '0' made a character of code 0; returns the length it then has.
size_t rule_work_copy(const uint8_t* typed, std::array<uint8_t, kRuleWorkSize>& work);

}  // namespace controller

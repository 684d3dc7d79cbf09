#pragma once
// The Dictionary menu's dialogs: a rule typed to be added, a pattern typed
// to erase its rule. Each returns what it leaves the menus to do.

#include <array>
#include <cstdint>
#include <span>

#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

inline constexpr int kRuleWorkSize = 75;

MenuOutcome dictionary_add_dialog(MenusPart& resident);
MenuOutcome dictionary_erase_dialog(MenusPart& resident);

// The typed text into the zero-filled work buffer, with its first backslash
// followed by '0' made a character of code 0; returns the length it then has.
size_t rule_work_copy(const uint8_t* typed, std::array<uint8_t, kRuleWorkSize>& work);

}  // namespace controller

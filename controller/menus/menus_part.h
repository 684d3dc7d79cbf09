#pragma once
// The resident's menus part: the menu engine's state and the macros menu's,
// over the settings part. The Configfiles dialog loads and saves through the
// service interrupt above, by the part's hand-over point, which the
// Resident sets.

#include <cstdint>
#include <string_view>

#include "controller/menus/macro_editor.h"
#include "controller/menus/menu_engine.h"
#include "controller/settings/settings_part.h"

namespace controller {

struct MenusPart : SettingsPart {
    using SettingsPart::SettingsPart;

    MenuState menus;
    MacroMenuState macro_menu;

    // The resident's own call of its service interrupt (core/service.h).
    uint8_t (*call_service)(MenusPart& resident, uint8_t function, std::string_view name) = nullptr;
};

}  // namespace controller

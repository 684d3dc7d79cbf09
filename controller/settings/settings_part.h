#pragma once
// The resident's settings part: what loading and saving the settings files
// keeps, over the keyboard part. Their messages go to the menus above
// through its hand-over point, which the Resident sets.

#include "controller/keyboard/keyboard_part.h"
#include "controller/settings/config_file.h"

namespace controller {

struct SettingsPart : KeyboardPart {
    using KeyboardPart::KeyboardPart;

    ConfigState config;

    // Shows and speaks a text in the menu box (menus/menu_engine.h).
    void (*menu_message)(SettingsPart& resident, const char* text) = nullptr;
};

}  // namespace controller

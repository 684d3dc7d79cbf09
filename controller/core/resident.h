#pragma once
// One resident copy of the speech controller: every piece of its state, in
// one place, as the program's one data area. Each folder keeps its records in
// its own part, each part over the one below (machine/machine_part.h); the
// Resident is the topmost. Nothing in the controller is global, so every
// machine gets a fresh copy.

#include <cstdint>

#include "controller/core/activity.h"
#include "controller/core/idle_worker.h"
#include "controller/core/residency.h"
#include "controller/core/screen_echo.h"
#include "controller/core/service.h"
#include "controller/keyboard/key_map.h"
#include "controller/keyboard/keyboard_hooks.h"
#include "controller/keyboard/macros.h"
#include "controller/keyboard/mode_commands.h"
#include "controller/menus/macro_editor.h"
#include "controller/menus/menu_engine.h"
#include "controller/review/attributes.h"
#include "controller/review/enhancement_search.h"
#include "controller/review/frames.h"
#include "controller/review/position_monitor.h"
#include "controller/review/reading.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/review/string_search.h"
#include "controller/settings/config_file.h"
#include "controller/commands/commands_part.h"

namespace controller {

struct Resident : CommandsPart {
    using CommandsPart::CommandsPart;

    // The DOS process the controller runs in (kept while resident).
    dos::Process* process = nullptr;

    StartupState startup;
    ServiceState service;
    IdleState idle;

    ConfigState config;
    KeyMap key_map = kDefaultKeyMap;
    KeyboardState keyboard;
    MacroState macros;
    ScreenModel screen;
    ReadingState reading;
    RouteState route;
    AttributeState attributes;
    FrameState frames;
    SearchState search;
    StringSearchState search_string;
    MonitorState monitor;
    EchoState echo;
    MenuState menus;
    MacroMenuState macro_menu;
};

}  // namespace controller

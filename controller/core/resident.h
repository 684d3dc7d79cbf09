#pragma once
// One resident copy of the speech controller: every piece of its state, in
// one place, as the program's one data area. Each subsystem keeps its own
// record here; functions take the Resident (or just the record they need).
// Nothing in the controller is global, so every machine gets a fresh copy.

#include <cstdint>

#include "controller/core/activity.h"
#include "controller/core/hook_layer.h"
#include "controller/core/idle_worker.h"
#include "controller/core/machine_routines.h"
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
#include "controller/settings/settings_block.h"
#include "controller/speech/serial_link.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/text_state.h"
#include "pc/machine.h"

namespace controller {

struct Resident {
    // `code` is the program's code space in its own memory block (for its
    // interrupt routines); `data_segment` and `psp` are the program's.
    Resident(pc::Machine& machine_, pc::CodeArea& code_, uint16_t data_segment_, uint16_t psp_)
        : machine(machine_), code(code_), data_segment(data_segment_), psp(psp_),
          hooks(machine_, code_, data_segment_, psp_) {}
    Resident(const Resident&) = delete;
    Resident& operator=(const Resident&) = delete;

    pc::Machine& machine;
    pc::CodeArea& code;
    uint16_t data_segment;
    uint16_t psp;
    HookLayer hooks;
    // The DOS process the controller runs in (kept while resident).
    dos::Process* process = nullptr;

    StartupState startup;
    ActivityState activity;
    ServiceState service;
    IdleState idle;

    SettingsBlock settings = initial_settings();
    ConfigState config;
    KeyMap key_map = kDefaultKeyMap;
    TextState text;
    VideoAdapterInfo video_adapter;
    SerialLink serial;
    SynthState synth;
    SpeakingModes modes;
    KeyboardState keyboard;
    MacroState macros;
    ModeState mode_state;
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

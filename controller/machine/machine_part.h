#pragma once
// The resident's lowest part: what every other part stands on. The program's
// machine, code space and segments, its hook layer, the description of the
// video adapter, the count of timed waits, and the settings block that every
// part reads. Each folder of the controller adds its own records on top of
// the part below it (speech, text, commands, review, keyboard, settings,
// menus), and the Resident (core) is the topmost: one object, the program's
// one data area. A routine takes the part of its own folder (or just a
// record), so it sees nothing of the folders above it; what it asks of them
// goes through its part's hand-over points, which the Resident sets.

#include <cstdint>

#include "controller/machine/hook_layer.h"
#include "controller/machine/machine_routines.h"
#include "controller/machine/settings_block.h"
#include "controller/machine/timed_wait.h"
#include "pc/machine.h"

namespace dos {
class Process;
}

namespace controller {

struct MachinePart {
    // `code` is the program's code space in its own memory block (for its
    // interrupt routines); `data_segment` and `psp` are the program's.
    MachinePart(pc::Machine& machine_, pc::CodeArea& code_, uint16_t data_segment_, uint16_t psp_)
        : machine(machine_),
          code(code_),
          data_segment(data_segment_),
          psp(psp_),
          hooks(machine_, code_, data_segment_, psp_) {}
    MachinePart(const MachinePart&) = delete;
    MachinePart& operator=(const MachinePart&) = delete;

    pc::Machine& machine;
    pc::CodeArea& code;
    uint16_t data_segment;
    uint16_t psp;
    HookLayer hooks;
    // The DOS process the controller runs in (kept while resident).
    dos::Process* process = nullptr;

    ActivityState activity;
    VideoAdapterInfo video_adapter;
    SettingsBlock settings = initial_settings();
};

}  // namespace controller

#pragma once
// The DOS idle interrupt (INT 28h): where the spoken menus run, under the
// speech controller's own DOS process and disk transfer area. The menu
// command raises a request and issues INT 28h itself; calls DOS makes while
// it waits for console input only pass through.

#include <cstdint>

#include "pc/memory.h"
#include "shared/interrupt_registers.h"

namespace controller {

struct Resident;

struct IdleState {
    uint8_t menu_request = 0;
    uint8_t self_issued = 0;  // the controller issued this INT 28h: no chaining at entry
    // Whether a menu is open: the menu session (commands/menu_session.h).
    // The application's DOS context while the menu runs.
    pc::FarPtr saved_dta;
    uint16_t saved_psp = 0;       // as function 51h/62h gave it
    uint16_t saved_psp_word = 0;  // as DOS's first current-PSP word held it
};

void idle_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block);

// The menu command: raises the request and issues INT 28h; nothing while a
// menu is open.
void menu_request(Resident& resident);
// Command 0x11: the menu command, after the spelling flags are cleared.
void open_main_menu(Resident& resident);

}  // namespace controller

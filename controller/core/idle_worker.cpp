#include "controller/core/idle_worker.h"

#include "controller/core/resident.h"
#include "controller/keyboard/macros.h"
#include "controller/machine/machine_routines.h"
#include "controller/menus/main_menu.h"
#include "controller/review/screen_model.h"
#include "dos/runtime.h"

namespace controller {

namespace {

constexpr uint8_t kOn = 0xFF;
constexpr uint8_t kDosIdle = 0x28;
constexpr uint8_t kGetDta = 0x2F;
constexpr uint8_t kSetDta = 0x1A;
constexpr uint8_t kSetPsp = 0x50;
constexpr uint8_t kGetPspOld = 0x51;  // DOS 2
constexpr uint8_t kGetPsp = 0x62;     // DOS 3 on
constexpr uint8_t kGetVersion = 0x30;
constexpr uint8_t kFirstVersionWith62h = 3;

pc::Registers with_ah(uint8_t function) {
    pc::Registers in;
    in.ax = static_cast<uint16_t>(function << 8);
    return in;
}

pc::FarPtr get_dta(dos::Runtime& dos) {
    pc::Registers out = dos.int21(with_ah(kGetDta));
    return {out.es, out.bx};
}

void set_dta(dos::Runtime& dos, pc::FarPtr dta) {
    pc::Registers in = with_ah(kSetDta);
    in.ds = dta.segment;
    in.dx = dta.offset;
    dos.int21(in);
}

uint16_t get_psp(dos::Runtime& dos) {
    uint8_t major = static_cast<uint8_t>(dos.int21(with_ah(kGetVersion)).ax);
    return dos.int21(with_ah(major < kFirstVersionWith62h ? kGetPspOld : kGetPsp)).bx;
}

void set_psp(dos::Runtime& dos, uint16_t psp) {
    pc::Registers in = with_ah(kSetPsp);
    in.bx = psp;
    dos.int21(in);
}

uint32_t psp_word(const Resident& resident, int index) {
    return pc::linear(resident.startup.indos_segment, resident.startup.psp_words[index]);
}

void write_psp_words(Resident& resident, uint16_t psp) {
    for (int i = 0; i < resident.startup.psp_word_count; ++i)
        resident.machine.memory.write16(psp_word(resident, i), psp);
}

// Steps 4 and 5: the controller's own transfer area and process.
void enter_own_context(Resident& resident, dos::Runtime& dos) {
    IdleState& idle = resident.idle;
    idle.saved_dta = get_dta(dos);
    set_dta(dos, resident.startup.dta);
    idle.saved_psp = get_psp(dos);
    if (resident.startup.psp_word_count > 0)
        idle.saved_psp_word = resident.machine.memory.read16(psp_word(resident, 0));
    write_psp_words(resident, resident.psp);
    set_psp(dos, resident.psp);
}

void leave_own_context(Resident& resident, dos::Runtime& dos) {
    IdleState& idle = resident.idle;
    set_psp(dos, idle.saved_psp);
    if (resident.startup.psp_word_count > 0) write_psp_words(resident, idle.saved_psp_word);
    set_dta(dos, idle.saved_dta);
}

void run_menu(Resident& resident) {
    IdleState& idle = resident.idle;
    MenuSession& menu_session = resident.menu_session;
    ScreenModel& screen = resident.screen;
    pc_cursor_read(resident, false);
    const uint8_t page = screen.video_state.active_page % kDisplayPages;
    if (!screen.pc_saved) {
        screen.saved_pc_row[page] = screen.pc_row;
        screen.saved_pc_col[page] = screen.pc_col;
    }
    menu_session.pc_row = static_cast<uint8_t>(screen.saved_pc_row[page]);
    menu_session.pc_col = static_cast<uint8_t>(screen.saved_pc_col[page]);
    screen.pc_saved = 0;
    menu_session.open = kOn;
    resident.text.menu_open = kOn;

    // The menus wait for keys that the keyboard interrupt brings.
    const bool interrupts_were = resident.hooks.interrupts_enable(true);
    // Without its DOS process (never once resident) there is no context to switch.
    dos::Process* process = resident.process;
    if (process != nullptr) {
        dos::Runtime dos(*process);
        enter_own_context(resident, dos);
    }
    macro_feed_resume(resident);

    menu_session.yaro_active = resident.settings.general.yaro_active;
    set_yaro_active(resident, false);
    main_menu(resident);
    resident.settings.general.yaro_active = menu_session.yaro_active;

    if (process != nullptr) {
        dos::Runtime dos(*process);
        leave_own_context(resident, dos);
    }
    resident.hooks.interrupts_enable(interrupts_were);

    screen.saved_pc_row[page] = menu_session.pc_row;
    screen.saved_pc_col[page] = menu_session.pc_col;
    screen.pc_saved = kOn;
    if (!yaro_is_active(resident)) {
        hw_cursor_show(resident, menu_session.pc_row, menu_session.pc_col);
        screen.pc_saved = 0;
    } else {
        hw_cursor_show(resident, yaro_row(screen), yaro_col(screen));
    }
    menu_session.open = 0;
    resident.text.menu_open = 0;
    idle.menu_request = 0;
    // A route the menu started (the go-to dialog, or a route command typed
    // in a menu) runs once the menu has closed: the keyboard hook's pass
    // starts again with the route new to it, whatever the menu's later
    // commands left in the continue flag. Otherwise the application's read
    // goes on waiting with the route never stepped, and a macro waiting
    // behind the route never plays on.
    if (route_in_progress(resident)) resident.command_pass.continue_flag = 0;
}

}  // namespace

void idle_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block) {
    pc::FarPtr previous = shared::read_hook_block(resident.machine.memory, block).previous();
    IdleState& idle = resident.idle;
    if (!idle.self_issued) resident.hooks.hook_chain(previous, regs);
    // DOS's busy flag is not looked at: the request comes only from the
    // keyboard-service hook, while a program waits for a key.
    if (idle.menu_request && !resident.menu_session.open) run_menu(resident);
    resident.hooks.hook_chain(previous, regs);
}

void menu_request(Resident& resident) {
    IdleState& idle = resident.idle;
    if (resident.menu_session.open) return;
    idle.menu_request = 1;
    idle.self_issued = 1;
    bios_call(resident, kDosIdle, {});
    idle.menu_request = 0;
    idle.self_issued = 0;
}

void open_main_menu(Resident& resident) {
    clear_spelling(resident.text);
    menu_request(resident);
}

}  // namespace controller

// The idle-time worker on the virtual DOS: while the menu runs, DOS's
// current process and transfer area are the speech controller's; afterwards
// they are the program's again, and the hardware cursor is back.

#include "controller/core/idle_worker.h"

#include <gtest/gtest.h>

#include <vector>

#include "controller/core/speech_controller.h"
#include "controller/commands/command_numbers.h"
#include "pc/scan_codes.h"
#include "dos/kernel.h"
#include "dos/runtime.h"
#include "pc/bios_keyboard.h"
#include "synth/synthesizer.h"
#include "tests/controller/controller_on_dos.h"
#include "tests/dos/dos_fixture.h"

namespace controller {
namespace {


constexpr pc::KeyWord kEscKey = pc::key_word(0x01, 27);
// A command token as the keyboard hook puts it in the BIOS buffer.
constexpr pc::KeyWord command_word(uint8_t number) {
    return pc::key_word(number, 0xFF);
}

class IdleWorkerTest : public testing::ControllerOnDos {};

struct DosContext {
    uint16_t psp = 0;
    pc::FarPtr dta;
};

TEST_F(IdleWorkerTest, TheMenuRunsUnderTheControllersProcessAndTransferArea) {
    DosContext program, during, after, own;
    uint16_t cursor_after = 0;
    bool menu_ran = false;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        Resident& resident = *controller_program->resident();
        own = {resident.psp, resident.startup.dta};
        const pc::FarPtr dta{process.data_segment(), 0x0200};
        runtime.set_dta(dta);
        program = {runtime.get_psp(), runtime.get_dta()};
        constexpr uint16_t kCursor = 5 * 80 + 7;
        machine.crtc.set_reg(pc::crtc::kCursorHigh, kCursor >> 8);
        machine.crtc.set_reg(pc::crtc::kCursorLow, kCursor & 0xFF);

        // Once the menu waits for its first key: the context, then Esc.
        keys.when_drained = [&] {
            if (!resident.menus.waiting_for_key || pc::peek_key(machine.memory)) return;
            menu_ran = true;
            during = {dos->current_psp(), dos->kernel().dta()};
            pc::store_key(machine.memory, kEscKey);
            keys.when_drained = nullptr;
        };
        menu_request(resident);
        after = {runtime.get_psp(), runtime.get_dta()};
        cursor_after = machine.crtc.cursor_address();
        return 0;
    });

    ASSERT_TRUE(menu_ran);
    EXPECT_NE(program.psp, own.psp);
    EXPECT_EQ(during.psp, own.psp);
    EXPECT_EQ(during.dta, own.dta);
    EXPECT_EQ(after.psp, program.psp);
    EXPECT_EQ(after.dta, program.dta);
    EXPECT_EQ(cursor_after, 5 * 80 + 7);
    EXPECT_EQ(controller_program->resident()->menu_session.open, 0);
    EXPECT_EQ(controller_program->resident()->idle.menu_request, 0);
}

// A menu action that leaves the YARO cursor active (a search that found
// something): afterwards the hardware cursor is on the YARO cursor, and the
// PC cursor's place is kept for the application's next key read.
TEST_F(IdleWorkerTest, AMenuThatLeavesTheYaroCursorActivePutsTheHardwareCursorOnIt) {
    uint16_t cursor_after = 0;
    uint8_t yaro_active_during = 0xEE;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        Resident& resident = *controller_program->resident();
        constexpr uint16_t kCursor = 9 * 80 + 3;
        machine.crtc.set_reg(pc::crtc::kCursorHigh, kCursor >> 8);
        machine.crtc.set_reg(pc::crtc::kCursorLow, kCursor & 0xFF);
        resident.screen.yaro_page = 0;
        resident.screen.yaro_row[0] = 20;
        resident.screen.yaro_col[0] = 40;
        keys.when_drained = [&] {
            if (!resident.menus.waiting_for_key || pc::peek_key(machine.memory)) return;
            yaro_active_during = resident.settings.general.yaro_active;
            resident.menu_session.yaro_active = 1;
            pc::store_key(machine.memory, kEscKey);
            keys.when_drained = nullptr;
        };
        menu_request(resident);
        cursor_after = machine.crtc.cursor_address();
        return 0;
    });
    Resident& resident = *controller_program->resident();
    EXPECT_EQ(yaro_active_during, 0);  // the PC cursor reads the menu
    EXPECT_NE(resident.settings.general.yaro_active, 0);
    EXPECT_EQ(cursor_after, 20 * 80 + 40);
    EXPECT_NE(resident.screen.pc_saved, 0);
    EXPECT_EQ(resident.screen.saved_pc_row[0], 9);
    EXPECT_EQ(resident.screen.saved_pc_col[0], 3);
}

// A route typed in a menu (route PC to YARO), with another command key
// after it there: once the menu closes, the application's read takes the
// route's first key, as a route new to the keyboard hook, however close the
// last route came to its own target.
TEST_F(IdleWorkerTest, ARouteStartedInTheMenuStepsOnceTheMenuHasClosed) {
    uint16_t first_key = 0;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        Resident& resident = *controller_program->resident();
        constexpr uint16_t kCursor = 5 * 80 + 7;
        machine.crtc.set_reg(pc::crtc::kCursorHigh, kCursor >> 8);
        machine.crtc.set_reg(pc::crtc::kCursorLow, kCursor & 0xFF);
        resident.screen.yaro_page = 0;
        resident.screen.yaro_row[0] = 3;
        resident.screen.yaro_col[0] = 7;
        resident.route.route_best_distance = 1;  // what an earlier route left
        const std::vector<pc::KeyWord> in_menu{command_word(command::kRoutePcToYaro),
                                               command_word(command::kYaroKey), kEscKey};
        size_t next = 0;
        keys.when_drained = [&] {
            if (!resident.menus.waiting_for_key || pc::peek_key(machine.memory)) return;
            pc::store_key(machine.memory, in_menu[next]);
            if (++next == in_menu.size()) keys.when_drained = nullptr;
        };
        pc::store_key(machine.memory, command_word(command::kMenu));
        pc::Registers read;
        read.set_ah(pc::keyboard_service::kRead);
        first_key = runtime.interrupt(pc::kKeyboardService, read).ax;
        return 0;
    });
    EXPECT_EQ(first_key, pc::key_word(pc::scan_code::kUp, 0));
}

TEST_F(IdleWorkerTest, DosIdleCallsWithoutARequestChainAtEntryAndExit) {
    int previous_calls = 0;
    int calls_in_menu = 0;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        pc::FarPtr counter = process.code().add(
            "previous INT 28h", [&] { ++previous_calls; }, pc::NativeExit::kIret);
        runtime.set_vector(0x28, counter);
        runtime.spawn("DECTLK", {});
        Resident& resident = *controller_program->resident();
        previous_calls = 0;
        machine.cpu.interrupt(0x28);
        const int without_request = previous_calls;

        // The controller's own request: no chaining at entry.
        previous_calls = 0;
        keys.when_drained = [&] {
            if (!resident.menus.waiting_for_key || pc::peek_key(machine.memory)) return;
            calls_in_menu = previous_calls;
            pc::store_key(machine.memory, kEscKey);
            keys.when_drained = nullptr;
        };
        menu_request(resident);
        EXPECT_EQ(without_request, 2);
        return 0;
    });
    EXPECT_EQ(calls_in_menu, 0);
    EXPECT_EQ(previous_calls, 1);
}

}  // namespace
}  // namespace controller

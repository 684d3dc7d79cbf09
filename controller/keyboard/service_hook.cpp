#include <span>
#include <string_view>

#include "controller/keyboard/keyboard_part.h"
#include "controller/keyboard/command_table.h"
#include "controller/keyboard/hook_steps.h"
#include "controller/keyboard/key_map.h"
#include "controller/keyboard/keyboard_hooks.h"
#include "controller/keyboard/macros.h"
#include "controller/machine/beeps.h"
#include "controller/review/position_monitor.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/cpu.h"

namespace controller {

namespace {

namespace bios = pc::bios;
namespace service = pc::keyboard_service;

constexpr uint8_t kOn = 0xFF;

using pc::key_character;
using pc::key_scan;

constexpr uint16_t kEmptyCommandHz = 254;

constexpr uint32_t kEmptyCommandTicks = 2;

constexpr bool is_command_token(uint16_t key) {
    return key_character(key) == kCommandMarker;
}

enum class PassEnd { kReturn, kRestart };

// The BIOS below the hook, called with the application's registers and
// another function number.
class KeyService {
public:
    KeyService(KeyboardPart& resident, shared::InterruptRegisters& regs, pc::FarPtr previous)
        : resident_(resident), regs_(regs), previous_(previous) {}

    shared::InterruptRegisters call(uint8_t function) {
        shared::InterruptRegisters call = regs_;
        call.set_ah(function);
        resident_.hooks.hook_chain(previous_, call);
        return call;
    }
    // The key at the head, left there, or 0 with `available` false.
    uint16_t status(uint8_t function, bool& available) {
        shared::InterruptRegisters result = call(function);
        available = (result.flags & pc::flag::kZero) == 0;
        return result.ax;
    }
    void return_result(const shared::InterruptRegisters& result) {
        regs_.ax = result.ax;
        regs_.flags = result.flags;
    }
    void return_key(uint16_t key) { regs_.ax = key; }
    void pass_on() { resident_.hooks.hook_chain(previous_, regs_); }

private:
    KeyboardPart& resident_;
    shared::InterruptRegisters& regs_;
    pc::FarPtr previous_;
};

// The status and read functions that go together: the old ones do not know
// the enhanced keyboard's keys and drop them from the buffer.
uint8_t status_function_for(uint8_t read) {
    return read == service::kReadEnhanced ? service::kStatusEnhanced : service::kStatus;
}

uint8_t read_function_for(uint8_t status) {
    return status == service::kStatusEnhanced || status == service::kShiftFlagsEnhanced
               ? service::kReadEnhanced
               : service::kRead;
}

// The application's waiting time: the monitored spots, screen echo's
// quiet-time flush and the macro pump.
void background_work(KeyboardPart& resident) {
    resident.screen_echo.key_asked(resident);
    const bool emulation = resident.mode_state.emulation != 0;
    if (!emulation) monitor_check(resident);
    if (resident.screen_echo.quiet(resident)) {
        resident.screen_echo.flush(resident);
        if (emulation) monitor_check(resident);
    }
    macro_pump(resident);
}

// A key has come: the mute it ends, unless say all keeps it.
void end_mute_for_key(KeyboardPart& resident) {
    if (resident.synth.speech_on || say_all_holds_mute(resident)) return;
    resident.synth.speech_on = kOn;
    mute_apply(resident);
}

// False when the handler cleared the continue flag: the pass starts again.
bool run_command(KeyboardPart& resident, uint8_t number) {
    resident.command_pass.continue_flag = kOn;
    command_run(resident, number);
    return resident.command_pass.continue_flag != 0;
}

// A token met by a status call: an empty entry only beeps.
bool run_command_from_status(KeyboardPart& resident, uint8_t number) {
    if (command_handler(resident, number) == nullptr) {
        speaker_beep(resident, kEmptyCommandHz, kEmptyCommandTicks);
        return true;
    }
    return run_command(resident, number);
}

PassEnd read_key(KeyboardPart& resident, KeyService& bios, uint8_t function) {
    const uint8_t status_function = status_function_for(function);
    for (;;) {
        // The application waits here, and speech goes on meanwhile.
        bool available = false;
        {
            pc::Machine::KeyWait waiting(resident.machine);
            bios.status(status_function, available);
            while (!available) {
                // A route steps at the start of a pass, and this read may be
                // the last the application makes: a route still under way
                // (its key overtaken by a command that ran) gets its step, or
                // its end, there, instead of waiting on keys that a macro
                // held behind it would never feed.
                if (route_in_progress(resident)) return PassEnd::kRestart;
                background_work(resident);
                bios.status(status_function, available);
            }
        }
        uint16_t key = bios.call(function).ax;
        end_mute_for_key(resident);
        if (is_command_token(key)) {
            uint8_t number = key_scan(key);
            if (command_handler(resident, number) == nullptr) {
                bios.return_key(key);
                return PassEnd::kReturn;
            }
            if (!run_command(resident, number)) return PassEnd::kRestart;
            continue;
        }
        pc_cursor_give_back(resident);
        if (help_mode(resident)) {
            speak_typed_key(resident, key);
            continue;
        }
        resident.screen_echo.drop_for_key(resident);
        keyboard_echo(resident, key);
        bios.return_key(key);
        return PassEnd::kReturn;
    }
}

PassEnd key_status(KeyboardPart& resident, KeyService& bios, uint8_t function) {
    const uint8_t read_function = read_function_for(function);
    for (;;) {
        shared::InterruptRegisters status = bios.call(function);
        if (status.flags & pc::flag::kZero) {
            bios.return_result(status);
            return PassEnd::kReturn;
        }
        end_mute_for_key(resident);
        if (is_command_token(status.ax)) {
            bios.call(read_function);
            if (!run_command_from_status(resident, key_scan(status.ax))) return PassEnd::kRestart;
            macro_pump(resident);
            continue;
        }
        if (help_mode(resident)) {
            bios.call(read_function);
            speak_typed_key(resident, status.ax);
            continue;
        }
        bios.return_result(bios.call(function));
        return PassEnd::kReturn;
    }
}

PassEnd shift_status(KeyboardPart& resident, KeyService& bios, uint8_t function) {
    const uint8_t read_function = read_function_for(function);
    for (;;) {
        bool available = false;
        uint16_t key = bios.status(status_function_for(read_function), available);
        if (!available || !is_command_token(key)) break;
        bios.call(read_function);
        if (!run_command_from_status(resident, key_scan(key))) return PassEnd::kRestart;
        macro_pump(resident);
    }
    bios.return_result(bios.call(function));
    return PassEnd::kReturn;
}

PassEnd dispatch(KeyboardPart& resident, KeyService& bios, uint8_t function) {
    switch (function) {
        case service::kRead:
        case service::kReadEnhanced:
            return read_key(resident, bios, function);
        case service::kStatus:
        case service::kStatusEnhanced:
            return key_status(resident, bios, function);
        case service::kShiftFlags:
        case service::kShiftFlagsEnhanced:
            return shift_status(resident, bios, function);
        default:
            bios.pass_on();
            return PassEnd::kReturn;
    }
}

}  // namespace

void keyboard_service_hook(KeyboardPart& resident, shared::InterruptRegisters& regs,
                           pc::FarPtr block) {
    // Interrupts on at once: the hook waits for keys and for the synthesizer.
    resident.hooks.interrupts_enable(1);
    const uint8_t function = regs.ah();
    KeyService bios(resident, regs,
                    shared::read_hook_block(resident.machine.memory, block).previous());
    for (;;) {
        if (route_step(resident, function)) continue;
        background_work(resident);
        if (dispatch(resident, bios, function) == PassEnd::kReturn) return;
    }
}

}  // namespace controller

/*
 * Takes the program from start-up to a resident copy, and takes that copy out again.
 * controller_main records DOS and BIOS facts in StartupState, gets memory for the stacks and hook
 * blocks, picks a service vector and only then installs the hooks, so an early exit leaves no
 * vector changed. The synthesizer, the stored settings, the start switches and the greeting
 * follow, and DOS then keeps the program in memory. remove_resident works from the same
 * StartupState and checks all five hooks before it undoes the first.
 */
#include "controller/core/residency.h"

#include <string_view>

#include "controller/commands/mode_state.h"
#include "controller/core/idle_worker.h"
#include "controller/core/resident.h"
#include "controller/core/screen_echo.h"
#include "controller/core/service.h"
#include "controller/keyboard/keyboard_hooks.h"
#include "controller/menus/spoken_menus.h"
#include "controller/review/frames.h"
#include "controller/review/position_monitor.h"
#include "controller/review/reading.h"
#include "controller/review/screen_model.h"
#include "controller/settings/config_file.h"
#include "controller/settings/dictionary_file.h"
#include "controller/speech/serial_link.h"
#include "controller/speech/synth_protocol.h"
#include "dos/program.h"
#include "dos/runtime.h"

namespace controller {

namespace {

// Offsets in the BIOS data segment: the keyboard shift flags, and the count of timer ticks since
// midnight.
constexpr uint16_t kShiftFlags = 0x0017;
constexpr uint16_t kTickCount = 0x006C;
constexpr uint8_t kNumLockBit = 0x20;
constexpr uint16_t kHookBlockBytes = sizeof(HookBlock);

// The texts with a newline are printed through DOS; the other two are spoken.
constexpr std::string_view kAlreadyLoaded = "\nYARO is already loaded";
constexpr std::string_view kNoServiceVector = "\nYARO: no free service interrupt";
constexpr std::string_view kSystemReady = "system ready ";
constexpr std::string_view kRemoveAborted = "error interrupt corruption remove aborted";
constexpr std::string_view kRemoveFailed = "ERROR removing intrupts\n";

void speak(Resident& resident, std::string_view text, int channel, bool interruptable) {
    // Passes the size less one: the 13 characters of kSystemReady, trailing space included, go as
    // 12.
    speak_raw(resident, text.data(), static_cast<int>(text.size()) - 1, channel, interruptable);
}

uint8_t com_index_from(const dos::Process& process) {
    const auto& argv = process.argv();
    // The port's digit becomes an index from 0: "1" gives 0 and "2" gives 1. With argc at 2 or
    // less, an empty first argument or one starting with F, the index is 0, COM1.
    if (process.argc() > 2 && !argv[1].empty() && argv[1][0] != 'F')
        return static_cast<uint8_t>(argv[1][0] - '1');
    return 0;
}

// The first argument the launcher did not know comes last, and only that
// one: the start-up switches for a session of terminal programs go together
// in it. "/E" starts the controller in emulation mode, "/M" with spoken
// menus, "/T" for a terminal session; "/E/M/T" (in any order) with all
// three. Anything else asks for nothing.
struct StartSwitches {
    bool emulation = false;
    bool spoken_menus = false;
    bool terminal_session = false;
};
StartSwitches switches_asked(const dos::Process& process) {
    constexpr std::size_t kFirstPassedOn = 7;
    const auto& argv = process.argv();
    if (argv.size() <= kFirstPassedOn) return {};
    std::string_view argument = argv[kFirstPassedOn];
    // Each switch is a slash and a letter, so the length must be even; this also keeps argument[at
    // + 1] inside the text for the last pair.
    if (argument.empty() || argument.size() % 2 != 0) return {};
    StartSwitches asked;
    for (std::size_t at = 0; at < argument.size(); at += 2) {
        // Clearing bit 5 folds lower case to upper: 'e' (0x65) becomes 'E' (0x45), so "/e/m" works
        // like "/E/M".
        const char letter = static_cast<char>(argument[at + 1] & ~0x20);
        // One bad pair cancels the whole argument, including switches already recognized: "/E/X"
        // starts nothing.
        if (argument[at] != '/') return {};
        if (letter == 'E')
            asked.emulation = true;
        else if (letter == kSpokenMenusSwitch)
            asked.spoken_menus = true;
        else if (letter == kTerminalSessionSwitch)
            asked.terminal_session = true;
        else
            return {};
    }
    return asked;
}

// DOS keeps the current PSP in one or two words of its data segment; the
// idle worker writes them to switch processes while DOS is busy waiting.
void find_psp_words(Resident& resident, dos::Runtime& runtime) {
    StartupState& startup = resident.startup;
    const pc::Memory& memory = resident.machine.memory;
    // The search looks for this program's own PSP, which is the current one while start-up runs.
    uint16_t psp = runtime.get_psp();
    pc::FarPtr lists = runtime.list_of_lists();
    // The word just before DOS's list of lists holds the segment of the first memory control
    // block. DOS's own data lies below that block, so the search ends there, or after 64 KB if
    // that comes first.
    uint16_t first_mcb =
        memory.read16(pc::linear(lists.segment, static_cast<uint16_t>(lists.offset - 2)));
    uint32_t limit = pc::linear(first_mcb, 0);
    // Steps by single bytes, so a word at an odd offset is found too, and stops once both places
    // in psp_words are filled.
    for (uint32_t offset = 0; startup.psp_word_count < 2 && offset < 0x10000; ++offset) {
        uint32_t at = pc::linear(startup.indos_segment, static_cast<uint16_t>(offset));
        if (at >= limit) break;
        if (memory.read16(at) != psp) continue;
        // A match may be chance, so DOS is told to change its PSP and the word is read again. With
        // PSP 1234h, a true copy now reads 1235h, while a chance match still reads 1234h.
        runtime.set_psp(static_cast<uint16_t>(psp + 1));
        if (memory.read16(at) == psp + 1)
            startup.psp_words[startup.psp_word_count++] = static_cast<uint16_t>(offset);
        // Put back before the next offset is tried: later comparisons look for the old value, and
        // the program must not go on under a false PSP.
        runtime.set_psp(psp);
    }
}

void record_start_state(Resident& resident) {
    StartupState& startup = resident.startup;
    const pc::Memory& memory = resident.machine.memory;
    startup.shift_flags = memory.read8(pc::linear(pc::kBiosDataSegment, kShiftFlags));
    // Holds the masked bit, so it is 0x20 rather than 1 when Num Lock is on; test it for nonzero.
    startup.numlock_at_start = startup.shift_flags & kNumLockBit;
    // The keypad layer starts as Num Lock stands.
    resident.keyboard.keypad_layer = startup.numlock_at_start;
    uint32_t ticks = memory.read32(pc::linear(pc::kBiosDataSegment, kTickCount));
    // Starting these times at the present tick makes the first interval count from start-up
    // instead of from zero.
    resident.reading.last_say_word = ticks;
    resident.reading.last_say_character = ticks;
    resident.route.last_route_step = ticks;
    monitor_clear(resident);
}

// Near offsets in the program's data segment; install_hooks turns them into far pointers. Zero
// means the allocation failed.
struct Stacks {
    uint16_t keyboard_hardware, video, keyboard_service, idle, service;
};

// The five private stacks, from the near heap, in this order.
bool allocate_stacks(dos::Process& process, Stacks& stacks) {
    // Each area holds one slice for each nesting level: 350 x 4 = 1400 bytes here, and 1149 x 2 =
    // 2298 for the idle hook.
    stacks.keyboard_hardware = process.near_alloc(kKeyboardHardwareSlice * kKeyboardHardwareLevels);
    stacks.video = process.near_alloc(kVideoSlice * kVideoLevels);
    stacks.keyboard_service = process.near_alloc(kKeyboardServiceSlice * kKeyboardServiceLevels);
    stacks.idle = process.near_alloc(kIdleSlice * kIdleLevels);
    stacks.service = process.near_alloc(kServiceSlice * kServiceLevels);
    return stacks.keyboard_hardware && stacks.video && stacks.keyboard_service && stacks.idle &&
           stacks.service;
}

bool allocate_blocks(Resident& resident, dos::Process& process) {
    // The name the resident's own service calls hand over.
    resident.service.name_buffer = process.near_alloc(shared::kServiceNameLength + 1);
    if (resident.service.name_buffer == 0) return false;
    StartupState& startup = resident.startup;
    // The blocks' addresses go into StartupState because removal needs them long after start-up
    // has finished.
    pc::FarPtr* blocks[] = {&startup.service_block, &startup.keyboard_hardware_block,
                            &startup.video_block, &startup.keyboard_service_block,
                            &startup.idle_block};
    for (pc::FarPtr* block : blocks) {
        uint16_t offset = process.near_alloc(kHookBlockBytes);
        if (offset == 0) return false;
        *block = process.data(offset);
    }
    return true;
}

// On kFree the service vector has already been stored in the resident; on kNoneFree the caller
// must choose one itself.
enum class VectorScan { kFree, kLoaded, kNoneFree };

// The first free vector from 61h to 67h becomes the service vector; one
// that holds our service block means a copy is already loaded.
VectorScan scan_service_vectors(Resident& resident) {
    const pc::Cpu& cpu = resident.machine.cpu;
    bool found_free = false;
    for (int vector = shared::kServiceVectorFirst; vector <= shared::kServiceVectorLast; ++vector) {
        pc::FarPtr target = cpu.vector(static_cast<uint8_t>(vector));
        if (target.is_null()) {
            // Only the first free vector is kept, but the scan goes on, since a loaded copy may
            // sit higher up: with 61h free and our block on 63h, the answer must be kLoaded.
            if (!found_free) resident.service.service_vector = static_cast<uint8_t>(vector);
            found_free = true;
            continue;
        }
        if (!shared::hook_find(resident.machine.memory, target, shared::kIdentService).is_null())
            return VectorScan::kLoaded;
    }
    return found_free ? VectorScan::kFree : VectorScan::kNoneFree;
}

// First each handler gets an entry address, then each vector is hooked with its block and private
// stack. The handlers hold the Resident by reference, so it must outlive the hooks.
void install_hooks(Resident& resident, dos::Process& process, const Stacks& stacks) {
    HookLayer& hooks = resident.hooks;
    StartupState& startup = resident.startup;
    pc::FarPtr service = hooks.place_handler(
        "service interrupt", [&resident](InterruptRegisters& regs, pc::FarPtr, uint16_t&) {
            service_handler(resident, regs);
        });
    // Only this handler uses the action argument, and only this vector is installed as a hardware
    // hook; the other four are entered as software services.
    pc::FarPtr keyboard_hardware = hooks.place_handler(
        "INT 09h", [&resident](InterruptRegisters& regs, pc::FarPtr block, uint16_t& action) {
            keyboard_hardware_hook(resident, regs, block, action);
        });
    pc::FarPtr video = hooks.place_handler(
        "INT 10h", [&resident](InterruptRegisters& regs, pc::FarPtr block, uint16_t&) {
            video_hook(resident, regs, block);
        });
    pc::FarPtr keyboard_service = hooks.place_handler(
        "INT 16h", [&resident](InterruptRegisters& regs, pc::FarPtr block, uint16_t&) {
            keyboard_service_hook(resident, regs, block);
        });
    pc::FarPtr idle = hooks.place_handler(
        "INT 28h", [&resident](InterruptRegisters& regs, pc::FarPtr block, uint16_t&) {
            idle_hook(resident, regs, block);
        });

    // The slice sizes and level counts here must be the ones allocate_stacks multiplied, or a
    // nested call would run past its stack area.
    hooks.hook_install_service(resident.service.service_vector, service, shared::kIdentService,
                               startup.service_block, process.data(stacks.service), kServiceSlice,
                               kServiceLevels);
    hooks.hook_install_hardware(kVectorKeyboardHardware, keyboard_hardware,
                                shared::kIdentKeyboardHardware, startup.keyboard_hardware_block,
                                process.data(stacks.keyboard_hardware), kKeyboardHardwareSlice,
                                kKeyboardHardwareLevels);
    hooks.hook_install_service(kVectorVideo, video, shared::kIdentVideo, startup.video_block,
                               process.data(stacks.video), kVideoSlice, kVideoLevels);
    hooks.hook_install_service(kVectorKeyboardService, keyboard_service,
                               shared::kIdentKeyboardService, startup.keyboard_service_block,
                               process.data(stacks.keyboard_service), kKeyboardServiceSlice,
                               kKeyboardServiceLevels);
    hooks.hook_install_service(kVectorIdle, idle, shared::kIdentIdle, startup.idle_block,
                               process.data(stacks.idle), kIdleSlice, kIdleLevels);
}

// Two lines of whatever the screen shows (rows 15 and 16, counted from 1),
// then "system ready ", none of it cut off by the next.
void greet(Resident& resident) {
    // Rows count from 0 here, so 14 and 15 are the screen's fifteenth and sixteenth lines.
    constexpr int kFirstGreetingRow = 14;
    constexpr int kSecondGreetingRow = 15;
    LeWord& interruptable = resident.settings.general.interruptable_speech_pad;
    // Both settings are saved before they are forced and put back at the end, because the
    // configuration has been loaded by now and the greeting must not alter the user's choices.
    const uint16_t saved_interruptable = interruptable.get();
    uint8_t& yaro_active = resident.settings.general.yaro_active;
    const uint8_t saved_yaro_active = yaro_active;
    set_yaro_active(resident, true);
    interruptable.set(0);
    resident.screen.yaro_page = 0;
    set_yaro_position(resident, kFirstGreetingRow, 0);
    say_line(resident);
    set_yaro_position(resident, kSecondGreetingRow, 0);
    say_line(resident);
    set_yaro_position(resident, 0, 0);
    speak(resident, kSystemReady, kChannelSpeechPad, 0);
    yaro_active = saved_yaro_active;
    interruptable.set(saved_interruptable);
}

}  // namespace

int controller_main(Resident& resident, dos::Process& process) {
    dos::Runtime runtime(process);
    StartupState& startup = resident.startup;
    // Kept for later: the menus need it to switch to the controller's own DOS context, and removal
    // needs it to print a message.
    resident.process = &process;

    startup.com_index = com_index_from(process);
    // Must come before find_psp_words, which searches this segment. The transfer area recorded
    // next is the one the idle worker selects while a menu runs.
    startup.indos_segment = runtime.indos_address().segment;
    startup.dta = runtime.get_dta();
    find_psp_words(resident, runtime);
    record_start_state(resident);

    Stacks stacks{};
    // Memory comes before any hook, so running short can still end in an ordinary exit with every
    // vector untouched.
    if (!allocate_blocks(resident, process) || !allocate_stacks(process, stacks)) return kExitShort;

    VectorScan scan = scan_service_vectors(resident);
    if (scan == VectorScan::kLoaded) {
        runtime.print(kAlreadyLoaded);
        return kExitShort;
    }
    if (scan == VectorScan::kNoneFree) {
        // All of 61h-67h are taken by others: the service goes on 68h, where
        // the loader finds it through INT 10h function 90h, but only if that
        // vector is free too; taking a vector another program uses would
        // break that program.
        if (!resident.machine.cpu.vector(kServiceVectorFallback).is_null()) {
            runtime.print(kNoServiceVector);
            return kExitShort;
        }
        resident.service.service_vector = kServiceVectorFallback;
    }

    // Filled in before the hooks go in, because other programs can call the service interrupt as
    // soon as its vector is set.
    resident.service.functions = {part_function<config_load>, part_function<config_save>,
                                  part_function<dictionary_load>, part_function<dictionary_save>};
    install_hooks(resident, process, stacks);
    synth_start(resident, startup.com_index);
    config_startup_load(resident);
    dictionary_startup_load(resident);
    // Switches are applied after both files have been loaded, and the greeting comes last so that
    // it speaks with the settings in force.
    const StartSwitches asked = switches_asked(process);
    if (asked.emulation) set_emulation(resident.mode_state, true);
    if (asked.spoken_menus) spoken_menus_start(resident);
    if (asked.terminal_session) resident.mode_state.terminal_session = 1;
    greet(resident);
    // Does not come back, which is why no return value follows; the return statements above serve
    // only the exits that leave nothing resident.
    runtime.keep_resident(0, process.resident_paragraphs());
}

void remove_resident(Resident& resident) {
    pc::Machine& machine = resident.machine;
    StartupState& startup = resident.startup;
    struct Hooked {
        uint8_t vector;
        std::string_view ident;
        pc::FarPtr block;
    };
    const Hooked hooked[] = {
        {kVectorKeyboardHardware, shared::kIdentKeyboardHardware, startup.keyboard_hardware_block},
        {kVectorVideo, shared::kIdentVideo, startup.video_block},
        {kVectorKeyboardService, shared::kIdentKeyboardService, startup.keyboard_service_block},
        {kVectorIdle, shared::kIdentIdle, startup.idle_block},
        {resident.service.service_vector, shared::kIdentService, startup.service_block},
    };
    for (const Hooked& hook : hooked) {
        // The block reached through the vector must be the very one recorded at start-up; a block
        // with the same ident at another address does not count. All five are checked before
        // anything changes, so an aborted removal leaves the controller fully working.
        if (shared::hook_find(machine.memory, machine.cpu.vector(hook.vector), hook.ident) !=
            hook.block) {
            speak(resident, kRemoveAborted, kChannelSpeechPad, 1);
            return;
        }
    }

    // The hardware cursor goes back to the application if the YARO cursor
    // had taken it.
    if (resident.screen.pc_saved) {
        pc_cursor_give_back(resident);
    } else {
        video_refresh(resident);
        pc_cursor_refresh(resident);
    }

    // The vector's earlier owner is recorded only in the hook block, so each restore must happen
    // before the program's memory is released.
    auto restore = [&](uint8_t vector, pc::FarPtr block) {
        machine.cpu.set_vector(vector, shared::read_hook_block(machine.memory, block).previous());
    };
    restore(kVectorKeyboardHardware, startup.keyboard_hardware_block);
    restore(kVectorKeyboardService, startup.keyboard_service_block);
    restore(kVectorIdle, startup.idle_block);
    restore(kVectorVideo, startup.video_block);
    restore(resident.service.service_vector, startup.service_block);
    serial_close(resident);

    // Read while the block is still the program's own: this PSP tells the release below whose
    // memory to free.
    uint16_t psp = shared::read_hook_block(machine.memory, startup.keyboard_service_block).psp;
    // A nonzero result means the release failed. The message is printed, not spoken, as the serial
    // link is already closed, and it needs the DOS process to print through.
    if (resident.hooks.hook_release_memory(psp) != 0 && resident.process != nullptr) {
        dos::Runtime runtime(*resident.process);
        runtime.print(kRemoveFailed);
    }
    resident.synth.speech_on = 0xFF;
    mute_apply(resident);
}

}  // namespace controller

#pragma once
// A PC with the BIOS, the synthesizer on COM1 and a resident controller
// that has opened the link, for the screen review tests: screens written
// straight into video memory, commands run as the keyboard hook runs them,
// and what the synthesizer spoke and the speaker sounded afterwards.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "controller/core/residency.h"
#include "controller/core/resident.h"
#include "controller/core/screen_echo.h"
#include "controller/keyboard/command_table.h"
#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/crtc.h"
#include "synth/synthesizer.h"
#include "tests/controller/booted_pc.h"
#include "tests/controller/synth_output.h"

namespace controller::testing {

struct Beep {
    uint32_t hz = 0;
    double ticks = 0;
};

struct ReviewPc {
    static constexpr uint16_t kData = kProgramSegment;  // the resident's data segment
    static constexpr uint16_t kVideoBlock = 0x0100;
    static constexpr uint16_t kVideoStacks = 0x1000;

    explicit ReviewPc(pc::MachineOptions options = {}, size_t synth_buffer = 256)
        : machine(options),
          synth(machine, 1, synth::SynthesizerOptions{synth_buffer, pc::kClocksPerTick / 8}) {
        boot(machine, watch, true);
        synth_start(resident, 0);
        settle();
        forget();
    }

    // The video hook on INT 10h, as installation puts it there.
    void install_video_hook() {
        HookLayer& hooks = resident.hooks;
        pc::FarPtr handler = hooks.place_handler(
            "INT 10h", [this](shared::InterruptRegisters& regs, pc::FarPtr block, uint16_t&) {
                video_hook(resident, regs, block);
            });
        hooks.hook_install_service(kVectorVideo, handler, shared::kIdentVideo, {kData, kVideoBlock},
                                   {kData, kVideoStacks}, kVideoSlice, kVideoLevels);
    }

    // ---- the screen

    uint32_t cell(int row, int column, int page = 0) const {
        uint16_t segment = machine.video_segment();
        return pc::linear(segment, 0) + static_cast<uint32_t>(page) * 4096 +
               static_cast<uint32_t>(row * 80 + column) * 2;
    }
    void write(int row, int column, std::string_view text, uint8_t attribute = 0x07, int page = 0) {
        for (size_t i = 0; i < text.size(); ++i) {
            machine.memory.write8(cell(row, column + static_cast<int>(i), page),
                                  static_cast<uint8_t>(text[i]));
            machine.memory.write8(cell(row, column + static_cast<int>(i), page) + 1, attribute);
        }
    }
    void clear_screen() {
        for (int row = 0; row < 25; ++row) write(row, 0, std::string(80, ' '));
    }
    // The CRT controller's cursor, as a program that programs it directly.
    void set_crtc_cursor(uint16_t position) {
        machine.crtc.set_reg(pc::crtc::kCursorHigh, static_cast<uint8_t>(position >> 8));
        machine.crtc.set_reg(pc::crtc::kCursorLow, static_cast<uint8_t>(position));
    }
    void set_pc_cursor(int row, int column) {
        set_crtc_cursor(static_cast<uint16_t>(row * 80 + column));
    }
    uint16_t crtc_cursor() const { return machine.crtc.cursor_address(); }

    void yaro_at(int row, int column) {
        set_yaro_active(resident, true);
        set_yaro_position(resident, row, column);
    }

    // ---- commands

    // As the keyboard hook runs a command token: the continue flag set first.
    void run(uint8_t command) {
        resident.command_pass.continue_flag = 0xFF;
        if (!command_run(resident, command)) throw std::runtime_error("no handler");
    }
    // Runs what the command left at the head of the BIOS buffer and pending,
    // as the keyboard hook and its pump would while the buffer holds only
    // command tokens; gives back the key words meant for the application.
    std::vector<uint16_t> run_through(uint8_t command) {
        run(command);
        std::vector<uint16_t> application_keys;
        for (int guard = 0; guard < 16; ++guard) {
            std::optional<pc::KeyWord> key = pc::peek_key(machine.memory);
            if (!key) {
                if (!pending_command_pump(resident)) break;
                continue;
            }
            key_take(resident);
            if ((*key & 0xFF) == kCommandMarker)
                run(static_cast<uint8_t>(*key >> 8));
            else
                application_keys.push_back(*key);
        }
        return application_keys;
    }
    // Ticks go by without a command.
    void pass_ticks(uint32_t ticks) { delay_ticks(resident, ticks); }

    // ---- what came out

    void settle() { testing::settle(machine, synth); }
    std::vector<std::string> spoken() { return take_spoken(machine, synth); }
    std::vector<Beep> beeps() {
        std::vector<Beep> out;
        const auto& tones = machine.speaker.tones();
        for (; seen_tones < tones.size(); ++seen_tones)
            out.push_back({tones[seen_tones].hz,
                           pc::to_ticks(tones[seen_tones].end - tones[seen_tones].start)});
        return out;
    }
    void forget() {
        synth.forget();
        seen_tones = machine.speaker.tones().size();
    }

    pc::Machine machine;
    IdleWatch watch;
    synth::Synthesizer synth;
    pc::CodeArea code{machine.natives, pc::FarPtr{kProgramSegment, 0x8000}, 0x1000};
    Resident resident{machine, code, kProgramSegment, kPsp};
    size_t seen_tones = 0;
};

inline std::vector<std::string> words(std::initializer_list<const char*> list) {
    return {list.begin(), list.end()};
}

}  // namespace controller::testing

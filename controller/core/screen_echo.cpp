#include "controller/core/screen_echo.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "controller/core/resident.h"
#include "controller/machine/machine_routines.h"
#include "controller/review/frames.h"
#include "controller/speech/protocol_bytes.h"
#include "controller/speech/serial_link.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/normalize_text.h"
#include "pc/bios_video.h"
#include "shared/service_protocol.h"

namespace controller {

namespace {

// Period, hyphen, equals sign and underscore stay inside a word here.
constexpr std::string_view kWordSeparators = ",<>/?;:!@#$+%^*&()[]{}|";
constexpr uint8_t kSkippedByte = 0xFF;
constexpr uint16_t kDroppedTextHz = 254;

bool is_separator(uint8_t c) {
    return c == kRingSeparator || c == 0 || c == ' ' ||
           kWordSeparators.find(static_cast<char>(c)) != std::string_view::npos;
}

uint16_t ring_next(uint16_t at) {
    return static_cast<uint16_t>((at + 1) % kCaptureRingSize);
}

bool ring_empty(const EchoState& echo) {
    return echo.ring_read == echo.ring_write;
}

bool ring_put(EchoState& echo, uint8_t c) {
    uint16_t next = ring_next(echo.ring_write);
    if (next == echo.ring_read) return false;
    echo.ring[echo.ring_write] = c;
    echo.ring_write = next;
    return true;
}

void ring_clear(EchoState& echo) {
    echo.ring_read = 0;
    echo.ring_write = 0;
}

bool emulation_mode(const Resident& resident) {
    return resident.mode_state.emulation != 0;
}

bool screen_echo_on(const Resident& resident) {
    return resident.settings.general.screen_echo != 0;
}

// The next word and its separator from the ring into the word buffer.
// False when there is none yet: outside the flush a word is complete only
// once its separator has been captured.
bool take_word(Resident& resident) {
    EchoState& echo = resident.echo;
    const uint8_t filter = resident.settings.general.repeat_filter;
    for (;;) {
        if (ring_empty(echo)) return false;
        uint8_t c = echo.ring[echo.ring_read];
        if (c != echo.last_separator) {
            echo.separator_repeats = 0;
            break;
        }
        // A run of one separator keeps the repeat filter's number of them.
        if (echo.separator_repeats + 1 >= filter) {
            echo.ring_read = ring_next(echo.ring_read);
            continue;
        }
        ++echo.separator_repeats;
        break;
    }

    uint16_t at = echo.ring_read;
    int length = 0;
    while (at != echo.ring_write && !is_separator(echo.ring[at]) && length < kEchoWordSize - 1) {
        at = ring_next(at);
        ++length;
    }
    const bool separated = at != echo.ring_write && is_separator(echo.ring[at]);
    const bool cut = !separated && at != echo.ring_write;  // longer than the buffer
    if (!separated && !cut && !echo.flush_mode) return false;

    for (int i = 0; i < length; ++i) {
        echo.word[static_cast<size_t>(i)] = echo.ring[echo.ring_read];
        echo.ring_read = ring_next(echo.ring_read);
    }
    if (separated) {
        uint8_t separator = echo.ring[echo.ring_read];
        echo.ring_read = ring_next(echo.ring_read);
        if (separator != ' ') echo.phrase_end = kPhraseEnd;
        echo.word[static_cast<size_t>(length++)] = separator == kRingSeparator ? ' ' : separator;
        echo.last_separator = separator;
    }
    echo.word_length = static_cast<uint8_t>(length);
    return true;
}

// The word in speakable form, into the output buffer.
void make_speakable(Resident& resident) {
    EchoState& echo = resident.echo;
    TextState& text = resident.text;
    const TextRange kept = text.range;
    std::span<const uint8_t> word{echo.word.data(), echo.word_length};
    set_buffer_range(text.range, word, 0, echo.word_length - 1u, kStridePlain);
    normalize_text(text, resident.settings);
    uint16_t count = std::min<uint16_t>(text.speech_length, kEchoOutputSize);
    std::copy_n(text.speech_buffer.begin(), count, echo.output.begin());
    echo.output_read = 0;
    echo.output_count = count;
    text.speech_length = 0;
    text.range = kept;
}

enum class Work { kNothing, kPrepared, kSent };

Work echo_step(Resident& resident) {
    EchoState& echo = resident.echo;
    if (echo.output_count != 0) {
        echo_send(resident);
        return Work::kSent;
    }
    if (echo.word_ready) {
        make_speakable(resident);
        echo.word_ready = 0;
        return Work::kPrepared;
    }
    if (take_word(resident)) {
        echo.word_ready = kFlagOn;
        return Work::kPrepared;
    }
    return Work::kNothing;
}

// A terminal session's program that has asked for a key has drawn its
// screen and waits: what screen echo holds is sent now, as far as the
// synthesizer takes it, not a step at each of the program's calls.
bool waiting_terminal_program(const Resident& resident) {
    return resident.mode_state.terminal_session && resident.echo.key_asked;
}

// Normal mode: a word's worth of work, up to its sending. Emulation mode:
// one step. A terminal session's waiting program: all there is, up to the
// synthesizer's hold. False when nothing at all could be done.
bool echo_work(Resident& resident) {
    Work work = echo_step(resident);
    if (work == Work::kNothing) return false;
    if (waiting_terminal_program(resident)) {
        while (work != Work::kNothing && !resident.serial.hold_flag) work = echo_step(resident);
        return true;
    }
    if (emulation_mode(resident)) return true;
    while (work == Work::kPrepared) work = echo_step(resident);
    return true;
}

void capture(Resident& resident, const shared::InterruptRegisters& regs) {
    EchoState& echo = resident.echo;
    if (!screen_echo_on(resident) || resident.menu_session.open) {
        resident.keyboard.typed_count = 0;
        echo.flush_mode = kFlagOn;
        echo.text_pending = 0;
        return;
    }
    // The program uses the screen itself: the hardware cursor is its own.
    resident.screen.pc_saved = 0;
    if (regs.ah() != pc::video::kWriteCell && regs.ah() != pc::video::kWriteChar) return;
    if (!resident.synth.speech_on || echo.overflow) {
        echo.flush_mode = 0;
        echo.text_pending = kTextCaptured;
        return;
    }
    // The program echoes a key the user typed; keyboard echo has spoken it.
    if (resident.keyboard.typed_count) {
        resident.keyboard.typed_count = 0;
        return;
    }
    video_refresh(resident);
    const VideoState& state = resident.screen.video_state;
    const uint16_t cursor = state.cursor[state.active_page & (kDisplayPages - 1)].get();
    const uint8_t row = static_cast<uint8_t>(cursor >> 8);
    const uint8_t column = static_cast<uint8_t>(cursor);
    if (frame_cell_silent(resident, row, column)) return;
    if (row != echo.last_write_row || column != static_cast<uint8_t>(echo.last_write_col + 1)) {
        echo.last_write_row = row;
        if (!ring_put(echo, kRingSeparator)) {
            echo.overflow = kOverflowDropped;
            return;
        }
    }
    echo.text_pending = kTextCaptured;
    echo.flush_mode = 0;
    echo.last_write_col = column;
    if (!ring_put(echo, regs.al())) {
        echo.overflow = kOverflowDropped;
        return;
    }
    echo_work(resident);
}

}  // namespace

void video_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block) {
    resident.hooks.interrupts_enable(1);
    if (regs.ah() == shared::kVideoQueryService) {
        regs.set_ah(resident.service.service_vector);
        return;
    }
    capture(resident, regs);
    pc::FarPtr previous = shared::read_hook_block(resident.machine.memory, block).previous();
    resident.hooks.hook_chain(previous, regs);
    echo_restart_quiet_time(resident);
}

bool echo_word_waiting(const Resident& resident) {
    const EchoState& echo = resident.echo;
    if (echo.output_count != 0 || echo.word_ready) return true;
    // Without screen echo the flush never takes what the ring holds.
    if (!screen_echo_on(resident) || !echo.text_pending) return false;
    bool in_word = false;
    for (uint16_t at = echo.ring_read; at != echo.ring_write; at = ring_next(at)) {
        bool separator = is_separator(echo.ring[at]);
        if (separator && in_word) return true;
        in_word = !separator;
    }
    return false;
}

bool screen_quiet(Resident& resident) {
    if (resident.mode_state.terminal_session && resident.echo.key_asked) return true;
    uint16_t since = static_cast<uint16_t>(tick_word(resident) - resident.echo.last_write_time);
    return since >= resident.mode_state.idle_threshold;
}

void echo_restart_quiet_time(Resident& resident) {
    resident.echo.last_write_time = tick_word(resident);
    resident.echo.quiet_flag = 0;
    resident.echo.key_asked = 0;
}

void echo_key_asked(Resident& resident) {
    if (resident.mode_state.terminal_session) resident.echo.key_asked = kFlagOn;
}

void echo_drop_for_key(Resident& resident) {
    if (!resident.mode_state.terminal_session) return;
    EchoState& echo = resident.echo;
    const bool held = !ring_empty(echo) || echo.output_count != 0 || echo.word_ready;
    ring_clear(echo);
    echo.output_count = 0;
    echo.word_ready = 0;
    echo.text_pending = 0;
    echo.overflow = 0;
    echo.phrase_end = 0;
    if ((held || echo.spoken_since_key) && resident.synth.speech_on) synth_silence(resident);
    echo.spoken_since_key = 0;
}

void echo_flush(Resident& resident) {
    EchoState& echo = resident.echo;
    if (!screen_quiet(resident)) return;
    echo.quiet_flag = kFlagOn;
    if (!screen_echo_on(resident) || !echo.text_pending) return;
    if (echo.text_pending == kTextCaptured) {
        // The last word is complete now.
        ring_put(echo, ' ');
        echo.text_pending = kTextClosed;
    }
    if (!resident.synth.speech_on || echo.overflow == kOverflowSignal) {
        ring_clear(echo);
        echo.output_count = 0;
        echo.word_ready = 0;
        echo.text_pending = 0;
        // Text was dropped, or written while speech was off.
        speaker_beep(resident, kDroppedTextHz, 1);
        echo.overflow = 0;
        return;
    }
    echo.flush_mode = kFlagOn;
    if (!emulation_mode(resident)) echo.phrase_end = kPhraseEnd;
    if (echo_work(resident)) return;
    if (echo.overflow || !resident.synth.speech_on)
        echo.overflow = kOverflowSignal;
    else
        echo.text_pending = 0;
}

void echo_send(Resident& resident) {
    EchoState& echo = resident.echo;
    SerialLink& serial = resident.serial;
    const bool emulation = emulation_mode(resident);
    voice_select(resident, kChannelScreen);
    while (echo.output_count != 0) {
        if (!serial.hold_flag) {
            uint8_t c = echo.output[echo.output_read];
            if (resident.synth.speech_on && c != kSkippedByte) {
                serial_send(resident, c);
                echo.spoken_since_key = kFlagOn;
            }
            --echo.output_count;
            if (echo.output_count == 0 &&
                ((emulation && ring_empty(echo)) || echo.phrase_end == kPhraseEnd)) {
                serial_send(resident, protocol::kEnd);
                echo.phrase_end = 0;
            }
            ++echo.output_read;
        }
        drain_receive_ring(resident);
        if (emulation) return;
        // The writing program waits here until the synthesizer takes more.
        // The quiet-time flush runs in the keyboard hook instead, while
        // the program waits for a key: a key typed meanwhile goes to it
        // however long the synthesizer holds the line, and the rest is
        // sent on a later pass.
        if (serial.hold_flag) {
            if (echo.flush_mode && key_waiting(resident)) return;
            TimedWait timed(resident);
            resident.machine.idle();
        }
    }
}

}  // namespace controller

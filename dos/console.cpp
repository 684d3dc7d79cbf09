// The console device: output through INT 29h (which the BIOS teletype
// shows), input from INT 16h with INT 28h issued while DOS waits for a key,
// and the buffered line editor of function 0Ah.

#include <cerrno>
#include <string>
#include <vector>

#include <unistd.h>

#include "dos/kernel.h"

namespace dos {

namespace {
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kControlC = 0x03;
constexpr uint16_t kBreakWord = 0x0000;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kStringEnd = '$';
constexpr uint16_t kTabStop = 8;
constexpr uint8_t kKeyRead = 0x00;
constexpr uint8_t kKeyStatus = 0x01;
constexpr uint8_t kDirectInput = 0xFF;
constexpr uint32_t kStringLimit = 0x10000;
constexpr uint8_t kHandleLineMax = 128;
constexpr uint16_t kStandardOutput = 1;
}  // namespace

void Kernel::console_write(uint8_t byte, ConsoleSource source) {
    if (observer_) observer_(byte, source);
    pc::Cpu& cpu = machine_.cpu;
    pc::Registers saved = cpu.regs;
    auto put = [&](uint8_t c) {
        cpu.regs.set_al(c);
        cpu.interrupt(0x29);
    };
    if (byte == kTab) {
        do {
            put(' ');
            ++console_column_;
        } while (console_column_ % kTabStop != 0);
    } else {
        put(byte);
        if (byte == kReturn) console_column_ = 0;
        else if (byte == kBackspace) console_column_ = console_column_ > 0 ? console_column_ - 1 : 0;
        else if (byte >= 0x20) ++console_column_;
    }
    cpu.regs = saved;
}

uint16_t Kernel::wait_key() {
    pc::Cpu& cpu = machine_.cpu;
    pc::Registers saved = cpu.regs;
    pc::Machine::KeyWait waiting(machine_);
    for (;;) {
        cpu.regs.set_ah(kKeyStatus);
        cpu.interrupt(0x16);
        if (!cpu.regs.test(pc::flag::kZero)) break;
        cpu.interrupt(0x28);
    }
    cpu.regs.set_ah(kKeyRead);
    cpu.interrupt(0x16);
    uint16_t key = cpu.regs.ax;
    cpu.regs = saved;
    return key;
}

bool Kernel::check_control_c() {
    pc::Cpu& cpu = machine_.cpu;
    pc::Registers saved = cpu.regs;
    cpu.regs.set_ah(kKeyStatus);
    cpu.interrupt(0x16);
    bool waiting = !cpu.regs.test(pc::flag::kZero);
    uint16_t key = cpu.regs.ax;
    // Ctrl+Break leaves a word of 0000h in the buffer.
    bool control_c = waiting && (static_cast<uint8_t>(key) == kControlC || key == kBreakWord);
    if (control_c) {
        cpu.regs.set_ah(kKeyRead);
        cpu.interrupt(0x16);
    }
    cpu.regs = saved;
    if (!control_c) return false;
    for (uint8_t c : {uint8_t{'^'}, uint8_t{'C'}, kReturn, kLineFeed}) console_write(c, ConsoleSource::kEcho);
    cpu.interrupt(0x23);
    cpu.regs = saved;
    return true;
}

uint8_t Kernel::read_char() {
    if (pending_scan_) {
        uint8_t scan = *pending_scan_;
        pending_scan_.reset();
        return scan;
    }
    uint16_t key = wait_key();
    uint8_t c = static_cast<uint8_t>(key);
    if (c == 0) pending_scan_ = static_cast<uint8_t>(key >> 8);
    return c;
}

namespace {
// The line editor's text and how many columns each character took on the
// screen, so that backspace takes back exactly what was shown.
struct EditedLine {
    std::vector<uint8_t> chars;
    std::vector<uint16_t> widths;
};
}  // namespace

uint8_t Kernel::read_line(pc::FarPtr buffer) {
    uint8_t max = memory().read8(buffer.linear());
    if (max == 0) return 0;
    EditedLine line;
    auto echo = [&](uint8_t c) { console_write(c, ConsoleSource::kEcho); };
    auto finish_line = [&] {
        memory().write_block(buffer.linear() + 2, line.chars);
        memory().write8(buffer.linear() + 2 + line.chars.size(), kReturn);
        memory().write8(buffer.linear() + 1, static_cast<uint8_t>(line.chars.size()));
        return static_cast<uint8_t>(line.chars.size());
    };
    for (;;) {
        uint8_t c = static_cast<uint8_t>(wait_key());
        switch (c) {
            case 0: break;  // extended keys do not edit here
            case kReturn: echo(kReturn); return finish_line();
            case kBackspace:
                if (line.chars.empty()) break;
                for (uint16_t i = 0; i < line.widths.back(); ++i) {
                    echo(kBackspace);
                    echo(' ');
                    echo(kBackspace);
                }
                line.chars.pop_back();
                line.widths.pop_back();
                break;
            case kEscape:
                // The line is cancelled: a backslash and a fresh line below.
                echo('\\');
                echo(kReturn);
                echo(kLineFeed);
                line = {};
                break;
            case kControlC:
                echo('^');
                echo('C');
                echo(kReturn);
                echo(kLineFeed);
                line = {};
                return finish_line();
            case kLineFeed: break;
            default: {
                if (line.chars.size() + 1 >= max) {
                    echo(kBell);
                    break;
                }
                uint16_t before = console_column_;
                if (c < 0x20 && c != kTab) {
                    echo('^');
                    echo(static_cast<uint8_t>(c + 0x40));
                } else {
                    echo(c);
                }
                line.chars.push_back(c);
                line.widths.push_back(static_cast<uint16_t>(console_column_ - before));
                break;
            }
        }
    }
}

uint16_t Kernel::read_console(pc::FarPtr buffer, uint16_t count) {
    if (console_input_.empty()) {
        // A cooked read of CON takes a whole edited line, then hands it out
        // in pieces with its CR LF.
        pc::FarPtr scratch = dos_address(kConsoleLineBuffer);
        memory().write8(scratch.linear(), kHandleLineMax);
        uint8_t length = read_line(scratch);
        console_write(kLineFeed, ConsoleSource::kEcho);
        std::string text;
        for (uint8_t i = 0; i < length; ++i) text.push_back(static_cast<char>(memory().read8(scratch.linear() + 2 + i)));
        console_input_ = text + "\r\n";
    }
    uint16_t taken = static_cast<uint16_t>(std::min<size_t>(count, console_input_.size()));
    for (uint16_t i = 0; i < taken; ++i) memory().write8(buffer.linear() + i, static_cast<uint8_t>(console_input_[i]));
    console_input_.erase(0, taken);
    return taken;
}

// ---- INT 21h console functions ----

void Kernel::fn_read_echo(Call& call) {
    uint8_t c = read_char();
    if (c != 0) console_write(c, ConsoleSource::kEcho);
    call.out.set_al(c);
}

void Kernel::standard_output(uint8_t byte) {
    // The character functions write to standard output, so they follow a
    // redirection of handle 1 as the handle functions do.
    OpenFile* file = open_file(kStandardOutput);
    if (file == nullptr || file->device == Device::kConsole) return console_write(byte, ConsoleSource::kOutput);
    if (file->device == Device::kNull || (file->mode & kAccessMask) == kAccessRead) return;
    file->written = true;
    while (::write(file->fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

void Kernel::fn_write_char(Call& call) {
    standard_output(call.in.dl());
    call.out.set_al(call.in.dl());
}

void Kernel::fn_direct_console(Call& call) {
    if (call.in.dl() != kDirectInput) {
        standard_output(call.in.dl());
        call.out.set_al(call.in.dl());
        return;
    }
    if (!pending_scan_) {
        pc::Cpu& cpu = machine_.cpu;
        pc::Registers saved = cpu.regs;
        cpu.regs.set_ah(kKeyStatus);
        cpu.interrupt(0x16);
        bool none = cpu.regs.test(pc::flag::kZero);
        cpu.regs = saved;
        if (none) {
            call.zero = true;
            call.out.set_al(0);
            return;
        }
    }
    call.zero = false;
    call.out.set_al(read_char());
}

void Kernel::fn_read_raw(Call& call) { call.out.set_al(read_char()); }

void Kernel::fn_write_string(Call& call) {
    uint32_t at = call.ds_dx().linear();
    for (uint32_t i = 0; i < kStringLimit; ++i) {
        uint8_t c = memory().read8(at + i);
        if (c == kStringEnd) break;
        standard_output(c);
    }
    call.out.set_al(kStringEnd);
}

void Kernel::fn_read_line(Call& call) { read_line(call.ds_dx()); }

void Kernel::fn_input_status(Call& call) {
    if (!pending_scan_) check_control_c();
    bool ready = pending_scan_.has_value();
    if (!ready) {
        pc::Cpu& cpu = machine_.cpu;
        pc::Registers saved = cpu.regs;
        cpu.regs.set_ah(kKeyStatus);
        cpu.interrupt(0x16);
        ready = !cpu.regs.test(pc::flag::kZero);
        cpu.regs = saved;
    }
    call.out.set_al(ready ? 0xFF : 0x00);
}

void Kernel::fn_flush_and_read(Call& call) {
    pc::Cpu& cpu = machine_.cpu;
    pc::Registers saved = cpu.regs;
    for (;;) {
        cpu.regs.set_ah(kKeyStatus);
        cpu.interrupt(0x16);
        if (cpu.regs.test(pc::flag::kZero)) break;
        cpu.regs.set_ah(kKeyRead);
        cpu.interrupt(0x16);
    }
    cpu.regs = saved;
    pending_scan_.reset();
    console_input_.clear();
    switch (call.in.al()) {
        case 0x01: return fn_read_echo(call);
        case 0x06: return fn_direct_console(call);
        case 0x07:
        case 0x08: return fn_read_raw(call);
        case 0x0A: return fn_read_line(call);
        default: call.out.set_al(0); return;
    }
}

}  // namespace dos

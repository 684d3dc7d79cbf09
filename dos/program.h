#pragma once
// Native DOS programs. An executable file on drive C: is a small stub that
// names a program of the registry; each exec makes a fresh object of that
// program's class and calls its main with the process it runs in, laid out
// as a DOS small-model C program finds itself after its start-up code:
//
//   PSP        256 bytes: the program segment prefix (the block's start)
//   code       CS:0000, `code_bytes`: where the program places its native
//              routines (interrupt handlers, hook dispatchers)
//   DGROUP     DS = SS = ES, `data_bytes`: DS:0000..0x000F kept clear (a near
//              null), the near heap from DS:0010 upward, the stack at the top
//
// The block the loader gives the program holds exactly these, so memory the
// program wants beyond them comes from INT 21h 48h. A program that stays
// resident keeps its object, its routines and the paragraphs it asked for.
//
// Programs keep no global state: every run, and every machine, is a fresh
// object. A program must not swallow exceptions it does not know (no bare
// catch (...) without rethrowing): ending a process unwinds its C++ frames.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/natives.h"

namespace dos {

class Dos;

// What a program's image asks for, as an executable's header would.
struct ProgramImage {
    uint16_t code_bytes = 0x0400;
    uint32_t data_bytes = 0x4000;  // at most 0x10000
    uint16_t stack_bytes = 0x1000;
};

constexpr uint16_t kPspBytes = 0x100;
constexpr uint16_t kNearHeapStart = 0x0010;

// One run of a program.
class Process {
public:
    Process(Dos& dos, pc::Machine& machine, uint16_t psp, const ProgramImage& image,
            std::vector<std::string> argv);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pc::Machine& machine() const { return machine_; }
    // The kernel, for the shell's reports (prompt, errorlevel) and for tools;
    // programs talk to DOS through INT 21h (see runtime.h).
    Dos& dos() const { return dos_; }

    uint16_t psp() const { return psp_; }
    uint16_t environment() const;  // the segment at PSP:002C
    // argv[0] is the program's full name from its environment block, then the
    // arguments of the command tail split as a DOS C run-time splits them.
    const std::vector<std::string>& argv() const { return argv_; }
    int argc() const { return static_cast<int>(argv_.size()); }

    uint16_t code_segment() const { return code_segment_; }
    pc::CodeArea& code() { return code_; }

    uint16_t data_segment() const { return data_segment_; }
    pc::FarPtr data(uint16_t offset) const { return {data_segment_, offset}; }
    // The near heap in DGROUP: the offset of `bytes` fresh bytes (zeroed), or
    // 0 when they would reach into the stack.
    uint16_t near_alloc(uint16_t bytes);
    uint16_t heap_top() const { return heap_top_; }
    uint16_t stack_bottom() const { return stack_bottom_; }
    uint16_t stack_top() const { return stack_top_; }
    // Paragraphs from the PSP up to the heap top: what a resident program
    // keeps when it gives INT 21h 31h everything it has allocated so far.
    uint16_t resident_paragraphs() const;
    // Paragraphs of the whole image (PSP, code and DGROUP).
    static uint16_t image_paragraphs(const ProgramImage& image);

private:
    Dos& dos_;
    pc::Machine& machine_;
    uint16_t psp_;
    uint16_t code_segment_;
    uint16_t data_segment_;
    pc::CodeArea code_;
    std::vector<std::string> argv_;
    uint16_t heap_top_ = kNearHeapStart;
    uint16_t stack_bottom_;
    uint16_t stack_top_;
};

class Program {
public:
    virtual ~Program() = default;
    virtual ProgramImage image() const { return {}; }
    // Returning from main ends the process with that exit code, as a C
    // program's return from main does.
    virtual int main(Process& process) = 0;
    // For a program that stays resident: it has work under way that it does
    // while the foreground program waits (queued commands, timed waits,
    // speech still to send). Tools that wait for the machine to settle ask.
    virtual bool work_under_way() const { return false; }
};

using ProgramFactory = std::function<std::unique_ptr<Program>()>;

// Native programs by name (compared without regard to case): what a stub's
// name is looked up in.
class ProgramRegistry {
public:
    void add(std::string name, ProgramFactory factory);
    bool contains(std::string_view name) const;
    // A fresh object, or null when no program has that name.
    std::unique_ptr<Program> create(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, ProgramFactory> factories_;
};

// A stub's content names its program: the first line is
//   NATIVE <name>
// ended by CR LF, and a Ctrl-Z ends the file (so TYPE shows just that line).
std::string stub_contents(std::string_view program);
// The program a stub names, or empty when the bytes are not a stub.
std::string stub_program(std::string_view contents);

}  // namespace dos

#pragma once
// The virtual DOS: a kernel whose state lives in the PC's memory (the DOS
// data segment with the InDOS flag, the current-PSP word and the list of
// lists, the memory control block chain, PSPs and environments), INT 20h,
// 21h, 28h and 29h as native routines in DOS's own segment, drive C: on a
// host directory, native programs loaded from stub files, and COMMAND.COM.
//
// Typical host use:
//   pc::Machine machine;
//   dos::Dos dos(machine, "/tmp/drive-c");
//   dos.programs().add("YARO", [] { return std::make_unique<Launcher>(); });
//   dos::install_stubs(dos.drive().root(), {{"YARO.EXE", "YARO"}, ...});
//   machine.run([&] { dos.boot(); });
//
// Ending a process (INT 21h 4Ch, 31h, INT 20h, or returning from main)
// unwinds the C++ frames of that process with an exception private to dos/
// that only the exec which started it catches; exec then restores the
// parent's registers, SS:SP and CS:IP, current PSP, DTA and InDOS level and
// returns from the parent's INT 21h 4Bh. The end always belongs to the
// innermost running program (an end issued from a resident program's hook
// would end whichever program runs), so resident programs end only from
// their main. A host idle handler that throws pc::MachineStop unwinds
// through every process to Machine::run.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/errors.h"
#include "dos/files.h"
#include "dos/program.h"
#include "pc/machine.h"

namespace dos {

struct DosOptions {
    // The master environment that the first COMMAND.COM gets.
    std::string comspec = "C:\\COMMAND.COM";
    std::string path = "C:\\";
    std::string prompt = "$p$g";
    std::vector<std::string> extra_environment;  // "NAME=value"
    // DOS's clock at power on (host time_t read as UTC); virtual time moves
    // it on. Files DOS writes are stamped with it.
    std::time_t start_time = 631152000;  // 1990-01-01 00:00:00
    // How far DOS's clock (local time) is ahead of the host's time_t: files'
    // host times are true times, DOS sees them as local ones.
    int64_t host_offset = 0;
    // The first shell's command tail.
    std::string shell_tail = " /P";
};

enum class ConsoleSource : uint8_t {
    kOutput,  // written by a program (functions 02h, 06h, 09h, 40h to CON)
    kEcho,    // DOS echoing typed input (0Ah, 01h, handle reads of CON)
};
using ConsoleObserver = std::function<void(uint8_t byte, ConsoleSource source)>;

// One memory control block as the chain holds it.
struct MemoryBlock {
    uint16_t mcb = 0;      // the MCB's segment; the block starts at mcb + 1
    uint8_t type = 0;      // 'M' or 'Z'
    uint16_t owner = 0;    // PSP segment, 0 when free, 8 for DOS
    uint16_t paragraphs = 0;
    std::string name;      // bytes 8..15 (DOS 4+): the owner program's name
    uint16_t segment() const { return static_cast<uint16_t>(mcb + 1); }
};

class Kernel;

class Dos {
public:
    Dos(pc::Machine& machine, std::filesystem::path drive_c, DosOptions options = {});
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // COMMAND is registered already; the host adds the others.
    ProgramRegistry& programs();
    // Read at boot: change them before.
    DosOptions& options();
    HostDrive& drive();
    pc::Machine& machine();

    // The kernel into memory: the DOS data segment, its vectors (20h-29h,
    // 2Fh), the memory chain over conventional memory, the standard devices.
    // Needs the BIOS in place (after POST, inside Machine::run); boot calls
    // it. Installing again starts from nothing (resident programs go).
    void install();
    // install, then COMMAND.COM (COMSPEC) as the first process with the
    // master environment: AUTOEXEC.BAT, then the prompt. Returns when that
    // shell exits.
    void boot();

    // Every byte programs write to the console device, in order.
    void set_console_observer(ConsoleObserver observer);

    // The exit code of the last program a shell ran (ERRORLEVEL).
    uint8_t errorlevel() const;
    // A shell waits at its prompt for a command line and is the current
    // process.
    bool at_prompt() const;
    // A program that stayed resident, and has not freed its own block since,
    // has work under way (Program::work_under_way).
    bool resident_work_under_way() const;
    uint16_t current_psp() const;
    uint8_t indos() const;
    uint16_t data_segment() const;
    uint16_t first_mcb() const;
    // The chain from the first MCB; empty when it is broken.
    std::vector<MemoryBlock> memory_blocks() const;
    // Every block 'M' but the last 'Z', each following the one before, the
    // last ending at the top of conventional memory.
    bool chain_valid() const;

    // Reports from the shell.
    void shell_waiting(uint16_t psp, bool waiting);
    void shell_ran(uint8_t exit_code);

    Kernel& kernel();

private:
    std::unique_ptr<Kernel> kernel_;
};

// A stub file in `drive_root` for each (file name, native program name).
struct ProgramFile {
    std::string file_name;  // e.g. "YARO.EXE"
    std::string program;    // the registry name, e.g. "YARO"
};
void install_stubs(const std::filesystem::path& drive_root, const std::vector<ProgramFile>& files);

}  // namespace dos

#pragma once
// The kernel behind dos::Dos: its state in the PC's memory, the INT 21h
// dispatcher and the function handlers, grouped by area in memory_chain.cpp,
// process.cpp, files.cpp, file_handles.cpp, file_search.cpp, console.cpp and
// exec.cpp. Internal to dos/.

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos/data_segment.h"
#include "dos/dos.h"
#include "dos/files.h"
#include "dos/memory_chain.h"
#include "dos/program.h"
#include "pc/machine.h"

namespace dos {

// One INT 21h call: the caller's registers, what it gets back, and where its
// interrupt frame is (the flags word there carries CF and ZF back).
struct Call {
    pc::Registers in;
    pc::Registers out;
    bool carry = false;
    std::optional<bool> zero;
    uint16_t error = 0;

    void fail(uint16_t code) {
        carry = true;
        error = code;
        out.ax = code;
    }
    pc::FarPtr ds_dx() const { return {in.ds, in.dx}; }
    pc::FarPtr es_bx() const { return {in.es, in.bx}; }
};

// How a process ended, carried from INT 21h 4Ch/31h or INT 20h/27h to the
// exec that started it. Only exec catches it.
struct ProcessEnd {
    uint8_t code = 0;
    uint8_t how = 0;  // 0 normal, 3 resident
    uint16_t keep_paragraphs = 0;
};

enum class Device : uint8_t { kFile, kConsole, kNull };

// A system file table entry: one open file or device, shared by every
// handle (in any process) that refers to it.
struct OpenFile {
    uint16_t references = 0;
    Device device = Device::kFile;
    uint8_t mode = 0;  // the open mode byte: access in bits 0-2, 0x80 no inherit
    int fd = -1;
    std::string name;  // the DOS name, "C:\DIR\FILE.EXT"
    std::filesystem::path host;
    bool written = false;
};

constexpr int kSystemFiles = 40;
constexpr uint8_t kAccessMask = 0x07;
constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessWrite = 1;
constexpr uint8_t kAccessReadWrite = 2;
constexpr uint8_t kNoInherit = 0x80;

// A program that runs or stays resident: its object and its process.
struct LoadedProgram {
    uint16_t psp = 0;
    std::unique_ptr<Program> program;
    std::unique_ptr<Process> process;
    // A resident that freed its own block is gone, though its object stays
    // (it may still be returning from the call that freed it). A later
    // program may get the same PSP, so the chain's owners cannot tell.
    bool released = false;
};

// What exec needs to start a program.
struct ExecRequest {
    std::string program;  // the registry name
    std::string path;     // its full DOS name, for argv[0] and the environment
    std::string tail;     // the command tail, without length byte and CR
    uint16_t environment_source = 0;           // segment to copy, 0 for none
    std::vector<std::string> environment;      // used when there is no source
    uint16_t environment_minimum = 0;          // bytes, for a shell's room to grow
    pc::FarPtr fcb1{}, fcb2{};
    pc::FarPtr return_address{};
};

// DOS's packed time and date (time, date) of a host time, read as UTC;
// times before 1980 give 1980-01-01.
std::pair<uint16_t, uint16_t> dos_time_date(int64_t seconds);

class Kernel {
public:
    Kernel(Dos& facade, pc::Machine& machine, std::filesystem::path drive_c, DosOptions options);
    ~Kernel();

    void install();
    void boot();
    bool installed() const { return installed_; }

    pc::Machine& machine() { return machine_; }
    pc::Memory& memory() { return machine_.memory; }
    const pc::Memory& memory() const { return machine_.memory; }
    pc::Cpu& cpu() { return machine_.cpu; }
    ProgramRegistry& registry() { return registry_; }
    DosOptions& options() { return options_; }
    HostDrive& drive() { return drive_; }
    MemoryChain& chain() { return chain_; }
    const MemoryChain& chain() const { return chain_; }

    uint16_t current_psp() const;
    void set_current_psp(uint16_t psp);
    uint8_t indos() const;
    void set_indos(uint8_t level);
    pc::FarPtr dta() const;
    void set_dta(pc::FarPtr dta);
    // "\" or "\SUB\DIR", from the current directory structure of C:.
    std::string current_directory() const;
    void set_current_directory(const std::string& path);

    void set_console_observer(ConsoleObserver observer) { observer_ = std::move(observer); }
    uint8_t errorlevel() const { return errorlevel_; }
    void shell_ran(uint8_t code) { errorlevel_ = code; }
    void shell_waiting(uint16_t psp, bool waiting);
    bool at_prompt() const;
    bool resident_work_under_way() const;

    // Frees a block and drops the native routines placed in it.
    uint16_t free_block(uint16_t segment);
    ChainResult resize_block(uint16_t segment, uint16_t paragraphs);

    // Starts a program and runs it to its end: 0, or the DOS error that kept
    // it from starting.
    uint16_t execute(const ExecRequest& request);

    // Console device: a byte to the screen through INT 29h, seen by the
    // observer first.
    void console_write(uint8_t byte, ConsoleSource source);
    // A key word from INT 16h, issuing INT 28h while none is there.
    uint16_t wait_key();
    // Ctrl+C or Ctrl+Break waiting as the next key: taken, echoed as ^C and
    // handed to INT 23h, as DOS does when it looks at the console.
    bool check_control_c();

    // Seconds since 1970 of DOS's clock.
    int64_t clock_seconds() const;
    // A file's time between the host's (true) and DOS's (local) clock.
    int64_t dos_seconds(int64_t host_seconds) const { return host_seconds + options_.host_offset; }
    int64_t host_seconds(int64_t dos_seconds) const { return dos_seconds - options_.host_offset; }

private:
    using Handler = void (Kernel::*)(Call&);
    struct Function {
        uint8_t number;
        Handler handler;
        bool raises_indos;
    };
    static const std::vector<Function>& functions();

    // Native routines in DOS's segment.
    void int20();
    void int21();
    void int27();
    void int29();
    void finish(Call& call, uint16_t frame_ss, uint16_t frame_sp);
    void record_error(uint16_t code);
    [[noreturn]] void end_process(uint8_t code, uint8_t how, uint16_t keep);

    void forget_everything();
    void install_data_segment();
    void install_vectors();
    void install_standard_devices();

    // General (kernel.cpp)
    void fn_set_vector(Call&);        // 25h
    void fn_get_vector(Call&);        // 35h
    void fn_version(Call&);           // 30h
    void fn_break(Call&);             // 33h
    void fn_indos(Call&);             // 34h
    void fn_list_of_lists(Call&);     // 52h
    void fn_extended_error(Call&);    // 59h
    void fn_get_date(Call&);          // 2Ah
    void fn_set_date(Call&);          // 2Bh
    void fn_get_time(Call&);          // 2Ch
    void fn_set_time(Call&);          // 2Dh
    void fn_verify(Call&);            // 2Eh / 54h
    void fn_unsupported(Call&);

    // Memory (memory_chain.cpp)
    void fn_allocate(Call&);          // 48h
    void fn_free(Call&);              // 49h
    void fn_resize(Call&);            // 4Ah
    void fn_strategy(Call&);          // 58h

    // Processes (process.cpp)
    void fn_set_dta(Call&);           // 1Ah
    void fn_get_dta(Call&);           // 2Fh
    void fn_set_psp(Call&);           // 50h
    void fn_get_psp(Call&);           // 51h, 62h
    void fn_exit_status(Call&);       // 4Dh

    // Console (console.cpp)
    void fn_read_echo(Call&);         // 01h
    void fn_write_char(Call&);        // 02h
    void fn_direct_console(Call&);    // 06h
    void fn_read_raw(Call&);          // 07h, 08h
    void fn_write_string(Call&);      // 09h
    void fn_read_line(Call&);         // 0Ah
    void fn_input_status(Call&);      // 0Bh
    void fn_flush_and_read(Call&);    // 0Ch
    void standard_output(uint8_t byte);   // to handle 1: the console or a redirection
    uint8_t read_char();              // a key's character, extended keys in two parts
    uint8_t read_line(pc::FarPtr buffer);  // 0Ah's editor; the count read
    uint16_t read_console(pc::FarPtr buffer, uint16_t count);  // handle read of CON

    // Drives and directories (file_handles.cpp)
    void fn_select_drive(Call&);      // 0Eh
    void fn_current_drive(Call&);     // 19h
    void fn_disk_free(Call&);         // 36h
    void fn_make_directory(Call&);    // 39h
    void fn_remove_directory(Call&);  // 3Ah
    void fn_change_directory(Call&);  // 3Bh
    void fn_get_directory(Call&);     // 47h
    void fn_truename(Call&);          // 60h

    // Files by handle (file_handles.cpp)
    void fn_create(Call&);            // 3Ch
    void fn_open(Call&);              // 3Dh
    void fn_close(Call&);             // 3Eh
    void fn_read(Call&);              // 3Fh
    void fn_write(Call&);             // 40h
    void fn_delete(Call&);            // 41h
    void fn_seek(Call&);              // 42h
    void fn_attributes(Call&);        // 43h
    void fn_ioctl(Call&);             // 44h
    void fn_duplicate(Call&);         // 45h
    void fn_force_duplicate(Call&);   // 46h
    void fn_rename(Call&);            // 56h
    void fn_file_time(Call&);         // 57h
    void fn_create_new(Call&);        // 5Bh
    void create_file(Call&, bool must_be_new);

    // Directory search (file_search.cpp)
    void fn_find_first(Call&);        // 4Eh
    void fn_find_next(Call&);         // 4Fh
    bool search(pc::FarPtr dta);

    // Programs (exec.cpp)
    void fn_terminate(Call&);         // 00h
    void fn_keep(Call&);              // 31h
    void fn_exec(Call&);              // 4Bh
    void fn_exit(Call&);              // 4Ch
    ChainResult copy_environment(const ExecRequest& request);
    void build_psp(uint16_t psp, uint16_t paragraphs, uint16_t parent, uint16_t environment, const ExecRequest& request);
    ProcessEnd run_child(LoadedProgram& loaded, uint8_t parent_level);
    void end_child(LoadedProgram&& loaded, const ProcessEnd& end);

public:
    // File table, shared with exec (inheritance and closing).
    DosPath resolve(std::string_view name, bool allow_wildcards = false) const;
    // A file's name: one ending in a separator is kPathNotFound.
    DosPath resolve_file(std::string_view name) const;
    std::string read_name(pc::FarPtr at) const;
    int handle_slot(uint16_t psp, uint16_t handle) const;  // SFT index, -1 if closed
    OpenFile* open_file(uint16_t handle);
    int new_handle(uint16_t psp) const;                    // a free JFT slot, -1 if none
    int new_file_entry() const;                            // a free SFT slot, -1 if none
    void set_handle(uint16_t psp, uint16_t handle, uint8_t entry);
    void release_entry(int entry);
    void inherit_handles(uint16_t parent, uint16_t child);
    void close_all_handles(uint16_t psp);
    Device device_named(const std::vector<std::string>& components) const;
    void stamp(OpenFile& file);

private:
    Dos& facade_;
    pc::Machine& machine_;
    DosOptions options_;
    ProgramRegistry registry_;
    HostDrive drive_;
    MemoryChain chain_;
    std::unique_ptr<pc::CodeArea> code_;
    bool installed_ = false;

    std::array<OpenFile, kSystemFiles> files_{};
    // Each directory a search has been in, with its entries as last read:
    // read again only when the directory has changed since, so a search
    // that goes through a large directory reads it once.
    struct SearchedDirectory {
        std::vector<std::string> components;
        std::vector<HostDrive::Entry> entries;  // "." and ".." first below the root
        std::optional<struct timespec> changed;  // the host directory's time when read
    };
    std::vector<SearchedDirectory> searched_directories_;
    const std::vector<HostDrive::Entry>* searched_entries(SearchedDirectory& directory);

    ConsoleObserver observer_;
    uint16_t console_column_ = 0;
    std::string console_input_;  // a line read for handle reads, not yet taken
    std::optional<uint8_t> pending_scan_;
    uint8_t break_flag_ = 0;
    uint8_t verify_flag_ = 0;
    int64_t clock_offset_ = 0;

    uint8_t errorlevel_ = 0;
    uint16_t prompt_psp_ = 0;

    std::vector<LoadedProgram*> running_;   // innermost last
    std::vector<LoadedProgram> residents_;  // kept alive until the kernel goes
};

}  // namespace dos

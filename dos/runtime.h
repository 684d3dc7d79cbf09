#pragma once
// The run-time layer of native DOS programs: what a DOS C library gives a
// program, every call made through INT 21h with the registers set as DOS
// expects them. Strings and buffers pass through virtual memory on the
// caller's own stack (SS:SP, below its current top), as a C program's local
// buffers would, so the calls work from a program's main and from inside its
// interrupt handlers (on their private stacks) alike. Each call leaves the
// CPU's registers as it found them.

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/errors.h"
#include "dos/program.h"
#include "pc/cpu.h"
#include "pc/memory.h"

namespace dos {

constexpr uint16_t kStdin = 0;
constexpr uint16_t kStdout = 1;
constexpr uint16_t kStderr = 2;
constexpr uint16_t kStdaux = 3;
constexpr uint16_t kStdprn = 4;

enum class Access : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class Origin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// 0 for success or a DOS error code (errors.h), and the call's value.
struct Result {
    uint16_t error = error::kNone;
    uint32_t value = 0;
    bool ok() const { return error == error::kNone; }
};

// One entry found by find-first/next, decoded from the DTA.
struct FindData {
    uint8_t attributes = 0;
    uint16_t time = 0;  // DOS packed: hours << 11 | minutes << 5 | seconds / 2
    uint16_t date = 0;  // DOS packed: (year - 1980) << 9 | month << 5 | day
    uint32_t size = 0;
    std::string name;   // "NAME.EXT"
};

// What INT 21h 4Dh reports of the last child.
enum class Termination : uint8_t { kNormal = 0, kControlC = 1, kCriticalError = 2, kResident = 3 };
struct ExitStatus {
    uint8_t code = 0;
    Termination how = Termination::kNormal;
};

class Runtime {
public:
    explicit Runtime(Process& process) : process_(process) {}
    Process& process() const { return process_; }

    // INT 21h with these registers (SS:SP, CS:IP and FLAGS are the caller's);
    // returns the registers DOS left, carry flag set on error.
    pc::Registers int21(const pc::Registers& in);
    // Any software interrupt the same way, entered with the carry flag clear.
    pc::Registers interrupt(uint8_t number, const pc::Registers& in);

    // Standard output in text mode: "\n" goes out as CR LF.
    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int vprintf(const char* format, va_list args);
    void print(std::string_view text);
    void print(uint16_t handle, std::string_view text);
    // Buffered line input (INT 21h 0Ah): at most `max` characters, without
    // the CR. DOS echoes the line and the CR; this adds no LF.
    std::string read_line(uint8_t max = 127);
    // A key without echo (INT 21h 08h): its character, 0 for the first byte
    // of an extended key.
    uint8_t read_key();
    // Whether a key waits (INT 21h 0Bh); DOS hands Ctrl+C to INT 23h here.
    bool key_waiting();

    // Files by handle, in binary.
    Result open(std::string_view name, Access access);
    Result create(std::string_view name, uint8_t attributes = 0);
    Result create_new(std::string_view name);  // 5Bh: fails with kFileExists
    Result close(uint16_t handle);
    Result read(uint16_t handle, std::span<uint8_t> buffer);  // value: bytes read
    Result write(uint16_t handle, std::span<const uint8_t> data);  // value: bytes written
    Result write(uint16_t handle, std::string_view data);
    Result read(uint16_t handle, pc::FarPtr buffer, uint16_t count);
    Result write(uint16_t handle, pc::FarPtr data, uint16_t count);
    Result seek(uint16_t handle, int32_t offset, Origin origin);  // value: new position
    Result duplicate(uint16_t handle);                            // value: new handle
    Result redirect(uint16_t handle, uint16_t onto);              // 46h: `onto` becomes `handle`
    bool is_console(uint16_t handle);
    bool is_device(uint16_t handle);  // a character device (CON, NUL, PRN, ...), not a file
    std::optional<uint16_t> device_information(uint16_t handle);  // 4400h: DX
    Result remove(std::string_view name);
    Result rename(std::string_view from, std::string_view to);
    Result get_attributes(std::string_view name);  // value: attributes
    // 60h: the full name DOS gives the file ("C:\\SUB\\FILE.TXT", 8.3 and
    // upper case); nothing for a name that leads nowhere.
    std::optional<std::string> truename(std::string_view name);
    Result set_attributes(std::string_view name, uint8_t attributes);
    Result find_first(std::string_view pattern, uint8_t attributes, FindData& found);
    Result find_next(FindData& found);
    Result make_directory(std::string_view name);
    Result remove_directory(std::string_view name);
    Result change_directory(std::string_view name);
    std::string current_directory();  // "C:\SUB"
    uint8_t current_drive();          // 0 = A:
    Result select_drive(uint8_t drive);

    // The environment of the current process (PSP:002C); names compare
    // without regard to case.
    std::optional<std::string> getenv(std::string_view name);
    std::vector<std::string> environment();  // "NAME=value" strings

    // Ending. exit frees the program's memory and closes its files;
    // keep_resident keeps `paragraphs` from the PSP (its object, routines
    // and other blocks stay).
    [[noreturn]] void exit(uint8_t code);
    [[noreturn]] void keep_resident(uint8_t code, uint16_t paragraphs);

    // Programs. A name without extension is tried as .COM, then .EXE; a
    // name not found as given is looked for, by its file-name part, in the
    // current directory and then in each directory of PATH.
    std::optional<std::string> search_path(std::string_view program);
    // Runs the program as a child with these arguments (after argv[0]) and
    // the current environment; value: its exit code.
    Result spawn(std::string_view program, const std::vector<std::string>& args);
    // Runs the program in this one's place: the child runs, then this process
    // ends with the child's exit code. Returns only when it cannot be run.
    Result exec(std::string_view program, const std::vector<std::string>& args);
    // INT 21h 4B00h with a raw command tail (at most 126 characters) and no
    // search: value: the child's exit code.
    Result exec_tail(std::string_view path, std::string_view tail);
    ExitStatus exit_status();  // 4Dh

    // DOS services a resident program uses.
    pc::FarPtr get_vector(uint8_t number);
    void set_vector(uint8_t number, pc::FarPtr handler);
    pc::FarPtr indos_address();  // 34h
    pc::FarPtr list_of_lists();  // 52h; the word before it is the first MCB's segment
    uint16_t get_psp();          // 62h
    void set_psp(uint16_t psp);  // 50h
    pc::FarPtr get_dta();
    void set_dta(pc::FarPtr dta);
    Result allocate(uint16_t paragraphs);  // value: segment, or the largest block on error 8
    Result free(uint16_t segment);
    Result resize(uint16_t segment, uint16_t paragraphs);  // value: the largest possible on error 8
    uint16_t version();  // AL major, AH minor

    // Splits a command tail as a DOS C run-time's start-up does: blanks and
    // tabs separate, double quotes group (a backslash before a quote makes it
    // literal), "" is an empty argument.
    static std::vector<std::string> split_arguments(std::string_view tail);
    // The tail spawn builds: " " + arguments joined by blanks, each quoted
    // when it is empty or holds blanks, tabs or quotes.
    static std::string build_tail(const std::vector<std::string>& args);

private:
    Process& process_;
};

}  // namespace dos

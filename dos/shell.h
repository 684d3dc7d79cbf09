#pragma once
// COMMAND.COM: the prompt, line input through INT 21h 0Ah, the internal
// commands, programs along PATH (.COM, .EXE, .BAT), batch files and
// AUTOEXEC.BAT. Everything it does goes through INT 21h, so its output
// reaches the screen through the console device and INT 10h teletype.
//
// Switches: /P runs AUTOEXEC.BAT first (the first shell gets it); /C text
// runs that one command line and ends with its exit code. EXIT ends the
// shell, the first one too (boot then returns).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/program.h"
#include "dos/runtime.h"

namespace dos {

constexpr std::string_view kShellProgram = "COMMAND";

class Shell : public Program {
public:
    ProgramImage image() const override;
    int main(Process& process) override;

private:
    using Command = void (Shell::*)(const std::string& arguments, char delimiter);
    struct InternalCommand {
        std::string_view name;
        Command run;
    };
    static const std::vector<InternalCommand>& internal_commands();

    struct Batch {
        std::string path;
        std::vector<std::string> lines;
        size_t next = 0;
        std::vector<std::string> arguments;  // %0, %1, ...
    };

    // The command loop and command lines (shell.cpp).
    void interactive_line();
    void execute(const std::string& line);
    void execute_command(const std::string& line, bool called);
    void run_program(const std::string& word, const std::string& tail, bool called);
    std::optional<std::string> find_command(const std::string& word);
    std::string prompt_text();
    void report(std::string_view message);  // a message and CR LF

    // The environment block of this shell, changed in place.
    std::vector<std::string> variables();
    bool set_variable(const std::string& name, const std::string& value);
    std::string variable(const std::string& name);

    // Batch files (shell_batch.cpp).
    void start_batch(const std::string& path, const std::string& invocation, const std::string& tail, bool called);
    void run_batch_line();
    bool terminate_batch();  // asks, after Ctrl+C; true when the user said yes
    void end_batches();
    std::string substitute(const std::string& line, const Batch& batch);
    void cmd_if(const std::string& arguments, char delimiter);
    void cmd_goto(const std::string& arguments, char delimiter);
    void cmd_shift(const std::string& arguments, char delimiter);
    void cmd_call(const std::string& arguments, char delimiter);
    void cmd_pause(const std::string& arguments, char delimiter);

    // Internal commands (shell_commands.cpp).
    void cmd_cd(const std::string& arguments, char delimiter);
    void cmd_cls(const std::string& arguments, char delimiter);
    void cmd_copy(const std::string& arguments, char delimiter);
    void cmd_del(const std::string& arguments, char delimiter);
    void cmd_dir(const std::string& arguments, char delimiter);
    void cmd_echo(const std::string& arguments, char delimiter);
    void cmd_exit(const std::string& arguments, char delimiter);
    void cmd_md(const std::string& arguments, char delimiter);
    void cmd_path(const std::string& arguments, char delimiter);
    void cmd_rd(const std::string& arguments, char delimiter);
    void cmd_rem(const std::string& arguments, char delimiter);
    void cmd_ren(const std::string& arguments, char delimiter);
    void cmd_set(const std::string& arguments, char delimiter);
    void cmd_type(const std::string& arguments, char delimiter);
    void cmd_ver(const std::string& arguments, char delimiter);
    bool copy_file(const std::string& from, const std::string& to, bool append);
    std::string truename(const std::string& name);

    Process* process_ = nullptr;
    std::unique_ptr<Runtime> rt_;
    bool echo_ = true;
    bool echo_before_batch_ = true;
    bool exit_ = false;
    bool break_pending_ = false;  // Ctrl+C reached this shell's INT 23h
    uint8_t errorlevel_ = 0;
    std::vector<Batch> batches_;
};

// Shell helpers shared by its files.
namespace shell {
std::string upper(std::string_view text);
std::string trim(std::string_view text);
std::vector<std::string> words(std::string_view text);
bool has_wildcards(std::string_view name);
// The directory part of a name, with its trailing separator ("SUB\" for
// "SUB\*.TXT", "" for "*.TXT").
std::string directory_part(std::string_view name);
// A name made from a REN/COPY pattern and a found name, DOS style: '?' (and
// '*') take the found name's character at that place.
std::string apply_pattern(std::string_view pattern, std::string_view name);
}  // namespace shell

}  // namespace dos

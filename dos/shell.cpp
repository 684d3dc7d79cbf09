// COMMAND.COM: the command loop, command lines, programs along PATH, the
// prompt and the environment.

#include "dos/shell.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "dos/dos.h"
#include "dos/files.h"
#include "dos/psp.h"

namespace dos {

namespace {
constexpr uint8_t kLineMax = 127;
constexpr uint8_t kControlCInterrupt = 0x23;
constexpr size_t kEnvironmentSlack = 256;  // room a moved environment gets to grow
constexpr std::string_view kAutoexec = "C:\\AUTOEXEC.BAT";
// Where an internal command's name may end ("CD..", "ECHO.", "CD\").
constexpr std::string_view kNameDelimiters = " \t.\\/,;=+[]\"";
// Where an external command's name ends.
constexpr std::string_view kWordDelimiters = " \t/,;=+";
}  // namespace

namespace shell {

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string trim(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(start, end - start + 1));
}

// Commas, semicolons and equals signs separate as blanks do, and a run of them makes no empty
// words: "A,,B=C" gives A, B and C. Quotes have no special meaning here.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> result;
    std::string current;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=') {
            if (!current.empty()) result.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) result.push_back(current);
    return result;
}

bool has_wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// Keeps the separator, so a file name can be appended directly: "C:\DOS\X.TXT" gives "C:\DOS\" and
// "A:X" gives "A:". Without a separator the result is empty.
std::string directory_part(std::string_view name) {
    size_t slash = name.find_last_of("\\/:");
    return slash == std::string_view::npos ? "" : std::string(name.substr(0, slash + 1));
}

std::string apply_pattern(std::string_view pattern, std::string_view name) {
    std::string from = fcb_form(upper(pattern));
    std::string found = fcb_form(upper(name));
    for (size_t i = 0; i < from.size(); ++i)
        if (from[i] == '?') from[i] = found[i];
    // The padding goes again, and the dot is put back just when an extension is left.
    std::string base = trim(from.substr(0, 8));
    std::string extension = trim(from.substr(8));
    return extension.empty() ? base : base + "." + extension;
}

}  // namespace shell

ProgramImage Shell::image() const { return {0x0100, 0x1000, 0x0C00}; }

// Sets up the runtime, then picks a mode from the command tail: /C runs one command and returns
// its errorlevel, otherwise the loop runs until exit_ is set and returns 0. /C is tested first, so
// it wins over /P.
int Shell::main(Process& process) {
    process_ = &process;
    rt_ = std::make_unique<Runtime>(process);
    // The Ctrl+C handler just sets a flag and returns by IRET, so the shell is not ended by the
    // key and can act on it between steps.
    rt_->set_vector(kControlCInterrupt, process.code().add("COMMAND INT 23h", [this] { break_pending_ = true; },
                                                           pc::NativeExit::kIret));
    // The raw tail, for /C, which takes the rest of the line as it is.
    pc::Memory& memory = process.machine().memory;
    std::string tail;
    uint8_t length = memory.read8(pc::linear(process.psp(), psp::kTail));
    for (uint8_t i = 0; i < length; ++i) tail.push_back(static_cast<char>(memory.read8(pc::linear(process.psp(), psp::kTail + 1 + i))));
    // Used for finding switches in either case. It has the same length as the tail, so a position
    // found here also fits the original, whose letters are kept for the command.
    std::string switches = shell::upper(tail);
    size_t command_switch = switches.find("/C");
    if (command_switch != std::string::npos) {
        // The command may have started a batch file, whose lines are run below until none are left
        // or EXIT is given.
        execute(tail.substr(command_switch + 2));
        while (!batches_.empty() && !exit_) run_batch_line();
        return errorlevel_;
    }
    if (switches.find("/P") != std::string::npos) {
        FindData found;
        // With attribute 0 the search finds ordinary files, not directories, hidden or system
        // files. When the file is missing the shell goes straight to the prompt.
        if (rt_->find_first(kAutoexec, 0, found).ok()) start_batch(std::string(kAutoexec), "AUTOEXEC", "", false);
    }
    while (!exit_) {
        // A batch file in progress comes before the keyboard; the prompt returns when the last one
        // has ended.
        if (!batches_.empty()) run_batch_line();
        else interactive_line();
    }
    return 0;
}

void Shell::interactive_line() {
    // Drops a Ctrl+C left from the previous command, so it cannot affect the new one.
    break_pending_ = false;
    if (echo_) rt_->print(std::string("\n").append(prompt_text()));
    Dos& dos = process_->dos();
    // Tells DOS that this shell is waiting for a line; the matching call with false must follow
    // the read, before the command runs.
    dos.shell_waiting(process_->psp(), true);
    std::string line = rt_->read_line(kLineMax);
    dos.shell_waiting(process_->psp(), false);
    // 0Ah echoed the CR; the line feed is the shell's.
    rt_->write(kStdout, "\n");
    execute(line);
}

void Shell::report(std::string_view message) { rt_->print(std::string(message) + "\n"); }

// ---- command lines ----

namespace {
// A command line with its redirections taken out. An empty file name means that the stream is not
// redirected.
struct Redirection {
    std::string command;
    std::string input;
    std::string output;
    bool append = false;
};

Redirection split_redirections(const std::string& line) {
    Redirection result;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Inside quotes < and > are plain characters. The quote marks themselves stay in the
        // command for the program to read.
        if (c == '"') quoted = !quoted;
        if (quoted || (c != '<' && c != '>')) {
            result.command.push_back(c);
            continue;
        }
        bool append = c == '>' && i + 1 < line.size() && line[i + 1] == '>';
        if (append) ++i;
        size_t start = line.find_first_not_of(" \t", i + 1);
        if (start == std::string::npos) start = line.size();
        // The name also ends at another redirection sign, so "<A>B" needs no blank between the
        // two.
        size_t end = line.find_first_of(" \t<>", start);
        if (end == std::string::npos) end = line.size();
        std::string name = line.substr(start, end - start);
        if (c == '<') result.input = name;
        else {
            result.output = name;
            result.append = append;
        }
        // Steps back one because the loop adds one; the character that ended the name is looked at
        // next.
        i = end - 1;
    }
    return result;
}
}  // namespace

void Shell::execute(const std::string& line) {
    Redirection redirection = split_redirections(line);
    // With nothing to redirect, the line runs as typed and the standard handles are left alone.
    if (redirection.input.empty() && redirection.output.empty()) return execute_command(line, false);

    // Standard input and output go to the files for this one command, then
    // back to what they were.
    std::optional<uint16_t> saved_input, saved_output;
    if (!redirection.input.empty()) {
        Result file = rt_->open(redirection.input, Access::kRead);
        if (!file.ok()) return report("File not found");
        // The duplicate keeps the old standard input open while handle 0 points to the file; it is
        // used to put things back afterwards.
        saved_input = static_cast<uint16_t>(rt_->duplicate(kStdin).value);
        rt_->redirect(static_cast<uint16_t>(file.value), kStdin);
        // Handle 0 now refers to the same open file, so this one is no longer needed and would
        // take up a handle during the command.
        rt_->close(static_cast<uint16_t>(file.value));
    }
    if (!redirection.output.empty()) {
        // For a plain > the made-up error leads straight to create, which empties an existing
        // file. For >> create is reached when the open fails, as it does when the file does not
        // exist yet.
        Result file = redirection.append ? rt_->open(redirection.output, Access::kReadWrite) : Result{error::kFileNotFound};
        // Appending starts at the end; a newly opened file stands at its beginning and would be
        // overwritten.
        if (file.ok()) rt_->seek(static_cast<uint16_t>(file.value), 0, Origin::kEnd);
        else file = rt_->create(redirection.output);
        if (file.ok()) {
            saved_output = static_cast<uint16_t>(rt_->duplicate(kStdout).value);
            rt_->redirect(static_cast<uint16_t>(file.value), kStdout);
            rt_->close(static_cast<uint16_t>(file.value));
        } else {
            // The command does not run with its output lost.
            report(file.error == error::kPathNotFound ? "Path not found" : "File creation error");
            // Input may already have been switched, so it must be put back before leaving, or the
            // shell would go on reading its commands from the file.
            if (saved_input) {
                rt_->redirect(*saved_input, kStdin);
                rt_->close(*saved_input);
            }
            return;
        }
    }
    execute_command(redirection.command, false);
    // Put back through the saved duplicates, which are then closed so that no handles are lost
    // from one command to the next.
    if (saved_output) {
        rt_->redirect(*saved_output, kStdout);
        rt_->close(*saved_output);
    }
    if (saved_input) {
        rt_->redirect(*saved_input, kStdin);
        rt_->close(*saved_input);
    }
}

const std::vector<Shell::InternalCommand>& Shell::internal_commands() {
    // Names must be in upper case, as execute_command compares them with an upper-cased word. Two
    // spellings of a command share one handler, such as MD and MKDIR.
    static const std::vector<InternalCommand> table{
        {"CALL", &Shell::cmd_call},   {"CD", &Shell::cmd_cd},       {"CHDIR", &Shell::cmd_cd},
        {"CLS", &Shell::cmd_cls},     {"COPY", &Shell::cmd_copy},   {"DEL", &Shell::cmd_del},
        {"DIR", &Shell::cmd_dir},     {"ECHO", &Shell::cmd_echo},   {"ERASE", &Shell::cmd_del},
        {"EXIT", &Shell::cmd_exit},   {"GOTO", &Shell::cmd_goto},   {"IF", &Shell::cmd_if},
        {"MD", &Shell::cmd_md},       {"MKDIR", &Shell::cmd_md},    {"PATH", &Shell::cmd_path},
        {"PAUSE", &Shell::cmd_pause}, {"RD", &Shell::cmd_rd},       {"REM", &Shell::cmd_rem},
        {"REN", &Shell::cmd_ren},     {"RENAME", &Shell::cmd_ren},  {"RMDIR", &Shell::cmd_rd},
        {"SET", &Shell::cmd_set},     {"SHIFT", &Shell::cmd_shift}, {"TYPE", &Shell::cmd_type},
        {"VER", &Shell::cmd_ver},
    };
    return table;
}

// Tries a drive letter, then an internal command, then a program or batch file. An internal name
// therefore wins over a file of that name unless a path is typed in front. `called` matters for
// batch files alone and is passed on to start_batch.
void Shell::execute_command(const std::string& line, bool called) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return;
    std::string text = line.substr(start);

    // "C:" alone chooses a drive.
    std::string trimmed = shell::trim(text);
    if (trimmed.size() == 2 && trimmed[1] == ':' && std::isalpha(static_cast<unsigned char>(trimmed[0]))) {
        // Drives count from 0, so "c:" gives 2.
        uint8_t drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(trimmed[0])) - 'A');
        if (!rt_->select_drive(drive).ok()) report("Invalid drive");
        return;
    }

    size_t name_end = 0;
    while (name_end < text.size() && std::isalpha(static_cast<unsigned char>(text[name_end]))) ++name_end;
    // The letters must be followed by the end of the line or a delimiter: "DIR/W" is the internal
    // DIR, while "DIR2" is looked up as a program.
    bool name_ends = name_end == text.size() || kNameDelimiters.find(text[name_end]) != std::string_view::npos;
    if (name_end > 0 && name_ends) {
        std::string name = shell::upper(text.substr(0, name_end));
        for (const InternalCommand& command : internal_commands()) {
            if (command.name != name) continue;
            char delimiter = name_end < text.size() ? text[name_end] : ' ';
            // One delimiter goes; the rest is the command's, as typed.
            std::string arguments = name_end < text.size() ? text.substr(name_end + 1) : "";
            // These characters are part of the argument and are put back: "CD\DOS" passes "\DOS"
            // and "DIR/W" passes "/W".
            if (delimiter == '\\' || delimiter == '/' || delimiter == '"' || delimiter == '[' || delimiter == ']')
                arguments = text.substr(name_end);
            // "CD.." must keep both dots. For ECHO the dot is a mere separator, so "ECHO." passes
            // an empty argument and the handler sees the dot as the delimiter.
            if (delimiter == '.' && name != "ECHO") arguments = text.substr(name_end);
            (this->*command.run)(arguments, delimiter);
            return;
        }
    }

    // The tail keeps its delimiter: "EDIT/B X" runs EDIT with "/B X". Dots, backslashes and colons
    // do not end the word, so a full path stays whole.
    size_t word_end = text.find_first_of(kWordDelimiters);
    if (word_end == std::string::npos) word_end = text.size();
    run_program(text.substr(0, word_end), text.substr(word_end), called);
}

// Finds the file for an external command and returns its name in upper case, or nothing. The place
// as typed comes first, then the directories of PATH.
std::optional<std::string> Shell::find_command(const std::string& word) {
    std::vector<std::string> forms;
    size_t slash = word.find_last_of("\\/:");
    std::string file = slash == std::string::npos ? word : word.substr(slash + 1);
    // The order decides between files with the same name: .COM before .EXE before .BAT.
    if (file.find('.') != std::string::npos) forms.push_back(word);
    else forms = {word + ".COM", word + ".EXE", word + ".BAT"};
    auto exists = [&](const std::string& name) {
        Result attributes = rt_->get_attributes(name);
        return attributes.ok() && (attributes.value & attribute::kDirectory) == 0;
    };
    for (const std::string& form : forms)
        if (exists(form)) return shell::upper(form);
    // A word with a drive or directory says where the file is, so PATH is not searched.
    if (slash != std::string::npos) return std::nullopt;
    std::string path = variable("PATH");
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string directory = shell::trim(path.substr(start, end - start));
        start = end + 1;
        if (directory.empty()) continue;
        if (directory.back() != '\\' && directory.back() != ':') directory += '\\';
        // Each directory is tried with every form before the next one, so a .BAT in an earlier
        // directory wins over a .COM in a later one.
        for (const std::string& form : forms)
            if (exists(directory + form)) return shell::upper(directory + form);
    }
    return std::nullopt;
}

void Shell::run_program(const std::string& word, const std::string& tail, bool called) {
    std::optional<std::string> path = find_command(word);
    if (!path) return report("Bad command or file name");
    // The comparison can be exact because find_command returns upper case. A batch file is run by
    // the shell itself, not handed to EXEC.
    if (path->size() >= 4 && path->substr(path->size() - 4) == ".BAT") return start_batch(*path, word, tail, called);
    // The path is already resolved, so the search in spawn is not needed, and the tail goes on as
    // typed without new quoting.
    Result run = rt_->exec_tail(*path, tail);
    if (!run.ok()) {
        if (run.error == error::kInsufficientMemory) return report("Insufficient memory");
        if (run.error == error::kFileNotFound || run.error == error::kPathNotFound) return report("Bad command or file name");
        return report("EXEC failure");
    }
    // Set only when the program ran; a failed start leaves the previous errorlevel.
    errorlevel_ = static_cast<uint8_t>(run.value);
    process_->dos().shell_ran(errorlevel_);
}

// ---- the prompt ----

std::string Shell::prompt_text() {
    std::string prompt = variable("PROMPT");
    // The default shows the drive and a greater-than sign, such as "C>".
    if (prompt.empty()) prompt = "$n$g";
    std::string text;
    for (size_t i = 0; i < prompt.size(); ++i) {
        // A dollar sign at the very end has no code after it and is shown as it is.
        if (prompt[i] != '$' || i + 1 >= prompt.size()) {
            text.push_back(prompt[i]);
            continue;
        }
        char code = static_cast<char>(std::toupper(static_cast<unsigned char>(prompt[++i])));
        switch (code) {
            case 'P': text += rt_->current_directory(); break;
            case 'N': text.push_back(static_cast<char>('A' + rt_->current_drive())); break;
            case 'G': text.push_back('>'); break;
            case 'L': text.push_back('<'); break;
            case 'B': text.push_back('|'); break;
            case 'Q': text.push_back('='); break;
            case '$': text.push_back('$'); break;
            case '_': text += "\r\n"; break;
            case 'E': text.push_back('\x1B'); break;
            case 'H': text.push_back('\b'); break;
            case 'V': text += "DOS Version 5.00"; break;
            case 'T': {
                // Function 2Ch returns the hour in CH, minutes in CL, seconds in DH and hundredths
                // in DL.
                pc::Registers out = rt_->int21([] { pc::Registers r; r.ax = 0x2C00; return r; }());
                // Enough even for four three-digit byte values: 4 * 3 digits, 3 separators and the
                // NUL make 16.
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%2u:%02u:%02u.%02u", out.ch(), out.cl(), out.dh(), out.dl());
                text += buffer;
                break;
            }
            case 'D': {
                // Function 2Ah returns the weekday in AL with 0 for Sunday, the month in DH, the
                // day in DL and the year in CX.
                pc::Registers out = rt_->int21([] { pc::Registers r; r.ax = 0x2A00; return r; }());
                static constexpr std::string_view kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
                char buffer[24];
                std::snprintf(buffer, sizeof buffer, "%s %02u-%02u-%04u", std::string(kDays[out.al() % 7]).c_str(),
                              out.dh(), out.dl(), out.cx);
                text += buffer;
                break;
            }
            // An unknown code is dropped together with its dollar sign.
            default: break;
        }
    }
    return text;
}

// ---- the environment ----

std::vector<std::string> Shell::variables() { return rt_->environment(); }

// An unset variable and an empty one look the same to callers.
std::string Shell::variable(const std::string& name) { return rt_->getenv(name).value_or(""); }

// Rebuilds the whole environment block with the variable replaced, added at the end or, for an
// empty value, removed. Returns false when no memory can be found, with the PSP still pointing to
// the old block.
bool Shell::set_variable(const std::string& name, const std::string& value) {
    pc::Memory& memory = process_->machine().memory;
    uint16_t segment = process_->environment();
    std::vector<std::string> strings = variables();
    // Read before the block is rewritten, since the program's name lies behind the strings and
    // would be lost.
    std::string program = environment::read_program_name(memory, segment);
    std::string key = shell::upper(name) + "=";
    // The key includes the equals sign, so setting PATH does not remove PATHEXT. Old entries in
    // other letter case go too.
    strings.erase(std::remove_if(strings.begin(), strings.end(),
                                 [&](const std::string& s) { return shell::upper(s.substr(0, key.size())) == key; }),
                  strings.end());
    if (!value.empty()) strings.push_back(key + value);
    std::vector<uint8_t> block = environment::build(strings, program);
    // The block's own size is in its memory control block. A block that
    // cannot grow where it is moves to a fresh one, as a secondary shell's
    // environment must.
    uint32_t capacity = uint32_t{memory.read16(pc::linear(static_cast<uint16_t>(segment - 1), 3))} * 16;
    // The control block lies one paragraph before the environment, with the size in paragraphs at
    // offset 3; 32 paragraphs give 512 bytes.
    if (block.size() > capacity) {
        // Adds the slack and rounds up to whole paragraphs: 600 bytes give (600 + 256 + 15) / 16 =
        // 54 paragraphs, or 864 bytes.
        auto paragraphs = static_cast<uint16_t>((block.size() + kEnvironmentSlack + 15) / 16);
        if (rt_->resize(segment, paragraphs).ok()) {
            capacity = uint32_t{paragraphs} * 16;
        } else {
            // The new block is taken before the old one is freed, so a failure leaves the old
            // environment in place. Its contents need no copying, as they are already in `block`.
            Result fresh = rt_->allocate(paragraphs);
            if (!fresh.ok()) return false;
            rt_->free(segment);
            segment = static_cast<uint16_t>(fresh.value);
            // The PSP must name the new segment, since getenv and the next program started find
            // the environment through it.
            memory.write16(pc::linear(process_->psp(), psp::kEnvironment), segment);
            capacity = uint32_t{paragraphs} * 16;
        }
    }
    // Clears the block to its full size first, so nothing of a longer old environment stays behind
    // the new strings.
    memory.fill(pc::linear(segment, 0), capacity, 0);
    memory.write_block(pc::linear(segment, 0), block);
    return true;
}

}  // namespace dos

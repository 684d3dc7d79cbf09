// COMMAND.COM's internal commands.

#include <algorithm>
#include <cstdio>

#include "dos/shell.h"

namespace dos {

namespace {
// Ctrl+Z, the old end mark of text files. TYPE stops at it, while COPY passes it on like other
// bytes.
constexpr uint8_t kEndOfFile = 0x1A;
// Also sets how often TYPE looks for Ctrl+C, which is once before each chunk.
constexpr size_t kCopyChunk = 512;
constexpr uint16_t kBdaSegment = 0x0040;
constexpr uint16_t kBdaRows = 0x0084;  // rows on screen minus one (EGA and later)
constexpr uint8_t kDefaultRows = 25;
constexpr uint8_t kBlankAttribute = 0x07;

// Splits the arguments into words and rejoins those not starting with '/' with single blanks, so
// callers can split the result again. Switches are collected in upper case without separators:
// "*.TXT /w /p" returns "*.TXT" and adds "/W/P".
std::string switches_removed(const std::string& arguments, std::string* switches = nullptr) {
    std::string kept;
    for (const std::string& word : shell::words(arguments)) {
        if (word[0] == '/') {
            if (switches) *switches += shell::upper(word);
            continue;
        }
        if (!kept.empty()) kept += ' ';
        kept += word;
    }
    return kept;
}

pc::Registers ax_only(uint16_t ax) {
    pc::Registers r;
    r.ax = ax;
    return r;
}

struct DirectoryEntry {
    FindData data;
};

// Gathers the complete list before the caller acts on it, so that files renamed, deleted or
// created afterwards can't disturb the search. Any find-first error gives an empty list, which
// callers report as nothing found. With attributes 0 DOS leaves directories out; kDirectory adds
// them to the ordinary files.
std::vector<FindData> find_all(Runtime& rt, const std::string& pattern, uint8_t attributes) {
    std::vector<FindData> found;
    FindData entry;
    if (!rt.find_first(pattern, attributes, entry).ok()) return found;
    do found.push_back(entry);
    while (rt.find_next(entry).ok());
    return found;
}

// A name whose attributes can't be read counts as not a directory, so a missing target is taken as
// a file name.
bool is_directory(Runtime& rt, const std::string& name) {
    Result attributes = rt.get_attributes(name);
    return attributes.ok() && (attributes.value & attribute::kDirectory);
}

// Adds a backslash only where one is needed: "SUB" and "A.TXT" give "SUB\A.TXT". After "A:" none
// is added, because "A:\A.TXT" would mean the root instead of that drive's current directory. An
// empty directory leaves the name alone.
std::string joined(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory.back() == '\\' || directory.back() == '/' || directory.back() == ':')
        return directory + name;
    return directory + "\\" + name;
}
}  // namespace

// Asks DOS for the full name (INT 21h 60h), so that two spellings of one file compare equal. When
// DOS refuses the name, the upper-cased input comes back, so the result isn't always a full path.
std::string Shell::truename(const std::string& name) {
    pc::Machine& machine = process_->machine();
    pc::Cpu& cpu = machine.cpu;
    uint16_t saved_sp = cpu.regs.sp;
    // Reserves 256 bytes of the caller's stack: 128 for the name and 128 for the answer. SP has to
    // move below them before the call, or the interrupt's own pushes would overwrite the buffers.
    cpu.regs.sp = static_cast<uint16_t>(cpu.regs.sp - 256);
    pc::FarPtr in_at{cpu.regs.ss, cpu.regs.sp};
    pc::FarPtr out_at = in_at.plus(128);
    // 127 characters and the closing zero fill the first half exactly; a longer name is cut so as
    // not to run into the answer buffer.
    machine.memory.write_string(in_at.linear(), name.substr(0, 127));
    pc::Registers in = ax_only(0x6000);
    in.ds = in_at.segment;
    in.si = in_at.offset;
    in.es = out_at.segment;
    in.di = out_at.offset;
    pc::Registers out = rt_->int21(in);
    std::string result = out.test(pc::flag::kCarry) ? shell::upper(name) : machine.memory.read_string(out_at.linear(), 128);
    cpu.regs.sp = saved_sp;
    return result;
}

void Shell::cmd_rem(const std::string&, char) {}

void Shell::cmd_ver(const std::string&, char) { rt_->print("\nDOS Version 5.00\n"); }

// Drops all the running batch files as well, so no further batch line is left to run. Code that
// holds a reference into batches_ must not use it after this call.
void Shell::cmd_exit(const std::string&, char) {
    exit_ = true;
    batches_.clear();
}

// Without text it shows the echo state, or an empty line for "ECHO.". ON and OFF count only when
// they are the whole trimmed argument; "ECHO on time" prints "on time". Other text is printed
// untrimmed, which keeps its spacing.
void Shell::cmd_echo(const std::string& arguments, char delimiter) {
    std::string word = shell::upper(shell::trim(arguments));
    if (arguments.empty() || shell::trim(arguments).empty()) {
        if (delimiter == '.') rt_->print("\n");
        else rt_->print(echo_ ? "ECHO is on\n" : "ECHO is off\n");
        return;
    }
    if (word == "ON" || word == "OFF") {
        echo_ = word == "ON";
        return;
    }
    rt_->print(arguments + "\n");
}

// Clears the screen through the video BIOS by scrolling the full window away, then homes the
// cursor. It works on the live CPU registers, so they are saved first and put back at the end.
void Shell::cmd_cls(const std::string&, char) {
    pc::Cpu& cpu = process_->machine().cpu;
    pc::Registers saved = cpu.regs;
    cpu.regs.ax = 0x0F00;
    cpu.interrupt(0x10);
    uint8_t columns = cpu.regs.ah();
    uint8_t page = cpu.regs.bh();
    uint8_t rows = static_cast<uint8_t>(process_->machine().memory.read8(pc::linear(kBdaSegment, kBdaRows)) + 1);
    // Adapters older than the EGA don't keep the row count. A zero there becomes 1 after the
    // addition and falls back to 25, as does 255, which wraps to 0.
    if (rows < 2) rows = kDefaultRows;
    if (columns == 0) columns = 80;
    // Function 06h with AL = 0 blanks the window from CX to DX. The corners count from zero, so 80
    // by 25 gives DH = 24 and DL = 79.
    cpu.regs.ax = 0x0600;
    cpu.regs.set_bh(kBlankAttribute);
    cpu.regs.cx = 0;
    cpu.regs.set_dh(static_cast<uint8_t>(rows - 1));
    cpu.regs.set_dl(static_cast<uint8_t>(columns - 1));
    cpu.interrupt(0x10);
    cpu.regs.ax = 0x0200;
    // BH carried the fill attribute for the scroll, so the page read earlier must be put back
    // before the cursor is set.
    cpu.regs.set_bh(page);
    cpu.regs.dx = 0;
    cpu.interrupt(0x10);
    cpu.regs = saved;
}

void Shell::cmd_cd(const std::string& arguments, char) {
    std::string target = shell::trim(arguments);
    // Two characters ending in a colon, such as "C:", ask for the directory just as an empty
    // argument does.
    if (target.empty() || (target.size() == 2 && target[1] == ':')) {
        report(rt_->current_directory());
        return;
    }
    if (!rt_->change_directory(target).ok()) report("Invalid directory");
}

void Shell::cmd_md(const std::string& arguments, char) {
    std::string target = shell::trim(arguments);
    if (target.empty()) return report("Required parameter missing");
    if (!rt_->make_directory(target).ok()) report("Unable to create directory");
}

void Shell::cmd_rd(const std::string& arguments, char) {
    std::string target = shell::trim(arguments);
    if (target.empty()) return report("Required parameter missing");
    // The error code isn't examined, so the text has to cover the different causes.
    if (!rt_->remove_directory(target).ok()) report("Invalid path, not directory,\nor directory not empty");
}

void Shell::cmd_path(const std::string& arguments, char) {
    std::string value = shell::trim(arguments);
    if (value.empty()) {
        std::string path = variable("PATH");
        report(path.empty() ? "No Path" : "PATH=" + path);
        return;
    }
    // A lone ";" asks for an empty path, since PATH without arguments already means showing it.
    if (value == ";") value.clear();
    if (!set_variable("PATH", shell::upper(value))) report("Out of environment space");
}

void Shell::cmd_set(const std::string& arguments, char) {
    std::string text = shell::trim(arguments);
    if (text.empty()) {
        for (const std::string& entry : variables()) report(entry);
        return;
    }
    size_t equals = text.find('=');
    // The first '=' divides name from value, so a value may hold more of them. A line without one,
    // or with nothing before it, is refused.
    if (equals == std::string::npos || equals == 0) return report("Syntax error");
    // Only the name is trimmed on both sides. "SET A = B" therefore sets A to " B", with the
    // leading blank kept.
    if (!set_variable(shell::trim(text.substr(0, equals)), text.substr(equals + 1))) report("Out of environment space");
}

void Shell::cmd_type(const std::string& arguments, char) {
    std::string name = switches_removed(arguments);
    if (name.empty()) return report("Required parameter missing");
    Result file = rt_->open(name, Access::kRead);
    if (!file.ok()) return report("File not found - " + shell::upper(name));
    auto handle = static_cast<uint16_t>(file.value);
    std::vector<uint8_t> buffer(kCopyChunk);
    for (;;) {
        // DOS looks for Ctrl+C as it writes to the console, so a long file
        // can be stopped.
        rt_->key_waiting();
        if (break_pending_) break;
        Result got = rt_->read(handle, buffer);
        if (!got.ok() || got.value == 0) break;
        // Searches only the bytes just read, as the buffer may still hold older data behind them.
        // With the mark at index 10, ten bytes are written and the loop ends.
        auto end = std::find(buffer.begin(), buffer.begin() + got.value, kEndOfFile);
        rt_->write(kStdout, std::span<const uint8_t>(buffer.data(), static_cast<size_t>(end - buffer.begin())));
        if (end != buffer.begin() + got.value) break;
    }
    rt_->close(handle);
}

void Shell::cmd_dir(const std::string& arguments, char) {
    std::string switches;
    std::string pattern = switches_removed(arguments, &switches);
    bool wide = switches.find("/W") != std::string::npos;
    // Completes the pattern: nothing, a trailing separator or a directory name lists all the files
    // there. A plain name without a dot gets any extension, so "README" becomes "README.*". Only
    // the file part is searched for the dot, as a directory name may hold one too.
    if (pattern.empty()) pattern = "*.*";
    else if (pattern.back() == '\\' || pattern.back() == ':') pattern += "*.*";
    else if (!shell::has_wildcards(pattern) && is_directory(*rt_, pattern)) pattern = joined(pattern, "*.*");
    else {
        std::string file = pattern.substr(shell::directory_part(pattern).size());
        if (file.find('.') == std::string::npos) pattern += ".*";
    }
    std::string directory = truename(pattern);
    size_t slash = directory.find_last_of('\\');
    // Cuts the file part off the full name, but never the drive: "C:\SUB\X.TXT" gives "C:\SUB".
    // For a file in the root the slash is at 2, which leaves "C:", and the next line adds the
    // backslash again.
    directory = slash == std::string::npos ? directory : directory.substr(0, std::max<size_t>(slash, 2));
    if (directory.size() == 2) directory += "\\";

    rt_->print("\n Volume in drive C has no label\n Directory of " + directory + "\n\n");
    std::vector<FindData> entries = find_all(*rt_, pattern, attribute::kDirectory);
    if (entries.empty()) return report("File not found");
    uint32_t bytes = 0;
    size_t column = 0;
    for (const FindData& entry : entries) {
        bool is_dir = entry.attributes & attribute::kDirectory;
        // The entries "." and ".." are all dots, so splitting them would leave an empty base name.
        size_t dot = entry.name == "." || entry.name == ".." ? std::string::npos : entry.name.find('.');
        std::string base = entry.name.substr(0, dot);
        std::string extension = dot == std::string::npos ? "" : entry.name.substr(dot + 1);
        if (!is_dir) bytes += entry.size;
        char line[64];
        if (wide) {
            std::string shown = is_dir ? "[" + entry.name + "]" : entry.name;
            std::snprintf(line, sizeof line, "%-16s", shown.c_str());
            rt_->print(line);
            if (++column % 5 == 0) rt_->print("\n");
            continue;
        }
        // Unpacks the DOS date. Years count from 1980: a stored 44 gives 124, shown as 24 after
        // the remainder by 100.
        unsigned year = 80 + (entry.date >> 9), month = (entry.date >> 5) & 0x0F, day = entry.date & 0x1F;
        unsigned hour = entry.time >> 11, minute = (entry.time >> 5) & 0x3F;
        // Twelve-hour clock: 0 shows as 12 with 'a', 13 as 1 with 'p'.
        unsigned shown_hour = hour % 12 == 0 ? 12 : hour % 12;
        char size[16];
        if (is_dir) std::snprintf(size, sizeof size, "%-10s", "<DIR>");
        else std::snprintf(size, sizeof size, "%10lu", static_cast<unsigned long>(entry.size));
        std::snprintf(line, sizeof line, "%-8s %-3s %s %02u-%02u-%02u  %2u:%02u%c\n", base.c_str(), extension.c_str(),
                      size, month, day, year % 100, shown_hour, minute, hour < 12 ? 'a' : 'p');
        rt_->print(line);
    }
    // Ends an unfinished row: after 7 names two stand on the second row, while after 10 the loop
    // has already ended the line.
    if (wide && column % 5 != 0) rt_->print("\n");
    pc::Registers in = ax_only(0x3600);
    pc::Registers out = rt_->int21(in);
    // Function 36h returns sectors per cluster in AX, free clusters in BX and bytes per sector in
    // CX. For 4, 1000 and 512 that makes 2048000 bytes.
    unsigned long free_bytes = static_cast<unsigned long>(out.ax) * out.bx * out.cx;
    rt_->printf("%9zu file(s) %10lu bytes\n", entries.size(), static_cast<unsigned long>(bytes));
    rt_->printf("%29lu bytes free\n", free_bytes);
}

// Copies in binary, chunk by chunk, until a read returns zero bytes. With append the target must
// already exist and is written from its end; otherwise create empties or makes it. Both handles
// are closed on each way out that opened them.
bool Shell::copy_file(const std::string& from, const std::string& to, bool append) {
    Result source = rt_->open(from, Access::kRead);
    if (!source.ok()) {
        report("File not found - " + shell::upper(from));
        return false;
    }
    // The target is only touched once the source is open.
    Result target = append ? rt_->open(to, Access::kReadWrite) : rt_->create(to);
    if (append && target.ok()) rt_->seek(static_cast<uint16_t>(target.value), 0, Origin::kEnd);
    if (!target.ok()) {
        rt_->close(static_cast<uint16_t>(source.value));
        report("File creation error");
        return false;
    }
    auto in = static_cast<uint16_t>(source.value), out = static_cast<uint16_t>(target.value);
    std::vector<uint8_t> buffer(kCopyChunk);
    bool complete = true;
    for (;;) {
        Result got = rt_->read(in, buffer);
        if (!got.ok()) {
            complete = false;
            break;
        }
        if (got.value == 0) break;
        Result put = rt_->write(out, std::span<const uint8_t>(buffer.data(), got.value));
        // A full disk shows as a short count with no error, so both are checked.
        if (!put.ok() || put.value < got.value) {
            complete = false;
            break;
        }
    }
    rt_->close(in);
    rt_->close(out);
    if (!complete) report("Insufficient disk space");
    return complete;
}

void Shell::cmd_copy(const std::string& arguments, char) {
    std::vector<std::string> names = shell::words(switches_removed(arguments));
    if (names.empty()) return report("Required parameter missing");
    std::string source = names[0];
    std::string target = names.size() > 1 ? names[1] : "";
    if (!shell::has_wildcards(source) && is_directory(*rt_, source)) source = joined(source, "*.*");
    std::string source_directory = shell::directory_part(source);
    std::vector<FindData> found = find_all(*rt_, source, 0);
    if (found.empty()) {
        report("File not found - " + shell::upper(source));
        rt_->print("        0 file(s) copied\n");
        return;
    }
    bool into_directory = target.empty() || target.back() == '\\' || target.back() == ':' ||
                          (!shell::has_wildcards(target) && is_directory(*rt_, target));
    // Several sources with one plain file name as target are joined into that file: the first
    // successful copy creates it and later ones append.
    bool combine = !into_directory && !shell::has_wildcards(target) && found.size() > 1;
    if (combine) {
        // A target that is also a source is appended to, never emptied:
        // it goes first, as in COPY B.TXT+A.TXT B.TXT.
        auto itself = std::find_if(found.begin(), found.end(), [&](const FindData& entry) {
            return truename(source_directory + entry.name) == truename(target);
        });
        if (itself != found.end()) std::rotate(found.begin(), itself, itself + 1);
    }
    bool show_names = shell::has_wildcards(source);
    int copied = 0;
    for (const FindData& entry : found) {
        std::string from = source_directory + entry.name;
        std::string to = into_directory           ? joined(target, entry.name)
                         : shell::has_wildcards(target) ? shell::directory_part(target) +
                                                            shell::apply_pattern(target.substr(shell::directory_part(target).size()), entry.name)
                                                      : target;
        if (show_names) report(shell::upper(from));
        // Full names are compared because the same file can be spelled in different ways, such as
        // "A.TXT" and ".\a.txt". Creating the target would empty the source.
        if (truename(from) == truename(to)) {
            // The target, moved to the front above, already holds its own bytes. Counting it as
            // copied makes the following sources append to it.
            if (combine && copied == 0) {
                ++copied;
                continue;
            }
            report("File cannot be copied onto itself");
            continue;
        }
        // Appending depends on the copies that succeeded, not on the position in the list. If the
        // first source fails, the next one still creates the target.
        if (copy_file(from, to, combine && copied > 0)) ++copied;
    }
    // Joined sources make one file, so the count is at most 1.
    rt_->printf("%9d file(s) copied\n", combine ? std::min(copied, 1) : copied);
}

void Shell::cmd_del(const std::string& arguments, char) {
    std::string pattern = switches_removed(arguments);
    if (pattern.empty()) return report("Required parameter missing");
    if (!shell::has_wildcards(pattern) && is_directory(*rt_, pattern)) pattern = joined(pattern, "*.*");
    std::string file = pattern.substr(shell::directory_part(pattern).size());
    if (shell::apply_pattern(file, "") == "????????.???") {
        rt_->print("All files in directory will be deleted!\nAre you sure (Y/N)?");
        std::string answer = rt_->read_line(1);
        rt_->print("\n");
        // Anything but Y, an empty answer included, cancels.
        if (shell::upper(shell::trim(answer)) != "Y") return;
    }
    std::vector<FindData> found = find_all(*rt_, pattern, 0);
    if (found.empty()) return report("File not found");
    std::string directory = shell::directory_part(pattern);
    for (const FindData& entry : found)
        if (!rt_->remove(directory + entry.name).ok()) report("Access denied - " + entry.name);
}

void Shell::cmd_ren(const std::string& arguments, char) {
    std::vector<std::string> names = shell::words(switches_removed(arguments));
    if (names.size() < 2) return report("Required parameter missing");
    // The new name may not hold a directory, since the file stays where it is and the source's
    // directory is put before it.
    if (!shell::directory_part(names[1]).empty()) return report("Invalid parameter");
    std::string directory = shell::directory_part(names[0]);
    std::vector<FindData> found = find_all(*rt_, names[0], 0);
    if (found.empty()) return report("Duplicate file name or file not found");
    // A rename that fails is reported and the remaining files are still tried.
    for (const FindData& entry : found) {
        std::string target = shell::apply_pattern(names[1], entry.name);
        if (!rt_->rename(directory + entry.name, directory + target).ok())
            report("Duplicate file name or file not found");
    }
}

}  // namespace dos

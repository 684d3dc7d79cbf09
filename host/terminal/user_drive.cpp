/*
 * Chooses the host directory that serves as drive C: and gets it ready for use. default_drive only
 * works out a path from the environment and leaves the disk alone; prepare_drive creates the
 * directory and writes the starting AUTOEXEC.BAT. It can run on each start, because a batch file
 * already there is left as the user has it.
 */
#include "host/terminal/user_drive.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "dos/files.h"

namespace host {

// The extern declaration in the header gives this const array external linkage. The YARO line
// stands before BRIDGE so that the screen reader is started first.
const char kFirstAutoexec[] =
    "@ECHO OFF\r\n"
    "REM Written by yaro when it made this drive; yours to change.\r\n"
    "REM The screen reader, for the synthesizer on COM1, in emulation mode\r\n"
    "REM (/E): screen echo never holds a terminal program, and routing waits\r\n"
    "REM longer for it; with spoken menus (/M): the menus say where you are\r\n"
    "REM (YARO+8 turns that off and on); as a terminal session (/T): a program\r\n"
    "REM asking for a key has drawn its screen, so what it wrote is read at once,\r\n"
    "REM and a key it reads stops what was said of the screen before. The\r\n"
    "REM switches go together in one word.\r\n"
    "REM YARO DECTLK alone starts in normal mode, with the menus quiet.\r\n"
    "YARO DECTLK /E/M/T\r\n"
    "REM The terminal bridge: BRIDGE alone runs your shell, or the program\r\n"
    "REM given to yaro after --; BRIDGE PROGRAM ARGUMENTS runs that host program.\r\n"
    "BRIDGE\r\n";

std::optional<std::filesystem::path> default_drive() {
    // A variable set to the empty string counts as not set, otherwise the path would become
    // relative to the current directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "yaro" / "drive-c";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "yaro" / "drive-c";
    return std::nullopt;
}

bool prepare_drive(const std::filesystem::path& drive, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(drive, code);
    // The error code may be clear here, so the system's reason is added to the message only when
    // there is one.
    if (code || !std::filesystem::is_directory(drive)) {
        error = "cannot make drive C: in " + drive.string() + (code ? ": " + code.message() : "");
        return false;
    }
    // DOS names ignore case: autoexec.bat is the same file.
    for (const auto& entry : std::filesystem::directory_iterator(drive, code)) {
        std::string name = entry.path().filename().string();
        // Taking unsigned char keeps toupper defined for bytes above 0x7F in host file names.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        if (name == "AUTOEXEC.BAT") return true;
    }
    if (!dos::replace_host_file(drive, "AUTOEXEC.BAT", kFirstAutoexec)) {
        error = "cannot write " + (drive / "AUTOEXEC.BAT").string();
        return false;
    }
    return true;
}

}  // namespace host

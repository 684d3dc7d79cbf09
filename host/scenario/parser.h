#pragma once
// Scenario files: one action a line, `#` comment lines, blank lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/scenario/scenario.h"

namespace host {

// The longest `wait`: five minutes of the machine's time, as long as the
// runner waits for a machine to settle.
constexpr uint32_t kLongestWait = 5460;

struct ParsedLine {
    std::optional<Action> action;  // nothing for a blank or comment line
    std::optional<std::string> error;
};

// One line on its own. Rules between lines (`machine` first, `boot` once)
// are parse_scenario's.
ParsedLine parse_line(std::string_view line);

// A whole file. Every line that cannot be parsed is in `errors` with its
// line number (from 1).
Scenario parse_scenario(std::string_view text);

// A string token's contents: C escapes (\n \r \t \\ \" \' \? \a \b \f \v,
// \xH or \xHH, octal \O to \OOO), characters outside ASCII as their code
// page 437 bytes. Nothing, with `error` set, when it cannot be read.
std::optional<std::string> unescape(std::string_view quoted_contents, std::string& error);

// "A+B+C" as keys; a key whose name holds a plus (KP+) is found by trying
// the longest name first. Nothing for an unknown key, named in `error`.
std::optional<KeyChord> parse_chord(std::string_view text, std::string& error);

// A file's path on drive C: ("sub/a.txt", "C:\\SUB\\A.TXT") as DOS reads
// it, in the form actions keep ("C:\\SUB\\A.TXT"). Nothing for a path that
// leaves the drive, names another one, is no DOS name or names a device
// (CON, NUL.TXT).
std::optional<std::string> parse_drive_path(std::string_view text, std::string& error);

}  // namespace host

#pragma once
// EDIT's files. A file's bytes become lines at each LF (a CR before it goes
// with it), up to a Ctrl-Z or the end; tabs are expanded to blanks at every
// eighth column, so the text holds no tabs. Saving joins the lines with
// CR LF and adds nothing after the last one: a file read and saved
// unchanged keeps its bytes when it had CR LF ends and no tabs.
//
// A save writes a temporary file in the target's directory first, then
// removes the old file and renames the temporary one into its place, so a
// failed write leaves the old file as it was.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/runtime.h"

namespace apps::edit {

constexpr uint8_t kEndOfFile = 0x1A;  // Ctrl-Z
constexpr char kTemporaryName[] = "EDIT$$$$.TMP";

std::vector<std::string> split_text(std::string_view bytes);
std::string join_text(const std::vector<std::string>& lines);

// The temporary file's name for saving `name`: in the same directory; a
// later `attempt` (1 to 9) when that name is taken.
std::string temporary_name(std::string_view name, int attempt = 0);

// The file's lines, or a DOS error code in `error` (kFileNotFound for a
// new file).
struct LoadResult {
    uint16_t error = 0;
    std::vector<std::string> lines;
};
LoadResult load_text(dos::Runtime& runtime, std::string_view name);
// 0, or the DOS error code of the step that failed.
uint16_t save_text(dos::Runtime& runtime, std::string_view name, std::string_view bytes);

// A short text for the status line: "access denied", "error 29".
std::string error_text(uint16_t error);

}  // namespace apps::edit

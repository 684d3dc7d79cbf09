#pragma once
// The user's own drive C:, kept between runs: made on first use with an
// AUTOEXEC.BAT that starts the screen reader and the terminal bridge.

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// $XDG_DATA_HOME/yaro/drive-c, else ~/.local/share/yaro/drive-c; nothing
// when neither is known.
std::optional<std::filesystem::path> default_drive();

// What a new drive's AUTOEXEC.BAT says.
extern const char kFirstAutoexec[];

// Makes the directory (and AUTOEXEC.BAT, when the drive has none) if it
// is new; false, and `error` says why, when it cannot.
bool prepare_drive(const std::filesystem::path& drive, std::string& error);

}  // namespace host

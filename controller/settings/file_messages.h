#pragma once
// What the settings files tell the user: the fixed texts for DOS's file
// errors and the other messages of loading and saving, and where they go:
// the console while the resident installs itself, the menus afterwards.

#include <cstdint>
#include <string_view>

namespace controller {

struct SettingsPart;

namespace text {
inline constexpr std::string_view kFileNotFound = "file not found";
inline constexpr std::string_view kTooManyFilesOpen = "too many files open";
inline constexpr std::string_view kPermissionDenied = "permission denied";
inline constexpr std::string_view kInvalidAccessCode = "invalid access code";
inline constexpr std::string_view kInvalidConfiguration = "Invalid configuration file";
}  // namespace text

// The text for DOS error 2, 4, 5 or 12; empty for any other code.
std::string_view file_error_text(uint16_t error);
// The text for DOS error 4, 5 or 12, the errors a missing file is not.
std::string_view file_access_error_text(uint16_t error);
// The text for a save that failed with this DOS error, empty for none: a
// name that leads nowhere (no such file, directory or drive) is "file not
// found", and a failure without a text of its own (a write fault) is
// "permission denied", so that no failed save goes unsaid.
std::string_view file_save_error_text(uint16_t error);

// Shows and speaks a message in the menu box (a message, through the
// settings part's hand-over point to the menus); during installation prints
// it on the console instead, without a line end.
// `message` is one of the texts above, or empty for nothing.
void settings_message(SettingsPart& resident, std::string_view message);

}  // namespace controller

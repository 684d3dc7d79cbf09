#pragma once
// The names the Configuration menu works with: a typed name becomes a
// configuration file's name unless it says otherwise, a YDF extension
// routes it to the dictionary, and an existing file is kept under its
// backup name. The extension is whatever follows the first '.' of the whole
// name, path and all.

#include <array>
#include <cstddef>
#include <string_view>

namespace controller {

inline constexpr size_t kTypedNameLength = 45;
inline constexpr std::string_view kConfigExtension = ".ycf";
inline constexpr std::string_view kBackupExtension = "ybk";
inline constexpr std::string_view kDictionaryExtension = "YDF";

// A typed name, the ".ycf" it may get and the NUL.
using FileName = std::array<char, kTypedNameLength + kConfigExtension.size() + 1>;

// The typed text (cut at 45 characters) with ".ycf" appended when it holds
// no '.'.
void file_name_from_typed(std::string_view typed, FileName& name);

// Whether the characters after the first '.' are "YDF", in any case, and
// the name ends there.
bool is_dictionary_name(std::string_view name);

// Everything after the first '.' replaced by "ybk"; a name without one
// gets ".ybk".
void backup_name(std::string_view name, FileName& backup);

}  // namespace controller

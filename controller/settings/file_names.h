#pragma once
// The names the Configuration menu works with: a typed name becomes a
// configuration file's name unless it says otherwise, a YDF extension
// routes it to the dictionary, and an existing file is kept under its
// backup name. For the first two the extension is whatever follows the
// first '.' of the whole name, path and all; a backup replaces only the file
// name's own extension, so that it stays beside the file whatever the
// directories are called.

#include <array>
#include <cstddef>
#include <string_view>

namespace dos {
class Runtime;
}

namespace controller {

inline constexpr size_t kTypedNameLength = 45;
inline constexpr std::string_view kConfigExtension = ".ycf";
inline constexpr std::string_view kBackupExtension = "ybk";
// A dictionary's backup has an extension of its own: MYSET.YCF and
// MYSET.YDF must not share one.
inline constexpr std::string_view kDictionaryBackupExtension = "dbk";
inline constexpr std::string_view kDictionaryExtension = "YDF";

// A typed name, the ".ycf" it may get and the NUL.
using FileName = std::array<char, kTypedNameLength + kConfigExtension.size() + 1>;

// The typed text (cut at 45 characters) with ".ycf" appended when it holds
// no '.'.
void file_name_from_typed(std::string_view typed, FileName& name);

// Whether the characters after the first '.' are "YDF", in any case, and
// the name ends there.
bool is_dictionary_name(std::string_view name);

// Where the file name begins: after the last '\', '/' or ':'.
size_t file_name_start(std::string_view name);
// The first '.' of the file name (not of its directories); npos for none.
size_t file_extension_dot(std::string_view name);

// The file name's extension (everything after its first '.') replaced by
// "ybk", or by "dbk" for a dictionary; a file name without one gets the
// extension appended.
void backup_name(std::string_view name, FileName& backup);

// Whether DOS takes the name for a device (CON, NUL, PRN, AUX, CLOCK$, COMn,
// LPTn, with any extension, in any directory), which is no settings file:
// reading one would take the keyboard for the file, writing one would put
// the settings on the screen or the printer. Asked of DOS as a program
// asks it: the name is opened (which touches no device) and its device
// information read.
bool names_a_device(dos::Runtime& runtime, const char* name);
// Whether DOS takes the two names for the same file ("MYSET.YBKX" is
// "MYSET.YBK"), as its full names say.
bool same_file(dos::Runtime& runtime, const char* name, const char* other);

}  // namespace controller

#pragma once
// What the kernel's file functions ask of the host directory that holds
// drive C:: whether an entry is a directory, and the DOS error for a failed
// host call.

#include <cstdint>
#include <filesystem>

namespace dos {

// A directory itself, not a link to one.
bool is_host_directory(const std::filesystem::path& path);
// The DOS error for the host's errno `code`; `otherwise` for one DOS has no
// name for.
uint16_t error_from_errno(int code, uint16_t otherwise);

}  // namespace dos

#pragma once
// Writing a settings file whole (dos/safe_save.h): the bytes go to a
// temporary file beside the target first ("NAME.$$$", written over when an
// earlier save left one); only once all of them are written and the file is
// closed does it take the target's name. So the name holds either what it
// held before or the whole new file, never a part of one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dos {
class Runtime;
}

namespace controller {

// The temporary name for `name`: its file part with the extension (after
// that part's first '.') replaced by "$$$" ("$$_" when it is "$$$").
std::string temporary_name(std::string_view name);

// 0 when the file was written, else the DOS error of the step that failed
// (kWriteFault for a short write). On failure the target is as it was,
// except when only the last rename failed: then the new file stays under
// the temporary name and the old one is gone.
uint16_t write_whole_file(dos::Runtime& runtime, std::string_view name,
                          std::span<const uint8_t> data);

}  // namespace controller

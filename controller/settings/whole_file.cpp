/*
 * Saves a complete file through dos::save_whole_file, supplying the temporary name it works with.
 * The name is derived from the target's own, directory included, and the DOS error code comes back
 * for the caller to put into words.
 */
#include "controller/settings/whole_file.h"

#include "controller/settings/file_names.h"
#include "dos/safe_save.h"
#include "dos/runtime.h"

namespace controller {

namespace {
constexpr std::string_view kTemporaryExtension = ".$$$";
constexpr std::string_view kOtherTemporaryExtension = ".$$_";  // for a target named *.$$$
}

std::string temporary_name(std::string_view name) {
    const size_t dot = file_extension_dot(name);
    std::string temporary(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
    // The temporary must not have the target's own name: SET.YCF gives SET.$$$, but SET.$$$ gives
    // SET.$$_.
    const bool target_is_temporary =
        dot != std::string_view::npos && name.substr(dot) == kTemporaryExtension;
    temporary += target_is_temporary ? kOtherTemporaryExtension : kTemporaryExtension;
    return temporary;
}

uint16_t write_whole_file(dos::Runtime& runtime, std::string_view name,
                          std::span<const uint8_t> data) {
    // A temporary file of that name is what an earlier save left behind.
    const dos::TemporaryNames temporary{
        [](std::string_view target, int) { return temporary_name(target); }, 1,
        dos::TakenTemporary::kOverwrite};
    return dos::save_whole_file(runtime, name, data, temporary, data.size());
}

}  // namespace controller

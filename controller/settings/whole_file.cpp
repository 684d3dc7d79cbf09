#include "controller/settings/whole_file.h"

#include "controller/settings/file_names.h"
#include "dos/errors.h"
#include "dos/runtime.h"

namespace controller {

namespace {
constexpr std::string_view kTemporaryExtension = ".$$$";
constexpr std::string_view kOtherTemporaryExtension = ".$$_";  // for a target named *.$$$
}

std::string temporary_name(std::string_view name) {
    const size_t dot = file_extension_dot(name);
    std::string temporary(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
    const bool target_is_temporary = dot != std::string_view::npos && name.substr(dot) == kTemporaryExtension;
    temporary += target_is_temporary ? kOtherTemporaryExtension : kTemporaryExtension;
    return temporary;
}

uint16_t write_whole_file(dos::Runtime& runtime, std::string_view name, std::span<const uint8_t> data) {
    const std::string temporary = temporary_name(name);
    const dos::Result created = runtime.create(temporary);
    if (!created.ok()) return created.error;
    const auto handle = static_cast<uint16_t>(created.value);
    const dos::Result written = runtime.write(handle, data);
    const dos::Result closed = runtime.close(handle);
    uint16_t error = dos::error::kNone;
    if (!written.ok()) error = written.error;
    else if (written.value != data.size()) error = dos::error::kWriteFault;
    else if (!closed.ok()) error = closed.error;
    if (error != dos::error::kNone) {
        runtime.remove(temporary);
        return error;
    }

    const dos::Result removed = runtime.remove(name);
    if (!removed.ok() && removed.error != dos::error::kFileNotFound) {
        runtime.remove(temporary);
        return removed.error;
    }
    return runtime.rename(temporary, name).error;
}

}  // namespace controller

/*
 * Maps DOS error codes to fixed texts and delivers them. The three lookups share
 * file_access_error_text and differ in what they do with the codes it leaves empty;
 * settings_message takes an empty text as nothing to say, so callers can pass a lookup's result on
 * untested.
 */
#include "controller/settings/file_messages.h"

#include "controller/settings/settings_part.h"
#include "dos/errors.h"
#include "dos/runtime.h"

namespace controller {

std::string_view file_error_text(uint16_t error) {
    if (error == dos::error::kFileNotFound) return text::kFileNotFound;
    return file_access_error_text(error);
}

std::string_view file_access_error_text(uint16_t error) {
    switch (error) {
    case dos::error::kTooManyOpenFiles:
        return text::kTooManyFilesOpen;
    case dos::error::kAccessDenied:
        return text::kPermissionDenied;
    case dos::error::kInvalidAccess:
        return text::kInvalidAccessCode;
    default:
        return {};
    }
}

std::string_view file_save_error_text(uint16_t error) {
    switch (error) {
    case dos::error::kNone:
        // Success has to be caught here, because the default case gives every code without a text
        // "permission denied".
        return {};
    case dos::error::kFileNotFound:
    case dos::error::kPathNotFound:
    case dos::error::kInvalidDrive:
        return text::kFileNotFound;
    default: {
        const std::string_view text = file_access_error_text(error);
        return text.empty() ? text::kPermissionDenied : text;
    }
    }
}

void settings_message(SettingsPart& resident, std::string_view message) {
    if (message.empty()) return;
    if (resident.config.startup_flag != 0) {
        // The menu hand-over is not touched on this path, so it need not be set during
        // installation.
        dos::Runtime(*resident.process).print(message);
        return;
    }
    // The texts are literals, so data() is NUL-ended.
    resident.menu_message(resident, message.data());
}

}  // namespace controller

#include "controller/settings/file_messages.h"

#include "controller/core/resident.h"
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

void settings_message(Resident& resident, std::string_view message) {
    if (message.empty()) return;
    if (resident.config.startup_flag != 0) {
        dos::Runtime(*resident.process).print(message);
        return;
    }
    speak_raw(resident, message.data(), static_cast<int>(message.size()) - 1, kChannelSpeechPad,
              resident.settings.general.interruptable_speech_pad.get());
}

}  // namespace controller

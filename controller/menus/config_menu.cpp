#include "controller/menus/config_menu.h"

#include <array>
#include <optional>

#include "controller/machine/beeps.h"
#include "controller/menus/menus_part.h"
#include "controller/menus/fields.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/spoken_menus.h"
#include "controller/settings/file_messages.h"
#include "controller/settings/file_names.h"
#include "controller/text/dictionary.h"
#include "dos/runtime.h"
#include "shared/service_protocol.h"

namespace controller {

namespace {

constexpr MenuTitle kTitle = menu_title(2, " YARO Configuration Menu ", 2);
constexpr std::array<MenuItem, 2> kItems{{
    {1, 4, 'L', "Load configuration from a disk file"},
    {8, 4, 'S', "Save configuration to a disk file"},
}};
constexpr MenuRecord kConfigMenu = menu_record(kTitle.data(), "Load   Save", kItems);

constexpr const char* kLoadPrompt = "enter file name to be loaded: ";
constexpr const char* kSavePrompt = "enter file name to be saved: ";
constexpr const char* kOverwritePrompt = "file exist overwrite (Y/N): ";
constexpr const char* kNoFileEntered = "no file entered";
constexpr const char* kBlankHelp = " ";
constexpr uint16_t kExistsHz = 54;
constexpr uint32_t kExistsTicks = 2;
// Normal files: a directory search with these attributes finds read-only
// and archived files too.
constexpr uint8_t kNormalFiles = 0;

// The file name dialog: asks until a name is typed or the user goes back.
// Left, with no field before this one, goes back as Up does; Right on the
// empty field is nothing typed, as Enter is. Returns nothing with the name
// in `name`, else what the dialog leaves the menus to do.
std::optional<MenuOutcome> ask_name(MenusPart& resident, const char* prompt, FileName& name) {
    for (;;) {
        const uint8_t* typed = input_field(resident, 1, prompt, nullptr, kBlankHelp,
                                           kTypedNameLength, FieldKind::kAny);
        switch (typed[0]) {
            case kFieldCancel:
            case kFieldBack:
            case kFieldPrevious:
                return MenuOutcome::kStay;
            case kFieldLeaveAll:
                return MenuOutcome::kLeaveAll;
            case kFieldEmpty:
            case kFieldNext:
                menu_message(resident, nullptr, kNoFileEntered);
                continue;
            default:
                file_name_from_typed(reinterpret_cast<const char*>(typed), name);
                return std::nullopt;
        }
    }
}

void say_file_error(MenusPart& resident, uint16_t error) {
    const std::string_view message = file_error_text(error);
    if (!message.empty()) menu_message(resident, nullptr, message.data());
}

}  // namespace

MenuOutcome config_menu(MenusPart& resident) {
    return menu_loop(resident, kConfigMenu, 'L', [&resident](uint8_t letter) {
        return letter == 'L' ? config_load_dialog(resident) : config_save_dialog(resident);
    });
}

MenuOutcome config_load_dialog(MenusPart& resident) {
    for (;;) {
        FileName name;
        if (const auto left = ask_name(resident, kLoadPrompt, name)) return *left;
        dos::Runtime runtime(*resident.process);
        if (names_a_device(runtime, name.data())) {
            say_file_error(resident, dos::error::kAccessDenied);
            return MenuOutcome::kStay;
        }
        // Opened first only to say why it cannot be: a failure without a
        // message of its own (a bad path) is left to the load, which then
        // finds no configuration there.
        const dos::Result opened = runtime.open(name.data(), dos::Access::kRead);
        if (opened.ok()) {
            runtime.close(static_cast<uint16_t>(opened.value));
        } else if (!file_error_text(opened.error).empty()) {
            say_file_error(resident, opened.error);
            return MenuOutcome::kStay;
        }

        if (is_dictionary_name(name.data())) {
            dictionary_clear(resident.text.dictionary);
            resident.call_service(resident, shared::kServiceLoadDictionary, name.data());
            end_beep(resident);
            spoken_done(resident, "loaded");
            return MenuOutcome::kStay;
        }
        if (resident.call_service(resident, shared::kServiceLoadConfiguration, name.data()) ==
            shared::kServiceNotConfiguration) {
            menu_message(resident, nullptr, text::kInvalidConfiguration.data());
            continue;
        }
        end_beep(resident);
        spoken_done(resident, "loaded");
        return MenuOutcome::kStay;
    }
}

MenuOutcome config_save_dialog(MenusPart& resident) {
    FileName name;
    if (const auto left = ask_name(resident, kSavePrompt, name)) return *left;

    dos::Runtime runtime(*resident.process);
    FileName backup;
    backup_name(name.data(), backup);
    // Not saved over: a device, a file its owner has made read-only, and a
    // file under its own backup's name, which making the backup would delete.
    dos::FindData found;
    const bool exists = runtime.find_first(name.data(), kNormalFiles, found).ok();
    if (names_a_device(runtime, name.data()) ||
        (exists && ((found.attributes & dos::attribute::kReadOnly) != 0 ||
                    same_file(runtime, name.data(), backup.data())))) {
        say_file_error(resident, dos::error::kAccessDenied);
        end_beep(resident);
        return MenuOutcome::kStay;
    }

    MenuOutcome result = MenuOutcome::kStay;
    bool save = true;
    if (exists) {
        speaker_beep(resident, kExistsHz, kExistsTicks);
        const uint8_t* answer =
            input_field(resident, 1, kOverwritePrompt, "N", kBlankHelp, 1, FieldKind::kSingleKey);
        save = false;
        if (answer[0] == kFieldLeaveAll) {
            result = MenuOutcome::kLeaveAll;
        } else if (answer[0] == 'Y' || answer[0] == 'y') {
            // The old file goes to the backup name before anything is
            // written. Should it not get there, nothing is saved: the
            // user's file stays as it is, and the reason is said.
            runtime.remove(backup.data());
            const dos::Result renamed = runtime.rename(name.data(), backup.data());
            save = renamed.ok();
            if (!save) say_file_error(resident, renamed.error);
        }
    }

    if (save) {
        if (is_dictionary_name(name.data())) {
            resident.call_service(resident, shared::kServiceSaveDictionary, name.data());
            end_beep(resident);
            spoken_done(resident, "saved");
            return MenuOutcome::kStay;
        }
        resident.call_service(resident, shared::kServiceSaveConfiguration, name.data());
    }
    end_beep(resident);
    if (save) spoken_done(resident, "saved");
    return result;
}

}  // namespace controller

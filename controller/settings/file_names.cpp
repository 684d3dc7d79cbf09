/*
 * Builds and examines file names, mostly as plain text. Typed and backup names are put together by
 * assemble, which keeps them within the fixed buffer; the last two functions ask DOS instead,
 * because text alone does not show what a name leads to.
 */
#include "controller/settings/file_names.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "dos/runtime.h"

namespace controller {

namespace {

// Copies `parts` one after another into `name` and ends it with a NUL;
// whatever does not fit is left out.
void assemble(FileName& name, std::initializer_list<std::string_view> parts) {
    size_t at = 0;
    for (std::string_view part : parts) {
        // One byte stays reserved for the NUL. As no part takes more than the room left, `at`
        // never passes size() - 1 and the subtraction cannot wrap.
        const size_t room = name.size() - 1 - at;
        const size_t taken = std::min(room, part.size());
        std::copy_n(part.begin(), taken, name.begin() + static_cast<std::ptrdiff_t>(at));
        at += taken;
    }
    name[at] = '\0';
}

}  // namespace

void file_name_from_typed(std::string_view typed, FileName& name) {
    // The cut comes before the search, so a '.' beyond the 45th character does not count and
    // ".ycf" is still appended.
    typed = typed.substr(0, kTypedNameLength);
    if (typed.find('.') == std::string_view::npos)
        assemble(name, {typed, kConfigExtension});
    else
        assemble(name, {typed});
}

bool is_dictionary_name(std::string_view name) {
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot + 1);
    return std::equal(extension.begin(), extension.end(), kDictionaryExtension.begin(),
                      kDictionaryExtension.end(), [](char a, char b) {
                          // Only the name's side is raised to upper case, so kDictionaryExtension
                          // must itself be upper case.
                          return std::toupper(static_cast<unsigned char>(a)) == b;
                      });
}

size_t file_name_start(std::string_view name) {
    const size_t separator = name.find_last_of("\\/:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

size_t file_extension_dot(std::string_view name) { return name.find('.', file_name_start(name)); }

void backup_name(std::string_view name, FileName& backup) {
    const std::string_view extension =
        is_dictionary_name(name) ? kDictionaryBackupExtension : kBackupExtension;
    // Without a dot the position is npos and substr takes the whole name. In A.B\SET.YCF the name
    // starts at 4 and its dot is at 7, which gives A.B\SET.ybk.
    assemble(backup, {name.substr(0, file_extension_dot(name)), ".", extension});
}

bool names_a_device(dos::Runtime& runtime, const char* name) {
    const dos::Result opened = runtime.open(name, dos::Access::kRead);
    if (!opened.ok()) return false;
    const auto handle = static_cast<uint16_t>(opened.value);
    const bool device = runtime.is_device(handle);
    runtime.close(handle);
    return device;
}

bool same_file(dos::Runtime& runtime, const char* name, const char* other) {
    const std::optional<std::string> full = runtime.truename(name);
    // A first name that DOS cannot resolve matches nothing, so two unresolved names are not taken
    // for the same file.
    return full && full == runtime.truename(other);
}

}  // namespace controller

#include "controller/settings/config_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "controller/settings/settings_part.h"
#include "controller/keyboard/macros.h"
#include "controller/review/frames.h"
#include "controller/review/position_monitor.h"
#include "controller/settings/file_messages.h"
#include "controller/settings/settable_values.h"
#include "controller/settings/whole_file.h"
#include "controller/speech/synth_protocol.h"
#include "dos/runtime.h"
#include "shared/service_protocol.h"

namespace controller {

namespace {

constexpr size_t kVersionOffset = kConfigHeader.size();
constexpr size_t kHeaderEndOffset = kVersionOffset + kConfigVersion.size();

template <typename T>
std::span<uint8_t> bytes_of(T& record) {
    return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}
template <typename T>
std::span<const uint8_t> bytes_of(const T& record) {
    return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

bool has_header(std::span<const uint8_t> file) {
    if (file.size() < kHeaderEndOffset) return false;
    auto same = [](char expected, uint8_t got) { return static_cast<uint8_t>(expected) == got; };
    auto text_at = [&](size_t offset, std::string_view text) {
        const auto from = file.begin() + static_cast<std::ptrdiff_t>(offset);
        return std::equal(text.begin(), text.end(), from, same);
    };
    return text_at(0, kConfigHeader) && text_at(kVersionOffset, kConfigVersion);
}

// The sections after the header, in file order. A file that ends early is
// taken as far as it goes, but never half a record: a section (or a macro,
// frame or placemarker record) that the file holds only in part keeps what
// it had, and so does everything after it.
class Sections {
public:
    explicit Sections(std::span<const uint8_t> file) : file_(file) {}

    // Each returns whether the file held the whole section.
    bool take(std::span<uint8_t> section) { return take_records(section, section.size()); }

    bool take_records(std::span<uint8_t> table, size_t record_size) {
        const size_t whole = std::min(table.size(), left() / record_size * record_size);
        std::copy_n(file_.begin() + static_cast<std::ptrdiff_t>(at_), whole, table.begin());
        at_ = whole == table.size() ? at_ + whole : file_.size();
        return whole == table.size();
    }

private:
    size_t left() const { return at_ < file_.size() ? file_.size() - at_ : 0; }

    std::span<const uint8_t> file_;
    size_t at_ = kSettingsFileOffset;
};

// Each loaded record with a key is registered again, which counts it again;
// a count beyond the table is taken as the whole table.
void register_macros(SettingsPart& resident) {
    GeneralSettings& general = resident.settings.general;
    const size_t count = std::min<size_t>(general.macro_count, kMacroRecords);
    general.macro_count = 0;
    for (size_t slot = 0; slot < count; ++slot) {
        const uint8_t* record = resident.settings.macro_table.data() + slot * kMacroRecordSize;
        if (record[0] != 0 || record[1] != 0) macro_store(resident, record);
    }
}

// While the menus run, the PC cursor is active for reading them, and the
// idle-time worker puts the user's own choice of active cursor (the
// menu-time setting) back when the menus close. A file loaded there leaves
// that choice as it is, and the menus go on reading with the PC cursor.
// A file saved there holds the settings as they are, the PC cursor among
// them.
void keep_pc_cursor_for_the_menus(SettingsPart& resident) {
    if (!resident.menu_session.open) return;
    resident.settings.general.yaro_active = 0;
}

}  // namespace

uint8_t config_apply(SettingsPart& resident, std::span<const uint8_t> file) {
    if (!has_header(file)) return shared::kServiceNotConfiguration;
    SettingsBlock& settings = resident.settings;
    Sections sections(file);

    frames_reset(resident);
    if (sections.take(bytes_of(settings.general))) keep_pc_cursor_for_the_menus(resident);

    macro_activity_end(resident);
    macro_index_clear(resident);
    settings.macro_table.fill(0);
    sections.take_records(settings.macro_table, kMacroRecordSize);
    register_macros(resident);

    sections.take_records(bytes_of(settings.frame_table), sizeof(FrameRecord));
    sections.take(bytes_of(settings.reading));
    frames_after_load(resident);

    sections.take(bytes_of(settings.monitor_table));
    sections.take_records(settings.placemarker_table, kPlacemarkerEntrySize);

    settings_make_settable(settings);
    monitor_recompute(resident);
    voice_rebuild(resident);
    return shared::kServiceDone;
}

uint8_t config_load(SettingsPart& resident, const char* name) {
    dos::Runtime runtime(*resident.process);
    const dos::Result opened = runtime.open(name, dos::Access::kRead);
    if (!opened.ok()) return shared::kServiceNotConfiguration;
    const auto handle = static_cast<uint16_t>(opened.value);
    ConfigImage image;
    const dos::Result got = runtime.read(handle, image);
    runtime.close(handle);
    const size_t size = got.ok() ? got.value : 0;
    return config_apply(resident, std::span<const uint8_t>(image).first(size));
}

void config_image(const SettingsPart& resident, ConfigImage& image) {
    auto at = image.begin();
    at = std::copy(kConfigHeader.begin(), kConfigHeader.end(), at);
    at = std::copy(kConfigVersion.begin(), kConfigVersion.end(), at);
    *at++ = kConfigHeaderEnd;
    std::span<const uint8_t> block = bytes_of(resident.settings);
    std::copy(block.begin(), block.end(), at);
}

uint8_t config_save(SettingsPart& resident, const char* name) {
    ConfigImage image;
    config_image(resident, image);
    dos::Runtime runtime(*resident.process);
    // The name keeps either what it held or the whole new file; a save that
    // could not be made says why.
    settings_message(resident, file_save_error_text(write_whole_file(runtime, name, image)));
    return shared::kServiceDone;
}

}  // namespace controller

// Arbitrary file contents as a configuration file and as a dictionary file.
// Besides what the sanitizers catch:
// - a configuration is refused exactly when it does not start with the
//   header and version, and a refused one leaves every record as it was;
// - a loaded one changes nothing but the settings and what is derived from
//   them (frames, monitor sums, voices, the review window and cursor), keeps
//   the derived counts in range and every setting at a value the menus can
//   set, and saved again loads back as itself;
// - a dictionary keeps its store in bounds, holds only rules, and its saved
//   file loads back as the same rules;
// - typed into a settings dialog (up to its first NUL), the input makes a
//   file name that holds what was typed, a backup name and a temporary name
//   beside it in the same directory, the backup with its kind's extension.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "controller/settings/config_file.h"
#include "controller/settings/dictionary_file.h"
#include "controller/settings/file_names.h"
#include "controller/settings/settings_part.h"
#include "controller/settings/whole_file.h"
#include "pc/post.h"

namespace {

using namespace controller;

// A broken property stops the run, naming the line that found it.
void fail(int line) {
    std::fprintf(stderr, "settings_files_fuzz: check on line %d failed\n", line);
    std::abort();
}
#define check(condition) \
    do {                 \
        if (!(condition)) fail(__LINE__); \
    } while (0)

template <typename T>
bool same(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Machine {
    Machine() { pc::post(machine); }
    pc::Machine machine;
    pc::CodeArea code{machine.natives, pc::FarPtr{0x5000, 0x8000}, 0x1000};
    SettingsPart resident{machine, code, 0x5000, 0x4FF0};
};

// The records a configuration load may change, as they stand before it.
struct Derived {
    SettingsBlock settings;
    FrameState frames;
    MonitorState monitor;
    SynthState synth;
    ScreenModel screen;
};

Derived derived_of(const SettingsPart& r) {
    return {r.settings, r.frames, r.monitor, r.synth, r.screen};
}
void restore(SettingsPart& r, const Derived& d) {
    r.settings = d.settings;
    r.frames = d.frames;
    r.monitor = d.monitor;
    r.synth = d.synth;
    r.screen = d.screen;
}
bool same(const Derived& a, const Derived& b) {
    return same(a.settings, b.settings) && same(a.frames, b.frames) && same(a.monitor, b.monitor) &&
           same(a.synth, b.synth) && same(a.screen, b.screen);
}

// What no configuration load may touch. The text state is not among them:
// a load that puts the YARO cursor into the active frame says so, and that
// goes through the speech buffer. The rules it holds are. Screen echo and
// the menus lie above the settings floor: the part has no hand-over point
// set here, so a load that reached one would stop the run.
struct Untouched {
    KeyMap key_map;
    Dictionary dictionary;
    KeyboardState keyboard;
    ModeState mode_state;
    ReadingState reading;
    RouteState route;
};
Untouched untouched_of(const SettingsPart& r) {
    return {r.key_map, r.text.dictionary, r.keyboard, r.mode_state, r.reading, r.route};
}
bool same(const Untouched& a, const Untouched& b) {
    return same(a.key_map, b.key_map) && same(a.dictionary, b.dictionary) &&
           same(a.keyboard, b.keyboard) && same(a.mode_state, b.mode_state) &&
           same(a.reading, b.reading) && same(a.route, b.route);
}

bool starts_with_header(std::span<const uint8_t> file) {
    const std::string_view header = "YARO Configuration file v1.20";
    return file.size() >= header.size() && std::equal(header.begin(), header.end(), file.begin());
}

bool is_one_of(uint8_t value, std::string_view letters) {
    return value != 0 && letters.find(static_cast<char>(value)) != std::string_view::npos;
}

// What the menus and commands can set, and a load keeps: the adjusters 1
// to their maximum (a voice value also 0, which a load keeps as the
// synthesizer's own), the two-choice words 0 or 1, and each mode one of its
// menu's letters.
bool settable(const SettingsBlock& settings) {
    const GeneralSettings& general = settings.general;
    for (size_t voice = 0; voice < 4; ++voice)
        for (const LeWord& word :
             {general.volume[voice], general.rate[voice], general.pitch[voice]})
            if (word.get() > kVoiceValueMaximum) return false;
    const ReadingOptions& reading = settings.reading;
    return general.interruptable_keyboard.get() <= 1 &&
           general.interruptable_speech_pad.get() <= 1 &&
           (general.keyboard_echo_mode == 0 || is_one_of(general.keyboard_echo_mode, "CW")) &&
           is_one_of(general.symbols_choice, "AMSN") && general.symbol_level <= kSymbolLevelNone &&
           ((general.repeat_filter >= 3 && general.repeat_filter <= 6) ||
            general.repeat_filter == kRepeatFilterAll) &&
           general.pause_length >= 1 && general.pause_length <= kPauseLengthMaximum &&
           is_one_of(reading.numbers_mode, "DFP") && is_one_of(reading.case_mode, "SFO") &&
           is_one_of(reading.acronym_spelling, "NF") &&
           (reading.route_style == 1 || reading.route_style == 2);
}

void fuzz_configuration(SettingsPart& resident, const Derived& start,
                        std::span<const uint8_t> file) {
    restore(resident, start);
    auto untouched = std::make_unique<Untouched>(untouched_of(resident));

    const uint8_t result = config_apply(resident, file);
    check((result == 0) == starts_with_header(file));
    check(same(*untouched, untouched_of(resident)));
    if (result != 0) {
        check(same(derived_of(resident), start));
        return;
    }
    const SettingsBlock& settings = resident.settings;
    check(settings.general.macro_count <= kMacroRecords);
    check(settable(settings));
    check(resident.frames.active_frame <= kLastFrame);
    check(settings.monitor_table.monitor_count <= kMonitorSpots);
    const ScreenModel& screen = resident.screen;
    check(screen.window_top <= 24 && screen.window_bottom <= 24 && screen.window_left <= 79 &&
          screen.window_right <= 79);

    // Saved and loaded again, the loaded state is what was saved.
    auto image = std::make_unique<ConfigImage>();
    config_image(resident, *image);
    auto loaded = std::make_unique<Derived>(derived_of(resident));
    check(config_apply(resident, *image) == 0);
    check(same(loaded->settings, resident.settings));
    check(loaded->frames.active_frame == resident.frames.active_frame);
}

std::vector<std::vector<uint8_t>> rules_of(const Dictionary& dictionary) {
    std::vector<std::vector<uint8_t>> rules;
    for (uint16_t slot = 0; slot < dictionary.rule_count; ++slot) {
        const auto rule = dictionary_rule(dictionary, slot);
        if (!rule.empty()) rules.emplace_back(rule.begin(), rule.end());
    }
    return rules;
}

void load_dictionary(Dictionary& dictionary, std::span<const uint8_t> file) {
    DictionaryLine line;
    for (size_t i = 0; i < file.size(); ++i)
        if (!dictionary_take_byte(dictionary, line, file[i])) break;
}

void fuzz_dictionary(std::span<const uint8_t> file) {
    auto dictionary = std::make_unique<Dictionary>();
    load_dictionary(*dictionary, file);
    check(dictionary->rule_count <= kRuleSlots);
    check(dictionary->rule_text_free <= dictionary->rule_text_used &&
          dictionary->rule_text_used <= kRuleTextSize);
    const auto rules = rules_of(*dictionary);
    for (const auto& rule : rules) {
        // A stored rule: its delimiter, a pattern, the delimiter, a
        // replacement and the delimiter, nothing longer than a line.
        check(rule.size() >= 4 && rule.size() <= kDictionaryLineSize);
        check(rule.front() == rule.back() && rule[1] != rule.front());
        check(std::count(rule.begin() + 1, rule.end(), rule.front()) == 2);
    }

    auto image = std::make_unique<std::array<uint8_t, kDictionaryFileMaxSize>>();
    const size_t length = dictionary_image(*dictionary, *image);
    check(length >= 1 && (*image)[length - 1] == kDictionaryFileEnd);
    auto again = std::make_unique<Dictionary>();
    load_dictionary(*again, std::span<const uint8_t>(*image).first(length));
    check(rules_of(*again) == rules);
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void fuzz_file_name(std::span<const uint8_t> data) {
    const std::string typed(data.begin(), std::find(data.begin(), data.end(), 0));
    FileName name;
    file_name_from_typed(typed, name);
    check(std::find(name.begin(), name.end(), '\0') != name.end());
    const std::string_view file(name.data());
    const std::string_view kept = std::string_view(typed).substr(0, kTypedNameLength);
    check(file.substr(0, kept.size()) == kept);
    check(file.size() == kept.size() || (file.size() == kept.size() + kConfigExtension.size() &&
                                         ends_with(file, kConfigExtension)));

    const size_t directory = file_name_start(file);
    FileName backup;
    backup_name(file, backup);
    check(std::find(backup.begin(), backup.end(), '\0') != backup.end());
    const std::string_view backup_file(backup.data());
    check(backup_file.substr(0, directory) == file.substr(0, directory));
    check(file_name_start(backup_file) == directory);
    const std::string_view extension =
        is_dictionary_name(file) ? kDictionaryBackupExtension : kBackupExtension;
    check(ends_with(backup_file, extension) &&
          backup_file[backup_file.size() - extension.size() - 1] == '.');

    const std::string temporary = temporary_name(file);
    check(std::string_view(temporary).substr(0, directory) == file.substr(0, directory));
    check(file_name_start(temporary) == directory);
    check(ends_with(temporary, ".$$$") || ends_with(temporary, ".$$_"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto machine = std::make_unique<Machine>();
    static const auto start = [] {
        SettingsPart& resident = machine->resident;
        config_apply(resident, {});  // nothing: the start state as installation leaves it
        return std::make_unique<Derived>(derived_of(resident));
    }();
    const std::span<const uint8_t> file(data, size);
    fuzz_configuration(machine->resident, *start, file);
    fuzz_dictionary(file);
    fuzz_file_name(file);
    return 0;
}

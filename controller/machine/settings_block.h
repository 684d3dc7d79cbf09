#pragma once
// The settings block: the six contiguous pieces of the resident's memory that
// a configuration file stores byte for byte behind its 30-byte header. Every
// record here is made of single bytes (16-bit values are LeWord), so the
// layout is exact without packing pragmas and is the same on any host.

#include <array>
#include <cstddef>
#include <cstdint>

namespace controller {

// A 16-bit value stored little-endian, low byte first, as the file holds it.
struct LeWord {
    uint8_t low = 0;
    uint8_t high = 0;

    constexpr uint16_t get() const { return static_cast<uint16_t>(low | (high << 8)); }
    constexpr void set(uint16_t value) {
        low = static_cast<uint8_t>(value);
        high = static_cast<uint8_t>(value >> 8);
    }
    static constexpr LeWord of(uint16_t value) {
        return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    }
};
static_assert(sizeof(LeWord) == 2 && alignof(LeWord) == 1);

// Index of the four elements of the rate, pitch and volume arrays.
enum VoiceSetting : uint8_t {
    kVoiceGlobal = 0,
    kVoiceScreen = 1,
    kVoiceKeyboard = 2,
    kVoiceSpeechPad = 3,
};

// Values of the letter-coded settings.
inline constexpr uint8_t kKeyboardEchoCharacters = 'C';
inline constexpr uint8_t kKeyboardEchoWords = 'W';
inline constexpr uint8_t kNumbersDigits = 'D';
inline constexpr uint8_t kNumbersFull = 'F';
inline constexpr uint8_t kNumbersPairs = 'P';
inline constexpr uint8_t kCaseSpell = 'S';
inline constexpr uint8_t kCaseFull = 'F';
inline constexpr uint8_t kCaseOff = 'O';
inline constexpr uint8_t kAcronymsOn = 'N';
inline constexpr uint8_t kAcronymsOff = 'F';
inline constexpr uint8_t kRepeatFilterAll = 80;
inline constexpr uint8_t kSymbolLevelAll = 0;
inline constexpr uint8_t kSymbolLevelMost = 1;
inline constexpr uint8_t kSymbolLevelSome = 2;
inline constexpr uint8_t kSymbolLevelNone = 3;
// The highest values the adjusters offer; each starts at 1.
inline constexpr uint16_t kVoiceValueMaximum = 15;  // volume, rate and pitch
inline constexpr uint8_t kPauseLengthMaximum = 10;

struct GeneralSettings {
    uint8_t reserved0;
    LeWord interruptable_keyboard;    // 0 or 1
    LeWord interruptable_speech_pad;  // 0 or 1
    std::array<LeWord, 4> rate;       // indexed by VoiceSetting, 1 to 15
    std::array<LeWord, 4> pitch;
    std::array<LeWord, 4> volume;
    std::array<LeWord, 4> reserved1;
    uint8_t yaro_active;         // 0: PC cursor active, nonzero: YARO cursor
    uint8_t field_mode;          // 0 off, nonzero on
    uint8_t keyboard_echo_mode;  // 'C', 'W' or 0 (off)
    uint8_t screen_echo;         // 0 off, 1 on
    uint8_t macros_enabled;      // 0 off, nonzero on
    uint8_t reserved2;
    uint8_t macro_count;     // number of macros defined
    uint8_t symbols_choice;  // hot letter of the Symbols menu: 'A', 'M', 'S', 'N'
    uint8_t symbol_level;    // 0 All, 1 Most, 2 Some, 3 None
    uint8_t repeat_filter;   // 3, 4, 5, 6 or 80 (All)
    uint8_t pause_length;    // blanks per blank, 1 to 10
    uint8_t key_repeat;      // 0 off, nonzero on
};

struct ReadingOptions {
    uint8_t numbers_mode;  // 'D', 'F', 'P'
    uint8_t reserved0;
    uint8_t case_mode;         // 'S', 'F', 'O'
    uint8_t acronym_spelling;  // 'N' on, 'F' off
    uint8_t reserved1;
    uint8_t route_style;  // 1 singles, 2 controls
};

// A named rectangle of the screen, rows and columns counted from 0. Frame 0
// is the whole screen; an undefined frame covers the whole screen too.
struct FrameRecord {
    uint8_t marker;  // the frame's own number once it has been revised, else 0
    uint8_t top;
    uint8_t left;
    uint8_t bottom;
    uint8_t right;
    uint8_t flags;  // kFrameSilent, kFrameActive
};
inline constexpr uint8_t kFrameSilent = 0x01;
inline constexpr uint8_t kFrameActive = 0x10;
inline constexpr int kFrameCount = 201;  // frames 0 to 200
inline constexpr int kLastFrame = 200;
inline constexpr FrameRecord kDefaultFrame{0, 0, 0, 24, 79, 0};

// The screen spots watched for changes, in the order they were added.
struct MonitorSpot {
    uint8_t row;
    uint8_t column;
};
inline constexpr int kMonitorSpots = 30;
inline constexpr uint8_t kNoSpot = 0xFF;  // row and column of a spot never used
struct MonitorTable {
    std::array<MonitorSpot, kMonitorSpots> spots;
    uint8_t monitor_count;  // spots in use, 0 to 30
};

// The sections that their owners will give a record type; a file holds
// them as these records, one after another.
inline constexpr size_t kMacroRecords = 50;
inline constexpr size_t kMacroRecordSize = 58;
inline constexpr size_t kMacroTableSize = kMacroRecords * kMacroRecordSize;
inline constexpr size_t kPlacemarkerEntries = 445;
inline constexpr size_t kPlacemarkerEntrySize = 2;
inline constexpr size_t kPlacemarkerTableSize = kPlacemarkerEntries * kPlacemarkerEntrySize;
inline constexpr size_t kFrameTableSize = 1206;  // 201 frame records of 6 bytes
inline constexpr size_t kMonitorTableSize = 61;
static_assert(kMacroTableSize == 2900 && kPlacemarkerTableSize == 890);
static_assert(sizeof(FrameRecord) == 6 && alignof(FrameRecord) == 1);
static_assert(offsetof(FrameRecord, top) == 1 && offsetof(FrameRecord, left) == 2 &&
              offsetof(FrameRecord, bottom) == 3 && offsetof(FrameRecord, right) == 4 &&
              offsetof(FrameRecord, flags) == 5);
static_assert(sizeof(FrameRecord) * kFrameCount == kFrameTableSize);
static_assert(sizeof(MonitorTable) == kMonitorTableSize && alignof(MonitorTable) == 1);
static_assert(offsetof(MonitorTable, monitor_count) == 60);

struct SettingsBlock {
    GeneralSettings general;
    std::array<uint8_t, kMacroTableSize> macro_table;
    std::array<FrameRecord, kFrameCount> frame_table;
    ReadingOptions reading;
    MonitorTable monitor_table;
    std::array<uint8_t, kPlacemarkerTableSize> placemarker_table;
};

// Where the block starts in a configuration file, after the header text,
// the version text and the Ctrl-Z.
inline constexpr size_t kSettingsFileOffset = 30;
inline constexpr size_t kSettingsBlockSize = 5112;

static_assert(sizeof(GeneralSettings) == 49);
static_assert(offsetof(GeneralSettings, interruptable_keyboard) + kSettingsFileOffset == 31);
static_assert(offsetof(GeneralSettings, interruptable_speech_pad) + kSettingsFileOffset == 33);
static_assert(offsetof(GeneralSettings, rate) + kSettingsFileOffset == 35);
static_assert(offsetof(GeneralSettings, pitch) + kSettingsFileOffset == 43);
static_assert(offsetof(GeneralSettings, volume) + kSettingsFileOffset == 51);
static_assert(offsetof(GeneralSettings, reserved1) + kSettingsFileOffset == 59);
static_assert(offsetof(GeneralSettings, yaro_active) + kSettingsFileOffset == 67);
static_assert(offsetof(GeneralSettings, field_mode) + kSettingsFileOffset == 68);
static_assert(offsetof(GeneralSettings, keyboard_echo_mode) + kSettingsFileOffset == 69);
static_assert(offsetof(GeneralSettings, screen_echo) + kSettingsFileOffset == 70);
static_assert(offsetof(GeneralSettings, macros_enabled) + kSettingsFileOffset == 71);
static_assert(offsetof(GeneralSettings, reserved2) + kSettingsFileOffset == 72);
static_assert(offsetof(GeneralSettings, macro_count) + kSettingsFileOffset == 73);
static_assert(offsetof(GeneralSettings, symbols_choice) + kSettingsFileOffset == 74);
static_assert(offsetof(GeneralSettings, symbol_level) + kSettingsFileOffset == 75);
static_assert(offsetof(GeneralSettings, repeat_filter) + kSettingsFileOffset == 76);
static_assert(offsetof(GeneralSettings, pause_length) + kSettingsFileOffset == 77);
static_assert(offsetof(GeneralSettings, key_repeat) + kSettingsFileOffset == 78);

static_assert(sizeof(ReadingOptions) == 6);
static_assert(offsetof(ReadingOptions, numbers_mode) == 0);
static_assert(offsetof(ReadingOptions, case_mode) == 2);
static_assert(offsetof(ReadingOptions, acronym_spelling) == 3);
static_assert(offsetof(ReadingOptions, route_style) == 5);

static_assert(sizeof(SettingsBlock) == kSettingsBlockSize);
static_assert(alignof(SettingsBlock) == 1);
static_assert(offsetof(SettingsBlock, general) + kSettingsFileOffset == 30);
static_assert(offsetof(SettingsBlock, macro_table) + kSettingsFileOffset == 79);
static_assert(offsetof(SettingsBlock, frame_table) + kSettingsFileOffset == 2979);
static_assert(offsetof(SettingsBlock, reading) + kSettingsFileOffset == 4185);
static_assert(offsetof(SettingsBlock, monitor_table) + kSettingsFileOffset == 4191);
static_assert(offsetof(SettingsBlock, placemarker_table) + kSettingsFileOffset == 4252);
static_assert(kSettingsFileOffset + sizeof(SettingsBlock) == 5142);

// The values the resident starts with before any configuration file is
// loaded. The macro section starts as zeros and every placemarker entry as
// empty (0x7F 0x7F); every frame covers the whole screen and no monitor
// spot is in use.
constexpr SettingsBlock initial_settings() {
    SettingsBlock block{};
    GeneralSettings& general = block.general;
    general.interruptable_keyboard = LeWord::of(1);
    general.interruptable_speech_pad = LeWord::of(1);
    for (size_t i = 0; i < 4; ++i) {
        general.rate[i] = LeWord::of(1);
        general.pitch[i] = LeWord::of(8);
        general.volume[i] = LeWord::of(12);
        general.reserved1[i] = LeWord::of(8);
    }
    general.yaro_active = 0;
    general.field_mode = 0;
    general.keyboard_echo_mode = kKeyboardEchoCharacters;
    general.screen_echo = 1;
    general.macros_enabled = 1;
    general.reserved2 = 1;
    general.macro_count = 0;
    general.symbols_choice = 'A';
    general.symbol_level = kSymbolLevelAll;
    general.repeat_filter = 3;
    general.pause_length = 1;
    general.key_repeat = 0;

    ReadingOptions& reading = block.reading;
    reading.numbers_mode = kNumbersFull;
    reading.case_mode = kCaseSpell;
    reading.acronym_spelling = kAcronymsOff;
    reading.route_style = 1;

    block.placemarker_table.fill(0x7F);
    block.frame_table.fill(kDefaultFrame);
    block.monitor_table.spots.fill(MonitorSpot{kNoSpot, kNoSpot});
    block.monitor_table.monitor_count = 0;
    return block;
}

// Whether a key may cut off speech on the keyboard channel, and on the
// speech pad.
inline bool keyboard_interruptable(const SettingsBlock& settings) {
    return settings.general.interruptable_keyboard.get() != 0;
}
inline bool speech_pad_interruptable(const SettingsBlock& settings) {
    return settings.general.interruptable_speech_pad.get() != 0;
}

}  // namespace controller

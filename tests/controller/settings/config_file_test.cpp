// The configuration file's image: what a save writes, and how a load takes
// a file of any length back into the settings block.

#include "controller/settings/config_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controller/core/resident.h"
#include "controller/commands/command_numbers.h"
#include "controller/keyboard/macros.h"
#include "controller/keyboard/mode_commands.h"
#include "controller/speech/synth_protocol.h"
#include "shared/service_protocol.h"
#include "tests/controller/speech/speech_test_support.h"

namespace controller {
namespace {

using testing::speech_pc;

// File offsets of the sections, after a 30-byte header. The gaps give their sizes: 2979 - 79 =
// 2900 bytes of macros, 4185 - 2979 = 1206 for 201 frames of 6 bytes, 6 for the reading options
// and 61 for the monitor table. They are written out as numbers so that a change in the block's
// layout fails the tests instead of moving the expectations with it.
constexpr size_t kGeneral = 30, kMacros = 79, kFrames = 2979, kReading = 4185, kMonitor = 4191,
                 kPlacemarkers = 4252;

// Every section holds something other than its initial values.
void fill_settings(SettingsBlock& block) {
    block.general.rate[kVoiceKeyboard].set(9);
    block.general.volume[kVoiceSpeechPad].set(5);
    block.general.pitch[kVoiceScreen].set(14);
    block.general.keyboard_echo_mode = kKeyboardEchoWords;
    block.general.screen_echo = 0;
    block.general.symbol_level = kSymbolLevelSome;
    // Has to agree with the three records filled below, since a load registers macros from this
    // count.
    block.general.macro_count = 3;
    for (size_t slot = 0; slot < 3; ++slot) {
        uint8_t* record = block.macro_table.data() + slot * kMacroRecordSize;
        record[0] = 0x80;
        // The second byte differs by slot (0x3F, 0x40, 0x41), so a record that ends up in the
        // wrong slot can be told from its neighbours.
        record[1] = static_cast<uint8_t>(0x3F + slot);  // F5, F6, F7 with the YARO key
        record[2] = 0xFF;
        record[3] = 0x01;
        record[4] = static_cast<uint8_t>('a' + slot);
        record[5] = 0x1E;
    }
    // Every frame defined, each with its own rectangle; frame 2 is the active one.
    for (int frame = 1; frame <= kLastFrame; ++frame) {
        // The remainders keep each rectangle the right way round: the bottom is ten rows below the
        // top, and the left edge is at most 39 while the right is at least 40. Frame 39 gets rows
        // 9 to 19 and columns 39 to 49.
        block.frame_table[frame] = FrameRecord{static_cast<uint8_t>(frame), static_cast<uint8_t>(frame % 10),
                                               static_cast<uint8_t>(frame % 40), static_cast<uint8_t>(10 + frame % 10),
                                               static_cast<uint8_t>(40 + frame % 30), 0};
    }
    block.frame_table[2].flags = kFrameActive;
    block.frame_table[7].flags = kFrameSilent;
    block.reading.numbers_mode = kNumbersPairs;
    block.reading.case_mode = kCaseOff;
    block.reading.route_style = 2;
    block.monitor_table.monitor_count = 3;
    for (uint8_t spot = 0; spot < 3; ++spot) block.monitor_table.spots[spot] = MonitorSpot{spot, static_cast<uint8_t>(70 + spot)};
    // The product wraps at 256, so the last entry, 889 * 3 = 2667, is stored as 107.
    for (size_t i = 0; i < kPlacemarkerTableSize; ++i) block.placemarker_table[i] = static_cast<uint8_t>(i * 3);
}

// Copies the fixed-size image into a vector, which the tests can cut short or alter a byte at a
// time.
std::vector<uint8_t> image_of(const Resident& resident) {
    ConfigImage image;
    config_image(resident, image);
    return {image.begin(), image.end()};
}

// Comparing raw bytes covers each field of the block without naming it, so a new setting is
// checked here with no change to this helper.
bool same_settings(const SettingsBlock& a, const SettingsBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ConfigFile, ImageIsTheHeaderThenTheBlockByteForByte) {
    auto pc = speech_pc();
    fill_settings(pc->resident.settings);
    const std::vector<uint8_t> image = image_of(pc->resident);
    // The placemarkers begin at 4252 and take 890 bytes, which brings the file to 5142.
    ASSERT_EQ(image.size(), 5142u);
    // The text and version take 29 bytes and the Ctrl-Z, the DOS end-of-file mark, is the
    // thirtieth. The settings block therefore starts at offset 30.
    EXPECT_EQ(std::string(image.begin(), image.begin() + 30), std::string("YARO Configuration file v1.20\x1A"));
    EXPECT_EQ(image[kGeneral + 9], 9) << "keyboard rate, low byte";
    EXPECT_EQ(image[kGeneral + 39], 'W');
    // Byte 1 of the second record, which was filled with 0x3F + 1.
    EXPECT_EQ(image[kMacros + kMacroRecordSize + 1], 0x40);
    EXPECT_EQ(image[kFrames + 2 * 6], 2) << "frame 2's marker";
    EXPECT_EQ(image[kFrames + 2 * 6 + 5], kFrameActive);
    EXPECT_EQ(image[kReading], 'P');
    // A spot is a row byte and then a column byte, so the third spot's column is at 2 * 2 + 1 = 5.
    EXPECT_EQ(image[kMonitor + 2 * 2 + 1], 72) << "the third spot's column";
    EXPECT_EQ(image[kMonitor + 60], 3) << "the count of spots";
    EXPECT_EQ(image[kPlacemarkers + 889], static_cast<uint8_t>(889 * 3));
}

// The blocks can match byte for byte because the three filled macros all have keys and the count
// is 3. Registering them again on loading leaves them in place; a gap among them would be closed
// up and the comparison would fail.
TEST(ConfigFile, SavedImageLoadsBackEverySetting) {
    auto saved = speech_pc();
    fill_settings(saved->resident.settings);
    const std::vector<uint8_t> image = image_of(saved->resident);

    auto loaded = speech_pc();
    EXPECT_EQ(config_apply(loaded->resident, image), shared::kServiceDone);
    EXPECT_TRUE(same_settings(loaded->resident.settings, saved->resident.settings));
    // The voices follow the loaded settings.
    EXPECT_EQ(loaded->resident.synth.speech_pad_voice.volume, 5);
    EXPECT_EQ(loaded->resident.synth.keyboard_voice.rate, 9);
    EXPECT_EQ(loaded->resident.synth.screen_voice.pitch, 14);
}

TEST(ConfigFile, FileWithoutHeaderOrVersionChangesNothing) {
    auto source = speech_pc();
    const std::vector<uint8_t> good = image_of(source->resident);
    // Gives a copy of the good file with one byte changed, so that a refusal can be put down to
    // that byte.
    auto with = [&](size_t offset, char byte) {
        std::vector<uint8_t> file = good;
        file[offset] = static_cast<uint8_t>(byte);
        return file;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // The header text is checked up to the version's last digit. Offset 23 is the blank before
    // "v1.20" and offset 28 its final 0, so a file of 28 bytes ends one digit short and is
    // refused.
    const Case cases[] = {
        {"empty", {}},
        {"cut inside the header text", {good.begin(), good.begin() + 22}},
        {"cut inside the version", {good.begin(), good.begin() + 28}},
        {"another header", with(0, 'y')},
        {"another version", with(28, '1')},
        {"a blank missing before the version", with(23, 'v')},
    };
    for (const Case& c : cases) {
        auto pc = speech_pc();
        synth_start(pc->resident, 0);
        // Settings unlike the file's, so that even a partly applied file would show in the
        // comparison with the block kept in "before".
        fill_settings(pc->resident.settings);
        const SettingsBlock before = pc->resident.settings;
        // Empties the record of what synth_start sent; otherwise those bytes would be taken for
        // output of the refused load.
        pc->sent();
        EXPECT_EQ(config_apply(pc->resident, c.file), shared::kServiceNotConfiguration) << c.what;
        EXPECT_TRUE(same_settings(pc->resident.settings, before)) << c.what;
        EXPECT_EQ(pc->sent(), "") << c.what << ": the voices are not sent again";
    }
}

// A file with the right header but cut short: whole sections and records
// before the cut are taken, frames are reset and macros cleared, and every
// section from the cut on keeps what it had.
TEST(ConfigFile, ShortFileIsTakenAsFarAsWholeRecordsGo) {
    auto source = speech_pc();
    fill_settings(source->resident.settings);
    // These three values differ from both fill_settings and the values put in the target below, so
    // each check can tell a section taken from the file from one left alone.
    source->resident.settings.general.rate[kVoiceKeyboard].set(3);
    source->resident.settings.reading.case_mode = kCaseFull;
    source->resident.settings.monitor_table.spots[0].row = 0x11;
    const std::vector<uint8_t> full = image_of(source->resident);
    const SettingsBlock& file = source->resident.settings;

    struct Case {
        const char* what;
        size_t length;
        bool general;           // taken from the file
        size_t macros;          // records taken from the file
        size_t frames;          // records taken from the file
        bool reading, monitor;  // taken from the file
        size_t placemarkers;    // entries taken from the file
    };
    // Each length stops inside one section. At kMacros + 2 * 58 + 10 two macros are whole and the
    // third is dropped. At kMonitor + 60 all the spots are there but the count, the last of 61
    // bytes, is missing, so the table isn't taken. A 29-byte file lacks just the Ctrl-Z and is
    // still accepted, though it brings no settings.
    const Case cases[] = {
        {"header only, no Ctrl-Z", 29, false, 0, 0, false, false, 0},
        {"half the general settings", kGeneral + 20, false, 0, 0, false, false, 0},
        {"into the third macro", kMacros + 2 * kMacroRecordSize + 10, true, 2, 0, false, false, 0},
        {"into the sixth frame", kFrames + 5 * 6 + 3, true, 3, 5, false, false, 0},
        {"into the reading options", kReading + 4, true, 3, 201, false, false, 0},
        {"into the monitor table", kMonitor + 60, true, 3, 201, true, false, 0},
        {"into the eleventh placemarker", kPlacemarkers + 10 * 2 + 1, true, 3, 201, true, true, 10},
    };
    for (const Case& c : cases) {
        auto pc = speech_pc();
        Resident& resident = pc->resident;
        SettingsBlock& settings = resident.settings;
        settings.general.rate[kVoiceKeyboard].set(12);
        // Nonzero bytes in each record together with a count of 50 look like a full table, so an
        // old macro that outlived the load would be registered and show in the count.
        settings.macro_table.fill(0x55);
        settings.general.macro_count = 50;
        settings.frame_table.fill(FrameRecord{9, 1, 1, 2, 2, 0});
        settings.reading.case_mode = kCaseOff;
        settings.monitor_table.spots.fill(MonitorSpot{0x77, 0x77});
        settings.placemarker_table.fill(0x7F);

        // The span is a view of the first bytes of "full", so nothing is copied for each length.
        ASSERT_EQ(config_apply(resident, std::span(full).first(c.length)), shared::kServiceDone) << c.what;
        EXPECT_EQ(settings.general.rate[kVoiceKeyboard].get(), c.general ? 3 : 12) << c.what;
        // The count follows the records that arrived, not the number stored in the file. Cut in
        // the third macro, the file's general section says 3 and the result is 2; cut before the
        // macros, the old count of 50 becomes 0.
        EXPECT_EQ(settings.general.macro_count, c.macros) << c.what;
        for (size_t slot = 0; slot < kMacroRecords; ++slot) {
            // Byte 1 of a record stands for the whole of it: the file's value where the record was
            // complete, 0 where the table was cleared.
            const uint8_t expected = slot < c.macros ? file.macro_table[slot * kMacroRecordSize + 1] : 0;
            ASSERT_EQ(settings.macro_table[slot * kMacroRecordSize + 1], expected) << c.what << " macro " << slot;
        }
        for (size_t frame = 0; frame < kFrameCount; ++frame) {
            // Frames past the cut must hold the default record, not the 9, 1, 1, 2, 2, 0 they had
            // before the load.
            const FrameRecord& expected = frame < c.frames ? file.frame_table[frame] : kDefaultFrame;
            const FrameRecord& got = settings.frame_table[frame];
            ASSERT_EQ(got.marker, expected.marker) << c.what << " frame " << frame;
            ASSERT_EQ(got.bottom, expected.bottom) << c.what << " frame " << frame;
            ASSERT_EQ(got.right, expected.right) << c.what << " frame " << frame;
        }
        EXPECT_EQ(settings.reading.case_mode, c.reading ? kCaseFull : kCaseOff) << c.what;
        EXPECT_EQ(settings.monitor_table.spots[0].row, c.monitor ? 0x11 : 0x77) << c.what;
        // With no entries taken, 2 * 0 - 1 would wrap round to a huge unsigned index.
        if (c.placemarkers > 0) {
            const size_t last_taken = 2 * c.placemarkers - 1;
            EXPECT_EQ(settings.placemarker_table[last_taken], file.placemarker_table[last_taken]) << c.what;
        }
        // The first byte after the entries taken. For ten entries this is index 20, whose byte was
        // in the file, yet the old 0x7F stays because its second half was cut off. With none taken
        // it is index 0.
        EXPECT_EQ(settings.placemarker_table[2 * c.placemarkers], 0x7F) << c.what << ": the entry cut in two";
    }
}

TEST(ConfigFile, LoadedMacrosAreRegisteredAgainFromTheCount) {
    struct Case {
        const char* what;
        uint8_t count;
        std::vector<size_t> keyed;  // slots whose key bytes are set
        std::vector<size_t> kept;   // the slots' records, in the order they end up
    };
    // Records that stay are moved down to close gaps. With slots 0 and 2 keyed, the third record
    // ends in slot 1 and the count becomes 2. A count of 200 is held to the table's 50 slots, so
    // slot 49 is still found and moves to slot 1.
    const Case cases[] = {
        {"all keyed", 3, {0, 1, 2}, {0, 1, 2}},
        {"a record without a key is dropped", 3, {0, 2}, {0, 2}},
        {"records beyond the count are not registered", 2, {0, 1, 2}, {0, 1}},
        {"a count beyond the table takes the whole table", 200, {0, 49}, {0, 49}},
    };
    for (const Case& c : cases) {
        auto source = speech_pc();
        SettingsBlock& block = source->resident.settings;
        block.general.macro_count = c.count;
        for (size_t slot : c.keyed) {
            block.macro_table[slot * kMacroRecordSize] = 0x01;
            // Slot number plus 2 is never zero, so it counts as a key, and it shows where the
            // record came from: slot 49 carries 51 wherever it ends up.
            block.macro_table[slot * kMacroRecordSize + 1] = static_cast<uint8_t>(slot + 2);
        }
        auto pc = speech_pc();
        ASSERT_EQ(config_apply(pc->resident, image_of(source->resident)), shared::kServiceDone);
        const SettingsBlock& loaded = pc->resident.settings;
        EXPECT_EQ(loaded.general.macro_count, c.kept.size()) << c.what;
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(loaded.macro_table[i * kMacroRecordSize + 1], c.kept[i] + 2) << c.what << " slot " << i;
    }
}

// File offsets of the values whose range is checked on loading.
constexpr size_t kInterruptableKeyboard = 31, kInterruptableSpeechPad = 33, kRates = 35, kPitches = 43,
                 kVolumes = 51, kActiveCursor = 67, kFieldMode = 68, kKeyboardEcho = 69, kScreenEcho = 70,
                 kMacrosOn = 71, kSymbolsChoice = 74, kSymbolLevel = 75, kRepeatFilter = 76,
                 kPauseLength = 77, kKeyRepeat = 78, kNumbersMode = 4185, kCaseMode = 4187,
                 kAcronyms = 4188, kRouteStyle = 4190;
constexpr size_t kVoiceWords[] = {kRates,       kRates + 2,   kRates + 4,   kRates + 6,
                                  kPitches,     kPitches + 2, kPitches + 4, kPitches + 6,
                                  kVolumes,     kVolumes + 2, kVolumes + 4, kVolumes + 6};

// A value no menu or command can set is taken to the nearest one that can
// be set, a letter that is no choice of its menu to the initial mode;
// switches that are on for anything but 0 are taken as they are.
TEST(ConfigFile, ValuesNoMenuCanSetAreTakenToTheNearestThatCan) {
    struct Case {
        size_t offset;
        uint16_t stored;   // a byte, or a word at the voice and interruptable offsets
        uint16_t loaded;
    };
    std::vector<Case> cases = {
        {kPauseLength, 0, 1},        {kPauseLength, 11, 10},      {kPauseLength, 255, 10},
        {kSymbolLevel, 4, 3},        {kSymbolLevel, 255, 3},
        {kRepeatFilter, 0, 3},       {kRepeatFilter, 2, 3},       {kRepeatFilter, 7, 6},
        {kRepeatFilter, 43, 6},      {kRepeatFilter, 44, 80},     {kRepeatFilter, 79, 80},
        {kRepeatFilter, 81, 80},     {kRepeatFilter, 255, 80},
        {kInterruptableKeyboard, 2, 1},      {kInterruptableKeyboard, 0xFFFF, 1},
        {kInterruptableSpeechPad, 0x0100, 1},
        {kKeyboardEcho, 'X', 'C'},   {kKeyboardEcho, 'w', 'C'},   {kKeyboardEcho, 0xFF, 'C'},
        {kSymbolsChoice, 0, 'A'},    {kSymbolsChoice, 'a', 'A'},
        {kNumbersMode, 0, 'F'},      {kNumbersMode, 'd', 'F'},    {kNumbersMode, 'Z', 'F'},
        {kCaseMode, 0, 'S'},         {kCaseMode, 'f', 'S'},
        {kAcronyms, 'Y', 'F'},       {kAcronyms, 0, 'F'},
        {kRouteStyle, 0, 1},         {kRouteStyle, 3, 2},         {kRouteStyle, 255, 2},
        {kActiveCursor, 0x42, 0x42}, {kFieldMode, 0x80, 0x80},   {kScreenEcho, 7, 7},
        {kMacrosOn, 2, 2},           {kKeyRepeat, 9, 9},
    };
    for (size_t word : kVoiceWords) {
        // 0 is no menu value, but it has a meaning: after a rebuild it is
        // never sent, and the synthesizer keeps its own value.
        cases.push_back({word, 0, 0});
        cases.push_back({word, 16, 15});
        cases.push_back({word, 0xFFFF, 15});
    }
    auto is_word = [](size_t offset) { return offset >= kInterruptableKeyboard && offset < kVolumes + 8; };
    for (const Case& c : cases) {
        auto source = speech_pc();
        std::vector<uint8_t> file = image_of(source->resident);
        file[c.offset] = static_cast<uint8_t>(c.stored);
        if (is_word(c.offset)) file[c.offset + 1] = static_cast<uint8_t>(c.stored >> 8);

        auto pc = speech_pc();
        ASSERT_EQ(config_apply(pc->resident, file), shared::kServiceDone);
        const std::vector<uint8_t> loaded = image_of(pc->resident);
        const uint16_t got = is_word(c.offset) ? static_cast<uint16_t>(loaded[c.offset] | loaded[c.offset + 1] << 8)
                                               : loaded[c.offset];
        EXPECT_EQ(got, c.loaded) << "offset " << c.offset << ", stored " << c.stored;
    }
}

// The symbols choice that is no letter of the Symbols menu follows the
// symbol level, itself taken into range first; the voices sent follow the
// values taken.
TEST(ConfigFile, ValuesTakenIntoRangeAreWhatTheVoicesAndMenusGet) {
    auto source = speech_pc();
    std::vector<uint8_t> file = image_of(source->resident);
    file[kSymbolsChoice] = '?';
    file[kSymbolLevel] = 9;
    for (size_t word : kVoiceWords) file[word] = file[word + 1] = 0xFF;
    auto pc = speech_pc();
    ASSERT_EQ(config_apply(pc->resident, file), shared::kServiceDone);
    EXPECT_EQ(pc->resident.settings.general.symbols_choice, 'N');
    EXPECT_EQ(pc->resident.settings.general.symbol_level, kSymbolLevelNone);
    for (const Voice* voice : {&pc->resident.synth.speech_pad_voice, &pc->resident.synth.keyboard_voice,
                               &pc->resident.synth.screen_voice}) {
        EXPECT_EQ(voice->volume, 15);
        EXPECT_EQ(voice->rate, 15);
        EXPECT_EQ(voice->pitch, 15);
    }
}

// Every value the menus and commands can set loads byte for byte.
TEST(ConfigFile, EveryValueTheMenusCanSetLoadsAsItIs) {
    struct Field {
        size_t offset;
        std::vector<uint8_t> values;  // the low byte of a word
    };
    std::vector<uint8_t> one_to_fifteen;
    for (uint8_t value = 1; value <= 15; ++value) one_to_fifteen.push_back(value);
    std::vector<Field> fields = {
        {kPauseLength, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {kSymbolLevel, {0, 1, 2, 3}},
        {kRepeatFilter, {3, 4, 5, 6, 80}},
        {kInterruptableKeyboard, {0, 1}},
        {kInterruptableSpeechPad, {0, 1}},
        {kKeyboardEcho, {'C', 'W', 0}},
        {kSymbolsChoice, {'A', 'M', 'S', 'N'}},
        {kNumbersMode, {'D', 'F', 'P'}},
        {kCaseMode, {'S', 'F', 'O'}},
        {kAcronyms, {'N', 'F'}},
        {kRouteStyle, {1, 2}},
        {kScreenEcho, {0, 1, 0xFF}},
        {kActiveCursor, {0, 0xFF}},
        {kFieldMode, {0, 0xFF}},
        {kMacrosOn, {0, 1, 0xFF}},
        {kKeyRepeat, {0, 1, 0xFF}},
    };
    for (size_t word : kVoiceWords) fields.push_back({word, one_to_fifteen});
    auto source = speech_pc();
    fill_settings(source->resident.settings);
    const std::vector<uint8_t> base = image_of(source->resident);
    for (const Field& field : fields) {
        for (uint8_t value : field.values) {
            std::vector<uint8_t> file = base;
            file[field.offset] = value;
            auto pc = speech_pc();
            ASSERT_EQ(config_apply(pc->resident, file), shared::kServiceDone);
            EXPECT_TRUE(image_of(pc->resident) == file) << "offset " << field.offset << ", value " << int{value};
        }
    }
}

// A macro that loads a configuration (its menu keys played into the
// configuration menu) has its record replaced under it: its playback ends
// there and its quiet section with it, or the keys typed after it would
// all be refused.
TEST(ConfigFile, LoadingEndsTheMacroPlayingAndItsQuietSection) {
    auto source = speech_pc();
    auto pc = speech_pc();
    Resident& resident = pc->resident;
    uint8_t* record = resident.settings.macro_table.data();
    // Two key bytes come first and then pairs: quiet on, the letter "a", quiet off.
    const uint8_t macro[] = {0, 0x3F, 0xFF, command::kQuietOn, 'a', 0x1E, 0xFF, command::kQuietOff};
    std::memcpy(record, macro, sizeof macro);
    macro_store(resident, record);
    macro_start(resident, 0);
    // Playback counts from after the key bytes, so two pairs of two bytes leave it at the
    // quiet-off pair. The state is set by hand to stand in for a macro stopped halfway.
    resident.macros.playback += 4;  // quiet on and 'a' have gone; quiet off is next
    resident.macros.playing = 1;
    // Opens the quiet section that the macro's first pair would have opened. Its closing pair will
    // never be played, so the load itself has to undo it.
    quiet_on(resident);

    ASSERT_EQ(config_apply(resident, image_of(source->resident)), shared::kServiceDone);
    // A negative position means that no macro is being played.
    EXPECT_LT(resident.macros.playback, 0);
    EXPECT_EQ(resident.macros.playing, 0);
    EXPECT_EQ(resident.modes.no_interrupt_mode, 0);
}

}  // namespace
}  // namespace controller

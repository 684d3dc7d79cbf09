// Macros: a recording as the bytes of its record, the 25-key limit, a
// definition when the table is full, erasing without gaps in the table,
// and records from a file whose key is beyond the key map.

#include "controller/keyboard/macros.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/scan_codes.h"
#include "tests/controller/keyboard/keyboard_test_support.h"

namespace controller {
namespace {

namespace scan = pc::scan_code;
using testing::key;
using testing::KeyboardPc;
using Bytes = std::vector<int>;

class Macros : public ::testing::Test {
protected:
    // The YARO key with '2': a definition starts or ends. The commands it
    // leaves for the program to run are dropped.
    void definition_key() {
        pc.press({key(kYaroKeyScan), key(scan::k2)});
        pc.clear_buffer();
    }
    Bytes record(int slot, size_t length = kMacroRecordSize) {
        const uint8_t* at = pc.resident.settings.macro_table.data() + slot * kMacroRecordSize;
        return Bytes(at, at + length);
    }
    // A stored macro for (modifier, scan) with one key.
    void store(uint8_t modifier, uint8_t scan_code, uint8_t character) {
        uint8_t bytes[kMacroRecordSize] = {modifier, scan_code, 0xFF, 0x01, character, 0x1E,
                                           0xFF,     0x57,      0,    0};
        macro_store(pc.resident, bytes);
    }
    int count() const { return pc.resident.settings.general.macro_count; }

    KeyboardPc pc;
};

TEST_F(Macros, RecordingF5AsABAndEnterGivesItsRecord) {
    definition_key();
    pc.press({key(scan::kF5)});
    pc.clear_buffer();
    pc.press({key(scan::kA)});
    pc.press({key(scan::kB)});
    pc.press({key(scan::kEnter)});
    EXPECT_EQ(pc.buffer().size(), 3u) << "the keys reach the program as they are recorded";
    pc.clear_buffer();
    definition_key();

    Bytes expected{0, scan::kF5, 0xFF, 0x01, 'a', scan::kA, 'b', scan::kB, 13, scan::kEnter,
                   0xFF, 0x57, 0, 0};
    expected.resize(kMacroRecordSize, 0);
    EXPECT_EQ(record(0), expected);
    EXPECT_EQ(count(), 1);
    EXPECT_NE(macro_find(pc.resident, 0, scan::kF5), nullptr);
    EXPECT_FALSE(macro_recording(pc.resident));
}

// A record without its quiet off (copied while it was still being recorded,
// or from a damaged file), or one that runs to the end of its slot without
// its (0, 0): the application gets the record's keys and nothing of the
// next record, and the quiet section ends with the playback, so that the
// keys typed afterwards are not refused.
TEST_F(Macros, PlaybackEndsItsQuietSectionAndStaysInsideItsRecord) {
    struct Case {
        const char* what;
        std::vector<uint8_t> record;  // from its key on, the rest zero
        int keys;                     // 'b' keys the application gets
    };
    std::vector<uint8_t> full{0, scan::kF5, 0xFF, 0x01};
    while (full.size() < kMacroRecordSize) full.insert(full.end(), {'b', scan::kB});
    const Case cases[] = {
        {"no quiet off", {0, scan::kF5, 0xFF, 0x01, 'b', scan::kB, 'b', scan::kB}, 2},
        {"keys to the end of the slot", full, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardPc& machine = pc;
        machine.resident.settings.macro_table.fill(0);
        machine.resident.settings.general.macro_count = 0;
        machine.resident.macros.index.fill(0);
        uint8_t bytes[kMacroRecordSize] = {};
        std::copy(c.record.begin(), c.record.end(), bytes);
        macro_store(machine.resident, bytes);
        store(0, scan::kF6, 'x');  // the next slot: none of it is played
        machine.resident.settings.general.macros_enabled = 1;

        machine.press({key(scan::kF5)});
        for (int i = 0; i < c.keys; ++i) ASSERT_EQ(machine.read(), pc::key_word(scan::kB, 'b')) << i;
        EXPECT_TRUE(machine.int16(pc::keyboard_service::kStatus).zero) << "a key beyond the record";
        EXPECT_EQ(machine.resident.modes.no_interrupt_mode, 0);
        EXPECT_TRUE(machine.buffer().empty());
    }
}

// F12 has no row in the key map or the macro index: it cannot be the key to
// be defined. It goes to the program, and the definition waits on for a
// key that can be, with nothing written outside the index.
TEST_F(Macros, F12IsNoMacroKeyAndTheDefinitionWaitsOn) {
    definition_key();
    pc.press({key(scan::kF12)});
    EXPECT_FALSE(pc.buffer().empty()) << "F12 reaches the program";
    pc.clear_buffer();
    EXPECT_TRUE(macro_definition_active(pc.resident));
    EXPECT_FALSE(macro_recording(pc.resident));
    EXPECT_EQ(pc.resident.macros.playback, -1);
    EXPECT_EQ(count(), 0);

    pc.press({key(scan::kF5)});
    pc.clear_buffer();
    EXPECT_TRUE(macro_recording(pc.resident));
    EXPECT_EQ(record(0, 4), (Bytes{0, scan::kF5, 0xFF, 0x01}));
}

TEST_F(Macros, TheTwentyFifthKeyClosesTheRecordingWithTheBeep) {
    definition_key();
    pc.press({key(scan::kF6)});
    pc.clear_buffer();
    pc.tones();
    for (int i = 0; i < kMacroKeysMaximum; ++i) {
        pc.press({key(scan::kX)});
        pc.clear_buffer();
    }
    EXPECT_FALSE(macro_recording(pc.resident));
    std::vector<pc::Tone> tones = pc.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].hz, kMacroFullHz);
    EXPECT_NEAR(pc::to_ticks(tones[0].end - tones[0].start), kMacroFullTicks, 1.0);
    // A 26th key is the program's alone.
    pc.press({key(scan::kY)});
    const Bytes full = record(0);
    EXPECT_EQ(full[4 + 2 * 24], 'x');
    EXPECT_EQ((Bytes{full[54], full[55], full[56], full[57]}), (Bytes{0xFF, 0x57, 0, 0}));
}

TEST_F(Macros, ADefinitionOfANewKeyWithTheTableFullTakesNoSlot) {
    for (int i = 0; i < static_cast<int>(kMacroRecords); ++i)
        store(static_cast<uint8_t>(i < 40 ? 0 : kModifierAlt), static_cast<uint8_t>(2 + i % 40), 'q');
    ASSERT_EQ(count(), 50);
    pc.tones();
    definition_key();
    pc.press({key(scan::kF7)});
    EXPECT_EQ(count(), 50);
    EXPECT_EQ(macro_find(pc.resident, 0, scan::kF7), nullptr);
    EXPECT_FALSE(macro_recording(pc.resident));
    EXPECT_EQ(pc.tones().size(), 1u);
    // An existing key can still be recorded again.
    definition_key();
    pc.press({key(2)});
    EXPECT_TRUE(macro_recording(pc.resident));
}

TEST_F(Macros, ErasingKeepsTheTableWithoutGaps) {
    store(0, scan::kF1, 'a');
    store(0, scan::kF2, 'b');
    store(kModifierAlt, scan::kF3, 'c');
    ASSERT_EQ(count(), 3);
    const Bytes third = record(2);

    EXPECT_TRUE(macro_erase(pc.resident, 0, scan::kF1));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(record(0), third);
    EXPECT_EQ(record(2), Bytes(kMacroRecordSize, 0));
    EXPECT_EQ(macro_find(pc.resident, 0, scan::kF1), nullptr);
    EXPECT_EQ(macro_find(pc.resident, kModifierAlt, scan::kF3),
              pc.resident.settings.macro_table.data());
    EXPECT_FALSE(macro_erase(pc.resident, 0, scan::kF1));

    EXPECT_TRUE(macro_erase(pc.resident, kModifierAlt, scan::kF3));
    EXPECT_TRUE(macro_erase(pc.resident, 0, scan::kF2));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(record(0), Bytes(kMacroRecordSize, 0));
    EXPECT_EQ(macro_find(pc.resident, 0, scan::kF2), nullptr);
}

TEST_F(Macros, KeysAreIndexedByTheColumnOfTheirModifierByte) {
    struct Case {
        uint8_t modifier;
        uint8_t column;
    };
    const Case cases[] = {
        {0, kColumnPlain},         {0x01, kColumnShift},   {0x02, kColumnShift},
        {0x03, kColumnPlain},      {0x04, kColumnCtrl},    {0x08, kColumnAlt},
        {0x0C, kColumnPlain},      {0x80, kColumnYaro},    {0x40, kColumnHomeRow},
        {0x20, kColumnKeypad},     {0x60, kColumnKeypad},  {0x84, kColumnCtrl},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(macro_key_column(c.modifier), c.column) << int{c.modifier};
        if (c.column != kColumnPlain) {
            EXPECT_EQ(macro_key_column(macro_column_modifier(c.column)), c.column);
        }
    }
}

TEST_F(Macros, ARecordWhoseKeyIsBeyondTheKeyMapIsNotTaken) {
    uint8_t bytes[kMacroRecordSize] = {0, 0x90, 0xFF, 0x01, 'a', 0x1E, 0xFF, 0x57, 0, 0};
    macro_store(pc.resident, bytes);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(macro_find(pc.resident, 0, 0x90), nullptr);
    EXPECT_FALSE(macro_erase(pc.resident, 0, 0x90));
}

}  // namespace
}  // namespace controller

// The machine routines on a booted PC: the BIOS keyboard buffer as INT 16h
// reads it, the tick count as INT 08h keeps it, the speaker, far copies and
// the screen rectangles in the adapters' video memory.

#include "controller/machine/machine_routines.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include "controller/core/resident.h"
#include "pc/bios_data.h"
#include "pc/bios_equipment.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/crtc.h"
#include "tests/controller/booted_pc.h"

namespace controller {
namespace {

namespace bios = pc::bios;

using testing::kProgramSegment;
using testing::kPsp;

// A booted PC with the resident on top. Members are built in declaration order, so the machine
// exists before the code area and the resident that take it, and the constructor body boots it
// only after all four are in place. Keep that order when adding members.
struct Booted {
    explicit Booted(pc::MachineOptions options = {}) : machine(options) {
        testing::boot(machine, patience);
    }

    uint16_t data16(uint16_t offset) const { return bios::read16(machine.memory, offset); }
    void set_data16(uint16_t offset, uint16_t value) { bios::write16(machine.memory, offset, value); }
    // Equal pointers make the ring empty wherever they stand, which lets a test start at any
    // phase. Both must be even offsets from 0x1E to 0x3C, the two-byte slots of the ring.
    void set_buffer(uint16_t head, uint16_t tail) {
        set_data16(bios::kKeyboardHead, head);
        set_data16(bios::kKeyboardTail, tail);
    }
    // Starts at the head pointer rather than at the first slot, so one comparison catches a moved
    // head or tail as well as an overwritten key.
    std::vector<uint8_t> buffer_area() const {
        std::vector<uint8_t> bytes(bios::kKeyboardBufferEnd - bios::kKeyboardHead);
        machine.memory.read_block(bios::address(bios::kKeyboardHead), bytes);
        return bytes;
    }
    // Reads through the machine's own INT 16h, so the answer shows whether the BIOS agrees with
    // the pointers our routines left. Function 0 waits for a key when the buffer is empty, so call
    // this only with a key stored. AX comes back with the scan code high and the character low.
    uint16_t bios_read_key() {
        machine.cpu.regs.ax = pc::keyboard_service::kRead << 8;
        machine.cpu.interrupt(pc::kKeyboardService);
        return machine.cpu.regs.ax;
    }
    // Assigning a byte to AX leaves AH zero, which is the set-mode function of INT 10h. Bit 7 of
    // the mode asks an EGA to keep video memory as it is.
    void set_mode(uint8_t mode) {
        machine.cpu.regs.ax = mode;
        machine.cpu.interrupt(pc::kVideoInterrupt);
    }

    pc::Machine machine;
    testing::IdleWatch patience;
    pc::CodeArea code{machine.natives, pc::FarPtr{kProgramSegment, 0x8000}, 0x1000};
    Resident resident{machine, code, kProgramSegment, kPsp};
};

// Booted lives on the heap so that its parts keep their addresses for the whole test.
std::unique_ptr<Booted> boot(pc::MachineOptions options = {}) { return std::make_unique<Booted>(options); }

// ---- Keyboard buffer --------------------------------------------------------

TEST(KeyBuffer, FullBufferRefusesBothEndsAndChangesNothing) {
    auto pc = boot();
    // The ring has sixteen slots but holds fifteen keys: a sixteenth would bring the tail round to
    // the head, and equal pointers mean empty.
    for (int i = 0; i < kKeyBufferCapacity; ++i)
        ASSERT_EQ(key_insert(pc->resident, kInsertAtTail, static_cast<uint8_t>('a' + i), 0x10), kKeyInserted) << i;
    int capacity = 0;
    // The free count is the return value; the capacity comes back through the reference and does
    // not shrink as keys arrive.
    EXPECT_EQ(key_free(pc->resident, capacity), 0);
    EXPECT_EQ(capacity, kKeyBufferCapacity);

    // Taken once the buffer is full, so that the only changes it can show are those of the two
    // refused inserts.
    std::vector<uint8_t> before = pc->buffer_area();
    // Each end is tried because each moves a different pointer: a head insert steps the head back,
    // an append steps the tail on. Either step would make the two equal here and lose all fifteen
    // keys.
    EXPECT_EQ(key_insert(pc->resident, kInsertAtHead, 'x', 0x2D), kKeyBufferFull);
    EXPECT_EQ(key_insert(pc->resident, kInsertAtTail, 'y', 0x15), kKeyBufferFull);
    EXPECT_EQ(pc->buffer_area(), before);
}

TEST(KeyBuffer, BadPositionIsRefused) {
    auto pc = boot();
    std::vector<uint8_t> before = pc->buffer_area();
    // The buffer is empty, so the refusal can only come from the position. One value above and one
    // below the valid range are tried.
    EXPECT_EQ(key_insert(pc->resident, 2, 'x', 0x2D), kKeyBadPosition);
    EXPECT_EQ(key_insert(pc->resident, -1, 'x', 0x2D), kKeyBadPosition);
    EXPECT_EQ(pc->buffer_area(), before);
}

TEST(KeyBuffer, KeyInsertedAtHeadIsReadFirstByTheBios) {
    auto pc = boot();
    ASSERT_TRUE(pc::store_key(pc->machine.memory, pc::key_word(0x1E, 'a')));
    ASSERT_TRUE(pc::store_key(pc->machine.memory, pc::key_word(0x30, 'b')));
    // The head insert comes after 'a' and 'b' are stored and must still be read before them, while
    // the append goes behind both. The order read is therefore 0xFF, 'a', 'b', 'c'.
    ASSERT_EQ(key_insert(pc->resident, kInsertAtHead, 0xFF, 0x47), kKeyInserted);
    ASSERT_EQ(key_insert(pc->resident, kInsertAtTail, 'c', 0x2E), kKeyInserted);

    EXPECT_EQ(pc->bios_read_key(), pc::key_word(0x47, 0xFF));
    EXPECT_EQ(pc->bios_read_key(), pc::key_word(0x1E, 'a'));
    EXPECT_EQ(pc->bios_read_key(), pc::key_word(0x30, 'b'));
    EXPECT_EQ(pc->bios_read_key(), pc::key_word(0x2E, 'c'));
}

TEST(KeyBuffer, PointersWrapAtTheEndsOfTheBuffer) {
    auto pc = boot();
    // Head insert from the first slot goes to the last one.
    pc->set_buffer(0x1E, 0x1E);
    // Stepping back from 0x1E would give 0x1C, where the BIOS keeps the tail pointer itself, so a
    // missing wrap would write the key over it.
    ASSERT_EQ(key_insert(pc->resident, kInsertAtHead, 'h', 0x23), kKeyInserted);
    EXPECT_EQ(pc->data16(bios::kKeyboardHead), 0x3C);
    EXPECT_EQ(pc->data16(0x3C), pc::key_word(0x23, 'h'));
    // The take wraps the other way: 0x3C + 2 is 0x3E, the end of the buffer, so the head returns
    // to 0x1E. The tail never moved from there, and the ring is empty again.
    EXPECT_EQ(key_take(pc->resident), pc::key_word(0x23, 'h'));
    EXPECT_EQ(pc->data16(bios::kKeyboardHead), 0x1E);

    // Appending in the last slot takes the tail back to the first.
    pc->set_buffer(0x3C, 0x3C);
    ASSERT_EQ(key_insert(pc->resident, kInsertAtTail, '1', 0x02), kKeyInserted);
    EXPECT_EQ(pc->data16(bios::kKeyboardTail), 0x1E);
    // The second key goes into slot 0x1E itself and the tail moves on to 0x20. The two BIOS reads
    // then have to follow the same wrap from 0x3C.
    ASSERT_EQ(key_insert(pc->resident, kInsertAtTail, '2', 0x03), kKeyInserted);
    EXPECT_EQ(pc->data16(bios::kKeyboardTail), 0x20);
    EXPECT_EQ(pc->bios_read_key(), pc::key_word(0x02, '1'));
    EXPECT_EQ(pc->bios_read_key(), pc::key_word(0x03, '2'));
}

TEST(KeyBuffer, PeekLeavesTheKeyAndTakeRemovesIt) {
    auto pc = boot();
    // An empty buffer peeks as 0 instead of waiting for a key, as INT 16h function 0 would.
    EXPECT_EQ(key_peek(pc->resident), 0);
    EXPECT_FALSE(key_waiting(pc->resident));
    pc::store_key(pc->machine.memory, pc::key_word(0x1E, 'a'));
    pc::store_key(pc->machine.memory, pc::key_word(0x30, 'b'));
    EXPECT_EQ(key_peek(pc->resident), pc::key_word(0x1E, 'a'));
    // The second peek gives the same word, so the first did not move the head.
    EXPECT_EQ(key_peek(pc->resident), pc::key_word(0x1E, 'a'));
    EXPECT_EQ(key_take(pc->resident), pc::key_word(0x1E, 'a'));
    EXPECT_EQ(key_peek(pc->resident), pc::key_word(0x30, 'b'));
    EXPECT_EQ(key_take(pc->resident), pc::key_word(0x30, 'b'));
    EXPECT_EQ(key_peek(pc->resident), 0);
}

TEST(KeyBuffer, WaitingSeesTheNullKeyThatPeekCannotTellFromNone) {
    auto pc = boot();
    pc::store_key(pc->machine.memory, 0x0000);  // Ctrl+Break's key word
    EXPECT_EQ(key_peek(pc->resident), 0);
    // The stored word equals the value peek returns for an empty buffer, so the answer has to come
    // from the pointers and not from the key. Code that must see such a key has to ask key_waiting
    // first.
    EXPECT_TRUE(key_waiting(pc->resident));
}

TEST(KeyBuffer, FreeSlotsAtEveryPhaseOfTheRing) {
    struct Case {
        uint16_t head;
        int keys;
    };
    // The cases cover a tail above the head and a tail that has wrapped below it. With the head at
    // 0x3C, the last slot, 14 appended keys bring the tail round to 0x38 and leave 1 slot free;
    // with 15 it stands at 0x3A, just behind the head, and none is free. A plain tail minus head
    // would be negative in both.
    for (Case c : {Case{0x1E, 0}, Case{0x3C, 0}, Case{0x1E, 1}, Case{0x2A, 7}, Case{0x3A, 3}, Case{0x3C, 14},
                   Case{0x20, 15}, Case{0x3C, 15}}) {
        auto pc = boot();
        pc->set_buffer(c.head, c.head);
        for (int i = 0; i < c.keys; ++i) ASSERT_EQ(key_insert(pc->resident, kInsertAtTail, 'k', 0x25), kKeyInserted);
        int capacity = 0;
        EXPECT_EQ(key_free(pc->resident, capacity), kKeyBufferCapacity - c.keys)
            << "head " << c.head << ", " << c.keys << " keys";
        EXPECT_EQ(capacity, kKeyBufferCapacity);
    }
}

TEST(KeyBuffer, InterruptFlagIsRestored) {
    auto pc = boot();
    // Both states are needed: a routine that always ended by enabling interrupts would pass the
    // first round and fail the second. The insert comes first so that peek and take have a key to
    // work on.
    for (bool enabled : {true, false}) {
        pc->machine.cpu.set_interrupt_flag(enabled);
        int capacity = 0;
        key_insert(pc->resident, kInsertAtTail, 'a', 0x1E);
        EXPECT_EQ(pc->machine.cpu.interrupts_enabled(), enabled);
        key_peek(pc->resident);
        EXPECT_EQ(pc->machine.cpu.interrupts_enabled(), enabled);
        key_take(pc->resident);
        EXPECT_EQ(pc->machine.cpu.interrupts_enabled(), enabled);
        key_free(pc->resident, capacity);
        EXPECT_EQ(pc->machine.cpu.interrupts_enabled(), enabled);
    }
}

// ---- Time ------------------------------------------------------------------

TEST(Ticks, ReadGivesTheCountAndTheMidnightFlag) {
    auto pc = boot();
    bios::write32(pc->machine.memory, bios::kTickCount, 0x00123456);
    uint32_t count = 0;
    EXPECT_EQ(ticks_read(pc->resident, count), 0);
    EXPECT_EQ(count, 0x00123456u);
    // INT 1Ah function 0 clears the midnight flag as it reports it, so a count fetched through
    // that call would fail the check below.
    bios::write8(pc->machine.memory, bios::kMidnight, 1);
    EXPECT_EQ(ticks_read(pc->resident, count), 1);
    // The flag belongs to DOS's date; reading it leaves it.
    EXPECT_EQ(bios::read8(pc->machine.memory, bios::kMidnight), 1);
}

TEST(Ticks, DelayWaitsTheTicksInVirtualTime) {
    // Keep the cases at 1 or more: the lower bound uses unsigned ticks - 1, which would wrap to a
    // huge number for 0.
    for (uint32_t ticks : {1u, 2u, 5u}) {
        auto pc = boot();
        uint32_t start = 0;
        ticks_read(pc->resident, start);
        pc::Clocks began = pc->machine.now();
        // The return value is the number of ticks waited. The count before and after must agree
        // with it, so the delay ends on a tick boundary and not after a fixed span of clocks.
        EXPECT_EQ(delay_ticks(pc->resident, ticks), ticks);
        uint32_t end = 0;
        ticks_read(pc->resident, end);
        EXPECT_EQ(end - start, ticks);
        // n tick boundaries are at most n ticks away, and more than n - 1.
        pc::Clocks took = pc->machine.now() - began;
        // For 5 ticks this allows up to 5 tick lengths plus one idle quantum and demands more than
        // 4, because the first boundary may come soon after the start.
        EXPECT_LE(took, ticks * pc::kClocksPerTick + pc::Machine::kIdleQuantum) << ticks;
        EXPECT_GT(took, (ticks - 1) * pc::kClocksPerTick) << ticks;
    }
}

TEST(Ticks, DelayAcrossMidnightStillWaitsItsTicks) {
    auto pc = boot();
    // The first tick takes the count past the end of the day to 0 and the second makes it 1. A
    // delay that waited for start + 2 would look for a count the BIOS never reaches, and end minus
    // start is no measure of the wait here.
    bios::write32(pc->machine.memory, bios::kTickCount, bios::kTicksPerDay - 1);
    pc::Clocks began = pc->machine.now();
    EXPECT_EQ(delay_ticks(pc->resident, 2), 2u);
    uint32_t count = 0;
    EXPECT_EQ(ticks_read(pc->resident, count), 1);  // the BIOS started a new day
    EXPECT_EQ(count, 1u);
    // Two boundaries lie more than one tick apart from the start, so this fails if the jump of the
    // count back to 0 is taken for the end of the delay.
    EXPECT_GT(pc->machine.now() - began, pc::kClocksPerTick);
}

TEST(Ticks, DelayEnablesInterruptsAndRestoresTheFlag) {
    for (bool enabled : {false, true}) {
        auto pc = boot();
        pc->machine.cpu.set_interrupt_flag(enabled);
        // With interrupts left disabled the count would never move.
        EXPECT_EQ(delay_ticks(pc->resident, 1), 1u);
        EXPECT_EQ(pc->machine.cpu.interrupts_enabled(), enabled);
        // The wait has to go through the idle watch, which shows that the delay gives the machine
        // time to run while it waits.
        EXPECT_GT(pc->patience.idles, 0);
    }
}

TEST(Ticks, DelayOfNothingReturnsAtOnce) {
    auto pc = boot();
    EXPECT_EQ(delay_ticks(pc->resident, 0), 0u);
    // A zero delay must not idle even once, or it would let machine time pass.
    EXPECT_EQ(pc->patience.idles, 0);
}

// ---- Speaker ---------------------------------------------------------------

TEST(Tone, BeepIsOneToneOfItsFrequencyAndLength) {
    struct Case {
        uint16_t hz;
        uint32_t ticks;
    };
    // As with the delays, ticks must be at least 1 here, since the lower bound on the length
    // subtracts 1 from an unsigned value.
    for (Case c : {Case{254, 1}, Case{254, 2}, Case{87, 2}, Case{1000, 3}}) {
        auto pc = boot();
        tone(pc->resident, c.hz);
        // The timer's input clock of 1193180 Hz is divided by the frequency and rounded down: 254
        // Hz gives 4697 and 1000 Hz gives 1193.
        EXPECT_EQ(pc->machine.pit.channel2_divisor(), 1193180u / c.hz);
        delay_ticks(pc->resident, c.ticks);
        // A tone has no length of its own. It sounds until the frequency 0 ends it, so the delay
        // between the two calls sets the length of the beep.
        tone(pc->resident, 0);
        ASSERT_EQ(pc->machine.speaker.tones().size(), 1u) << c.hz;
        const pc::Tone& beep = pc->machine.speaker.tones()[0];
        EXPECT_EQ(beep.hz, c.hz);
        EXPECT_LE(beep.end - beep.start, c.ticks * pc::kClocksPerTick + pc::Machine::kIdleQuantum);
        // The length inherits the slack of the delay: a beep of 1 tick may be nearly a whole tick
        // short, so for it the bound only asks for more than nothing.
        EXPECT_GT(beep.end - beep.start, (c.ticks - 1) * pc::kClocksPerTick);
        EXPECT_FALSE(pc->machine.speaker.sounding());
    }
}

TEST(Tone, OffClearsOnlyTheSpeakerBits) {
    auto pc = boot();
    // Bits 2 and 3 of the system control port, next to the speaker's bits 0 and 1. The port drives
    // other hardware too, so tone has to read it and change only its own two bits: 0x0C becomes
    // 0x0F and then 0x0C again.
    constexpr uint8_t kOtherBits = 0x0C;
    pc->machine.ports.out(pc::kSystemControl, kOtherBits);
    tone(pc->resident, 440);
    EXPECT_EQ(pc->machine.ports.in(pc::kSystemControl), kOtherBits | pc::kSpeakerGate | pc::kSpeakerData);
    tone(pc->resident, 0);
    EXPECT_EQ(pc->machine.ports.in(pc::kSystemControl), kOtherBits);
}

// ---- Far copies ------------------------------------------------------------

TEST(FarMove, CopiesAsIfThroughABufferWhateverTheOverlap) {
    struct Case {
        const char* name;
        pc::FarPtr source;
        pc::FarPtr destination;
        uint16_t count;
    };
    // 200F:0014 is 2000:0104: above the source although its offset is lower.
    for (Case c : {Case{"apart", {0x2000, 0x0100}, {0x3000, 0x0000}, 16},
                   Case{"destination above, overlapping", {0x2000, 0x0100}, {0x200F, 0x0014}, 16},
                   Case{"destination below, overlapping", {0x2000, 0x0104}, {0x1FF0, 0x0200}, 16},
                   Case{"one byte", {0x2000, 0x0100}, {0x2000, 0x0101}, 1}}) {
        auto pc = boot();
        pc::Memory& memory = pc->machine.memory;
        // Fills 64 bytes from 2000:00F0 with distinct values, covering every source range. In the
        // second case an ascending copy would repeat 50 51 52 53 along the destination, which
        // equal bytes would hide.
        for (uint32_t i = 0; i < 64; ++i) memory.write8(pc::linear(0x2000, 0x00F0) + i, static_cast<uint8_t>(0x40 + i));
        // Read before the move, because an overlapping destination overwrites part of the source.
        std::vector<uint8_t> expected(c.count);
        memory.read_block(c.source.linear(), expected);

        far_move(pc->resident, c.source, c.destination, c.count);
        std::vector<uint8_t> copied(c.count);
        memory.read_block(c.destination.linear(), copied);
        EXPECT_EQ(copied, expected) << c.name;
    }
}

TEST(FarMove, SameByteOrNothingToCopyWritesNothing) {
    auto pc = boot();
    // Video memory counts its writes.
    uint64_t writes = pc->machine.memory.video_writes();
    // B800:0010 and B801:0000 are both linear B8010, so the pointers differ but the byte is the
    // same. The second call has two distinct places and a count of 0, which means nothing and not
    // 64K.
    far_move(pc->resident, {0xB800, 0x0010}, {0xB801, 0x0000}, 100);
    far_move(pc->resident, {0xB800, 0x0000}, {0xB800, 0x0100}, 0);
    EXPECT_EQ(pc->machine.memory.video_writes(), writes);
}

// ---- Video -----------------------------------------------------------------

pc::MachineOptions with(pc::VideoAdapter video, uint8_t model = pc::model::kAt) {
    pc::MachineOptions options;
    options.video = video;
    options.model = model;
    return options;
}

TEST(VideoMode, ReportsTheDisplayModeColumnsAndPage) {
    struct Case {
        pc::VideoAdapter adapter;
        uint8_t set_mode;  // 0xFF: as POST left it
        int colour;
        uint8_t mode;
        uint8_t columns;
    };
    // Mode 0x83 is mode 3 with the keep-memory bit set, and the routine must report plain 3. The
    // case of mode 1 shows that the column count follows the mode and is not fixed at 80.
    for (Case c : {Case{pc::VideoAdapter::kEga, 0xFF, 1, 3, 80}, Case{pc::VideoAdapter::kCga, 0xFF, 1, 3, 80},
                   Case{pc::VideoAdapter::kMono, 0xFF, 0, 7, 80}, Case{pc::VideoAdapter::kCga, 1, 1, 1, 40},
                   Case{pc::VideoAdapter::kEga, 0x83, 1, 3, 80}}) {
        auto pc = boot(with(c.adapter));
        if (c.set_mode != 0xFF) pc->set_mode(c.set_mode);
        // Starting values that no case expects, so an output the routine forgets to set is
        // noticed.
        uint8_t mode = 0xEE, columns = 0, page = 0xEE;
        EXPECT_EQ(video_mode(pc->resident, mode, columns, page), c.colour);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(page, 0);
    }
}

TEST(VideoMode, ColourComesFromTheEquipmentWord) {
    auto pc = boot(with(pc::VideoAdapter::kEga));
    uint16_t equipment = pc->data16(bios::kEquipment);
    // The display type is a two-bit field and monochrome sets both bits, so an OR is enough. The
    // mode itself stays a colour one, which leaves the equipment word as the only source of the
    // answer 0.
    pc->set_data16(bios::kEquipment, static_cast<uint16_t>(equipment | pc::equipment::kVideoMono));
    uint8_t mode = 0, columns = 0, page = 0;
    EXPECT_EQ(video_mode(pc->resident, mode, columns, page), 0);
    // Here the field has to be cleared first, as an OR alone could leave bits of the old display
    // type behind.
    pc->set_data16(bios::kEquipment, static_cast<uint16_t>((equipment & ~pc::equipment::kVideoMask) |
                                                           pc::equipment::kVideoColour40));
    EXPECT_EQ(video_mode(pc->resident, mode, columns, page), 1);
}

TEST(ScreenRows, OnlyAnEgaIsAskedForItsRows) {
    struct Case {
        pc::VideoAdapter adapter;
        uint8_t model;
        int rows;
    };
    // The BIOS data area says 43 rows; only an EGA's answer counts, and no
    // EGA is assumed on a PCjr or a Convertible.
    for (Case c : {Case{pc::VideoAdapter::kEga, pc::model::kAt, 43}, Case{pc::VideoAdapter::kCga, pc::model::kAt, 25},
                   Case{pc::VideoAdapter::kMono, pc::model::kAt, 25},
                   Case{pc::VideoAdapter::kEga, pc::model::kPcjr, 25},
                   Case{pc::VideoAdapter::kEga, pc::model::kConvertible, 25}}) {
        auto pc = boot(with(c.adapter, c.model));
        // The BIOS keeps the number of the last row, one less than the count, so 42 stands for 43
        // rows.
        bios::write8(pc->machine.memory, bios::kEgaRows, 42);
        EXPECT_EQ(screen_rows(pc->resident), c.rows) << int(c.model);
    }
}

TEST(ScreenRows, AdapterIsLookedAtOnce) {
    auto pc = boot(with(pc::VideoAdapter::kEga));
    // The first call is the one that looks at the adapter, so it has to come before the model byte
    // is changed.
    EXPECT_EQ(screen_rows(pc->resident), 25);
    // A different model byte later changes nothing: the description is kept.
    pc->machine.memory.write8(pc::kModelByte, pc::model::kPcjr);
    bios::write8(pc->machine.memory, bios::kEgaRows, 42);
    // A fresh look would now find a PCjr and answer 25. The 43 also shows that only the adapter is
    // remembered: the row count itself is read on each call.
    EXPECT_EQ(screen_rows(pc->resident), 43);
}

TEST(CellAddress, PageZeroCellsAndNullOutside) {
    struct Case {
        pc::VideoAdapter adapter;
        uint8_t set_mode;
        int row, column;
        pc::FarPtr address;
    };
    // An offset is (row * columns + column) * 2. Row 24, column 79 is cell 1999, offset 0x0F9E;
    // row 1, column 2 is 0x00A4 with 80 columns but 0x0054 with 40. The cases with an empty
    // address are the first cell beyond each edge, which must give a null pointer and not a
    // neighbouring row.
    for (Case c : {Case{pc::VideoAdapter::kEga, 3, 0, 0, {0xB800, 0x0000}},
                   Case{pc::VideoAdapter::kEga, 3, 24, 79, {0xB800, 0x0F9E}},
                   Case{pc::VideoAdapter::kEga, 3, 1, 2, {0xB800, 0x00A4}},
                   Case{pc::VideoAdapter::kMono, 7, 1, 2, {0xB000, 0x00A4}},
                   Case{pc::VideoAdapter::kCga, 1, 1, 2, {0xB800, 0x0054}},
                   Case{pc::VideoAdapter::kEga, 3, 25, 0, {}}, Case{pc::VideoAdapter::kEga, 3, 0, 80, {}},
                   Case{pc::VideoAdapter::kCga, 1, 0, 40, {}}, Case{pc::VideoAdapter::kEga, 3, -1, 0, {}},
                   Case{pc::VideoAdapter::kEga, 3, 0, -1, {}}}) {
        auto pc = boot(with(c.adapter));
        pc->set_mode(c.set_mode);
        EXPECT_EQ(cell_address(pc->resident, c.row, c.column), c.address) << c.row << "," << c.column;
    }
}

// The attribute bytes of a text screen, one row a string.
std::vector<std::vector<uint8_t>> attributes(const pc::Machine& machine, uint16_t segment, int rows, int columns) {
    std::vector<std::vector<uint8_t>> out(rows, std::vector<uint8_t>(columns));
    // The attribute is the odd byte after its character: row 1, column 2 of an 80-column screen
    // has it at offset 0xA5.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            out[row][column] = machine.memory.read8(pc::linear(segment, static_cast<uint16_t>((row * columns + column) * 2 + 1)));
    return out;
}

TEST(ScreenPaint, ClipsTheRectangleToTheScreen) {
    struct Case {
        int top, left, bottom, right;
        int first_row, last_row, first_column, last_column;
    };
    // Each edge is clamped by itself, so a rectangle wholly off the screen shrinks to the nearest
    // edge and is not dropped: rows 30 to 40 become row 24. Where bottom or right lies before top
    // or left, it is raised to it, so 5,10,3,8 paints the single cell 5,10.
    for (Case c : {Case{30, 0, 40, 79, 24, 24, 0, 79}, Case{-5, -5, 2, 3, 0, 2, 0, 3},
                   Case{10, 70, 12, 200, 10, 12, 70, 79}, Case{5, 10, 3, 8, 5, 5, 10, 10},
                   Case{3, 85, 3, 90, 3, 3, 79, 79}, Case{0, 0, 24, 79, 0, 24, 0, 79}}) {
        auto pc = boot();
        constexpr uint8_t kPainted = 0x1E;  // yellow on blue
        // Foreground comes before background; the attribute is 0x01 << 4 | 0x0E = 0x1E.
        int cells = screen_paint(pc->resident, c.top, c.left, c.bottom, c.right, 0x0E, 0x01);
        EXPECT_EQ(cells, (c.last_row - c.first_row + 1) * (c.last_column - c.first_column + 1)) << c.top << "," << c.left;
        auto screen = attributes(pc->machine, pc::kColourVideoSegment, 25, 80);
        // Looks at the whole screen, since a cell painted outside the rectangle is as wrong as one
        // missed inside it.
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                bool inside = row >= c.first_row && row <= c.last_row && column >= c.first_column &&
                              column <= c.last_column;
                ASSERT_EQ(screen[row][column], inside ? kPainted : pc::video::kNormalAttribute)
                    << "rectangle " << c.top << "," << c.left << "," << c.bottom << "," << c.right << " cell "
                    << row << "," << column;
            }
        }
    }
}

TEST(ScreenPaint, LeavesTheCharactersAndFollowsTheRowCountAndColumns) {
    auto pc = boot(with(pc::VideoAdapter::kCga));
    pc->set_mode(1);  // 40 columns
    pc::Memory& memory = pc->machine.memory;
    memory.write8(pc::linear(0xB800, (24 * 40 + 39) * 2), 'Q');
    // Row 24 is the last and column 39 the last of mode 1, so the request shrinks to columns 30 to
    // 39 of one row, 10 cells. With 80 columns assumed, the count and the addresses would both be
    // wrong.
    EXPECT_EQ(screen_paint(pc->resident, 24, 30, 30, 100, 2, 0), 10);
    EXPECT_EQ(memory.read8(pc::linear(0xB800, (24 * 40 + 39) * 2)), 'Q');
    EXPECT_EQ(memory.read8(pc::linear(0xB800, (24 * 40 + 39) * 2 + 1)), 0x02);
    EXPECT_EQ(memory.read8(pc::linear(0xB800, (24 * 40 + 29) * 2 + 1)), pc::video::kNormalAttribute);
}

TEST(ScreenSave, SaveAndRestoreWithAndWithoutAttributes) {
    auto pc = boot(with(pc::VideoAdapter::kMono));
    pc::Memory& memory = pc->machine.memory;
    // Gives the linear address of a cell's character; its attribute is at + 1.
    auto cell = [](int row, int column) { return pc::linear(0xB000, static_cast<uint16_t>((row * 80 + column) * 2)); };
    // Every byte differs, so a swapped row, column or attribute shows up: column 10 of row 2 is
    // 'k' with 0x7A, of row 3 'K' with 0x1A.
    for (int column = 10; column < 13; ++column) {
        memory.write8(cell(2, column), static_cast<uint8_t>('a' + column));
        memory.write8(cell(2, column) + 1, static_cast<uint8_t>(0x70 + column));
        memory.write8(cell(3, column), static_cast<uint8_t>('A' + column));
        memory.write8(cell(3, column) + 1, static_cast<uint8_t>(0x10 + column));
    }

    std::array<uint8_t, 12> pairs{};
    // Two rows of three cells, character and attribute each, fill the 12 bytes exactly. The return
    // value counts cells, not bytes.
    ASSERT_EQ(screen_save(pc->resident, 2, 10, 3, 12, pairs, true), 6);
    EXPECT_EQ(pairs, (std::array<uint8_t, 12>{'k', 0x7A, 'l', 0x7B, 'm', 0x7C, 'K', 0x1A, 'L', 0x1B, 'M', 0x1C}));
    std::array<uint8_t, 6> characters{};
    ASSERT_EQ(screen_save(pc->resident, 2, 10, 3, 12, characters, false), 6);
    EXPECT_EQ(characters, (std::array<uint8_t, 6>{'k', 'l', 'm', 'K', 'L', 'M'}));

    // Put the saved block back one row lower, three ways.
    ASSERT_EQ(screen_restore(pc->resident, 10, 0, 11, 2, pairs, 7, 0, true), 6);
    EXPECT_EQ(memory.read8(cell(11, 2)), 'M');
    EXPECT_EQ(memory.read8(cell(11, 2) + 1), 0x1C);
    memory.write8(cell(12, 0) + 1, 0x42);
    // Colours of -1 keep whatever attribute the cell already has. The 0x42 is planted first to
    // tell that apart from writing the normal attribute.
    ASSERT_EQ(screen_restore(pc->resident, 12, 0, 13, 2, characters, -1, -1, false), 6);
    EXPECT_EQ(memory.read8(cell(12, 0)), 'k');
    EXPECT_EQ(memory.read8(cell(12, 0) + 1), 0x42);
    EXPECT_EQ(memory.read8(cell(13, 1) + 1), pc::video::kNormalAttribute);
    // Characters alone with real colours: each cell gets 3 << 4 | 4 = 0x34.
    ASSERT_EQ(screen_restore(pc->resident, 14, 0, 15, 2, characters, 4, 3, false), 6);
    EXPECT_EQ(memory.read8(cell(15, 2)), 'M');
    EXPECT_EQ(memory.read8(cell(15, 2) + 1), 0x34);
}

TEST(ScreenSave, ShortBufferEndsTheCopy) {
    auto pc = boot();
    std::array<uint8_t, 5> small{};
    // Five bytes hold two whole pairs, and the odd byte is left unused rather than filled with
    // half a cell. Without attributes the same five bytes make five cells.
    EXPECT_EQ(screen_save(pc->resident, 0, 0, 1, 79, small, true), 2);
    EXPECT_EQ(screen_restore(pc->resident, 0, 0, 1, 79, small, -1, -1, false), 5);
}

TEST(ScreenRectangles, NothingOutsideTheTextModes) {
    auto pc = boot(with(pc::VideoAdapter::kCga));
    pc->set_mode(4);  // 320 x 200 graphics
    // Taken after the mode is set, because setting a mode clears video memory and would count as
    // writes.
    uint64_t writes = pc->machine.memory.video_writes();
    // Larger than any text screen asked for below, so a result of 0 cannot come from a short
    // buffer.
    std::array<uint8_t, 8000> buffer{};
    EXPECT_EQ(screen_paint(pc->resident, 0, 0, 24, 79, 7, 1), 0);
    EXPECT_EQ(screen_restore(pc->resident, 0, 0, 24, 39, buffer, 7, 1, false), 0);
    EXPECT_EQ(screen_save(pc->resident, 0, 0, 24, 39, buffer, true), 0);
    EXPECT_EQ(pc->machine.memory.video_writes(), writes);
}

// The colour status port, counting how often it is read; its retrace bit
// changes with every read.
class StatusProbe : public pc::PortDevice {
public:
    // Reads alternate between retrace off and on, so a loop waiting for either state ends within
    // two reads and cannot hang the test.
    uint8_t in(uint16_t) override { return (reads++ & 1) ? pc::kStatusHorizontalRetrace : 0; }
    void out(uint16_t, uint8_t) override {}
    int reads = 0;
};

TEST(ScreenRectangles, SnowWaitOnlyOnAColourGraphicsAdapter) {
    struct Case {
        const char* name;
        pc::VideoAdapter adapter;
        uint8_t model;
        bool ega_on_mono_display;
        bool waits;
    };
    for (Case c : {Case{"CGA", pc::VideoAdapter::kCga, pc::model::kAt, false, true},
                   Case{"CGA on a PCjr", pc::VideoAdapter::kCga, pc::model::kPcjr, false, true},
                   Case{"CGA on a Convertible", pc::VideoAdapter::kCga, pc::model::kConvertible, false, false},
                   Case{"EGA", pc::VideoAdapter::kEga, pc::model::kAt, false, false},
                   Case{"monochrome", pc::VideoAdapter::kMono, pc::model::kAt, false, false},
                   // The colour display the equipment word names is not the EGA's.
                   Case{"EGA on the other display", pc::VideoAdapter::kEga, pc::model::kAt, true, true}}) {
        auto pc = boot(with(c.adapter, c.model));
        // Bit 1 of the EGA information byte says that the EGA drives a monochrome display.
        if (c.ega_on_mono_display)
            bios::write8(pc->machine.memory, bios::kEgaInfo,
                         static_cast<uint8_t>(bios::read8(pc->machine.memory, bios::kEgaInfo) | 0x02));
        StatusProbe probe;
        // Mapped after the boot, so status reads made by POST are not counted.
        pc->machine.ports.map(pc::kColourStatus, pc::kColourStatus, probe);
        std::array<uint8_t, 160> buffer{};
        // One row of 80 cells through each of the three routines, 240 in all, so a wait missing
        // from any one of them lowers the count of reads.
        int cells = screen_paint(pc->resident, 0, 0, 0, 79, 7, 1);
        cells += screen_save(pc->resident, 1, 0, 1, 79, buffer, true);
        cells += screen_restore(pc->resident, 2, 0, 2, 79, buffer, 7, 0, true);
        ASSERT_EQ(cells, 240) << c.name;
        // At least one status read for each cell, since the wait has to be repeated before each
        // access; one wait for a whole row would not do.
        if (c.waits) EXPECT_GE(probe.reads, cells) << c.name;
        else EXPECT_EQ(probe.reads, 0) << c.name;
    }
}

}  // namespace
}  // namespace controller

// The keyboard BIOS from key press to INT 16h: scan-code translation, shift
// states, the buffer, and the old and enhanced read functions.

#include "pc/bios_keyboard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "tests/pc/bios_machine.h"

namespace pc {
namespace {

using bios_test::ax_of;
using bios_test::BootedMachine;
using bios_test::IdleGuard;

// The fields are the scan code, the mark of a grey key (one that sends an E0h prefix) and the mark
// of the Pause key. Only the second differs between plain() and grey(), so both can name keys with
// the same scan code, such as the two Ctrl keys.
constexpr KeyCode plain(uint8_t scan) {
    return {scan, false, false};
}
constexpr KeyCode grey(uint8_t scan) {
    return {scan, true, false};
}

constexpr KeyCode kShift = plain(scan_code::kLeftShift);
constexpr KeyCode kRightShift = plain(scan_code::kRightShift);
constexpr KeyCode kCtrl = plain(scan_code::kCtrl);
constexpr KeyCode kAlt = plain(scan_code::kAlt);
constexpr KeyCode kRightCtrl = grey(scan_code::kCtrl);
constexpr KeyCode kRightAlt = grey(scan_code::kAlt);
constexpr KeyCode kCapsLock = plain(scan_code::kCapsLock);
constexpr KeyCode kNumLock = plain(scan_code::kNumLock);
// Pause shares Num Lock's scan code; the third field alone tells the two apart.
constexpr KeyCode kPause{scan_code::kNumLock, false, true};
constexpr KeyCode kA = plain(scan_code::kA);
// The keypad's digits are named by their cursor scan codes: Insert is 0, Right is 6 and Delete is
// the point. Whether such a key types its digit depends on Num Lock and Shift, not on the code
// sent.
constexpr KeyCode kKeypad0 = plain(scan_code::kInsert);
constexpr KeyCode kKeypad5 = plain(scan_code::kKeypad5);
constexpr KeyCode kKeypad6 = plain(scan_code::kRight);
constexpr KeyCode kKeypadDel = plain(scan_code::kDelete);
constexpr KeyCode kF11 = plain(scan_code::kF11);
constexpr KeyCode kGreyInsert = grey(scan_code::kInsert);

// Presses `key` while `modifiers` are held, lets them all go, and lets the
// machine take the keyboard's interrupts.
void type(Machine& machine, const std::vector<KeyCode>& modifiers, KeyCode key) {
    for (KeyCode modifier : modifiers) machine.keyboard.press(modifier);
    machine.keyboard.press(key);
    machine.keyboard.release(key);
    // Every modifier comes up again, last pressed first, so one call leaves no shift state behind
    // for the next.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) machine.keyboard.release(*it);
    // The queued codes are taken here, one interrupt after another, and only if the caller's IF is
    // set. A test that clears IF must therefore type its keys first.
    machine.cpu.poll_interrupts();
}

// A key through INT 16h: the status call first (it must agree with the
// read), then the read.
std::optional<KeyWord> read_key(BootedMachine& pc, bool enhanced) {
    using namespace keyboard_service;
    // The result refers to the CPU's live registers, not to a copy.
    Registers& status = pc.call(kKeyboardService, ax_of(enhanced ? kStatusEnhanced : kStatus));
    // ZF set means there is no key. Returning here matters, because the read would wait at idle
    // points until the guard throws.
    if (status.test(flag::kZero)) return std::nullopt;
    // AX is copied now, as the read below overwrites the same registers.
    KeyWord peeked = status.ax;
    KeyWord read = pc.call(kKeyboardService, ax_of(enhanced ? kReadEnhanced : kRead)).ax;
    EXPECT_EQ(peeked, read) << "status and read disagree";
    return read;
}

// A key word holds a scan or function code in its high byte and the character in its low byte:
// 1E61h is scan code 1Eh with 'a' (61h).
struct KeyCase {
    const char* what;
    std::vector<KeyCode> locks;  // lock keys pressed before
    std::vector<KeyCode> modifiers;
    KeyCode key;
    std::optional<KeyWord> enhanced;  // INT 16h 10h; nothing: no key at all
    std::optional<KeyWord> standard;  // INT 16h 00h; nothing: dropped
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure instead of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.what;
}

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

// The key is typed twice because each read takes it out of the buffer: once for the enhanced
// functions and once for the old ones. A new machine for each case starts with no lock left on by
// another.
TEST_P(KeyTranslation, EnhancedAndOldFunctions) {
    const KeyCase& c = GetParam();
    BootedMachine pc;
    // Each lock key is typed once, so its state holds for both rounds below.
    for (KeyCode lock : c.locks) type(pc.machine, {}, lock);

    type(pc.machine, c.modifiers, c.key);
    EXPECT_EQ(read_key(pc, true), c.enhanced) << "enhanced";
    type(pc.machine, c.modifiers, c.key);
    // Where nothing is expected, read_key() stops after the old status call. The empty buffer
    // checked next then shows that this call removed the word and did not just hide it.
    EXPECT_EQ(read_key(pc, false), c.standard) << "old";
    EXPECT_EQ(peek_key(pc.machine.memory), std::nullopt) << "the buffer is empty again";
    // The low four bits are the two Shifts, Ctrl and Alt. The lock states lie above them, so a
    // case with Caps Lock on passes too.
    EXPECT_EQ(pc.data8(bios::kShiftFlags) & 0x0F, 0) << "no shift state left over";
}

// Where the two columns differ, the old function either rewrites the word or drops it. Grey Left
// goes from 4BE0h to 4B00h, losing the E0h mark, and the keypad Enter from E00Dh to 1C0Dh. F11
// (8500h) has no old equivalent and is dropped. Ctrl 1 is the one case where neither function sees
// a key.
INSTANTIATE_TEST_SUITE_P(
    ScanCodes, KeyTranslation,
    ::testing::Values(
        KeyCase{"a", {}, {}, kA, 0x1E61, 0x1E61},
        KeyCase{"Shift a", {}, {kShift}, kA, 0x1E41, 0x1E41},
        KeyCase{"Right Shift a", {}, {kRightShift}, kA, 0x1E41, 0x1E41},
        KeyCase{"Ctrl a", {}, {kCtrl}, kA, 0x1E01, 0x1E01},
        KeyCase{"Alt a", {}, {kAlt}, kA, 0x1E00, 0x1E00},
        KeyCase{"Ctrl Shift a: Ctrl wins", {}, {kCtrl, kShift}, kA, 0x1E01, 0x1E01},
        KeyCase{"Ctrl Alt a: Alt wins", {}, {kCtrl, kAlt}, kA, 0x1E00, 0x1E00},
        KeyCase{"Right Ctrl a", {}, {kRightCtrl}, kA, 0x1E01, 0x1E01},
        KeyCase{"Caps Lock a", {kCapsLock}, {}, kA, 0x1E41, 0x1E41},
        KeyCase{"Caps Lock Shift a", {kCapsLock}, {kShift}, kA, 0x1E61, 0x1E61},
        KeyCase{"Caps Lock 1: not a letter", {kCapsLock}, {}, plain(scan_code::k1), 0x0231, 0x0231},
        KeyCase{"Shift 1", {}, {kShift}, plain(scan_code::k1), 0x0221, 0x0221},
        KeyCase{"Ctrl 2: NUL", {}, {kCtrl}, plain(scan_code::k2), 0x0300, 0x0300},
        KeyCase{"Ctrl 1 types nothing", {}, {kCtrl}, plain(scan_code::k1), std::nullopt, std::nullopt},
        KeyCase{"Alt 1", {}, {kAlt}, plain(scan_code::k1), 0x7800, 0x7800},
        KeyCase{"Ctrl Backspace", {}, {kCtrl}, plain(scan_code::kBackspace), 0x0E7F, 0x0E7F},
        KeyCase{"Ctrl Enter", {}, {kCtrl}, plain(scan_code::kEnter), 0x1C0A, 0x1C0A},
        KeyCase{"Shift Tab", {}, {kShift}, plain(scan_code::kTab), 0x0F00, 0x0F00},
        KeyCase{"Ctrl Tab", {}, {kCtrl}, plain(scan_code::kTab), 0x9400, std::nullopt},
        KeyCase{"Alt Esc", {}, {kAlt}, plain(scan_code::kEsc), 0x0100, std::nullopt},
        KeyCase{"Alt Backspace", {}, {kAlt}, plain(scan_code::kBackspace), 0x0E00, std::nullopt},
        KeyCase{"F1", {}, {}, plain(scan_code::kF1), 0x3B00, 0x3B00},
        KeyCase{"Shift F1", {}, {kShift}, plain(scan_code::kF1), 0x5400, 0x5400},
        KeyCase{"Ctrl F1", {}, {kCtrl}, plain(scan_code::kF1), 0x5E00, 0x5E00},
        KeyCase{"Alt F1", {}, {kAlt}, plain(scan_code::kF1), 0x6800, 0x6800},
        KeyCase{"Right Alt F10", {}, {kRightAlt}, plain(scan_code::kF10), 0x7100, 0x7100},
        KeyCase{"F11", {}, {}, kF11, 0x8500, std::nullopt},
        KeyCase{"Shift F12", {}, {kShift}, plain(scan_code::kF12), 0x8800, std::nullopt},
        KeyCase{"Alt F12", {}, {kAlt}, plain(scan_code::kF12), 0x8C00, std::nullopt},
        KeyCase{"keypad 8 is Up", {}, {}, plain(scan_code::kUp), 0x4800, 0x4800},
        KeyCase{"Num Lock keypad 8", {kNumLock}, {}, plain(scan_code::kUp), 0x4838, 0x4838},
        KeyCase{"Num Lock Shift keypad 8 is Up", {kNumLock}, {kShift}, plain(scan_code::kUp), 0x4800, 0x4800},
        KeyCase{"Shift keypad 8 is 8", {}, {kShift}, plain(scan_code::kUp), 0x4838, 0x4838},
        KeyCase{"Ctrl keypad 4: Ctrl-Left", {}, {kCtrl}, plain(scan_code::kLeft), 0x7300, 0x7300},
        KeyCase{"Ctrl keypad 8: Ctrl-Up", {}, {kCtrl}, plain(scan_code::kUp), 0x8D00, std::nullopt},
        KeyCase{"keypad 5", {}, {}, kKeypad5, 0x4C00, std::nullopt},
        KeyCase{"Num Lock keypad 5", {kNumLock}, {}, kKeypad5, 0x4C35, 0x4C35},
        KeyCase{"keypad -", {}, {}, plain(scan_code::kKeypadMinus), 0x4A2D, 0x4A2D},
        KeyCase{"keypad *", {}, {}, plain(scan_code::kPrintScreen), 0x372A, 0x372A},
        KeyCase{"grey Left", {}, {}, grey(scan_code::kLeft), 0x4BE0, 0x4B00},
        KeyCase{"Shift grey Left", {}, {kShift}, grey(scan_code::kLeft), 0x4BE0, 0x4B00},
        KeyCase{"Ctrl grey Left", {}, {kCtrl}, grey(scan_code::kLeft), 0x73E0, 0x7300},
        KeyCase{"Alt grey Left", {}, {kAlt}, grey(scan_code::kLeft), 0x9B00, std::nullopt},
        KeyCase{"Num Lock grey Up: still Up", {kNumLock}, {}, grey(scan_code::kUp), 0x48E0, 0x4800},
        KeyCase{"grey Delete", {}, {}, grey(scan_code::kDelete), 0x53E0, 0x5300},
        KeyCase{"keypad Enter", {}, {}, grey(scan_code::kEnter), 0xE00D, 0x1C0D},
        KeyCase{"Ctrl keypad Enter", {}, {kCtrl}, grey(scan_code::kEnter), 0xE00A, 0x1C0A},
        KeyCase{"keypad /", {}, {}, grey(scan_code::kSlash), 0xE02F, 0x352F},
        KeyCase{"Alt keypad /", {}, {kAlt}, grey(scan_code::kSlash), 0xA400, std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        // The index keeps names unique: "keypad -", "keypad *" and "keypad /" would all become
        // "keypad__".
        std::string name = std::to_string(info.index) + "_";
        // GoogleTest accepts only letters, digits and underscores here, so the rest is replaced
        // and the text after a colon left out: case 5 becomes "5_Ctrl_Shift_a". The cast is needed
        // because isalnum() is undefined for a negative char.
        for (const char* c = info.param.what; *c != 0 && *c != ':'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(KeyboardPath, KeyPressedWhileInt16WaitsArrivesThroughIrq1) {
    // Declared before the machine, so the handler outlives the machine that is given its address.
    struct PressWhileWaiting : IdleGuard {
        void step(Machine& machine) override {
            // on_idle() raises count before it calls step(), so this is the fifth idle point.
            // Testing for equality presses the key once only.
            if (count == 5) {
                machine.keyboard.press(plain(scan_code::kS));  // s
                machine.keyboard.release(plain(scan_code::kS));
            }
        }
    } press;
    BootedMachine pc;
    pc.machine.set_idle_handler(&press);

    // The buffer is empty at this call, so it can return only if the interrupt for the key gets in
    // while INT 16h is still running.
    KeyWord key = pc.call(kKeyboardService, ax_of(keyboard_service::kRead)).ax;

    EXPECT_EQ(key, 0x1F73);
    EXPECT_EQ(press.count, 5) << "INT 16h 00h waits at idle points and returns once the key is in";
    EXPECT_TRUE(pc.machine.keyboard.idle()) << "INT 09h acknowledged the make and the break code";
    EXPECT_EQ(pc.machine.pic.isr(), 0) << "INT 09h sent its EOI";
    EXPECT_EQ(pc.machine.ports.in(kSystemControl)&kKeyboardAcknowledge, 0);
    // Equal head and tail pointers mean an empty buffer: the read took the only word.
    EXPECT_EQ(pc.data16(bios::kKeyboardHead), pc.data16(bios::kKeyboardTail));
}

// Each wait is run on its own machine and its idle points are sorted into waits for a key and busy
// points. The reason matters as well as the number: the two status loops both pass ten points, but
// on different counters.
TEST(KeyboardPath, TheBiosSaysItWaitsForAKeyAtItsOwnIdlePointsOnly) {
    // Counts the idle points by their reason; a key comes at the tenth.
    struct Reasons : IdleGuard {
        void step(Machine& machine) override {
            // The conditional picks one of the two counters, so their sum is the number of idle
            // points passed.
            ++(machine.idle_reason() == IdleReason::kKeyWait ? key_waits : busy);
            // type() also polls, so the key is already in the buffer, or has ended the pause, when
            // the wait goes on.
            if (count == 10) type(machine, {}, kA);
        }
        int key_waits = 0;
        int busy = 0;
    };
    // The last case idles once by itself, short of the tenth point, so no key is typed in it.
    struct Case {
        const char* what;
        std::function<void(BootedMachine&)> wait;
        int key_waits;
        int busy;
    };
    const Case cases[] = {
        {"read", [](BootedMachine& pc) { pc.call(kKeyboardService, ax_of(keyboard_service::kRead)); },
         10, 0},
        // A status call that finds no key is a look, not a wait, unless the
        // program asking says it waits for a key that way.
        {"status",
         [](BootedMachine& pc) {
             // Each call that finds no key passes one idle point, so the key typed at the tenth
             // ends the loop with ten counted.
             while (pc.call(kKeyboardService, ax_of(keyboard_service::kStatusEnhanced))
                        .test(flag::kZero)) {
             }
         },
         0, 10},
        {"status in a wait for a key",
         [](BootedMachine& pc) {
             // The same loop as in the case before, but while this object is alive its ten idle
             // points count as key waits.
             Machine::KeyWait waiting(pc.machine);
             while (pc.call(kKeyboardService, ax_of(keyboard_service::kStatusEnhanced))
                        .test(flag::kZero)) {
             }
         },
         10, 0},
        {"pause",
         [](BootedMachine& pc) {
             // Pause starts a wait inside INT 09h, so the poll does not return until the key at
             // the tenth idle point ends it.
             pc.machine.keyboard.press(kPause);
             pc.machine.cpu.poll_interrupts();
         },
         10, 0},
        {"a program's busy wait", [](BootedMachine& pc) { pc.machine.idle(); }, 0, 1},
    };
    for (const Case& c : cases) {
        BootedMachine pc;
        Reasons reasons;
        pc.machine.set_idle_handler(&reasons);
        c.wait(pc);
        EXPECT_EQ(reasons.key_waits, c.key_waits) << c.what;
        EXPECT_EQ(reasons.busy, c.busy) << c.what;
    }
}

TEST(KeyboardPath, KeysQueueInOrderAndWrapAroundTheBuffer) {
    BootedMachine pc;
    // Go round the sixteen slots more than once.
    std::vector<KeyWord> read;
    // Three rounds of ten make thirty words, more than the sixteen slots, so both pointers must
    // wrap. Reading each round out keeps at most ten words waiting, and none is lost to a full
    // buffer.
    for (int round = 0; round < 3; ++round) {
        // These scan codes are the top letter row, q to p.
        for (uint8_t scan : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19})
            type(pc.machine, {}, plain(scan));
        // AX 0 is function 00h, the old blocking read.
        for (int i = 0; i < 10; ++i) read.push_back(pc.call(kKeyboardService, 0).ax);
    }
    ASSERT_EQ(read.size(), 30u);
    // The first and last words of the first and third rounds: q is 1071h and p is 1970h. A slip at
    // the wrap would show up in the third, which begins at index 20.
    EXPECT_EQ(read[0], 0x1071);
    EXPECT_EQ(read[9], 0x1970);
    EXPECT_EQ(read[20], 0x1071);
    EXPECT_EQ(read[29], 0x1970);
    uint16_t head = pc.data16(bios::kKeyboardHead);
    // The end address is exclusive: a pointer that reaches it must already have gone back to the
    // start.
    EXPECT_GE(head, bios::kKeyboardBuffer);
    EXPECT_LT(head, bios::kKeyboardBufferEnd);
}

// Sixteen slots hold fifteen words, because one stays free so that equal head and tail can only
// mean empty. Seventeen keys are typed here, so two are dropped.
TEST(KeyboardPath, FullBufferKeepsFifteenKeysAndBeeps) {
    BootedMachine pc;
    for (int i = 0; i < 16; ++i) type(pc.machine, {}, kA);
    type(pc.machine, {}, plain(scan_code::kB));  // b: dropped too
    // The limit of 20 in the loop ends it even if the buffer never reads as empty.
    int stored = 0;
    while (stored < 20 && read_key(pc, true)) ++stored;
    EXPECT_EQ(stored, 15);
    EXPECT_EQ(pc.machine.speaker.tones().size(), 2u) << "one beep for each key that did not fit";
}

TEST(ShiftStates, ModifiersSetFlagsWhileHeld) {
    BootedMachine pc;
    Machine& m = pc.machine;
    m.keyboard.press(kShift);
    m.keyboard.press(kRightCtrl);
    m.keyboard.press(kAlt);
    m.cpu.poll_interrupts();
    // Either Ctrl key sets the common Ctrl flag in this byte; which one is down has to be kept
    // elsewhere.
    EXPECT_EQ(pc.data8(bios::kShiftFlags),
              bios::shift::kLeftShift | bios::shift::kCtrl | bios::shift::kAlt);
    // The exact comparison also shows that Right Ctrl leaves no mark in this byte, which has a bit
    // for Left Alt.
    EXPECT_EQ(pc.data8(bios::kHeldFlags), bios::held::kLeftAlt);
    // Right Ctrl has its bit in the keyboard status byte, masked here because that byte holds
    // other states too.
    EXPECT_EQ(pc.data8(bios::kKeyboardStatus) & bios::status::kRightCtrl, bios::status::kRightCtrl);
    Registers& r = pc.call(kKeyboardService, ax_of(keyboard_service::kShiftFlagsEnhanced));
    EXPECT_EQ(r.al(), pc.data8(bios::kShiftFlags));
    // AH brings together what the BIOS keeps in two bytes: Right Ctrl from the status byte and
    // Left Alt from the held flags.
    EXPECT_EQ(r.ah(), keyboard_service::kRightCtrlDown | keyboard_service::kLeftAltDown);

    // Left Ctrl down and up again: Ctrl stays on while Right Ctrl is held.
    type(m, {}, kCtrl);
    // The release of one Ctrl must not clear the common flag blindly, or Ctrl would be lost while
    // the other key is still down.
    EXPECT_TRUE(pc.data8(bios::kShiftFlags) & bios::shift::kCtrl);
    m.keyboard.release(kRightCtrl);
    m.keyboard.release(kShift);
    m.keyboard.release(kAlt);
    m.cpu.poll_interrupts();
    EXPECT_EQ(pc.data8(bios::kShiftFlags), 0);
    EXPECT_EQ(pc.data8(bios::kHeldFlags), 0);
    EXPECT_EQ(pc.data8(bios::kKeyboardStatus) & bios::status::kRightCtrl, 0);
}

TEST(ShiftStates, LockKeysToggleOncePerPressAndShowWhileHeld) {
    BootedMachine pc;
    Machine& m = pc.machine;
    m.keyboard.press(kCapsLock);
    m.cpu.poll_interrupts();
    // The toggle happens when the key goes down, before any release.
    EXPECT_TRUE(pc.data8(bios::kShiftFlags) & bios::shift::kCapsLock);
    EXPECT_TRUE(pc.data8(bios::kHeldFlags) & bios::held::kCapsLock);
    m.keyboard.press(kCapsLock);  // typematic repeat: no second toggle
    m.cpu.poll_interrupts();
    EXPECT_TRUE(pc.data8(bios::kShiftFlags) & bios::shift::kCapsLock);
    m.keyboard.release(kCapsLock);
    m.cpu.poll_interrupts();
    EXPECT_TRUE(pc.data8(bios::kShiftFlags) & bios::shift::kCapsLock);
    // The release ends only the held flag; the lock state checked above stays as it was.
    EXPECT_FALSE(pc.data8(bios::kHeldFlags) & bios::held::kCapsLock);
    // A release has come in between, so this counts as a new press and turns the lock off.
    type(m, {}, kCapsLock);
    EXPECT_FALSE(pc.data8(bios::kShiftFlags) & bios::shift::kCapsLock);
    EXPECT_EQ(peek_key(m.memory), std::nullopt) << "lock keys store no key words";
}

TEST(ShiftStates, InsertTogglesAndIsStoredButNotWhenItTypesZero) {
    BootedMachine pc;
    Machine& m = pc.machine;
    // Without Num Lock keypad 0 is Insert, which both flips the Insert state and stores its word.
    type(m, {}, kKeypad0);
    EXPECT_TRUE(pc.data8(bios::kShiftFlags) & bios::shift::kInsert);
    EXPECT_EQ(read_key(pc, false), KeyWord{0x5200});

    m.keyboard.press(kGreyInsert);
    m.keyboard.press(kGreyInsert);  // a repeat is ignored altogether
    m.keyboard.release(kGreyInsert);
    m.cpu.poll_interrupts();
    // Insert was on, so one toggle turns it off. Had the repeat toggled as well, it would be on
    // again, and a second 52E0h would be waiting for the last read below.
    EXPECT_FALSE(pc.data8(bios::kShiftFlags) & bios::shift::kInsert);
    EXPECT_EQ(read_key(pc, true), KeyWord{0x52E0});
    EXPECT_EQ(read_key(pc, true), std::nullopt);

    // With Num Lock on the same key types '0' (30h), giving 5230h, and the Insert state stays off.
    type(m, {}, kNumLock);
    type(m, {}, kKeypad0);
    EXPECT_FALSE(pc.data8(bios::kShiftFlags) & bios::shift::kInsert);
    EXPECT_EQ(read_key(pc, false), KeyWord{0x5230});
}

TEST(ShiftStates, ExtendedPrefixIsKeptUntilTheNextByte) {
    BootedMachine pc;
    Machine& m = pc.machine;
    // The prefix arrives in an interrupt of its own and must be remembered for the first byte of
    // the next batch. Together they make E0 2A, E0 48, E0 C8 and E0 AA: the keyboard's Shift down,
    // grey Up down and up, Shift up. If the prefix were lost, 2Ah would count as the real Left
    // Shift.
    m.keyboard.send({0xE0});
    m.cpu.poll_interrupts();
    EXPECT_TRUE(pc.data8(bios::kKeyboardStatus) & bios::status::kLastE0);
    // The keyboard's own Shift around a grey key changes no shift state.
    m.keyboard.send({0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA});
    m.cpu.poll_interrupts();
    EXPECT_FALSE(pc.data8(bios::kKeyboardStatus) & bios::status::kLastE0);
    EXPECT_EQ(pc.data8(bios::kShiftFlags), 0);
    EXPECT_EQ(read_key(pc, true), KeyWord{0x48E0});
}

TEST(KeyService, StatusReturnsZeroFlagThroughRetf2AndKeepsOtherFlags) {
    BootedMachine pc;
    // A reference, so it follows the guard's count through both calls.
    const int& idles = pc.guard.count;
    Registers& regs = pc.machine.cpu.regs;

    // Empty buffer: ZF set, though the caller came with it clear.
    regs.flags = flag::kAlwaysOne | flag::kCarry | flag::kInterrupt;
    pc.call(kKeyboardService, ax_of(keyboard_service::kStatus));
    EXPECT_TRUE(regs.test(flag::kZero));
    EXPECT_TRUE(regs.test(flag::kCarry)) << "the caller's other flags come back";
    EXPECT_EQ(idles, 1) << "a status call that finds nothing is one idle point";

    // IF was set in the flags above, which lets the keyboard's interrupt in; the next line leaves
    // it clear.
    type(pc.machine, {}, kA);
    // Now ZF is set on entry, the reverse of the first call, so a clear ZF afterwards must come
    // from the service.
    regs.flags = flag::kAlwaysOne | flag::kZero | flag::kCarry;
    Registers& r = pc.call(kKeyboardService, ax_of(keyboard_service::kStatus));
    EXPECT_FALSE(r.test(flag::kZero));
    EXPECT_TRUE(r.test(flag::kCarry));
    EXPECT_EQ(r.ax, 0x1E61);
    // Finding a key passes no idle point, so the count stays at 1.
    EXPECT_EQ(idles, 1);
    EXPECT_EQ(peek_key(pc.machine.memory), KeyWord{0x1E61}) << "the status call leaves the key";
}

TEST(KeyService, ReadReturnsTheCallersFlags) {
    BootedMachine pc;
    type(pc.machine, {}, kA);
    Registers& regs = pc.machine.cpu.regs;
    // ZF is set although a key is waiting. Unlike the status call, the read reports nothing in ZF
    // and must hand it back as it came. The key is typed before this, since IF goes off here.
    regs.flags = flag::kAlwaysOne | flag::kZero | flag::kCarry;
    pc.call(kKeyboardService, ax_of(keyboard_service::kRead));
    EXPECT_TRUE(regs.test(flag::kZero));
    EXPECT_TRUE(regs.test(flag::kCarry));
    EXPECT_FALSE(regs.test(flag::kInterrupt)) << "the caller's IF, as an IRET would give it back";
}

TEST(KeyService, OldStatusDropsKeysItDoesNotKnow) {
    BootedMachine pc;
    type(pc.machine, {}, kF11);
    type(pc.machine, {kCtrl}, plain(scan_code::kTab));  // Ctrl Tab
    type(pc.machine, {}, kA);
    // The status call inside read_key() comes first and has to get past F11 (8500h) and Ctrl Tab
    // (9400h) to report the 'a' behind them.
    EXPECT_EQ(read_key(pc, false), KeyWord{0x1E61});
    EXPECT_EQ(peek_key(pc.machine.memory), std::nullopt);

    // This time no status call clears the way, so the read has to drop F11 by itself.
    type(pc.machine, {}, kF11);
    type(pc.machine, {}, kA);
    EXPECT_EQ(pc.call(kKeyboardService, 0).ax, 0x1E61) << "the blocking read skips F11 too";
}

TEST(KeyService, StoreAppendsAKeyWord) {
    BootedMachine pc;
    type(pc.machine, {}, kA);
    // The word to store goes in CX; AL comes back 0 if it went in and 1 if the buffer was full.
    EXPECT_EQ(pc.call(kKeyboardService, ax_of(keyboard_service::kStore), 0, 0x4800).al(), 0);
    EXPECT_EQ(read_key(pc, false), KeyWord{0x1E61});
    EXPECT_EQ(read_key(pc, false), KeyWord{0x4800});
    // The two reads emptied the buffer, so fifteen stores fill it exactly and the next one must
    // fail.
    for (int i = 0; i < 15; ++i)
        pc.call(kKeyboardService, ax_of(keyboard_service::kStore), 0, 0x1C0D);
    EXPECT_EQ(pc.call(kKeyboardService, ax_of(keyboard_service::kStore), 0, 0x1C0D).al(), 1)
        << "full";
}

TEST(SpecialKeys, AltAndKeypadDigitsTypeACharacterOnAltRelease) {
    BootedMachine pc;
    Machine& m = pc.machine;
    m.keyboard.press(kAlt);
    // Alt is already down, so it is not passed as a modifier: type() would release it after the
    // first digit and end the number there.
    type(m, {}, kKeypad6);
    type(m, {}, kKeypad5);
    EXPECT_EQ(peek_key(m.memory), std::nullopt) << "nothing until Alt comes up";
    m.keyboard.release(kAlt);
    m.cpu.poll_interrupts();
    // The digits 6 and 5 make 65, which is 41h or 'A'. The scan code byte is 0, as no single key
    // typed it.
    EXPECT_EQ(read_key(pc, false), KeyWord{0x0041});

    // 224 typed this way is a character, not a grey key's mark.
    m.keyboard.press(kAlt);
    // Down is 2 and Left is 4, so the number is 224 (E0h). With a scan code byte of 0 the old read
    // must leave that E0h alone, where it turns the one in 4BE0h into 00h.
    for (KeyCode digit : {plain(scan_code::kDown), plain(scan_code::kDown), plain(scan_code::kLeft)}) type(m, {}, digit);
    m.keyboard.release(kAlt);
    m.cpu.poll_interrupts();
    EXPECT_EQ(read_key(pc, false), KeyWord{0x00E0});
}

TEST(SpecialKeys, CtrlBreakFlushesTheBufferCallsInt1bAndStoresZero) {
    BootedMachine pc;
    Machine& m = pc.machine;
    int breaks = 0;
    m.cpu.set_vector(kBreakInterrupt, pc.code.add(
                                          "break handler", [&] { ++breaks; }, NativeExit::kIret));
    // Two words wait in the buffer, so that the reads after the break can tell a flush from an
    // added word.
    type(m, {}, kA);
    type(m, {}, kA);
    type(m, {kCtrl}, kPause);  // the Pause key with Ctrl is Break

    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(pc.data8(bios::kBreakFlag) & bios::kBreakSeen, bios::kBreakSeen);
    // The zero word comes first and alone: both 'a' words went before it was stored.
    EXPECT_EQ(read_key(pc, false), KeyWord{0x0000});
    EXPECT_EQ(read_key(pc, false), std::nullopt);

    type(m, {kCtrl}, plain(scan_code::kScrollLock));  // Ctrl Scroll Lock, the old keyboard's Break
    EXPECT_EQ(breaks, 2);
    // With Ctrl the key is Break only and must not toggle Scroll Lock as well.
    EXPECT_FALSE(pc.data8(bios::kShiftFlags) & bios::shift::kScrollLock);
}

TEST(SpecialKeys, PauseHoldsTheMachineUntilTheNextKeyWhichIsNotStored) {
    struct ResumeLater : IdleGuard {
        void step(Machine& machine) override {
            if (count == 100) {
                machine.keyboard.press(plain(scan_code::kB));  // b ends the pause
                machine.keyboard.release(plain(scan_code::kB));
            }
        }
    } resume;
    BootedMachine pc;
    pc.machine.set_idle_handler(&resume);
    pc.machine.keyboard.press(kPause);
    // This call returns only when the pause is over: INT 09h waits inside it, and the key pressed
    // at the hundredth idle point has to get through while that handler is still running.
    pc.machine.cpu.poll_interrupts();

    EXPECT_EQ(resume.count, 100) << "the machine waited inside INT 09h";
    // The pause flag has to be down again, or the machine would still count as paused.
    EXPECT_FALSE(pc.data8(bios::kHeldFlags) & bios::held::kPause);
    EXPECT_EQ(peek_key(pc.machine.memory), std::nullopt);
    type(pc.machine, {}, kA);
    EXPECT_EQ(read_key(pc, false), KeyWord{0x1E61}) << "keys are stored again afterwards";
}

TEST(SpecialKeys, CtrlAltDelSetsTheWarmBootFlag) {
    BootedMachine pc;
    type(pc.machine, {kCtrl, kAlt}, kKeypadDel);
    EXPECT_EQ(pc.data16(bios::kResetFlag), bios::kWarmBoot);
    // The Del that completes the combination is used up by it and leaves no key word.
    EXPECT_EQ(peek_key(pc.machine.memory), std::nullopt);
}

}  // namespace
}  // namespace pc

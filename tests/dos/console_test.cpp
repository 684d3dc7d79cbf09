// The console: buffered line input through INT 16h with INT 28h while DOS
// waits, the InDOS flag meanwhile, and echo.

#include "dos_fixture.h"

namespace dos_test {
namespace {

// Hooks INT 28h with a routine in the program's block that counts calls
// and notes the InDOS flag it sees; unhooks when it goes.
class IdleCounter {
public:
    IdleCounter(dos::Process& process, dos::Runtime& rt) : rt_(rt) {
        pc::FarPtr indos = rt.indos_address();
        pc::Memory& memory = process.machine().memory;
        previous_ = rt.get_vector(0x28);
        pc::FarPtr routine = process.code().add("idle counter", [this, &memory, indos] {
            ++calls;
            indos_seen = std::max(indos_seen, memory.read8(indos.linear()));
        }, pc::NativeExit::kIret);
        rt.set_vector(0x28, routine);
    }
    ~IdleCounter() { rt_.set_vector(0x28, previous_); }

    int calls = 0;
    uint8_t indos_seen = 0;

private:
    dos::Runtime& rt_;
    pc::FarPtr previous_;
};

TEST_F(DosTest, LineInputIssuesInt28WhileItWaitsAndEditsTheLine) {
    keys.hold = 40;
    keys.type("abx\bc\r");
    std::string line;
    int idle_calls = 0;
    uint8_t indos_seen = 0, indos_after = 0xFF;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        IdleCounter counter(p, rt);
        line = rt.read_line(20);
        idle_calls = counter.calls;
        indos_seen = counter.indos_seen;
        indos_after = p.machine().memory.read8(rt.indos_address().linear());
        return 0;
    });
    EXPECT_EQ(line, "abc");
    EXPECT_GE(idle_calls, 40);
    EXPECT_EQ(indos_seen, 1);  // DOS is inside 0Ah while it idles
    EXPECT_EQ(indos_after, 0);
    // Echo: the characters, the backspace taken back, and the CR only.
    EXPECT_EQ(all_console, "abx\b \bc\r");
    EXPECT_EQ(console, "");
    EXPECT_EQ(screen_row(0), "abc");
}

TEST_F(DosTest, LineInputStopsAtTheBufferSizeAndCancelsWithEscape) {
    keys.type("abcd\r");
    keys.type("xyz\x1b" "ok\r");
    std::string full, cancelled;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        full = rt.read_line(3);
        cancelled = rt.read_line(20);
        return 0;
    });
    EXPECT_EQ(full, "abc");
    EXPECT_EQ(cancelled, "ok");
    // The fourth character rang the bell; Escape showed a backslash and a new line.
    EXPECT_EQ(all_console, "abc\a\rxyz\\\r\nok\r");
}

TEST_F(DosTest, CharacterFunctionsAndHandleReadsOfTheConsole) {
    keys.type("k");
    keys.type("line\r");
    uint8_t key = 0;
    std::string from_handle;
    std::string dollar_output;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        key = rt.read_key();
        std::vector<uint8_t> buffer(32);
        dos::Result got = rt.read(dos::kStdin, buffer);
        from_handle.assign(buffer.begin(), buffer.begin() + got.value);
        pc::FarPtr text = p.data(p.near_alloc(16));
        p.machine().memory.write_string(text.linear(), "nine$ten");
        pc::Registers in;
        in.ax = 0x0900;
        in.ds = text.segment;
        in.dx = text.offset;
        rt.int21(in);
        in.ax = 0x0200;
        in.dx = '!';
        rt.int21(in);
        return 0;
    });
    EXPECT_EQ(key, 'k');
    EXPECT_EQ(from_handle, "line\r\n");
    EXPECT_EQ(console, "nine!");
}

TEST_F(DosTest, DirectConsoleInputReportsNoKeyWithTheZeroFlag) {
    bool zero_without_key = false, zero_with_key = true;
    uint8_t got = 0;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        pc::Registers in;
        in.ax = 0x0600;
        in.dx = 0xFF;
        zero_without_key = rt.int21(in).test(pc::flag::kZero);
        pc::store_key(p.machine().memory, pc::key_word(kTypedScan, 'q'));
        pc::Registers out = rt.int21(in);
        zero_with_key = out.test(pc::flag::kZero);
        got = out.al();
        return 0;
    });
    EXPECT_TRUE(zero_without_key);
    EXPECT_FALSE(zero_with_key);
    EXPECT_EQ(got, 'q');
}

}  // namespace
}  // namespace dos_test

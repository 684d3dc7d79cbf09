// The kernel in memory: what install leaves and what the first program finds.

#include "dos_fixture.h"

#include "dos/data_segment.h"

namespace dos_test {
namespace {

TEST_F(DosTest, InstallPutsTheKernelBelowTheChainAndTheChainOverConventionalMemory) {
    make_dos();
    machine.run([this] { dos->install(); });
    const pc::Memory& memory = machine.memory;

    // The DOS services are native routines in DOS's own segment.
    for (uint8_t vector : {0x20, 0x21, 0x28, 0x29})
        EXPECT_EQ(machine.cpu.vector(vector).segment, dos->data_segment()) << "vector " << int(vector);

    std::vector<dos::MemoryBlock> chain = dos->memory_blocks();
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].type, 'Z');
    EXPECT_EQ(chain[0].owner, 0);
    EXPECT_EQ(chain[0].segment() + chain[0].paragraphs, 0xA000);  // 640 KiB from the BIOS
    EXPECT_GT(pc::linear(dos->first_mcb(), 0), pc::linear(dos->data_segment(), dos::kDosCodeOffset));
    // The word before the list of lists names the first MCB.
    EXPECT_EQ(memory.read16(pc::linear(dos->data_segment(), dos::lol::kStart - 2)), dos->first_mcb());
}

TEST_F(DosTest, FirstProgramGetsItsOwnPspEnvironmentAndStandardHandles) {
    uint16_t psp = 0, environment = 0, parent = 0, top = 0, first_word = 0;
    std::vector<std::string> strings;
    std::string program_name;
    bool console_handles = false;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        const pc::Memory& memory = p.machine().memory;
        psp = rt.get_psp();
        first_word = memory.read16(pc::linear(psp, 0));
        environment = memory.read16(pc::linear(psp, 0x2C));
        parent = memory.read16(pc::linear(psp, 0x16));
        top = memory.read16(pc::linear(psp, 0x02));
        strings = rt.environment();
        program_name = p.argv()[0];
        console_handles = rt.is_console(dos::kStdin) && rt.is_console(dos::kStdout) && rt.is_console(dos::kStderr);
        return 0;
    });
    EXPECT_EQ(first_word, 0x20CD);  // INT 20h at PSP:0
    EXPECT_NE(parent, psp);  // the shell started it
    EXPECT_GT(top, psp);
    EXPECT_NE(environment, 0);
    EXPECT_EQ(program_name, "C:\\TEST.EXE");
    EXPECT_NE(std::find(strings.begin(), strings.end(), "COMSPEC=C:\\COMMAND.COM"), strings.end());
    EXPECT_NE(std::find(strings.begin(), strings.end(), "PATH=C:\\"), strings.end());
    EXPECT_NE(std::find(strings.begin(), strings.end(), "PROMPT=$p$g"), strings.end());
    EXPECT_TRUE(console_handles);
}

// Read byte by byte, as a C start-up finds argv[0]: the strings, the empty
// one that ends them, a word count of 1, then the full name.
TEST_F(DosTest, TheEnvironmentEndsWithACountOfOneAndTheProgramsFullName) {
    std::vector<uint8_t> bytes;
    run([&](dos::Process& p) {
        const pc::Memory& memory = p.machine().memory;
        uint16_t segment = memory.read16(pc::linear(p.psp(), 0x2C));
        for (uint16_t offset = 0; offset < 0x400; ++offset) bytes.push_back(memory.read8(pc::linear(segment, offset)));
        return 0;
    });
    std::string block(bytes.begin(), bytes.end());
    size_t end = block.find(std::string("\0\0", 2));
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(block.substr(0, end).find("COMSPEC=C:\\COMMAND.COM"), std::string::npos);
    EXPECT_EQ(block.substr(end + 2, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(block.substr(end + 4, 12), std::string("C:\\TEST.EXE\0", 12));
}

TEST_F(DosTest, ProgramOutputReachesTheObserverAndTheScreenThroughTheBiosTeletype) {
    run([](dos::Process& p) {
        dos::Runtime rt(p);
        rt.printf("one %d\ntwo", 2);
        return 0;
    });
    EXPECT_EQ(console, "one 2\r\ntwo");
    EXPECT_EQ(screen_row(0), "one 2");
    EXPECT_EQ(screen_row(1), "two");
}

}  // namespace
}  // namespace dos_test

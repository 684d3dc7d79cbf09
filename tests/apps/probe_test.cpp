// PROBE's command line and its one line of registers.

#include "apps/probe.h"

#include <gtest/gtest.h>

namespace apps {
namespace {

TEST(ProbeArguments, RegistersTextsAndTheBuffer) {
    // Numbers are hexadecimal, register names may be in either case, and blanks or tabs separate
    // the parts. The blank inside the quotes belongs to the text and must not split it.
    std::optional<ProbeCall> call =
        parse_probe("  61 ax=0001\tBX=ffff Es:Si=\"MY SET.YCF\" DS:DX=buffer DS:BX=\"\"  ");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->interrupt, 0x61);
    // Stops the test here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(call->values.size(), 2u);
    EXPECT_EQ(call->values[0].first, &pc::Registers::ax);
    EXPECT_EQ(call->values[0].second, 0x0001);
    EXPECT_EQ(call->values[1].first, &pc::Registers::bx);
    EXPECT_EQ(call->values[1].second, 0xFFFF);
    ASSERT_EQ(call->pointers.size(), 3u);
    EXPECT_TRUE(call->pointers[0].segment_is_es);
    EXPECT_EQ(call->pointers[0].offset, &pc::Registers::si);
    EXPECT_EQ(call->pointers[0].text, "MY SET.YCF");
    EXPECT_FALSE(call->pointers[1].segment_is_es);
    EXPECT_EQ(call->pointers[1].offset, &pc::Registers::dx);
    // No text stands for the word buffer, while "" in quotes is a text that happens to be empty.
    // The two must stay apart, because uses_buffer depends on it.
    EXPECT_FALSE(call->pointers[1].text);
    EXPECT_EQ(call->pointers[2].text, "");
    EXPECT_TRUE(call->uses_buffer());

    std::optional<ProbeCall> bare = parse_probe("5");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->interrupt, 5);
    EXPECT_TRUE(bare->values.empty());
    EXPECT_FALSE(bare->uses_buffer());
}

TEST(ProbeArguments, AnythingElseIsRefused) {
    // A value is one to four bare hexadecimal digits: a sign, a prefix or a suffix spoils the
    // whole line.
    const char* bad[] = {
        "",
        "   ",
        "xyz",
        "100",              // three digits: no interrupt number
        "21h",
        "21 AX=10000",      // five digits
        "21 AX=",
        "21 AX=-1",
        "21 AX=0x10",
        "21 AX",
        "21 AL=05",         // word registers only
        "21 SP=0000",
        "21 BP=0000",
        "21 IP=0000",
        "21 SS:SI=\"a\"",
        "21 DS:AX=\"a\"",
        "21 DS:DX=\"a",      // open quote
        "21 DS:DX=a\"b\"",
        "21 DS:DX=\"a\"b\"",
        "21 DS:DX=buffers",
        "21 DSDX=buffer",
        "21 DS:DX:SI=buffer",
        "21 AX=0001 extra",
    };
    // The quotes in the message make the empty and the blank command lines visible.
    for (const char* tail : bad) EXPECT_FALSE(parse_probe(tail)) << '"' << tail << '"';
}

TEST(ProbeResult, TheRegistersInOrderThenTheCarryAndTheBuffer) {
    pc::Registers regs;
    regs.ax = 0x6100;
    regs.bx = 0x00AB;
    regs.cx = 0xFFFF;
    regs.dx = 1;
    regs.si = 0x10;
    regs.di = 0xBEEF;
    regs.bp = 0x7777;  // not shown
    regs.ds = 0x0278;
    regs.es = 0x1000;
    // Values are padded to four capital digits, so 1 becomes 0001. Without a buffer text the line
    // ends at the carry flag.
    EXPECT_EQ(format_probe_result(regs, std::nullopt),
              "AX=6100 BX=00AB CX=FFFF DX=0001 SI=0010 DI=BEEF DS=0278 ES=1000 CF=0");
    regs.set(pc::flag::kCarry, true);
    EXPECT_EQ(format_probe_result(regs, "C:\\SUB"),
              "AX=6100 BX=00AB CX=FFFF DX=0001 SI=0010 DI=BEEF DS=0278 ES=1000 CF=1 "
              "buffer=\"C:\\SUB\"");
}

}  // namespace
}  // namespace apps

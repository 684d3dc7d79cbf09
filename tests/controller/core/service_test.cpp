// The service interrupt's calling protocol.

#include "controller/core/service.h"

#include <gtest/gtest.h>

#include <string>

#include "controller/core/resident.h"

namespace controller {
namespace {

// Drives service_handler directly with a register image, without an interrupt; the name is read
// through ES:SI, here 6000:0010.
class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() { regs.es = 0x6000; regs.si = 0x0010; }
    void name(const std::string& text) { machine.memory.write_string(pc::linear(regs.es, regs.si), text); }

    pc::Machine machine;
    pc::CodeArea code{machine.natives, pc::FarPtr{0x5000, 0x8000}, 0x100};
    Resident resident{machine, code, 0x5000, 0x4FF0};
    shared::InterruptRegisters regs{};
};

// Shared by the tests, so one that expects no call must clear it first.
std::string last_name;
uint8_t record_name(Resident&, const char* name) {
    last_name = name;
    return 1;
}

TEST_F(ServiceTest, DispatchesOnAlAndReturnsTheResultWithAhZero) {
    // Slot 0 answers function 1, so AL is one more than the index.
    resident.service.functions[0] = record_name;
    name("MYSET.YCF");
    regs.ax = 0x0001;
    service_handler(resident, regs);
    EXPECT_EQ(regs.ax, 0x0001);
    EXPECT_EQ(last_name, "MYSET.YCF");
}

TEST_F(ServiceTest, UnknownOrEmptyFunctionsAnswerTwo) {
    name("X");
    // AL is 5, 0 and 2: no such function, or a slot left empty. AH, 12h in the last, plays no
    // part.
    for (uint16_t ax : {uint16_t{0x0005}, uint16_t{0x0000}, uint16_t{0x1202}}) {
        regs.ax = ax;
        service_handler(resident, regs);
        EXPECT_EQ(regs.ax, 0x0002) << ax;
    }
}

TEST_F(ServiceTest, NameLongerThanSeventySevenIsRefusedWhole) {
    last_name.clear();
    resident.service.functions[0] = record_name;
    name(std::string(77, 'A'));
    regs.ax = 0x0001;
    service_handler(resident, regs);
    EXPECT_EQ(last_name, std::string(77, 'A'));

    last_name.clear();
    // One character over the limit: the answer is 2 and the function is not called, so no
    // shortened name gets through.
    name(std::string(78, 'B'));
    regs.ax = 0x0001;
    service_handler(resident, regs);
    EXPECT_EQ(regs.ax, 0x0002);
    EXPECT_TRUE(last_name.empty());
}

}  // namespace
}  // namespace controller

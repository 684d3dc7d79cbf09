// YAROLOAD on the BIOS and the virtual DOS with the speech controller
// resident: the service interrupt it issues reaches the resident's service
// functions with the function number and the file name.

#include "loader/yaroload_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/core/resident.h"
#include "controller/core/speech_controller.h"
#include "dos/runtime.h"
#include "loader/loader.h"
#include "synth/synthesizer.h"
#include "tests/dos/dos_fixture.h"

namespace loader {
namespace {

using dos_test::DosTest;

// Stands in for a service function: says on the console what it was given
// (through DOS, as the real loaders report their errors) and answers
// `Result`, which YAROLOAD must not look at.
template <uint8_t Function, uint8_t Result>
uint8_t record_call(controller::Resident& resident, const char* name) {
    dos::Runtime runtime(*resident.process);
    runtime.printf("<%u %s>", Function, name);
    return Result;
}

class YaroloadTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        make_dos();
        dos->programs().add("DECTLK", [this] {
            auto program = std::make_unique<controller::SpeechController>();
            controller_program = program.get();
            return program;
        });
        dos->programs().add("YAROLOAD", make_yaroload);
        dos::install_stubs(drive, {{"DECTLK.EXE", "DECTLK"}, {"YAROLOAD.EXE", "YAROLOAD"}});
    }

    // Installs the speech controller with its load functions recording, then
    // runs YAROLOAD once for each argument list; returns their exit codes.
    // `taken` vectors belong to some other program before the install.
    std::vector<int> load(const std::vector<std::vector<std::string>>& runs, const std::vector<uint8_t>& taken = {}) {
        std::vector<int> exit_codes;
        run([&](dos::Process& process) {
            dos::Runtime runtime(process);
            for (uint8_t vector : taken) runtime.set_vector(vector, pc::FarPtr{0x0070, 0x0010});
            runtime.spawn("DECTLK", {});
            controller::ServiceState& service = controller_program->resident()->service;
            service.functions[0] = record_call<1, shared::kServiceNotConfiguration>;
            service.functions[1] = record_call<2, shared::kServiceDone>;
            service.functions[2] = record_call<3, shared::kServiceDone>;
            service.functions[3] = record_call<4, shared::kServiceDone>;
            console.clear();
            for (const auto& args : runs) exit_codes.push_back(static_cast<int>(runtime.spawn("YAROLOAD", args).value));
            return 0;
        });
        return exit_codes;
    }

    synth::Synthesizer synthesizer{machine, 1};
    controller::SpeechController* controller_program = nullptr;
};

TEST_F(YaroloadTest, HandsEachFoundNameToTheResidentsService) {
    write_host("MYSET.YCF", "x");
    write_host("WORDS.YDF", "x");
    write_host("A.XCX", "x");
    const std::vector<int> exit_codes = load({{"MYSET"}, {"words"}, {"a.xcx", "WORDS.YDF"}});
    EXPECT_EQ(console, "<1 MYSET.ycf><3 words.ydf><1 a.xcx><3 WORDS.YDF>")
        << "the service's answer 1 to a configuration gives no message";
    EXPECT_EQ(exit_codes, (std::vector<int>{kExitHandedOver, kExitHandedOver, kExitHandedOver}));
}

TEST_F(YaroloadTest, RefusedNamesReachNoServiceFunction) {
    write_host("A.YCF", "x");
    write_host("B.YCF", "x");
    write_host("NOTES.TXT", "x");
    // A directory is no normal file.
    std::filesystem::create_directories(drive / "SETS.YCF");
    const std::vector<int> exit_codes =
        load({{"MISSING.YDF"}, {"A.YCF", "B.YCF"}, {"NOTES.TXT"}, {"SETS.YCF"}, {"A.YCF", "B.YCF", "C.YCF"}, {}});
    EXPECT_EQ(console,
              "\r\nFile not found\r\n"
              "<1 A.YCF>\r\nmultiple yaro configuration files\r\n"
              "\r\nFile not found\r\n"
              "\r\nFile not found\r\n");
    EXPECT_EQ(exit_codes,
              (std::vector<int>{kExitNameRefused, kExitNameRefused, kExitNameRefused, kExitNameRefused, kExitUsage,
                                kExitUsage}));
}

TEST_F(YaroloadTest, FindsTheServiceOn68hThroughTheVideoHook) {
    write_host("MYSET.YDF", "x");
    std::vector<uint8_t> taken;
    for (uint8_t vector = 0x61; vector <= 0x67; ++vector) taken.push_back(vector);
    const std::vector<int> exit_codes = load({{"MYSET"}}, taken);
    ASSERT_FALSE(shared::hook_find(machine.memory, machine.cpu.vector(0x68), shared::kIdentService).is_null());
    EXPECT_EQ(console, "<3 MYSET.ydf>");
    EXPECT_EQ(exit_codes, (std::vector<int>{kExitHandedOver}));
}

TEST_F(YaroloadTest, WithoutTheResidentSaysSoAndEndsWithOne) {
    write_host("MYSET.YCF", "x");
    int exit_code = -1;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        exit_code = static_cast<int>(runtime.spawn("YAROLOAD", {"MYSET"}).value);
        return 0;
    });
    EXPECT_EQ(console, "\r\nYARO NOT LOADED\r\n");
    EXPECT_EQ(exit_code, kExitNotLoaded);
    EXPECT_TRUE(dos->chain_valid());
}

}  // namespace
}  // namespace loader

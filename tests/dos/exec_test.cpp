// Exec: arguments through the command tail, exit codes, what a child
// inherits, and what its end gives back.

#include "dos_fixture.h"

#include "dos/psp.h"

namespace dos_test {
namespace {

// Registers small programs, lets one start another through the DOS runtime, and compares what the
// child saw and what the parent got back. Children are added before run boots the shell, since the
// boot lasts until the shell's only command has ended. Parent and child lambdas write into locals
// of the test by reference, and the test reads these once the machine has stopped. Mismatches met
// inside a program are mostly kept as text or error codes and asserted outside it.
struct ChildView {
    std::vector<std::string> argv;
    uint16_t psp = 0, parent = 0, environment = 0, top = 0;
    std::string tail;
    std::string environment_name;
    std::optional<std::string> comspec;
    uint8_t indos = 0xFF;
};

// Each argument list makes one spawn, and the child's view is compared with what the parent
// passed. The exit code carries the argument count as argc * 10 + 1: an empty list leaves just the
// program name and gives 11, three arguments give 41.
TEST_F(DosTest, ExecPassesArgumentsAsTheCRuntimeSplitsThemAndReturnsTheExitCode) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"F", "F", "F"},
        {"one", "two words", ""},
        {"\x01", "", "3"},  // a control character and an empty argument, as the launcher passes them
        {"quote\"inside", "tab\there"},
    };
    ChildView child;
    add_program("CHILD", [&](dos::Process& p) {
        dos::Runtime rt(p);
        child.argv = p.argv();
        child.psp = rt.get_psp();
        const pc::Memory& memory = p.machine().memory;
        // The parent, the top of memory and the tail are read straight from the PSP's bytes in
        // memory, so the test checks the block itself and not the runtime's idea of it.
        child.parent = memory.read16(pc::linear(child.psp, dos::psp::kParent));
        child.environment = p.environment();
        child.top = memory.read16(pc::linear(child.psp, dos::psp::kTopOfMemory));
        // The tail is a length byte followed by that many characters, hence the text is read from
        // kTail + 1.
        uint8_t length = memory.read8(pc::linear(child.psp, dos::psp::kTail));
        child.tail = memory.read_string(pc::linear(child.psp, dos::psp::kTail + 1), length);
        child.environment_name = dos::environment::read_program_name(memory, child.environment);
        child.comspec = rt.getenv("comspec");
        child.indos = memory.read8(rt.indos_address().linear());
        return static_cast<int>(p.argc() * 10 + 1);
    });
    std::vector<std::string> failures;
    uint16_t parent_psp = 0;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        parent_psp = rt.get_psp();
        for (const auto& args : cases) {
            // Cleared for each case, so a child that never ran cannot pass with the values the
            // previous one left.
            child = {};
            dos::Result result = rt.spawn("CHILD", args);
            // The child's first argument is the full path of its stub, although the parent asked
            // for plain CHILD.
            std::vector<std::string> expected{"C:\\CHILD.EXE"};
            expected.insert(expected.end(), args.begin(), args.end());
            if (!result.ok()) failures.push_back("spawn failed: " + std::to_string(result.error));
            if (child.argv != expected) failures.push_back("argv: " + ::testing::PrintToString(child.argv));
            if (child.tail != dos::Runtime::build_tail(args)) failures.push_back("tail: " + child.tail);
            if (result.value != expected.size() * 10 + 1) failures.push_back("exit code " + std::to_string(result.value));
            // Function 4Dh reports on the child that ended last, so it is asked before the next
            // case spawns another one.
            dos::ExitStatus status = rt.exit_status();
            if (status.code != result.value || status.how != dos::Termination::kNormal) failures.push_back("4Dh");
        }
        return 0;
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    // From here on the view is that of the last case, since every turn of the loop overwrote the
    // one before.
    EXPECT_EQ(child.parent, parent_psp);
    EXPECT_GT(child.top, child.psp);
    EXPECT_EQ(child.environment_name, "C:\\CHILD.EXE");
    EXPECT_EQ(child.comspec, "C:\\COMMAND.COM");
    // DOS has returned from the parent's exec when the child starts.
    EXPECT_EQ(child.indos, 0);
}

// The child ends with six calls of nest still active, from depth 5 down to 0. Exit has to abandon
// all of them and bring the parent back with the stack, data segment, PSP and DTA it had before.
TEST_F(DosTest, ExitFromDeepInsideAChildUnwindsToItsParent) {
    bool after_exit = false;
    add_program("QUITTER", [&](dos::Process& p) {
        dos::Runtime rt(p);
        std::function<void(int)> nest = [&](int depth) {
            // The recursion has no other way to stop: if exit returned, nest would go on with
            // depth -1.
            if (depth == 0) rt.exit(42);
            nest(depth - 1);
        };
        nest(5);
        after_exit = true;
        return 0;
    });
    dos::Result result;
    pc::Registers before{}, after{};
    uint16_t psp_before = 0, psp_after = 0;
    pc::FarPtr dta_before{}, dta_after{};
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        // The parent picks a DTA of its own, so the later comparison shows that this very address
        // came back and not just a default one.
        rt.set_dta(p.data(p.near_alloc(0x80)));
        psp_before = rt.get_psp();
        dta_before = rt.get_dta();
        // A copy of the registers just before the spawn. Only SS, SP and DS are compared with it
        // afterwards.
        before = p.machine().cpu.regs;
        result = rt.spawn("QUITTER", {});
        after = p.machine().cpu.regs;
        psp_after = rt.get_psp();
        dta_after = rt.get_dta();
        return 0;
    });
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.value, 42u);
    EXPECT_FALSE(after_exit);
    EXPECT_EQ(psp_after, psp_before);
    EXPECT_EQ(dta_after, dta_before);
    EXPECT_EQ(after.ss, before.ss);
    EXPECT_EQ(after.sp, before.sp);
    EXPECT_EQ(after.ds, before.ds);
}

TEST_F(DosTest, ChildInheritsOpenHandlesAndItsEndClosesItsOwn) {
    write_host("SHARED.TXT", "abcdef");
    std::string read_by_child;
    add_program("LEAKER", [&](dos::Process& p) {
        dos::Runtime rt(p);
        // Fill the child's handle table and never close anything.
        while (rt.open("SHARED.TXT", dos::Access::kRead).ok()) {
        }
        return 0;
    });
    add_program("READER", [&](dos::Process& p) {
        dos::Runtime rt(p);
        // The parent passes the handle number as text. It stands at index 1, after the program's
        // own path.
        uint16_t handle = static_cast<uint16_t>(std::stoi(p.argv()[1]));
        std::vector<uint8_t> buffer(3);
        dos::Result got = rt.read(handle, buffer);
        read_by_child.assign(buffer.begin(), buffer.begin() + got.value);
        return 0;
    });
    std::vector<uint16_t> opened_after;
    std::string read_after_child;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        // Leaked handles would fill the system file table after a few runs.
        for (int run = 0; run < 4; ++run) rt.spawn("LEAKER", {});
        dos::Result handle = rt.open("SHARED.TXT", dos::Access::kRead);
        opened_after.push_back(static_cast<uint16_t>(handle.value));
        // The child reads through the inherited handle: the file position is shared.
        rt.spawn("READER", {std::to_string(handle.value)});
        std::vector<uint8_t> buffer(3);
        dos::Result got = rt.read(static_cast<uint16_t>(handle.value), buffer);
        read_after_child.assign(buffer.begin(), buffer.begin() + got.value);
        return 0;
    });
    ASSERT_EQ(opened_after.size(), 1u);
    // Handles 0 to 4 are the standard ones, so 5 is the first free entry of the parent's table
    // after four children ran out of handles.
    EXPECT_EQ(opened_after[0], 5);
    // The six bytes are read in two halves: the child takes "abc" and moves the shared position to
    // 3, so the parent's read goes on with "def".
    EXPECT_EQ(read_by_child, "abc");
    EXPECT_EQ(read_after_child, "def");
}

TEST_F(DosTest, ExecRefusesWhatIsNotAProgramWithDosErrors) {
    // The MZ signature alone is not enough: the file exists but holds no stub, which has to give a
    // format error and not a missing file.
    write_host("TEXT.EXE", "MZ this is not a stub");
    dos::install_stubs(drive, {{"GHOST.EXE", "NOBODY"}});
    struct Case {
        std::string name;
        uint16_t error;
    };
    const std::vector<Case> cases = {
        {"C:\\MISSING.EXE", dos::error::kFileNotFound},
        {"C:\\NODIR\\X.EXE", dos::error::kPathNotFound},
        {"C:\\TEXT.EXE", dos::error::kBadFormat},
        {"C:\\GHOST.EXE", dos::error::kBadFormat},  // a stub naming no registered program
    };
    std::vector<uint16_t> errors;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        for (const Case& c : cases) errors.push_back(rt.exec_tail(c.name, "").error);
        return 0;
    });
    // Stops the test here if a call is missing, because the loop below indexes errors by the
    // position of the case.
    ASSERT_EQ(errors.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(errors[i], cases[i].error) << cases[i].name;
}

// Runs the same launcher twice with the tool in C:\BIN: first with a PATH that does not name the
// directory, then with one that does.
TEST_F(DosTest, SpawnSearchesThePathAndReplacingRunsTheChildThenEndsWithItsCode) {
    write_host("BIN/.keep", "");
    add_program("TOOL", [](dos::Process&) { return 9; });
    // The tool lives only in C:\BIN, which PATH names.
    std::filesystem::rename(drive / "TOOL.EXE", drive / "BIN" / "TOOL.EXE");
    add_program("LAUNCH", [](dos::Process& p) {
        dos::Runtime rt(p);
        rt.exec("TOOL", {"x"});
        return 99;  // only when the tool cannot run
    });
    std::optional<std::string> found;
    dos::Result launched;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        found = rt.search_path("tool");
        launched = rt.spawn("LAUNCH", {});
        return 0;
    });
    EXPECT_EQ(found, std::nullopt);  // PATH is C:\ only
    EXPECT_EQ(launched.value, 99u);

    // The old kernel goes before the new one is built on the same machine; a plain assignment
    // would construct the second while the first still existed.
    dos = nullptr;
    make_dos();
    dos->options().path = "C:\\;C:\\BIN";
    // Programs are registered with a kernel, so both have to be added again. This also puts a new
    // TOOL.EXE into the root, which must be moved once more or the search would find it there.
    add_program("TOOL", [](dos::Process&) { return 9; });
    std::filesystem::rename(drive / "TOOL.EXE", drive / "BIN" / "TOOL.EXE");
    add_program("LAUNCH", [](dos::Process& p) {
        dos::Runtime rt(p);
        rt.exec("TOOL", {"x"});
        return 99;
    });
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        found = rt.search_path("tool");
        launched = rt.spawn("LAUNCH", {});
        return 0;
    });
    EXPECT_EQ(found, "C:\\BIN\\TOOL.EXE");
    // A successful exec does not come back to the launcher, so its 99 is never returned and the
    // parent receives the tool's 9.
    EXPECT_EQ(launched.value, 9u);
}

}  // namespace
}  // namespace dos_test

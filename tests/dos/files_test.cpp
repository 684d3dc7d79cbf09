// Files on drive C:: names, handles, directory search and confinement to
// the host directory.

#include "dos_fixture.h"

#include <sys/stat.h>
#include <utime.h>

namespace dos_test {
namespace {

// `count` has to be the length the read reported: the buffer stays 64 bytes long and keeps older
// bytes past that point. It must not exceed the size of `bytes`.
std::string text_of(const std::vector<uint8_t>& bytes, size_t count) {
    return std::string(bytes.begin(), bytes.begin() + static_cast<long>(count));
}

// One script in which the steps lean on each other: seeks and writes share a single file position,
// and the later checks need the contents and attributes left by the earlier ones. Inserting or
// moving a step changes the numbers expected after it.
TEST_F(DosTest, HandleFunctionsReadWriteSeekTruncateAndRename) {
    write_host("lower.txt", "from the host");
    std::vector<std::string> failures;
    // Failed steps are collected by name and the script goes on, so one run shows them together.
    // The program's lambda returns int, which rules out ASSERT macros inside it, as they return
    // without a value.
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures.push_back(what);
    };
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        // Host names are matched without regard to case.
        dos::Result lower = rt.open("LOWER.TXT", dos::Access::kRead);
        check(lower.ok(), "open a lower-case host file");
        std::vector<uint8_t> buffer(64);
        // The read asks for 64 bytes and gets the 13 the file holds. `text_of` takes the buffer by
        // reference and runs after the read, so it sees the new bytes.
        check(text_of(buffer, rt.read(static_cast<uint16_t>(lower.value), buffer).value) == "from the host", "read it");
        rt.close(static_cast<uint16_t>(lower.value));

        dos::Result made = rt.create("sub.dat");
        auto handle = static_cast<uint16_t>(made.value);
        check(made.ok(), "create");
        check(rt.write(handle, std::string_view("0123456789")).value == 10, "write");
        check(rt.seek(handle, 3, dos::Origin::kStart).value == 3, "seek from the start");
        // Written at offset 3, the two bytes replace "34" and the file keeps its length of 10:
        // 0123456789 becomes 012ab56789.
        check(rt.write(handle, std::string_view("ab")).value == 2, "overwrite");
        // Counted back from the end of a 10-byte file, -2 gives offset 8; the result is the new
        // position from the start.
        check(rt.seek(handle, -2, dos::Origin::kEnd).value == 8, "seek from the end");
        check(rt.seek(handle, 0, dos::Origin::kStart).ok(), "rewind");
        check(text_of(buffer, rt.read(handle, buffer).value) == "012ab56789", "read back");
        check(rt.seek(handle, 4, dos::Origin::kStart).ok(), "seek to 4");
        // A write of zero bytes cuts the file at the current position, here 4, so the seek to the
        // end that follows reports 4 instead of 10.
        check(rt.write(handle, std::string_view()).ok(), "a write of nothing truncates");
        check(rt.seek(handle, 0, dos::Origin::kEnd).value == 4, "the size is 4");
        check(rt.close(handle).ok(), "close");

        check(rt.rename("SUB.DAT", "renamed.dat").ok(), "rename");
        check(!rt.open("SUB.DAT", dos::Access::kRead).ok(), "old name gone");
        check(rt.set_attributes("RENAMED.DAT", dos::attribute::kReadOnly).ok(), "set read-only");
        // The archive bit shows up although the call above set read-only alone: it stays with a
        // file that has been created and written.
        check(rt.get_attributes("RENAMED.DAT").value == (dos::attribute::kReadOnly | dos::attribute::kArchive), "read-only shown");
        check(rt.open("RENAMED.DAT", dos::Access::kWrite).error == dos::error::kAccessDenied, "no writing a read-only file");
        check(rt.remove("RENAMED.DAT").error == dos::error::kAccessDenied, "no deleting a read-only file");
        // Read-only blocks deletion as well as opening for writing, so the attribute has to go
        // before the remove below can succeed.
        check(rt.set_attributes("RENAMED.DAT", 0).ok(), "clear read-only");
        check(rt.remove("RENAMED.DAT").ok(), "delete");
        return 0;
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    // New names are upper case on the host; the renamed file is gone.
    EXPECT_FALSE(fs::exists(drive / "sub.dat"));
    // Both spellings are looked up because the host may tell case apart: neither the name as the
    // program typed it nor its upper-case form may remain after the rename.
    EXPECT_FALSE(fs::exists(drive / "SUB.DAT"));
    EXPECT_FALSE(fs::exists(drive / "RENAMED.DAT"));
}

// The program gives lower-case names and the host side is checked for upper-case ones. `found`
// lives outside the lambda so that the directory entry can be compared after the machine has
// stopped.
TEST_F(DosTest, CreatedFilesGetUpperCaseHostNamesAndDosClockStamps) {
    dos::FindData found;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        rt.make_directory("newdir");
        dos::Result made = rt.create("newdir\\note.txt");
        rt.write(static_cast<uint16_t>(made.value), std::string_view("hi"));
        rt.close(static_cast<uint16_t>(made.value));
        // The search comes after the close, so the entry describes the finished file.
        rt.find_first("NEWDIR\\NOTE.TXT", 0, found);
        return 0;
    });
    EXPECT_TRUE(fs::is_directory(drive / "NEWDIR"));
    EXPECT_EQ(read_host("NEWDIR/NOTE.TXT"), "hi");
    // DOS's clock starts at 1990-01-01 00:00 and moved only a few ticks.
    EXPECT_EQ(found.date, ((1990 - 1980) << 9) | (1 << 5) | 1);
    // DOS packs the time with seconds in steps of two, so a few ticks of about 55 ms after
    // midnight still give 0.
    EXPECT_EQ(found.time, 0);
}

// Walks down into SUB\DEEP and back, checking at each stage which error blocks a removal. The
// relative names depend on the current directory reached by the step before.
TEST_F(DosTest, DirectoryAndCurrentDirectoryFunctions) {
    write_host("SUB/DEEP/FILE.TXT", "x");
    std::vector<std::string> failures;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures.push_back(what);
    };
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        check(rt.current_directory() == "C:\\", "starts at the root");
        check(rt.change_directory("sub\\deep").ok(), "cd sub\\deep");
        check(rt.current_directory() == "C:\\SUB\\DEEP", "current directory shown upper case");
        check(rt.open("FILE.TXT", dos::Access::kRead).ok(), "relative names from there");
        check(rt.change_directory("..").ok() && rt.current_directory() == "C:\\SUB", "cd ..");
        // Tried from SUB, so the refusal comes from FILE.TXT still being in DEEP and not from DEEP
        // being current.
        check(rt.remove_directory("DEEP").error == dos::error::kAccessDenied, "rd of a directory with files");
        check(rt.change_directory("DEEP").ok(), "back in");
        // DEEP is now current and still holds a file, so this also fixes the order of the checks:
        // the current-directory error wins over access denied.
        check(rt.remove_directory("\\SUB\\DEEP").error == dos::error::kRemoveCurrentDirectory, "rd of the current directory");
        check(rt.change_directory("\\").ok(), "cd \\");
        // A failed change must leave the root current, because the names below starting with SUB
        // are relative to it.
        check(rt.change_directory("NOWHERE").error == dos::error::kPathNotFound, "cd to nothing");
        // The directory can be removed once it is neither current nor occupied, so this delete has
        // to come before the rd.
        check(rt.remove("SUB\\DEEP\\FILE.TXT").ok(), "delete the file");
        check(rt.remove_directory("SUB\\DEEP").ok(), "rd");
        check(rt.remove("SUB").error == dos::error::kAccessDenied, "41h on a directory");
        return 0;
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    EXPECT_FALSE(fs::exists(drive / "SUB" / "DEEP"));
}

TEST_F(DosTest, ADirectoryPathIsAtMostSixtyThreeCharacters) {
    // Thirty-one levels of D take 61 characters; one more letter is 63.
    std::string deepest;
    // Thirty-one letters and thirty separators make 61 characters; the path starts without a
    // backslash.
    for (int level = 0; level < 31; ++level) deepest += level ? "\\D" : "D";
    dos::HostDrive host(drive);
    // Writing creates the missing directories, and the program below relies on those 31 levels
    // being there. The limit applies to the directory part alone: with the file name the path has
    // 70 characters and is still accepted.
    EXPECT_TRUE(host.write_file(deepest + "\\FILE.TXT", "x"));
    // Adding \EE makes the directory 64 characters long, one over the limit.
    EXPECT_FALSE(host.write_file(deepest + "\\EE\\FILE.TXT", "x"));
    std::string three_thousand;
    // Far beyond the limit, at 6000 characters: parsing has to flag the length, and the write has
    // to fail with an ordinary false.
    for (int level = 0; level < 3000; ++level) three_thousand += "D\\";
    EXPECT_TRUE(dos::parse_dos_path(three_thousand + "F.TXT", "\\").too_long);
    EXPECT_FALSE(host.write_file(three_thousand + "F.TXT", "x"));
    std::vector<uint16_t> errors;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        // This creates the 63-character directory that the open and the change of directory below
        // need.
        errors.push_back(rt.make_directory(deepest + "\\E").error);
        errors.push_back(rt.make_directory(deepest + "\\EE").error);
        // The two opens differ by one letter but not in their error: in \E the directory exists
        // and the file is missing, while \EE is too long to be a path at all.
        errors.push_back(rt.open(deepest + "\\E\\FILE.TXT", dos::Access::kRead).error);
        errors.push_back(rt.open(deepest + "\\EE\\FILE.TXT", dos::Access::kRead).error);
        errors.push_back(rt.change_directory(deepest + "\\E").error);
        return 0;
    });
    // In order: md of 63 characters, md of 64, open in each of the two, and cd to the one of 63.
    EXPECT_EQ(errors, (std::vector<uint16_t>{0, dos::error::kPathNotFound,
                                             dos::error::kFileNotFound, dos::error::kPathNotFound,
                                             0}));
}

// Sets access and modification time alike, in whole seconds since 1970 UTC, so that a test can
// expect a fixed date and time stamp.
void set_mtime(const fs::path& path, std::time_t when) {
    struct utimbuf times {when, when};
    ::utime(path.c_str(), &times);
}

// Runs each pattern through find_first and find_next until an error ends it, and compares the
// names in order as well as the first error. Expected names are sorted and in upper case, whatever
// the host's own order and spelling. TEST.EXE appears because `run` puts a stub for the test
// program on the drive.
TEST_F(DosTest, FindFirstAndNextFillTheDtaAsDosDoes) {
    write_host("readme.txt", "12345");
    write_host("DATA.TXT", "abc");
    write_host("NOEXT", "");
    write_host("SUB/INNER.TXT", "inner");
    // No case below lists this name: a host file whose name does not fit 8.3 must stay hidden,
    // even from *.*.
    write_host("Long_File_Name.text", "not an 8.3 name");
    set_mtime(drive / "readme.txt", 706449330);  // 1992-05-21 11:55:30 UTC
    // `error` is what find_first returns; where it is not 0, `names` is empty.
    struct Case {
        std::string pattern;
        uint8_t attributes;
        std::vector<std::string> names;
        uint16_t error;
    };
    // The patterns follow DOS and not a host shell: "*" has no extension part and so finds NOEXT
    // alone, while "*.*" also matches names without an extension. Asking for directories adds them
    // to the ordinary files, and in a subdirectory that includes "." and "..".
    const std::vector<Case> cases = {
        {"*.*", 0, {"DATA.TXT", "NOEXT", "README.TXT", "TEST.EXE"}, 0},
        {"*.*", dos::attribute::kDirectory, {"DATA.TXT", "NOEXT", "README.TXT", "SUB", "TEST.EXE"}, 0},
        {"*.TXT", 0, {"DATA.TXT", "README.TXT"}, 0},
        {"?EAD*.*", 0, {"README.TXT"}, 0},
        {"*", 0, {"NOEXT"}, 0},
        {"noext", 0, {"NOEXT"}, 0},
        {"SUB\\*.*", dos::attribute::kDirectory, {".", "..", "INNER.TXT"}, 0},
        {"SUB", 0, {}, dos::error::kFileNotFound},  // a directory is found only when asked for
        {"NOSUCH.*", 0, {}, dos::error::kFileNotFound},
        {"MISSING\\*.*", 0, {}, dos::error::kPathNotFound},
    };
    // Sized in advance and filled by index, so a case whose search fails keeps an empty list in
    // its own place.
    std::vector<std::vector<std::string>> found(cases.size());
    std::vector<uint16_t> errors(cases.size());
    uint16_t after_last = 0;
    dos::FindData readme;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        for (size_t i = 0; i < cases.size(); ++i) {
            dos::FindData entry;
            dos::Result result = rt.find_first(cases[i].pattern, cases[i].attributes, entry);
            errors[i] = result.error;
            // Without a successful find_first there is no search to continue, so the loop below is
            // skipped.
            if (!result.ok()) continue;
            do {
                found[i].push_back(entry.name);
                // Several patterns find this file; whichever match comes last is kept, and they
                // all describe the same host file.
                if (entry.name == "README.TXT") readme = entry;
            } while ((result = rt.find_next(entry)).ok());
            // The loop has just ended on a failed find_next, so `result` holds the code that ended
            // it. Keeping it for the first case is enough for the check of the end of a search.
            if (i == 0) after_last = result.error;
        }
        return 0;
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(errors[i], cases[i].error) << cases[i].pattern;
        EXPECT_EQ(found[i], cases[i].names) << cases[i].pattern;
    }
    EXPECT_EQ(after_last, dos::error::kNoMoreFiles);
    EXPECT_EQ(readme.size, 5u);
    EXPECT_EQ(readme.attributes, dos::attribute::kArchive);
    // Year since 1980, month and day packed into one word: 12 * 512 + 5 * 32 + 21 = 6325.
    EXPECT_EQ(readme.date, ((1992 - 1980) << 9) | (5 << 5) | 21);
    // Seconds are stored halved, so 30 becomes 15: 11 * 2048 + 55 * 32 + 15 = 24303. The hour
    // expected is the UTC one.
    EXPECT_EQ(readme.time, (11 << 11) | (55 << 5) | (30 / 2));
}

// Interleaves two searches by switching the DTA between calls. find_next has no argument that
// names a search, so the DTA in force decides which one continues.
TEST_F(DosTest, SearchesInDifferentDtasGoOnIndependently) {
    for (const char* name : {"A1.TXT", "A2.TXT", "A3.TXT", "B1.DAT", "B2.DAT"}) write_host(name, "");
    std::string order;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        // Two separate areas of 128 bytes in the program's data segment; if they overlapped, one
        // search would overwrite the other's place.
        pc::FarPtr first = p.data(p.near_alloc(0x80)), second = p.data(p.near_alloc(0x80));
        dos::FindData entry;
        rt.set_dta(first);
        rt.find_first("*.TXT", 0, entry);
        order += entry.name + " ";
        rt.set_dta(second);
        rt.find_first("*.DAT", 0, entry);
        order += entry.name + " ";
        // Going back to the first area must resume after A1.TXT, although a search for another
        // pattern was started in between.
        rt.set_dta(first);
        while (rt.find_next(entry).ok()) order += entry.name + " ";
        rt.set_dta(second);
        while (rt.find_next(entry).ok()) order += entry.name + " ";
        return 0;
    });
    // The first names of both searches come first, then the rest of the *.TXT search, then the
    // rest of the *.DAT one.
    EXPECT_EQ(order, "A1.TXT B1.DAT A2.TXT A3.TXT B2.DAT ");
}

TEST_F(DosTest, ASearchSeesTheDirectoryAsItIsNow) {
    for (const char* name : {"A.TXT", "b.txt", "C.TXT", "D.TXT"}) write_host(name, "");
    std::string order;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        dos::FindData entry;
        // Two names are taken before the directory changes, which leaves the search standing after
        // B.TXT.
        rt.find_first("*.TXT", 0, entry);
        order += entry.name + " ";
        rt.find_next(entry);
        order += entry.name + " ";
        // Changed behind the search: one file gone, one new, one now a link.
        fs::remove(drive / "C.TXT");
        fs::remove(drive / "D.TXT");
        // The link takes the name of a file that was there when the search began. It must be
        // skipped even though its target lies on the drive.
        fs::create_symlink(drive / "A.TXT", drive / "D.TXT");
        // This name sorts after B.TXT, where the search stands, so the search can still reach it.
        write_host("E.TXT", "");
        while (rt.find_next(entry).ok()) order += entry.name + " ";
        return 0;
    });
    EXPECT_EQ(order, "A.TXT B.TXT E.TXT ");
}

// Tries nine path functions on each name that leads off the drive, by parent steps, links, another
// drive letter or a host path. Each call has to fail, and afterwards the host directories are
// compared to show that nothing was touched.
TEST_F(DosTest, NamesCannotReachOutsideTheDrive) {
    // A sibling of the drive's own directory "c", so a single step up from the drive's root would
    // be enough to reach it.
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "SECRET.TXT") << "secret";
    fs::create_directory_symlink(root / "outside", drive / "LINKDIR");
    fs::create_symlink(root / "outside" / "SECRET.TXT", drive / "LINK.TXT");
    fs::create_directories(drive / "SUB");
    std::string host_absolute = (root / "outside" / "SECRET.TXT").string();
    // Parent steps are tried with and without a drive letter, from the root and through SUB, and
    // with both kinds of slash. The last name ends on a directory above the drive, not on a file.
    const std::vector<std::string> names = {
        "..\\OUTSIDE\\SECRET.TXT",
        "\\..\\OUTSIDE\\SECRET.TXT",
        "C:..\\OUTSIDE\\SECRET.TXT",
        "C:\\..\\OUTSIDE\\SECRET.TXT",
        "SUB\\..\\..\\OUTSIDE\\SECRET.TXT",
        "../outside/secret.txt",
        "...\\OUTSIDE\\SECRET.TXT",
        "LINKDIR\\SECRET.TXT",
        "linkdir/secret.txt",
        "LINK.TXT",
        "D:\\SECRET.TXT",
        host_absolute,
        "SUB\\..\\..",
    };
    struct Outcome {
        std::string name;
        std::vector<uint16_t> results;  // open, create, delete, rename from, rename to, attributes, find, cd, md
    };
    std::vector<Outcome> outcomes;
    write_host("INSIDE.TXT", "inside");
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        for (const std::string& name : names) {
            Outcome outcome{name, {}};
            dos::FindData entry;
            outcome.results.push_back(rt.open(name, dos::Access::kRead).error);
            outcome.results.push_back(rt.create(name).error);
            outcome.results.push_back(rt.remove(name).error);
            outcome.results.push_back(rt.rename(name, "GOT.TXT").error);
            // INSIDE.TXT exists, so a failure here comes from the target name and not from a
            // missing source. The content check after the run shows that the file stayed in place.
            outcome.results.push_back(rt.rename("INSIDE.TXT", name).error);
            outcome.results.push_back(rt.get_attributes(name).error);
            outcome.results.push_back(rt.find_first(name, dos::attribute::kDirectory, entry).error);
            outcome.results.push_back(rt.change_directory(name).error);
            outcome.results.push_back(rt.make_directory(name).error);
            // Each name is to start from the root, even if the change of directory above went
            // through.
            rt.change_directory("\\");
            outcomes.push_back(outcome);
        }
        return 0;
    });
    // Without this a program that ended early would pass, as the loop below looks only at the
    // outcomes that were recorded.
    ASSERT_EQ(outcomes.size(), names.size());
    for (const Outcome& outcome : outcomes)
        for (size_t i = 0; i < outcome.results.size(); ++i)
            EXPECT_NE(outcome.results[i], 0) << outcome.name << ", operation " << i;
    // Nothing outside changed and nothing new appeared beside the drive.
    EXPECT_EQ(read_host("INSIDE.TXT"), "inside");
    std::ifstream secret(root / "outside" / "SECRET.TXT");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(secret)), std::istreambuf_iterator<char>()), "secret");
    std::vector<std::string> outside, beside;
    for (const auto& entry : fs::directory_iterator(root / "outside")) outside.push_back(entry.path().filename());
    for (const auto& entry : fs::directory_iterator(root)) beside.push_back(entry.path().filename());
    // The host lists a directory in no fixed order, so the names are sorted before they are
    // compared.
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(outside, std::vector<std::string>{"SECRET.TXT"});
    EXPECT_EQ(beside, (std::vector<std::string>{"c", "outside"}));
}

// Uses the host side of the drive directly; no machine runs and no program is registered, which is
// why the listing at the end has no TEST.EXE.
TEST_F(DosTest, TheHostWritesAndReadsDosNamesInsideTheDriveOnly) {
    dos::HostDrive host(drive);
    write_host("lower.txt", "old");
    EXPECT_TRUE(host.write_file("LOWER.TXT", "new"));
    EXPECT_EQ(read_host("lower.txt"), "new");  // the existing entry, not a second one
    // Missing directories are created on the way, and new names become upper case even when given
    // in lower case.
    EXPECT_TRUE(host.write_file("sub\\deeper\\made.txt", "made"));
    EXPECT_EQ(read_host("SUB/DEEPER/MADE.TXT"), "made");
    EXPECT_EQ(host.read_file("C:\\SUB\\DEEPER\\MADE.TXT"), "made");
    EXPECT_FALSE(host.write_file("..\\ESCAPE.TXT", "x"));
    // Two dots do not fit the 8.3 form, so the name is refused, not shortened.
    EXPECT_FALSE(host.write_file("A.B.C", "x"));
    EXPECT_FALSE(fs::exists(root / "ESCAPE.TXT"));
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(drive)) entries.push_back(entry.path().filename());
    std::sort(entries.begin(), entries.end());
    // The overwritten file keeps its lower-case host name, and byte order sorts capitals before
    // it.
    EXPECT_EQ(entries, (std::vector<std::string>{"SUB", "lower.txt"}));
}

TEST_F(DosTest, AHostWriteFollowsNoLinkLeftInTheDrive) {
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "CANARY") << "canary";
    // A link under the name a writer once used for its temporary file, one
    // under the target's own name, and a file DOS cannot see in the way.
    fs::create_symlink(root / "outside" / "CANARY", drive / "EDIT.EXE.new~");
    fs::create_symlink(root / "outside" / "CANARY", drive / "LINKED.TXT");
    dos::HostDrive host(drive);
    // The first write creates the file and the next one replaces it; both have to work while the
    // link with the longer name lies beside it.
    EXPECT_TRUE(host.write_file("EDIT.EXE", "stub"));
    EXPECT_EQ(read_host("EDIT.EXE"), "stub");
    EXPECT_TRUE(host.write_file("EDIT.EXE", "second stub"));
    EXPECT_EQ(read_host("EDIT.EXE"), "second stub");
    // A link under the target's own name makes the write fail; it is neither followed nor replaced
    // by a file.
    EXPECT_FALSE(host.write_file("LINKED.TXT", "x"));
    // Stub installation writes to the same directory, so it is run before the canary is read and
    // falls under the same checks.
    dos::install_stubs(drive, {{"EDIT.EXE", "EDIT"}});
    std::ifstream canary(root / "outside" / "CANARY");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(canary)), std::istreambuf_iterator<char>()), "canary");
    EXPECT_TRUE(fs::is_symlink(drive / "EDIT.EXE.new~"));
    EXPECT_TRUE(fs::is_symlink(drive / "LINKED.TXT"));
    // No temporary file is left behind.
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(drive)) entries.push_back(entry.path().filename());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"EDIT.EXE", "EDIT.EXE.new~", "LINKED.TXT"}));
}

// Each case makes one call fail and compares the code twice: as the call returned it, and as
// function 59h reports it afterwards.
TEST_F(DosTest, ErrorsComeBackAsDosGivesThem) {
    write_host("DATA.TXT", "data");
    write_host("OTHER.TXT", "other");
    fs::create_directories(drive / "SUB");
    struct Case {
        std::string what;
        std::function<uint16_t(dos::Runtime&)> call;
        uint16_t error;
    };
    // Issues INT 21h directly, for function and access codes that are passed as bare numbers. AX
    // is an error code only when carry is set, so success is turned into 0.
    auto raw = [](dos::Runtime& rt, uint16_t ax, uint16_t bx = 0) {
        pc::Registers in;
        in.ax = ax;
        in.bx = bx;
        pc::Registers out = rt.int21(in);
        return out.test(pc::flag::kCarry) ? out.ax : uint16_t{0};
    };
    const std::vector<Case> cases = {
        {"open a missing file", [](dos::Runtime& rt) { return rt.open("NOSUCH.TXT", dos::Access::kRead).error; }, 2},
        {"open in a missing directory", [](dos::Runtime& rt) { return rt.open("NODIR\\X.TXT", dos::Access::kRead).error; }, 3},
        {"create in a missing directory", [](dos::Runtime& rt) { return rt.create("NODIR\\X.TXT").error; }, 3},
        {"open a directory", [](dos::Runtime& rt) { return rt.open("SUB", dos::Access::kRead).error; }, 5},
        {"rename onto an existing file", [](dos::Runtime& rt) { return rt.rename("DATA.TXT", "OTHER.TXT").error; }, 5},
        {"close a handle never opened", [](dos::Runtime& rt) { return rt.close(7).error; }, 6},
        {"close past the handle table", [](dos::Runtime& rt) { return rt.close(200).error; }, 6},
        {"read a write-only handle", [](dos::Runtime& rt) {
             // The handle is closed before the case returns, so that the later count of free
             // handles comes out right. The error is saved first, and 59h must still report it
             // after the successful close.
             auto handle = static_cast<uint16_t>(rt.open("DATA.TXT", dos::Access::kWrite).value);
             std::vector<uint8_t> buffer(4);
             uint16_t error = rt.read(handle, buffer).error;
             rt.close(handle);
             return error;
         }, 5},
        {"write a read-only handle", [](dos::Runtime& rt) {
             auto handle = static_cast<uint16_t>(rt.open("DATA.TXT", dos::Access::kRead).value);
             uint16_t error = rt.write(handle, std::string_view("x")).error;
             rt.close(handle);
             return error;
         }, 5},
        {"open with access code 3", [&](dos::Runtime& rt) { return raw(rt, 0x3D03); }, 12},
        {"free a non-block", [](dos::Runtime& rt) { return rt.free(0x1234).error; }, 9},
        {"allocate more than there is", [](dos::Runtime& rt) { return rt.allocate(0xFFFF).error; }, 8},
        {"find next in a fresh DTA", [](dos::Runtime& rt) {
             dos::FindData entry;
             return rt.find_next(entry).error;
         }, 18},
        {"too many open files", [](dos::Runtime& rt) {
             // Opens the same file until DOS refuses. The usual table has 20 entries and five are
             // taken by the standard handles, which leaves 15.
             std::vector<uint16_t> handles;
             dos::Result result;
             while ((result = rt.open("DATA.TXT", dos::Access::kRead)).ok()) handles.push_back(static_cast<uint16_t>(result.value));
             for (uint16_t handle : handles) rt.close(handle);
             // A wrong number of handles returns 0xFFFF, which no case expects, so it shows up as
             // a mismatch even if the error itself was right.
             return handles.size() == 15 ? result.error : uint16_t{0xFFFF};
         }, 4},
        {"an unknown function", [&](dos::Runtime& rt) { return raw(rt, 0xEE00); }, 1},
    };
    std::vector<uint16_t> errors, extended;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        for (const Case& c : cases) {
            // 59h has to follow straight after the case, because the next failing call would
            // replace the error it reports.
            errors.push_back(c.call(rt));
            pc::Registers in;
            in.ax = 0x5900;
            extended.push_back(rt.int21(in).ax);
        }
        return 0;
    });
    // The loop below indexes by case, so it may run only if the program got through the whole
    // table.
    ASSERT_EQ(errors.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(errors[i], cases[i].error) << cases[i].what;
        EXPECT_EQ(extended[i], cases[i].error) << cases[i].what << " (59h)";
    }
}

// An FCB name is eight bytes of name and three of extension, padded with blanks and without the
// dot.
TEST(FcbForm, NamesAndPatternsAsElevenBytes) {
    struct Case {
        const char* name;
        const char* fcb;
    };
    // A star fills the rest of its own field with question marks, so A*.B* gives A and seven
    // marks, then B and two. A typed question mark stands for one place and the rest is blanks, as
    // in AB?.*. The names "." and ".." keep their dots in the name field and are not split at
    // them.
    for (const Case& c : {
             Case{"NAME.EXT", "NAME    EXT"},
             Case{"A", "A          "},
             Case{"LONGNAME.TXT", "LONGNAMETXT"},
             Case{"*.TXT", "????????TXT"},
             Case{"A*.B*", "A???????B??"},
             Case{"AB?.*", "AB?     ???"},
             Case{"*.*", "???????????"},
             Case{".", ".          "},
             Case{"..", "..         "},
         }) {
        EXPECT_EQ(dos::fcb_form(c.name), c.fcb) << c.name;
    }
}

}  // namespace
}  // namespace dos_test

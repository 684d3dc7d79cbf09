// EDIT's loading and saving through the virtual DOS, on a host drive.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/edit/text_file.h"
#include "tests/dos/dos_fixture.h"

namespace apps::edit {
namespace {

namespace fs = std::filesystem;

// The DOS drive is a host directory, so the tests prepare and inspect files from the host side.
// What save_text wrote is thus checked without relying on load_text.
class TextFileOnDos : public dos_test::DosTest {
  protected:
    // Runs `body` as a DOS program with its run-time layer.
    void with_runtime(std::function<void(dos::Runtime&)> body) {
        // The runtime needs a running process, so it is built inside the program and is gone when
        // the program ends. Tests bring results out through variables captured by reference.
        run([body](dos::Process& process) {
            dos::Runtime runtime(process);
            body(runtime);
            return 0;
        });
    }

    bool host_exists(const std::string& name) const { return fs::exists(drive / name); }
};

// Gives 8290 bytes. The numbers make a lost or repeated part visible, and with CR LF ends and no
// tabs the text survives splitting and joining unchanged.
std::string long_text() {
    std::string text;
    for (int n = 0; n < 200; ++n)
        text += "line " + std::to_string(n) + " of a file longer than one chunk\r\n";
    return text;
}

TEST_F(TextFileOnDos, SaveCreatesTheFileAndLoadReadsItBack) {
    const std::string text = long_text();
    // Starts as a failure, so a program that never ran can't pass for a successful save. The tests
    // that expect an error start from 0 for the same reason.
    uint16_t saved = 1;
    LoadResult loaded;
    with_runtime([&](dos::Runtime& runtime) {
        saved = save_text(runtime, "NEW.TXT", text);
        loaded = load_text(runtime, "NEW.TXT");
    });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(read_host("NEW.TXT"), text);
    EXPECT_FALSE(host_exists(kTemporaryName));
    EXPECT_EQ(loaded.error, 0);
    EXPECT_EQ(join_text(loaded.lines), text);
}

TEST_F(TextFileOnDos, SaveReplacesTheOldFileInItsDirectory) {
    // The old text is longer than the new one, so any tail of it left behind would show in the
    // comparison.
    write_host("SUB/OLD.TXT", "old and longer than the new text");
    uint16_t saved = 1;
    with_runtime([&](dos::Runtime& runtime) { saved = save_text(runtime, "SUB\\OLD.TXT", "new"); });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(read_host("SUB/OLD.TXT"), "new");
    // The temporary file belongs beside its target, so its absence is checked in SUB and not in
    // the root.
    EXPECT_FALSE(host_exists(std::string("SUB/") + kTemporaryName));
}

TEST_F(TextFileOnDos, SaveLeavesAFileUnderTheTemporaryNameAlone) {
    // With the usual temporary name taken, the save must neither overwrite that file nor delete it
    // at the end. The name that temporary_name gives for 1 must be free afterwards as well.
    write_host(kTemporaryName, "someone's file");
    uint16_t saved = 1;
    with_runtime([&](dos::Runtime& runtime) { saved = save_text(runtime, "NOTE.TXT", "note"); });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(read_host("NOTE.TXT"), "note");
    EXPECT_EQ(read_host(kTemporaryName), "someone's file");
    EXPECT_FALSE(host_exists(temporary_name("NOTE.TXT", 1)));
}

TEST_F(TextFileOnDos, FailedSaveKeepsTheOldFile) {
    write_host("LOCKED.TXT", "precious");
    // Without write permission for anyone on the host, the file is read-only to DOS, and the save
    // must report access denied before the old text is touched.
    fs::permissions(drive / "LOCKED.TXT",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    uint16_t saved = 0;
    with_runtime(
        [&](dos::Runtime& runtime) { saved = save_text(runtime, "LOCKED.TXT", "overwritten"); });
    fs::permissions(drive / "LOCKED.TXT", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(saved, dos::error::kAccessDenied);
    EXPECT_EQ(read_host("LOCKED.TXT"), "precious");
    EXPECT_FALSE(host_exists(kTemporaryName));
}

TEST_F(TextFileOnDos, SaveIntoAMissingDirectoryFailsAndCreatesNothing) {
    uint16_t saved = 0;
    with_runtime(
        [&](dos::Runtime& runtime) { saved = save_text(runtime, "NODIR\\A.TXT", "text"); });
    EXPECT_EQ(saved, dos::error::kPathNotFound);
    EXPECT_FALSE(host_exists("NODIR"));
    EXPECT_FALSE(host_exists(kTemporaryName));
}

TEST_F(TextFileOnDos, LoadTellsAMissingFileFromTheRest) {
    // The tab stands at column 1, so seven blanks bring "b" to column 8. Ctrl-Z ends the text, so
    // "junk" must not appear in the second line.
    write_host("TABS.TXT",
               "a\tb\r\nc\x1A"
               "junk");
    LoadResult missing, tabs;
    with_runtime([&](dos::Runtime& runtime) {
        missing = load_text(runtime, "NONE.TXT");
        // The name is in lower case on purpose: DOS file names ignore case, so this has to find
        // TABS.TXT.
        tabs = load_text(runtime, "tabs.txt");
    });
    EXPECT_EQ(missing.error, dos::error::kFileNotFound);
    EXPECT_EQ(tabs.error, 0);
    EXPECT_EQ(tabs.lines, (std::vector<std::string>{"a       b", "c"}));
}

}  // namespace
}  // namespace apps::edit

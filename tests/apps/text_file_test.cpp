/*
 * Checks the conversion between a file's bytes and the editor's lines, and the choice of a
 * temporary name, as plain functions without a DOS. split_text and join_text undo each other just
 * for text with CR LF ends and neither tabs nor Ctrl-Z, because splitting replaces or drops the
 * rest.
 */
#include "apps/edit/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace apps::edit {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

// Line ends separate lines, so two of them give three lines and an empty file gives one empty
// line. Tabs count from the start of their own line: after "ab" six blanks are needed, after
// "1234567" one.
TEST(TextFile, BytesBecomeLines) {
    const std::vector<SplitCase> cases = {
        {"empty file", "", {""}},
        {"no line end", "abc", {"abc"}},
        {"CR LF ends", "one\r\ntwo", {"one", "two"}},
        {"a final CR LF gives a last empty line", "one\r\ntwo\r\n", {"one", "two", ""}},
        {"LF alone ends a line too", "one\ntwo\n", {"one", "two", ""}},
        {"empty lines", "\r\n\r\nx", {"", "", "x"}},
        {"a CR without LF stays a character", "a\rb\r\n", {"a\rb", ""}},
        {"Ctrl-Z ends the text", std::string("one\r\ntwo\x1A junk\r\n"), {"one", "two"}},
        {"tabs expand to the next eighth column",
         "\tx\r\nab\tc\r\n1234567\t8",
         {"        x", "ab      c", "1234567 8"}},
        {"a tab on a stop is a whole stop", "12345678\tx", {"12345678        x"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split_text(c.bytes), c.lines);
    }
}

TEST(TextFile, SavedBytesAreTheLinesJoinedByCrLf) {
    EXPECT_EQ(join_text({""}), "");
    EXPECT_EQ(join_text({"one"}), "one");
    EXPECT_EQ(join_text({"one", "two", ""}), "one\r\ntwo\r\n");
    EXPECT_EQ(join_text({"", ""}), "\r\n");
    // A file with CR LF ends and no tabs is saved as it was read.
    for (std::string bytes : {"", "a", "a\r\n", "\r\n\r\n", "one\r\n\r\ntwo  \r\nthree"})
        EXPECT_EQ(join_text(split_text(bytes)), bytes);
    // Which kind of line end was read is not remembered, so LF alone is saved as CR LF.
    EXPECT_EQ(join_text(split_text("a\nb\n")), "a\r\nb\r\n");
}

// Everything up to the last backslash, slash or colon is kept. "C:FILE.TXT" therefore keeps "C:"
// without gaining a backslash, which would mean the root instead of the drive's current directory.
TEST(TextFile, TemporaryFileIsInTheTargetsDirectory) {
    EXPECT_EQ(temporary_name("FILE.TXT"), "EDIT$$$$.TMP");
    EXPECT_EQ(temporary_name("SUB\\DEEP\\FILE.TXT"), "SUB\\DEEP\\EDIT$$$$.TMP");
    EXPECT_EQ(temporary_name("sub/file.txt"), "sub/EDIT$$$$.TMP");
    EXPECT_EQ(temporary_name("C:FILE.TXT"), "C:EDIT$$$$.TMP");
    EXPECT_EQ(temporary_name("C:\\FILE.TXT"), "C:\\EDIT$$$$.TMP");
}

}  // namespace
}  // namespace apps::edit

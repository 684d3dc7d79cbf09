/*
 * Drives an Editor with key words and checks the view that results: which line is on the top row,
 * where the cursor stands and what the cells hold. The tests build an Editor from a file name and
 * a TextBuffer, send keys through handle_key, then compare its state and its frame with worked-out
 * values. Text takes rows 0 to 23 and the status line has a row of its own, so the view must
 * scroll when the cursor would leave that range. take_text_shift hands over the scroll since it
 * was last asked and starts again from zero, so the order of those calls matters.
 */
#include "apps/edit/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/edit/keys.h"

namespace apps::edit {
namespace {

using Lines = std::vector<std::string>;

Lines numbered_lines(int count) {
    Lines lines;
    for (int n = 1; n <= count; ++n) lines.push_back("line " + std::to_string(n));
    return lines;
}

void press(Editor& editor, pc::KeyWord key, int times = 1) {
    for (int n = 0; n < times; ++n) editor.handle_key(key);
}

void type(Editor& editor, const std::string& text) {
    // The cast keeps a byte above 0x7F from turning negative where char is signed.
    for (char c : text) editor.handle_key(pc::key_word(0, static_cast<uint8_t>(c)));
}

std::string row_text(const Frame& frame, int row) {
    std::string text;
    for (Cell cell : frame.rows[static_cast<size_t>(row)])
        text += static_cast<char>(cell.character);
    return text;
}

std::string trimmed(std::string text) {
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased and an empty string remains.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(Editor, DownPastTheBottomRowScrollsOneLine) {
    Editor editor("F.TXT", TextBuffer(numbered_lines(40)));
    press(editor, kKeyDown, 23);
    EXPECT_EQ(editor.top(), 0);
    EXPECT_EQ(editor.frame().cursor_row, 23);
    EXPECT_EQ(editor.take_text_shift(), 0);

    press(editor, kKeyDown);
    EXPECT_EQ(editor.top(), 1);
    EXPECT_EQ(editor.take_text_shift(), 1);
    Frame frame = editor.frame();
    EXPECT_EQ(frame.cursor_row, 23);
    EXPECT_EQ(trimmed(row_text(frame, 0)), "line 2");
    EXPECT_EQ(trimmed(row_text(frame, 23)), "line 25");

    // Back up: the view moves only when the cursor passes the top row.
    press(editor, kKeyUp, 23);
    EXPECT_EQ(editor.top(), 1);
    // Zero also shows that the earlier shift of 1 was used up by the call that read it.
    EXPECT_EQ(editor.take_text_shift(), 0);
    press(editor, kKeyUp);
    EXPECT_EQ(editor.top(), 0);
    EXPECT_EQ(editor.take_text_shift(), -1);
    EXPECT_EQ(editor.frame().cursor_row, 0);
}

TEST(Editor, DownAtTheLastLineDoesNotScroll) {
    Editor editor("F.TXT", TextBuffer(numbered_lines(24)));
    // Index 23 is reached after 23 presses, and the other 7 must change nothing.
    press(editor, kKeyDown, 30);
    EXPECT_EQ(editor.top(), 0);
    EXPECT_EQ(editor.text().cursor().line, 23);
}

TEST(Editor, EnterOnTheBottomRowScrolls) {
    Editor editor("F.TXT", TextBuffer(numbered_lines(24)));
    press(editor, kKeyCtrlEnd);
    // Enter makes a 25th line, index 24, so top becomes 24 - 23 = 1.
    press(editor, pc::key_word(0x1C, kCharEnter));
    EXPECT_EQ(editor.top(), 1);
    EXPECT_EQ(editor.take_text_shift(), 1);
    EXPECT_EQ(editor.frame().cursor_row, 23);
}

struct PageCase {
    const char* name;
    int lines;
    int start_line;  // reached by Down from the top
    std::vector<pc::KeyWord> keys;
    // Both expected values count from 0, and their difference is the cursor's row.
    int top;
    int line;
};

// A page is 24 lines for both the view and the cursor, each stopped at its own limit. With 30
// lines the highest top is 30 - 24 = 6, yet the cursor still goes from 0 to 24, so it lands on row
// 18. With 10 lines top stays 0 and the cursor stops at index 9.
TEST(Editor, PageKeysMoveByAScreenful) {
    const std::vector<PageCase> cases = {
        {"PgDn keeps the cursor's row", 100, 5, {kKeyPageDown}, 24, 29},
        {"two PgDn", 100, 0, {kKeyPageDown, kKeyPageDown}, 48, 48},
        {"PgDn stops with the last line on the bottom row", 30, 0, {kKeyPageDown}, 6, 24},
        {"PgDn near the end goes to the last line", 30, 10, {kKeyPageDown, kKeyPageDown}, 6, 29},
        {"PgDn in a short text", 10, 2, {kKeyPageDown}, 0, 9},
        {"PgUp comes back", 100, 5, {kKeyPageDown, kKeyPageUp}, 0, 5},
        {"PgUp at the top goes to the first line", 100, 7, {kKeyPageUp}, 0, 0},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor("F.TXT", TextBuffer(numbered_lines(c.lines)));
        // The starting lines are all below 24, so top is still 0 when the page keys begin.
        press(editor, kKeyDown, c.start_line);
        for (pc::KeyWord key : c.keys) press(editor, key);
        EXPECT_EQ(editor.top(), c.top);
        EXPECT_EQ(editor.text().cursor().line, c.line);
        Frame frame = editor.frame();
        EXPECT_EQ(frame.cursor_row, c.line - c.top);
        EXPECT_GE(frame.cursor_row, 0);
        EXPECT_LT(frame.cursor_row, kTextRows);
    }
}

TEST(Editor, LongLinesScrollTheViewSideways) {
    std::string long_line;
    for (int n = 0; n < 100; ++n) long_line += static_cast<char>('a' + n % 26);
    Editor editor("F.TXT", TextBuffer({long_line, "short"}));

    press(editor, kKeyRight, 79);
    EXPECT_EQ(editor.left(), 0);
    EXPECT_EQ(editor.frame().cursor_column, 79);
    press(editor, kKeyRight);
    EXPECT_EQ(editor.left(), 1);
    EXPECT_EQ(editor.frame().cursor_column, 79);

    press(editor, kKeyEnd);
    // End puts the cursor after the last character, at column 100, so left = 100 - 79 = 21. The
    // row then shows 79 characters and one blank under the cursor.
    EXPECT_EQ(editor.left(), 21);
    Frame frame = editor.frame();
    EXPECT_EQ(frame.cursor_column, 79);
    EXPECT_EQ(row_text(frame, 0), long_line.substr(21, 79) + " ");
    // Every row shows the same columns: the short line is out of sight.
    EXPECT_EQ(trimmed(row_text(frame, 1)), "");

    press(editor, kKeyHome);
    EXPECT_EQ(editor.left(), 0);
    EXPECT_EQ(row_text(editor.frame(), 0), long_line.substr(0, 80));
}

TEST(Editor, StatusLineShowsNameLineAndColumn) {
    Editor editor("file.txt", TextBuffer({"one", "two", "three four"}));
    press(editor, kKeyDown, 2);
    press(editor, kKeyRight, 6);
    EXPECT_EQ(editor.status_line(), "EDIT  FILE.TXT  Line 3  Col 7");
    Frame frame = editor.frame();
    EXPECT_EQ(trimmed(row_text(frame, kStatusRow)), "EDIT  FILE.TXT  Line 3  Col 7");
    EXPECT_EQ(frame.rows[kStatusRow][0].attribute, kStatusAttribute);
    EXPECT_EQ(frame.rows[kStatusRow][79].attribute, kStatusAttribute);
    EXPECT_EQ(frame.rows[0][0].attribute, kTextAttribute);
    EXPECT_EQ(frame.cursor_row, 2);
    EXPECT_EQ(frame.cursor_column, 6);

    editor.set_message("Saved");
    EXPECT_EQ(editor.status_line(), "EDIT  FILE.TXT  Line 3  Col 7  Saved");
    // The next key takes the message away, even one that just moves the cursor.
    press(editor, kKeyLeft);
    EXPECT_EQ(editor.status_line(), "EDIT  FILE.TXT  Line 3  Col 6");
}

TEST(Editor, F2SavesOnlyANamedFileAndEscQuits) {
    Editor named("A.TXT", TextBuffer());
    EXPECT_EQ(named.handle_key(kKeyF2), Command::kSave);
    EXPECT_EQ(named.handle_key(pc::key_word(0x01, kCharEscape)), Command::kQuit);

    Editor unnamed("", TextBuffer());
    // Without a name there is no save command for the caller, and the reason goes into the status
    // line.
    EXPECT_EQ(unnamed.handle_key(kKeyF2), Command::kNone);
    EXPECT_EQ(unnamed.status_line(), "EDIT  (no name)  Line 1  Col 1  No file name");
}

TEST(Editor, KeysThatTypeAndKeysThatDoNot) {
    Editor editor("A.TXT", TextBuffer());
    type(editor, "ab");
    editor.handle_key(pc::key_word(0x1E, 0x01));         // Ctrl+A
    editor.handle_key(pc::key_word(0x0E, kCharDelete));  // Ctrl+Backspace
    editor.handle_key(pc::key_word(0x1C, 0x0A));         // Ctrl+Enter
    editor.handle_key(pc::key_word(0x3B, 0));            // F1
    // 130 is 0x82, a character byte, so this key types. The two Backspaces below take off that
    // character and the b, leaving "a".
    editor.handle_key(pc::key_word(0x00, 0x82));         // Alt+130 on the keypad
    editor.handle_key(pc::key_word(0x0E, kCharBackspace));
    editor.handle_key(pc::key_word(0x0E, kCharBackspace));
    type(editor, "c");
    // Tab fills with blanks up to column 8: "ac" ends at column 2, so 6 blanks go in before the d.
    editor.handle_key(pc::key_word(0x0F, kCharTab));
    type(editor, "d");
    EXPECT_EQ(editor.text().lines(), Lines{"ac      d"});
    EXPECT_TRUE(editor.text().modified());
}

TEST(Editor, TypingShowsAtTheCursor) {
    Editor editor("A.TXT", TextBuffer({"hello world"}));
    // The cursor goes to the w at column 6, and the four characters of "big " bring it to column
    // 10.
    press(editor, kKeyCtrlRight);
    type(editor, "big ");
    Frame frame = editor.frame();
    EXPECT_EQ(trimmed(row_text(frame, 0)), "hello big world");
    EXPECT_EQ(frame.cursor_column, 10);
    EXPECT_EQ(trimmed(row_text(frame, 1)), "");
}

}  // namespace
}  // namespace apps::edit

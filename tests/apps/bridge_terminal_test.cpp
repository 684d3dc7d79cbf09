// The bridge's two translations: the program's terminal cells to the PC's
// characters and attributes, and the PC's keys to the bytes the program's
// terminal sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/bridge/key_encoding.h"
#include "apps/bridge/pc_attribute.h"
#include "apps/bridge/stand_ins.h"
#include "apps/bridge/terminal_screen.h"

namespace apps::bridge {
namespace {

// Builds a fresh terminal for each call, so no mode or leftover input carries from one case to the
// next. The first take_input throws away whatever the terminal queued before the key, so the
// result holds the key's bytes alone. A key that type_key refuses comes back as "(nothing)", which
// keeps it apart from a key that is accepted but sends no bytes.
std::string typed(pc::KeyWord key, bool application_cursor_keys) {
    TerminalScreen terminal(25, 80);
    terminal.feed(application_cursor_keys ? "\x1b[?1h" : "\x1b[?1l");
    terminal.take_input();
    if (!type_key(terminal, key)) return "(nothing)";
    return terminal.take_input();
}

// Checks each key word twice, with the cursor keys in normal and in application mode. Only
// unmodified arrows, Home and End differ between the two: ESC [ becomes ESC O. With a modifier
// they keep one form in both modes.
TEST(BridgeKeys, KeysAreTypedAsTheProgramsTerminalModeWantsThem) {
    struct Case {
        const char* name;
        pc::KeyWord key;
        std::string normal;
        std::string application;  // with the cursor keys in application mode
    };
    // A key word has the scan code in its high byte and the character in its low byte. Both
    // matter: 0x0E08 and 0x2308 carry the same character 08, yet Backspace sends 7F and Ctrl+H
    // sends 08. In the modified forms the parameter is one plus shift 1, alt 2, ctrl 4, so Ctrl
    // gives 5 and Alt gives 3. Ctrl+2 needs std::string(1, '\0') because a "\0" literal would
    // become an empty string, and Alt+1 is split in two literals because "\x1b1" would be read as
    // one hex escape.
    const std::vector<Case> cases = {
        {"grey Up", 0x48E0, "\x1b[A", "\x1bOA"},
        {"keypad Up", 0x4800, "\x1b[A", "\x1bOA"},
        {"grey Down", 0x50E0, "\x1b[B", "\x1bOB"},
        {"Left", 0x4BE0, "\x1b[D", "\x1bOD"},
        {"Right", 0x4DE0, "\x1b[C", "\x1bOC"},
        {"Home", 0x47E0, "\x1b[H", "\x1bOH"},
        {"End", 0x4FE0, "\x1b[F", "\x1bOF"},
        {"PgUp", 0x49E0, "\x1b[5~", "\x1b[5~"},
        {"PgDn", 0x51E0, "\x1b[6~", "\x1b[6~"},
        {"Ins", 0x52E0, "\x1b[2~", "\x1b[2~"},
        {"Del", 0x53E0, "\x1b[3~", "\x1b[3~"},
        {"Ctrl+Right", 0x74E0, "\x1b[1;5C", "\x1b[1;5C"},
        {"Ctrl+Home", 0x7700, "\x1b[1;5H", "\x1b[1;5H"},
        {"Alt+Up", 0x9800, "\x1b[1;3A", "\x1b[1;3A"},
        {"F1", 0x3B00, "\x1bOP", "\x1bOP"},
        {"F5", 0x3F00, "\x1b[15~", "\x1b[15~"},
        {"F10", 0x4400, "\x1b[21~", "\x1b[21~"},
        {"F12", 0x8600, "\x1b[24~", "\x1b[24~"},
        {"Shift+F1", 0x5400, "\x1b[1;2P", "\x1b[1;2P"},
        {"Ctrl+F5", 0x6200, "\x1b[15;5~", "\x1b[15;5~"},
        {"Alt+F4", 0x6B00, "\x1b[1;3S", "\x1b[1;3S"},
        {"Enter", 0x1C0D, "\r", "\r"},
        {"keypad Enter", 0xE00D, "\r", "\r"},
        {"Backspace", 0x0E08, "\x7f", "\x7f"},
        {"Ctrl+Backspace", 0x0E7F, "\x08", "\x08"},
        {"Ctrl+H", 0x2308, "\x08", "\x08"},
        {"Tab", 0x0F09, "\t", "\t"},
        {"Shift+Tab", 0x0F00, "\x1b[Z", "\x1b[Z"},
        {"Esc", 0x011B, "\x1b", "\x1b"},
        {"Ctrl+C", 0x2E03, "\x03", "\x03"},
        {"Ctrl+2", 0x0300, std::string(1, '\0'), std::string(1, '\0')},
        {"Alt+X", 0x2D00, "\x1bx", "\x1bx"},
        {"Alt+1", 0x7800,
         "\x1b"
         "1",
         "\x1b"
         "1"},
        {"Alt+.", 0x3400, "\x1b.", "\x1b."},
        {"a", 0x1E61, "a", "a"},
        {"Shift+A", 0x1E41, "A", "A"},
        {"keypad 7 with NumLock", 0x4737, "7", "7"},
        {"e acute", 0x1282, "\xC3\xA9", "\xC3\xA9"},
        {"keypad 5 without NumLock", 0x4C00, "(nothing)", "(nothing)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typed(c.key, false), c.normal) << c.name;
        EXPECT_EQ(typed(c.key, true), c.application) << c.name << " in application mode";
    }
}

// The PC attribute has the foreground in bits 0 to 3, the background in bits 4 to 6 and blink in
// bit 7. The terminal's colour numbers have red in bit 0 and blue in bit 2, the PC's the other way
// round, so terminal 1 is PC 4 and terminal 3 is PC 6.
TEST(BridgeCells, TerminalColoursBecomePcAttributes) {
    // The colour's fields are kind, index, red, green, blue; an indexed colour leaves the last
    // three at zero, and an rgb one leaves the index at zero. An empty {} in the table is the
    // default colour.
    auto indexed = [](uint8_t index) { return Colour{Colour::Kind::kIndexed, index, 0, 0, 0}; };
    auto rgb = [](uint8_t r, uint8_t g, uint8_t b) {
        return Colour{Colour::Kind::kRgb, 0, r, g, b};
    };
    struct Case {
        const char* name;
        TerminalCell cell;
        uint8_t attribute;
    };
    // After the colours a cell's flags are bold, blink, reverse. White on blue is 7 and 4, which
    // become 7 and 1: 0x17. A bright background loses its brightness, as bit 7 means blink: 14 is
    // 8 + 6, the 6 becomes 3, hence 0x30. Palette entry 203 is 16 + 36*5 + 6*1 + 1, a strong red
    // with a little green and blue, so light red; 160 is 16 + 36*4, a darker pure red.
    const std::vector<Case> cases = {
        {"default", {}, 0x07},
        {"red", {U'x', indexed(1), {}}, 0x04},
        {"yellow is brown", {U'x', indexed(3), {}}, 0x06},
        {"blue", {U'x', indexed(4), {}}, 0x01},
        {"cyan", {U'x', indexed(6), {}}, 0x03},
        {"bright red", {U'x', indexed(9), {}}, 0x0C},
        {"bold is bright", {U'x', {}, {}, true}, 0x0F},
        {"white on blue", {U'x', indexed(7), indexed(4)}, 0x17},
        {"bright background is dark", {U'x', indexed(0), indexed(14)}, 0x30},
        {"reverse", {U'x', {}, {}, false, false, true}, 0x70},
        {"bold reverse", {U'x', {}, {}, true, false, true}, 0x70},
        {"blink", {U'x', {}, {}, false, true}, 0x87},
        {"palette light red", {U'x', indexed(203), {}}, 0x0C},
        {"palette red", {U'x', indexed(160), {}}, 0x04},
        {"palette dark grey", {U'x', indexed(240), {}}, 0x08},
        {"true yellow", {U'x', rgb(250, 240, 60), {}}, 0x0E},
        {"true navy behind", {U'x', {}, rgb(0, 0, 128)}, 0x17},
    };
    for (const Case& c : cases) EXPECT_EQ(pc_attribute(c.cell), c.attribute) << c.name;
}

// The whole form is compared here, however many characters it has; how much of it fits in a cell
// is the next test's matter.
TEST(BridgeCells, CharactersTheCodePageLacksGetTheNearestItHas) {
    struct Case {
        char32_t unicode;
        std::string pc;  // the whole nearest form
        const char* why;
    };
    // The expected strings are code page 437 bytes. An accented letter goes to the closest
    // accented one the page has, else to its bare letter, and other scripts are first turned into
    // Latin letters. The Greek letter pi must give "p" although the page has a pi sign, while the
    // micro and summation signs do take the page's own characters. What has no near form gives
    // "?".
    const Case cases[] = {
        {U'\u00E9', "\x82", "the code page's own"},
        {U'\u2019', "'", "a curly quote: the straight one"},
        {U'\u201C', "\"", "a curly double quote"},
        {U'\u2014', "-", "a dash"},
        {U'\u256D', "\xDA", "a rounded corner: the square one"},
        {U'\u0151', "\x94", "o with double acute: o with diaeresis"},
        {U'\u0170', "\x9A", "capital U with double acute: capital U with diaeresis"},
        {U'\u01FB', "\x86", "a with ring and acute: the ring it has"},
        {U'\u0107', "c", "c with acute: the letter alone"},
        {U'\u0142', "l", "l with stroke: ICU's ASCII form"},
        {U'\u041F', "P", "Cyrillic Pe"},
        {U'\u0416', "Z", "Cyrillic Zhe: Z with caron, which the code page lacks"},
        {U'\u03BB', "l", "Greek lambda"},
        {U'\u03AC', "\xA0", "Greek alpha with tonos: a with acute"},
        {U'\u03C0', "p", "Greek pi, which the code page draws as a sign"},
        {U'\u00B5', "\xE6", "the micro sign: the code page's own"},
        {U'\u2211', "\xE4", "the summation sign: the code page's sigma"},
        {U'\u4E2D', "zhong", "a Chinese character: its pinyin"},
        {U'\U0001F600', "?", "an emoji: nothing near it"},
        {U'\x01', "?", "a control character"},
    };
    // One object serves all the cases, so an earlier lookup must not change a later answer.
    StandIns stand_ins;
    for (const Case& c : cases) EXPECT_EQ(stand_ins.nearest(c.unicode), c.pc) << c.why;
}

// pc_form gives the first two characters of the nearest form, with a blank as the second when the
// form has only one: "zhong" gives 'z' and 'h', "a" gives 'a' and a blank.
TEST(BridgeCells, ACellHoldsTheStartOfTheFormAndAWideOneTwoOfIt) {
    StandIns stand_ins;
    EXPECT_EQ(stand_ins.pc_form(U'a'), (PcForm{'a', ' '}));
    EXPECT_EQ(stand_ins.pc_form(U'\u00E9'), (PcForm{0x82, ' '}));
    EXPECT_EQ(stand_ins.pc_form(U'\u4E2D'), (PcForm{'z', 'h'}));
    // Kept once found: the same again.
    EXPECT_EQ(stand_ins.pc_form(U'\u4E2D'), (PcForm{'z', 'h'}));
    EXPECT_EQ(stand_ins.pc_form(U'\u0429'), (PcForm{'S', ' '}));  // Shcha: S with circumflex
}

// Follows one terminal through text, a hidden cursor, scrolling and a cursor query; each part
// starts from the state the one before left.
TEST(BridgeTerminal, ScreenCellsCursorAndScrollsFollowTheProgramsOutput) {
    TerminalScreen terminal(25, 80);
    terminal.feed(
        "\x1b[2J\x1b[H"
        "plain \x1b[1;31mbold red\x1b[0m caf\xC3\xA9");
    EXPECT_EQ(terminal.cell(0, 0).character, U'p');
    EXPECT_EQ(pc_attribute(terminal.cell(0, 0)), 0x07);
    EXPECT_EQ(pc_attribute(terminal.cell(0, 6)), 0x0C);
    // The two UTF-8 bytes C3 A9 make one cell. "plain " fills columns 0 to 5, "bold red" 6 to 13,
    // a blank 14 and "caf" 15 to 17, so the accented letter is at 18 and the cursor at 19.
    EXPECT_EQ(terminal.cell(0, 18).character, U'\u00E9');
    EXPECT_EQ(terminal.cursor(), (TerminalPosition{0, 19}));

    terminal.feed("\x1b[?25l");
    EXPECT_FALSE(terminal.cursor_visible());
    // Drops any scrolls recorded so far, so that the sum below counts just the three line feeds.
    terminal.take_scrolls();
    // Escape sequences count rows from 1, so this is row 24 here, the last one, where each line
    // feed scrolls the screen by a line.
    terminal.feed("\x1b[25;1H\n\n\n");
    std::vector<TerminalScroll> scrolls = terminal.take_scrolls();
    ASSERT_FALSE(scrolls.empty());
    // Added up because the scrolls may be reported one by one or joined; only their total is
    // fixed.
    int lines = 0;
    for (const TerminalScroll& s : scrolls) {
        EXPECT_EQ(s.top, 0);
        EXPECT_EQ(s.bottom, 24);
        lines += s.lines;
    }
    EXPECT_EQ(lines, 3);

    // The program's question is answered: where is the cursor?
    terminal.feed("\x1b[6n");
    // The reply goes out by the same queue as typed keys. It counts from 1, and the line feeds
    // left the cursor in the last row and first column.
    EXPECT_EQ(terminal.take_input(), "\x1b[25;1R");
}

TEST(BridgeTerminal, WhatTheProgramWroteIsKnownWhereItIsNow) {
    TerminalScreen terminal(25, 80);
    // Takes away the marks a new terminal may start with.
    terminal.take_writes();
    // The marks lie row after row, 80 to a row, and a nonzero one means written.
    auto written = [](const TerminalWrites& writes, int row, int column) {
        return writes.cells[static_cast<size_t>(row * 80 + column)] != 0;
    };
    // The same text over itself is written; the cells beside it are not.
    terminal.feed("\x1b[3;5Hsame");
    // Without this the marks of the first "same" would still be there, and the second could pass
    // without being noticed.
    terminal.take_writes();
    terminal.feed("\x1b[3;5Hsame");
    TerminalWrites writes = terminal.take_writes();
    EXPECT_FALSE(writes.cleared);
    // Position 3;5 is row 2, column 4 counted from zero, so the four letters take columns 4 to 7.
    EXPECT_TRUE(written(writes, 2, 4) && written(writes, 2, 7));
    EXPECT_FALSE(written(writes, 2, 3) || written(writes, 2, 8) || written(writes, 1, 4));

    // Written, then moved up two lines with the screen: the marks move too,
    // and the rows that came in at the bottom were erased, so written.
    terminal.feed("\x1b[10;1Hten\x1b[25;1H\n\n");
    // "ten" was written in row 9 and two line feeds in the last row move it to row 7. Row 9 now
    // has what was row 11, which was not written. Blank rows coming in at the bottom are marked
    // but do not count as a cleared screen.
    writes = terminal.take_writes();
    EXPECT_TRUE(written(writes, 7, 0));
    EXPECT_FALSE(written(writes, 9, 0));
    EXPECT_TRUE(written(writes, 23, 0) && written(writes, 24, 79));
    EXPECT_FALSE(writes.cleared);

    // An erased screen, and the switch to the alternate screen.
    terminal.feed("\x1b[2J");
    EXPECT_TRUE(terminal.take_writes().cleared);
    terminal.feed("\x1b[?1049h");
    EXPECT_TRUE(terminal.take_writes().cleared);
    // Taking the writes resets the flag, so one clearing is reported once.
    EXPECT_FALSE(terminal.take_writes().cleared);
}

// Leaving the alternate screen must set restored and not cleared, and mark only what is written
// after the return, not the old text that reappears.
TEST(BridgeTerminal, TheMainScreenPutBackIsRestoredNotWritten) {
    TerminalScreen terminal(25, 80);
    terminal.feed("$ less notes\r\n");
    terminal.take_writes();
    terminal.feed("\x1b[?1049h\x1b[H\x1b[2Jpage one");
    TerminalWrites writes = terminal.take_writes();
    EXPECT_TRUE(writes.cleared);
    EXPECT_FALSE(writes.restored);
    // The pager ends: the main screen comes back as it was, and the shell
    // writes its prompt under it.
    for (const char* leave : {"\x1b[?1049l", "\x1b[?1047l"}) {
        // Both ways of leaving are tried from a freshly drawn page; the marks and scrolls this
        // makes are taken before the leave sequence, so what is checked comes from the return
        // alone.
        terminal.feed("\x1b[?1049h\x1b[H\x1b[2Jpage one\x1b[3;1H\n");
        terminal.take_writes();
        terminal.take_scrolls();
        terminal.feed(std::string(leave) + "\r$ ");
        writes = terminal.take_writes();
        EXPECT_TRUE(writes.restored) << leave;
        EXPECT_FALSE(writes.cleared) << leave;
        EXPECT_TRUE(terminal.take_scrolls().empty()) << leave;
        // The prompt is a dollar sign and a blank, and a written blank counts too, hence two
        // marks.
        const auto written = std::count(writes.cells.begin(), writes.cells.end(), 1);
        EXPECT_EQ(written, 2) << leave << ": only the prompt is written";
        // The l of "less" in the main screen's first row. The prompt covers only columns 0 and 1,
        // so it cannot hide this cell.
        EXPECT_EQ(terminal.cell(0, 2).character, U'l') << leave;
        EXPECT_FALSE(terminal.take_writes().restored) << leave;
    }
}

// A long run of plain lines reaches the history by a shorter way than
// libvterm's scroll of its screen for each; what comes of it is the same
// as the lines fed one at a time (too few together for the short way).
TEST(BridgeTerminal, AFloodOfPlainLinesEndsAsTheSameLinesFedOneByOne) {
    auto numbered = [](int count, int width = 0) {
        std::string lines;
        for (int n = 1; n <= count; ++n) {
            std::string line = "line " + std::to_string(n);
            if (width) line.resize(static_cast<size_t>(width), n % 2 ? '.' : ' ');
            lines += line + "\r\n";
        }
        return lines;
    };
    struct Case {
        const char* what;
        std::string before;  // fed first, alike in both
        std::string flood;
    };
    // Besides plain floods the table has states in which simply storing lines would go wrong:
    // scroll regions, the alternate screen, colours, other character sets and insert mode. Each
    // state is set in the text fed first, so that the flood itself stays plain.
    const std::vector<Case> cases = {
        {"after a prompt, the screen half full", "yaro$ seq 300\r\n", numbered(300)},
        {"from the top of a cleared screen", "\x1b[H\x1b[2J", numbered(200)},
        {"under a full screen, a line begun", numbered(30) + "yaro$ ", numbered(120)},
        {"more lines than the history keeps", "", numbered(2300)},
        {"blanks at the lines' ends, 79 wide", "", numbered(150, 79)},
        {"80 wide: each wraps its cursor", "", numbered(150, 80)},
        {"in a scroll region", "\x1b[5;20r\x1b[20;1H", numbered(200)},
        {"in a scroll region from the top", "\x1b[1;20r\x1b[20;1H", numbered(200)},
        {"on the alternate screen", "\x1b[?1049h", numbered(200)},
        {"in colour", "\x1b[31m", numbered(200)},
        {"in reverse", "\x1b[7m", numbered(200)},
        {"in the line-drawing set", "\x1b(0", numbered(200)},
        {"shifted out", "\x1b)0\x0e", numbered(200)},
        {"a tab, a colour and a partial line among them", "",
         numbered(100) + "a\tb\r\n\x1b[32mgreen\x1b[0m\r\n" + numbered(100) + "tail"},
        {"in insert mode", "\x1b[4h", numbered(200)},
    };
    for (const Case& c : cases) {
        TerminalScreen together(25, 80);
        TerminalScreen apart(25, 80);
        together.feed(c.before);
        apart.feed(c.before);
        together.feed(c.flood);
        for (size_t at = 0; at < c.flood.size();) {
            // The end is one past the next newline. When none is left, find gives npos and the
            // minimum falls back to the last character: for "a\nb" the pieces end at 2 and then at
            // 3, so an unfinished last line is fed too and the loop ends.
            const size_t end = std::min(c.flood.find('\n', at), c.flood.size() - 1) + 1;
            apart.feed(c.flood.substr(at, end - at));
            at = end;
        }
        // The history lengths must agree before the loop below, which reads both histories with
        // the same line numbers. The asserts on cells stop at the first difference instead of
        // reporting thousands.
        ASSERT_EQ(together.history_lines(), apart.history_lines()) << c.what;
        for (int line = 0; line < apart.history_lines(); ++line)
            for (int column = 0; column < 80; ++column)
                ASSERT_EQ(together.history_cell(line, column), apart.history_cell(line, column))
                    << c.what << ": history line " << line << ", column " << column;
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column)
                ASSERT_EQ(together.cell(row, column), apart.cell(row, column))
                    << c.what << ": row " << row << ", column " << column;
        EXPECT_EQ(together.cursor(), apart.cursor()) << c.what;
        // The same again on top: the state left behind is alike too.
        together.feed(numbered(3) + "end");
        apart.feed(numbered(3) + "end");
        EXPECT_EQ(together.cursor(), apart.cursor()) << c.what;
        for (int column = 0; column < 80; ++column)
            ASSERT_EQ(together.cell(together.cursor().row, column),
                      apart.cell(apart.cursor().row, column))
                << c.what << ": the last line, column " << column;
    }
}

// REP (CSI b) repeats the character printed last; before any, the
// distribution's libvterm would loop without end.
TEST(BridgeTerminal, ARepeatBeforeAnyCharacterEnds) {
    TerminalScreen terminal(25, 80);
    // The homing after the repeat makes "ready" start in the first cell wherever the repeat left
    // the cursor; reaching the checks at all shows that the feed returned.
    terminal.feed("\x1b[3b\x1b[Hready");
    EXPECT_EQ(terminal.cell(0, 0).character, U'r');
    EXPECT_EQ(terminal.cursor(), (TerminalPosition{0, 5}));
    // With a character printed before it, the repeat does its work: two more of the y that ended
    // "ready", in columns 5 and 6, and nothing in the next row.
    terminal.feed("\x1b[2b");
    for (int column : {5, 6}) EXPECT_EQ(terminal.cell(0, column).character, U'y') << column;
    EXPECT_EQ(terminal.cell(1, 0).character, U' ');
}

}  // namespace
}  // namespace apps::bridge

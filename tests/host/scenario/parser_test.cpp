/*
 * Pins down the scenario language as text, without running a machine: what one line parses to, how
 * a quoted string becomes bytes, and how a whole scenario is gathered. Good lines go through
 * parse_line by way of parsed_as, which also checks the kind of action; bad lines are given to
 * parse_line directly and matched on a piece of their message. Whole scenarios go through
 * parse_scenario, which sorts the lines into setup, steps and errors, the last two with their line
 * numbers. Expected keys are looked up by name, so the chord tests hold the parser to the key
 * table and not to scan codes written out here.
 */
#include "host/scenario/parser.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/key_names.h"

namespace host {
namespace {

// An unknown name fails the test but still yields an empty key code, so the remaining checks run.
// The check has to be an EXPECT, since gtest's ASSERT macros cannot be used in a function that
// returns a value.
pc::KeyCode key(std::string_view name) {
    std::optional<pc::KeyCode> code = host::key_by_name(name);
    EXPECT_TRUE(code) << name;
    return code.value_or(pc::KeyCode{});
}

// Both conditions are tested again after the EXPECTs, which do not stop the function: without the
// early return, std::get would throw on a line of another kind. T must therefore be
// default-constructible. A call whose result is dropped is still a full check that the line parses
// to a T.
template <typename T>
T parsed_as(std::string_view line) {
    ParsedLine parsed = parse_line(line);
    EXPECT_FALSE(parsed.error) << line << ": " << parsed.error.value_or("");
    EXPECT_TRUE(parsed.action && std::holds_alternative<T>(*parsed.action)) << line;
    if (!parsed.action || !std::holds_alternative<T>(*parsed.action)) return T{};
    return std::get<T>(*parsed.action);
}

TEST(ScenarioParser, ActionsAndTheirArguments) {
    const auto machine =
        parsed_as<action::Machine>("machine mono ports 4 synth COM2 synth-buffer 32 fast-line")
            .setup;
    EXPECT_EQ(machine.machine.video, pc::VideoAdapter::kMono);
    EXPECT_EQ(machine.machine.serial_ports, 4);
    EXPECT_EQ(machine.synth_port, 2);
    EXPECT_EQ(machine.synth_buffer, 32u);
    EXPECT_TRUE(machine.fast_line);
    // From here on, bare or partial machine lines show the defaults: no fast line, the synthesizer
    // on COM1 and no fault.
    EXPECT_FALSE(parsed_as<action::Machine>("machine").setup.fast_line);
    EXPECT_EQ(parsed_as<action::Machine>("machine cga").setup.machine.video,
              pc::VideoAdapter::kCga);
    EXPECT_EQ(parsed_as<action::Machine>("machine").setup.synth_port, 1);
    EXPECT_EQ(parsed_as<action::Machine>("machine").setup.synth_fault,
              synth::SynthesizerFault::kNone);
    EXPECT_EQ(parsed_as<action::Machine>("machine synth-fault never-xon").setup.synth_fault,
              synth::SynthesizerFault::kNeverXon);
    // Option values ignore case too: FLOOD is taken as flood.
    EXPECT_EQ(
        parsed_as<action::Machine>("machine synth-buffer 64 synth-fault FLOOD").setup.synth_fault,
        synth::SynthesizerFault::kFlood);

    // The path stands outside quotes, so its backslashes are plain separators; inside the quotes
    // \r and \n are escapes for the parser to resolve, as the raw literal leaves them untouched.
    const auto file = parsed_as<action::File>(R"(file c:\sub\notes.txt "one\r\ntwo")");
    EXPECT_EQ(file.path, "C:\\SUB\\NOTES.TXT");
    EXPECT_EQ(file.content, "one\r\ntwo");
    EXPECT_EQ(parsed_as<action::File>(R"(file "A.BAT" "")").path, "C:\\A.BAT");
    // DOS's own reading: 8.3 names, "." and ".." inside the drive.
    EXPECT_EQ(parsed_as<action::File>(R"(file sub/./x/../longfilename.text "")").path,
              "C:\\SUB\\LONGFILE.TEX");

    // Row 24 and column 79 are the last ones accepted; 25 and 80 are refused in
    // BadLinesSayWhatIsWrong. The box character arrives as three bytes of UTF-8 and must leave as
    // the single code page 437 byte BBh. The attribute is hexadecimal with or without 0x.
    const auto screen = parsed_as<action::Screen>(R"(screen 24 79 "╗" 1f)");
    EXPECT_EQ(screen.row, 24);
    EXPECT_EQ(screen.col, 79);
    EXPECT_EQ(screen.text, "\xBB");
    EXPECT_EQ(screen.attribute, 0x1F);
    EXPECT_FALSE(parsed_as<action::Screen>(R"(screen 0 0 "x")").attribute);
    EXPECT_EQ(parsed_as<action::Screen>(R"(screen 0 0 "x" 0x70)").attribute, 0x70);

    EXPECT_EQ(parsed_as<action::Wait>("wait 18").ticks, 18u);
    // The longest wait accepted; 5461 is among the bad lines.
    EXPECT_EQ(parsed_as<action::Wait>("wait 5460").ticks, 5460u);
    EXPECT_EQ(parsed_as<action::Hold>("hold kp0").key, key("KP0"));
    EXPECT_EQ(parsed_as<action::Release>("release RShift").key, key("RShift"));
    EXPECT_EQ(parsed_as<action::Echo>(R"(echo "step \"2\"")").text, "step \"2\"");
    parsed_as<action::Boot>("boot");
    parsed_as<action::Cls>("cls");
    parsed_as<action::Forget>("  forget  ");
}

TEST(ScenarioParser, Expectations) {
    // Pitch and volume may come in either order, and the blank at the end of the text is kept.
    const auto say = parsed_as<action::ExpectSay>(R"(expect say "hello " pitch 3 volume 12)");
    EXPECT_EQ(say.text, "hello ");
    EXPECT_EQ(say.volume, 12);
    EXPECT_EQ(say.pitch, 3);
    EXPECT_FALSE(parsed_as<action::ExpectSay>(R"(expect say "x")").volume);
    // The string is unescaped before it becomes a pattern, so a scenario writes \\d to get the
    // regular expression's \d. A single \d is an unknown escape.
    EXPECT_EQ(parsed_as<action::ExpectSayMatches>(R"(expect say ~ "line \\d+ ")").pattern.text(),
              "line \\d+ ");

    EXPECT_EQ(parsed_as<action::ExpectBeep>("expect beep 254 2").hz, 254u);
    EXPECT_EQ(parsed_as<action::ExpectBeep>("expect beep 254 2").ticks, 2u);
    parsed_as<action::ExpectNoBeep>("expect no beep");
    parsed_as<action::ExpectNoBeep>("Expect No BEEP");
    // The scenario's \x takes two digits, leaving 12V as text. A C++ \x takes as many hex digits
    // as follow, so the expected literal has to be split after \x05.
    EXPECT_EQ(parsed_as<action::ExpectSent>(R"(expect sent "\x0512V\r")").bytes,
              "\x05"
              "12V\r");
}

TEST(ScenarioParser, ConsoleAndMachineStateExpectations) {
    using Form = action::ExpectConsole::Form;
    EXPECT_EQ(parsed_as<action::ExpectConsole>(R"(expect console "A\n")").form, Form::kExactly);
    EXPECT_EQ(parsed_as<action::ExpectConsole>(R"(expect console has "A")").form, Form::kContains);
    const auto lacks = parsed_as<action::ExpectConsole>(R"(expect console lacks "Error")");
    EXPECT_EQ(lacks.form, Form::kLacks);
    EXPECT_EQ(lacks.text, "Error");
    const auto matches = parsed_as<action::ExpectConsole>(R"(expect console ~ "C:.*")");
    EXPECT_EQ(matches.form, Form::kMatches);
    ASSERT_TRUE(matches.pattern);
    EXPECT_TRUE(matches.pattern->matches_whole("C:\\>"));

    EXPECT_EQ(parsed_as<action::ExpectErrorlevel>("expect errorlevel 3").code, 3);
    const auto line = parsed_as<action::ExpectLine>("expect line com2 1200 e 7 2");
    EXPECT_EQ(line.port, 2);
    // The parity letter is stored in upper case, whichever way it was written.
    EXPECT_EQ(line.line, (pc::LineSettings{1200, 'E', 7, 2}));
    EXPECT_EQ(parsed_as<action::ExpectLine>("expect line COM3 9600 N 8 1").port, 3);
    EXPECT_EQ(parsed_as<action::ExpectLine>("expect line com4 2400 O 7 1").port, 4);
    const auto screen = parsed_as<action::ExpectScreen>(R"(expect screen 3 4 "C:\\>")");
    EXPECT_EQ(screen.row, 3);
    EXPECT_EQ(screen.col, 4);
    EXPECT_EQ(screen.text, "C:\\>");
    EXPECT_EQ(parsed_as<action::ExpectCursor>("expect cursor 24 0").row, 24);
    EXPECT_EQ(parsed_as<action::ExpectFile>(R"(expect file out.txt "x")").path, "C:\\OUT.TXT");
    EXPECT_EQ(parsed_as<action::ExpectNoFile>(R"(expect nofile C:\GONE.TXT)").path, "C:\\GONE.TXT");
    EXPECT_EQ(parsed_as<action::ExpectSize>("expect size BIG.DAT 5142").size, 5142u);
    parsed_as<action::ExpectNothing>("expect nothing");
    parsed_as<action::ExpectPrompt>("EXPECT PROMPT");
}

TEST(ScenarioParser, StringEscapes) {
    struct Row {
        const char* quoted;  // between the quotes
        std::string bytes;
    };
    // A character typed as itself is converted to code page 437, so é becomes 82h, while \xE9 puts
    // in that byte unconverted. In the octal row \101 is 65, the letter A; its expected string is
    // given a length because it starts with a NUL, which would otherwise end it.
    const Row rows[] = {
        {R"(a\nb)", "a\nb"},
        {R"(\r\t\\\")", "\r\t\\\""},
        {R"(\x41\x7e\xFFz)", "A~\xFFz"},
        {R"(\x4)", "\x04"},
        {R"(\x411)", "A1"},  // two hex digits at most
        {R"(\0\101\7)", std::string("\0A\a", 3)},
        {"═╬", "\xCD\xCE"},
        {R"(caf\xE9 café)", "caf\xE9 caf\x82"},
    };
    for (const Row& row : rows) {
        std::string error;
        std::optional<std::string> bytes = unescape(row.quoted, error);
        ASSERT_TRUE(bytes) << row.quoted << ": " << error;
        EXPECT_EQ(*bytes, row.bytes) << row.quoted;
    }
    // Octal 400 is 256, one more than a byte holds; the lone backslash has nothing after it to
    // escape, and € has no place in code page 437.
    for (const char* bad : {R"(\q)", R"(\x)", R"(\xg)", R"(\400)", "\\", "€"}) {
        std::string error;
        EXPECT_FALSE(unescape(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ScenarioParser, ChordsPressInOrderAndKeysIgnoreCase) {
    // The plus sign both joins keys and ends the name KP+, so Ctrl+KP+ must read as two keys and
    // KP+ alone as one. Ctrl+Q+ is an error, as Q+ names no key.
    const auto press =
        parsed_as<action::Press>("press Ctrl+/ alt+SHIFT+f1 KP0+KP8 Ctrl+KP+ KP+ Shift+Space");
    ASSERT_EQ(press.chords.size(), 6u);
    EXPECT_EQ(press.chords[0], (KeyChord{key("Ctrl"), key("/")}));
    EXPECT_EQ(press.chords[1], (KeyChord{key("Alt"), key("Shift"), key("F1")}));
    EXPECT_EQ(press.chords[2], (KeyChord{key("KP0"), key("KP8")}));
    EXPECT_EQ(press.chords[3], (KeyChord{key("Ctrl"), key("KP+")}));
    EXPECT_EQ(press.chords[4], (KeyChord{key("KP+")}));
    EXPECT_EQ(press.chords[5], (KeyChord{key("Shift"), key("Space")}));
    // Keypad 8 and the Up arrow share scan code 48h on a PC keyboard; only the extended mark tells
    // them apart.
    EXPECT_TRUE(press.chords[2][1].scan == 0x48 && !press.chords[2][1].extended);
    EXPECT_TRUE(parsed_as<action::Press>("press Up").chords[0][0].extended);
}

TEST(ScenarioParser, TypedTextBecomesKeysWithShiftWhereNeeded) {
    // One chord for each character: the capital B and the question mark each bring their own
    // Shift, and the line feed becomes Enter.
    const auto type = parsed_as<action::Type>(R"(type "aB?\n")");
    EXPECT_EQ(type.text, "aB?\n");
    ASSERT_EQ(type.keys.size(), 4u);
    EXPECT_EQ(type.keys[0], (KeyChord{key("a")}));
    EXPECT_EQ(type.keys[1], (KeyChord{key("Shift"), key("b")}));
    EXPECT_EQ(type.keys[2], (KeyChord{key("Shift"), key("/")}));
    EXPECT_EQ(type.keys[3], (KeyChord{key("Enter")}));

    const auto run = parsed_as<action::Run>(R"(run "dir /w")");
    EXPECT_EQ(run.line, "dir /w");
    // Six characters and the Enter that run adds by itself; the stored line does not include it.
    ASSERT_EQ(run.keys.size(), 7u);
    EXPECT_EQ(run.keys.back(), (KeyChord{key("Enter")}));
}

TEST(ScenarioParser, BadLinesSayWhatIsWrong) {
    struct Row {
        const char* line;
        const char* says;
    };
    // Each text on the right need only occur somewhere in the message. The attribute 100 is out of
    // range because it is read as hexadecimal, 256. The malformed UTF-8 row is not a raw literal,
    // so that the parser meets the stray byte itself and not an escape for it.
    const Row rows[] = {
        {"jump", "unknown action \"jump\""},
        {"press", "expected a key"},
        {"press Ctrl+Q+", "missing after the last +"},
        {"press Ctlr+a", "unknown key \"Ctlr\""},
        {"hold Ctrl+a", "unknown key \"Ctrl+a\""},
        {"type hello", "in double quotes"},
        {R"(type "a)", "no closing quote"},
        {R"(type "é")", "no key types \\x82"},
        {R"(type "x"y)", "followed by a blank"},
        {R"(echo "a" "b")", "unexpected a string"},
        {"wait -1", "expected a number of ticks"},
        {"wait 5 ticks", "unexpected \"ticks\""},
        {R"(screen 25 0 "x")", "out of range"},
        {R"(screen 0 80 "x")", "out of range"},
        {R"(screen 0 0 "x" 100)", "out of range"},
        {"machine ega", "unknown machine option \"ega\""},
        {"machine ports 5", "out of range"},
        {"machine synth COM3", "COM1 or COM2"},
        {"machine synth-buffer 0", "at least one byte"},
        {"machine synth-fault", "expected a synthesizer fault"},
        {"machine synth-fault hum", "unknown synthesizer fault \"hum\" (never-xon or flood)"},
        {"expect line COM1 9600 X 8 1", "parity"},
        {"expect line COM5 9600 N 8 1", "COM1 to COM4"},
        {"expect line COM0 9600 N 8 1", "COM1 to COM4"},
        {"expect line COM 9600 N 8 1", "COM1 to COM4"},
        {"machine synth COM4", "COM1 or COM2"},
        {"expect no", "expected beep"},
        {"expect no tone", "expected no beep"},
        {"expect no beep 254", "unexpected \"254\""},
        {"expect console lacks", "expected the text"},
        {R"(expect say ~ "(")", "bad regular expression"},
        {R"(expect say "x" volume 3 volume 4)", "each once"},
        {R"(expect file A:\X.TXT "")", "not a file's path on drive C:"},
        {R"(expect nofile ..\X.TXT)", "not a file's path on drive C:"},
        {R"(expect nofile *.TXT)", "not a file's path on drive C:"},
        {R"(file C:\ "")", "not a file's path on drive C:"},
        {R"(file D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\D\EE\F.TXT "x")",
         "a path whose directories take more than the 63 characters DOS gives them"},
        {R"(file CON "x")", "\"CON\" is a DOS device, not a file"},
        {R"(file nul.txt "y")", "\"nul.txt\" is a DOS device, not a file"},
        {R"(file SUB\COM1 "")", "is a DOS device"},
        {R"(expect file CLOCK$ "")", "is a DOS device"},
        {"expect nofile LPT1.DAT", "is a DOS device"},
        {"wait 5461", "out of range (at most 5460)"},
        {"wait 16777216", "out of range"},
        {"expect sound", "unknown expectation \"sound\""},
        {R"(expect say "\d")", "unknown escape \\d"},
        {R"(expect say "5€")", "code page 437 has no € (U+20AC)"},
        {"expect say \"\xC3\"", "a string holds malformed UTF-8"},
    };
    for (const Row& row : rows) {
        ParsedLine parsed = parse_line(row.line);
        // A line gives an action or an error, not both.
        EXPECT_FALSE(parsed.action) << row.line;
        ASSERT_TRUE(parsed.error) << row.line;
        EXPECT_NE(parsed.error->find(row.says), std::string::npos)
            << row.line << " said: " << *parsed.error;
    }
}

TEST(ScenarioParser, FileKeepsLineNumbersAndReportsEveryBadLine) {
    Scenario scenario = parse_scenario(
        "# a comment\r\n"
        "machine mono\r\n"
        "\r\n"
        "file A.TXT \"x\"\n"
        "   # indented comment\n"
        "press Bogus\n"
        "expect screen 0 0 \"C\"\n"
        "type \"unfinished\n"
        "echo \"done\"");
    ASSERT_EQ(scenario.errors.size(), 2u);
    EXPECT_EQ(scenario.errors[0].line, 6);
    EXPECT_EQ(scenario.errors[1].line, 8);
    EXPECT_EQ(scenario.setup.machine.video, pc::VideoAdapter::kMono);
    // The machine line went into the setup, so only file, expect and echo are steps.
    ASSERT_EQ(scenario.steps.size(), 3u);
    EXPECT_EQ(scenario.steps[0].line, 4);
    EXPECT_EQ(scenario.steps[1].line, 7);
    EXPECT_EQ(scenario.steps[2].line, 9);

    // A UTF-8 byte order mark before the first action is skipped. The literal is split because the
    // c of cls is a hex digit and would be drawn into \xBF.
    Scenario signed_utf8 = parse_scenario("\xEF\xBB\xBF" "cls\n");
    EXPECT_TRUE(signed_utf8.errors.empty());
    EXPECT_EQ(signed_utf8.steps.size(), 1u);
}

TEST(ScenarioParser, MachineComesFirstAndBootOnlyOnce) {
    // Even a file line, which does not boot the machine, is too early a step for a machine line to
    // follow.
    Scenario late_machine = parse_scenario("file A \"\"\nmachine mono\n");
    ASSERT_EQ(late_machine.errors.size(), 1u);
    EXPECT_EQ(late_machine.errors[0].line, 2);

    // Files may be written before boot; anything that needs the machine boots it.
    EXPECT_TRUE(parse_scenario("file A \"\"\nboot\nfile B \"\"\n").errors.empty());
    Scenario implied = parse_scenario("cls\nboot\n");
    ASSERT_EQ(implied.errors.size(), 1u);
    EXPECT_EQ(implied.errors[0].line, 2);
    EXPECT_NE(implied.errors[0].message.find("line 1"), std::string::npos);
    EXPECT_EQ(parse_scenario("boot\nboot\n").errors.size(), 1u);
}

}  // namespace
}  // namespace host

// COMMAND.COM: boot with AUTOEXEC.BAT, the prompt, internal commands,
// programs along PATH and batch files.

#include "dos_fixture.h"

namespace dos_test {
namespace {

// Console output with each CR LF read as LF.
std::string lines(const std::string& text) {
    std::string result;
    // Only a CR directly before an LF is dropped; a lone CR stays visible, as does one that ends
    // the text. The length test keeps the look ahead inside the string.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result.push_back(text[i]);
    return result;
}

class ShellTest : public DosTest {
protected:
    // Boots, types the lines (each ended by Enter) and stops at the prompt
    // after the last.
    void session(const std::string& typed) {
        // A test that sets options or adds programs has made DOS already, and a new one would lose
        // that setup.
        if (!dos) make_dos();
        // The keys must be waiting before boot, which does not return until the shell stops.
        type_then_stop_at_prompt(typed);
        boot();
    }
};

TEST_F(ShellTest, BootRunsAutoexecThenWaitsAtThePrompt) {
    // The @ hides the ECHO OFF line itself, and SET prints nothing, so "booted" is the only
    // output. The prompt starts with a line break, which leaves row 1 empty and puts C:\> on row
    // 2.
    write_host("AUTOEXEC.BAT", "@ECHO OFF\r\nECHO booted\r\nSET GREETING=hello\r\n");
    session("");
    EXPECT_TRUE(dos->at_prompt());
    EXPECT_EQ(lines(console), "booted\n\nC:\\>");
    EXPECT_EQ(screen_row(0), "booted");
    EXPECT_EQ(screen_row(2), "C:\\>");
}

TEST_F(ShellTest, TypedCommandsAreEchoedAndRun) {
    // ECHO alone reports its state, while ECHO. prints an empty line.
    session("ECHO hello\rVER\rECHO\rECHO.\rNOSUCH\r");
    // Each round is a blank line, the prompt and the line break from Enter, then the command's
    // output. The typed text itself is missing here; it is kept only in all_console.
    EXPECT_EQ(lines(console),
              "\nC:\\>\n"
              "hello\n"
              "\nC:\\>\n"
              "\nDOS Version 5.00\n"
              "\nC:\\>\n"
              "ECHO is on\n"
              "\nC:\\>\n"
              "\n"
              "\nC:\\>\n"
              "Bad command or file name\n"
              "\nC:\\>");
    // The typed text came back as echo, not as program output.
    EXPECT_NE(all_console.find("ECHO hello\r"), std::string::npos);
}

TEST_F(ShellTest, ProgramsRunAlongThePathAndSetTheErrorlevel) {
    make_dos();
    // Has to be set before the boot in session, so that the first shell starts with it.
    dos->options().path = "C:\\BIN";
    add_program("THREE", [](dos::Process& p) {
        dos::Runtime rt(p);
        rt.printf("args:");
        for (int i = 1; i < p.argc(); ++i) rt.printf(" [%s]", p.argv()[static_cast<size_t>(i)].c_str());
        rt.printf("\n");
        return 3;
    });
    fs::create_directories(drive / "BIN");
    // The stub is moved out of the root, the current directory, so only the PATH search can find
    // it.
    fs::rename(drive / "THREE.EXE", drive / "BIN" / "THREE.EXE");
    // Lower case still finds THREE.EXE, and the quotes make b c one argument and are themselves
    // removed.
    session("three a \"b c\"\r");
    EXPECT_NE(lines(console).find("args: [a] [b c]\n"), std::string::npos);
    EXPECT_EQ(dos->errorlevel(), 3);
}

TEST_F(ShellTest, BatchFilesTestTheErrorlevelJumpAndTakeArguments) {
    make_dos();
    add_program("EXIT3", [](dos::Process&) { return 3; });
    // ERRORLEVEL n holds when the code is n or more. With 3, the test for 4 fails and the one for
    // 3 passes, and NOT turns both round. %1 is go, so the jump skips one ECHO, and %% comes out
    // as a single %.
    write_host("T.BAT",
               "@ECHO OFF\r\n"
               "EXIT3\r\n"
               "IF ERRORLEVEL 4 ECHO four\r\n"
               "IF ERRORLEVEL 3 ECHO three\r\n"
               "IF NOT ERRORLEVEL 3 ECHO below\r\n"
               "IF NOT ERRORLEVEL 4 ECHO not four\r\n"
               "IF \"%1\"==\"go\" GOTO jump\r\n"
               "ECHO not jumped\r\n"
               ":jump\r\n"
               "ECHO %1 %2 %%\r\n"
               "IF EXIST T.BAT ECHO found\r\n"
               "IF NOT EXIST NONE.BAT ECHO no none\r\n");
    session("T go far\r");
    EXPECT_EQ(lines(console), "\nC:\\>\nthree\nnot four\ngo far %\nfound\nno none\n\nC:\\>");
    // The IF, GOTO and ECHO lines after EXIT3 leave its exit code in place.
    EXPECT_EQ(dos->errorlevel(), 3);
}

TEST_F(ShellTest, BatchLinesAreEchoedWithThePromptWhileEchoIsOn) {
    write_host("ON.BAT", "ECHO one\r\n@ECHO two\r\nREM quiet\r\n");
    session("ON\r");
    // With ECHO on, each batch line is shown behind a fresh prompt as part of the output, even a
    // REM. The @ hides only its own line, so "two" follows "one" with no prompt between them.
    EXPECT_EQ(lines(console), "\nC:\\>\n\nC:\\>ECHO one\none\ntwo\n\nC:\\>REM quiet\n\nC:\\>");
}

TEST_F(ShellTest, FileCommandsCopyTypeRenameAndDelete) {
    write_host("A.TXT", "alpha\r\n");
    write_host("B.DAT", "beta");
    // The order matters: C.TXT must be copied before A.TXT is deleted, and typed before it is
    // renamed. In the end D.TXT alone holds the text.
    session("COPY A.TXT C.TXT\rTYPE C.TXT\rREN C.TXT D.TXT\rDEL A.TXT\rCOPY B.DAT B.DAT\rTYPE NONE.TXT\r");
    EXPECT_EQ(read_host("D.TXT"), "alpha\r\n");
    EXPECT_FALSE(fs::exists(drive / "A.TXT"));
    EXPECT_FALSE(fs::exists(drive / "C.TXT"));
    EXPECT_EQ(read_host("B.DAT"), "beta");  // copying onto itself refused, nothing lost
    std::string out = lines(console);
    EXPECT_NE(out.find("        1 file(s) copied\n"), std::string::npos);
    EXPECT_NE(out.find("\nC:\\>\nalpha\n"), std::string::npos);
    EXPECT_NE(out.find("File cannot be copied onto itself\n"), std::string::npos);
    EXPECT_NE(out.find("File not found - NONE.TXT\n"), std::string::npos);
}

TEST_F(ShellTest, WildcardCopyRenameAndDeleteWorkOnEveryMatch) {
    write_host("ONE.TXT", "1");
    write_host("TWO.TXT", "2");
    write_host("KEEP.DAT", "k");
    fs::create_directories(drive / "BACKUP");
    // The * in the new name takes each match's own base name, so ONE.TXT becomes ONE.BAK and stays
    // in BACKUP. DEL then sees only the two originals in the root.
    session("COPY *.TXT BACKUP\rREN BACKUP\\*.TXT *.BAK\rDEL *.TXT\r");
    EXPECT_EQ(read_host("BACKUP/ONE.BAK"), "1");
    EXPECT_EQ(read_host("BACKUP/TWO.BAK"), "2");
    EXPECT_FALSE(fs::exists(drive / "ONE.TXT"));
    EXPECT_FALSE(fs::exists(drive / "TWO.TXT"));
    EXPECT_TRUE(fs::exists(drive / "KEEP.DAT"));
    EXPECT_NE(lines(console).find("        2 file(s) copied\n"), std::string::npos);
}

TEST_F(ShellTest, CombiningIntoOneOfTheSourcesAppendsToIt) {
    write_host("A.TXT", "alpha ");
    write_host("B.TXT", "beta ");
    write_host("C.TXT", "gamma");
    // Several sources into one plain file are joined. B.TXT is source and target at once, so its
    // own text stays in front and the others follow in turn: "beta ", "alpha ", "gamma". It is not
    // added a second time, and the count is 1 because one file was written.
    session("COPY *.TXT B.TXT\r");
    EXPECT_EQ(read_host("B.TXT"), "beta alpha gamma");
    EXPECT_EQ(read_host("A.TXT"), "alpha ");
    std::string out = lines(console);
    EXPECT_EQ(out.find("onto itself"), std::string::npos);
    EXPECT_NE(out.find("        1 file(s) copied\n"), std::string::npos);
}

TEST_F(ShellTest, ANameEndingInASeparatorIsNoFile) {
    write_host("A.TXT", "keep");
    // Both separators are tried with redirection, then the backslash with DEL, REN and COPY. None
    // may fall back to the file A.TXT.
    session("ECHO hi > A.TXT\\\rECHO hi > A.TXT/\rDEL A.TXT\\\rREN A.TXT\\ B.TXT\rCOPY A.TXT A.TXT\\\r");
    EXPECT_EQ(read_host("A.TXT"), "keep");
    EXPECT_FALSE(fs::exists(drive / "B.TXT"));
    std::string out = lines(console);
    EXPECT_NE(out.find("C:\\>\nPath not found\n\nC:\\>\nPath not found\n"), std::string::npos) << out;
    // When the target cannot be opened the command does not run, so its text must not land on the
    // screen instead.
    EXPECT_EQ(out.find("hi\n"), std::string::npos);
}

TEST_F(ShellTest, ABatchFileThatCallsItselfRunsOutOfMemory) {
    write_host("R.BAT", "@ECHO OFF\r\nCALL R\r\nECHO never\r\n");
    // Every CALL starts another level before the last one ends, until memory is gone. The error
    // ends all levels at once: if only the innermost stopped, its caller would go on to ECHO
    // never. The second command shows that the shell survives.
    session("R\rECHO after\r");
    std::string out = lines(console);
    EXPECT_NE(out.find("\nInsufficient memory\n\nC:\\>\nafter\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("never"), std::string::npos);
    // ECHO is on again at the prompt.
    EXPECT_EQ(out.substr(out.size() - 5), "\nC:\\>");
}

TEST_F(ShellTest, DirListsEntriesWithSizesAndCounts) {
    write_host("FIVE.TXT", "12345");
    fs::create_directories(drive / "SUB");
    session("DIR\r");
    std::string out = lines(console);
    EXPECT_NE(out.find(" Directory of C:\\\n"), std::string::npos);
    EXPECT_NE(out.find("FIVE     TXT          5 "), std::string::npos) << out;
    EXPECT_NE(out.find("SUB          <DIR>      "), std::string::npos) << out;
    // SUB counts as a file but adds no bytes, hence 2 files and 5 bytes.
    EXPECT_NE(out.find("        2 file(s)          5 bytes\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" bytes free\n"), std::string::npos);
}

TEST_F(ShellTest, DirectoriesAndThePromptFollowCd) {
    // CD alone prints the current directory, and CD.. works without a space. RD comes after it, so
    // WORK is no longer current when it is removed.
    session("MD WORK\rCD WORK\rCD\rCD..\rRD WORK\rCD NOWHERE\r");
    std::string out = lines(console);
    EXPECT_NE(out.find("\nC:\\WORK>"), std::string::npos);
    EXPECT_NE(out.find("C:\\WORK>\nC:\\WORK\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Invalid directory\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(drive / "WORK"));
}

TEST_F(ShellTest, SetAndPathChangeTheEnvironmentChildrenGet) {
    make_dos();
    std::optional<std::string> seen_path, seen_color;
    add_program("SHOW", [&](dos::Process& p) {
        dos::Runtime rt(p);
        seen_path = rt.getenv("PATH");
        seen_color = rt.getenv("COLOR");
        return 0;
    });
    // SHOW must run before COLOR is cleared. PATH turns its value into upper case, while SET keeps
    // blue as typed.
    session("SET COLOR=blue\rPATH c:\\;c:\\tools\rSHOW\rSET\rSET COLOR=\rPATH\r");
    EXPECT_EQ(seen_color, "blue");
    EXPECT_EQ(seen_path, "C:\\;C:\\TOOLS");
    std::string out = lines(console);
    EXPECT_NE(out.find("COLOR=blue\n"), std::string::npos);
    EXPECT_NE(out.find("PATH=C:\\;C:\\TOOLS\n"), std::string::npos);
}

TEST_F(ShellTest, ASecondShellGetsRoomForItsOwnVariablesAndExitsBack) {
    make_dos();
    // The first shell needs no file on the drive, but typing COMMAND looks for one like any
    // program.
    dos::install_stubs(drive, {{"COMMAND.COM", "COMMAND"}});
    std::optional<std::string> seen;
    add_program("SHOW", [&](dos::Process& p) {
        seen = dos::Runtime(p).getenv("LONG");
        return 7;
    });
    std::string long_value(100, 'v');  // more than the copied environment has spare
    // The last SET runs in the first shell and lists its variables, so a leaked LONG would show up
    // in the output.
    session("COMMAND\rSET LONG=" + long_value + "\rSHOW\rEXIT\rSET\r");
    EXPECT_EQ(seen, long_value);
    // Back in the first shell: its own environment never had the variable,
    // and the second shell's run was the last program.
    EXPECT_EQ(lines(console).find("LONG="), std::string::npos);
    // SHOW returned 7, but only to the second shell; that shell's own exit code 0 is what the
    // first one sees.
    EXPECT_EQ(dos->errorlevel(), 0);
    EXPECT_TRUE(dos->chain_valid());
}

TEST_F(ShellTest, OutputRedirectionWritesTheFile) {
    make_dos();
    // A program that writes with the character functions, not a handle.
    add_program("DOLLAR", [](dos::Process& p) {
        dos::Runtime rt(p);
        pc::FarPtr text = p.data(p.near_alloc(8));
        p.machine().memory.write_string(text.linear(), "nine$");
        pc::Registers in;
        // Function 09h prints from DS:DX up to the '$', which is not printed itself.
        in.ax = 0x0900;
        in.ds = text.segment;
        in.dx = text.offset;
        rt.int21(in);
        // Function 02h prints the one character in DL, the low half of DX.
        in.ax = 0x0200;
        in.dx = '!';
        rt.int21(in);
        return 0;
    });
    // > starts the file anew and >> adds to it. The sign ends the text even without a space before
    // it, so "first" is written with nothing after it but the line end.
    session("ECHO first> OUT.TXT\rECHO second>>OUT.TXT\rTYPE OUT.TXT > COPY.TXT\rDOLLAR >D.TXT\r");
    EXPECT_EQ(read_host("OUT.TXT"), "first\r\nsecond\r\n");
    EXPECT_EQ(read_host("COPY.TXT"), "first\r\nsecond\r\n");
    EXPECT_EQ(read_host("D.TXT"), "nine!");
    // The redirection must catch both calls, leaving nothing for the console.
    EXPECT_EQ(console.find("nine"), std::string::npos);
}

TEST_F(ShellTest, ExitEndsTheFirstShellAndBoot) {
    make_dos();
    // Typed directly, not through session, because no prompt is left to stop at once EXIT has run.
    keys.type("EXIT\r");
    boot();  // returns by itself
    EXPECT_FALSE(dos->at_prompt());
    // Owner 0 marks a free block, so the shell has given back its own memory too.
    for (const dos::MemoryBlock& block : dos->memory_blocks()) EXPECT_EQ(block.owner, 0);
}

}  // namespace
}  // namespace dos_test

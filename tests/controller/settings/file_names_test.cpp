// The names of the Configuration menu: what a typed name becomes, which
// names go to the dictionary, and the backup name of an existing file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/settings/file_names.h"
#include "dos/runtime.h"
#include "tests/dos/dos_fixture.h"

namespace controller {
namespace {

struct NameCase {
    const char* typed;
    const char* file;    // what is loaded or saved
    bool dictionary;     // routed to the dictionary file
    const char* backup;  // where an existing file goes before a save
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, TypedNameBecomesFileDictionaryAndBackup) {
    const NameCase& c = GetParam();
    FileName file;
    file_name_from_typed(c.typed, file);
    EXPECT_EQ(std::string(file.data()), c.file);
    EXPECT_EQ(is_dictionary_name(file.data()), c.dictionary);
    FileName backup;
    backup_name(file.data(), backup);
    EXPECT_EQ(std::string(backup.data()), c.backup);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNames,
    ::testing::Values(NameCase{"MYSET", "MYSET.ycf", false, "MYSET.ybk"},
                      NameCase{"MYSET.CFG", "MYSET.CFG", false, "MYSET.ybk"},
                      // A dictionary's backup is not the configuration's.
                      NameCase{"words.ydf", "words.ydf", true, "words.dbk"},
                      NameCase{"WORDS.YDF", "WORDS.YDF", true, "WORDS.dbk"},
                      NameCase{"Words.yDf", "Words.yDf", true, "Words.dbk"},
                      NameCase{"words.ydfx", "words.ydfx", false, "words.ybk"},
                      NameCase{"words.yd", "words.yd", false, "words.ybk"},
                      NameCase{"A.B.YDF", "A.B.YDF", false, "A.ybk"},
                      // Appending ".ycf" and the dictionary test look at the
                      // first '.' of the whole name, path and all; the backup
                      // replaces only the file name's extension.
                      NameCase{"SUB.D\\WORDS.YDF", "SUB.D\\WORDS.YDF", false, "SUB.D\\WORDS.ybk"},
                      NameCase{"NOTES.V2\\MYSET.YCF", "NOTES.V2\\MYSET.YCF", false,
                               "NOTES.V2\\MYSET.ybk"},
                      NameCase{"NOTES.V2\\MYSET", "NOTES.V2\\MYSET", false, "NOTES.V2\\MYSET.ybk"},
                      NameCase{"NOTES.V2/MYSET.A.B", "NOTES.V2/MYSET.A.B", false, "NOTES.V2/MYSET.ybk"},
                      NameCase{"C:MINE.X", "C:MINE.X", false, "C:MINE.ybk"},
                      NameCase{"C:\\SETS\\MINE", "C:\\SETS\\MINE.ycf", false, "C:\\SETS\\MINE.ybk"},
                      NameCase{"C:\\SETS\\MINE.YDF", "C:\\SETS\\MINE.YDF", true, "C:\\SETS\\MINE.dbk"},
                      NameCase{"NAME.", "NAME.", false, "NAME.ybk"}));

TEST(FileNamesLength, FortyFiveTypedCharactersKeepTheirExtension) {
    const std::string typed(kTypedNameLength, 'N');
    FileName file;
    file_name_from_typed(typed + "MORE", file);
    EXPECT_EQ(std::string(file.data()), typed + ".ycf");
    FileName backup;
    backup_name(file.data(), backup);
    EXPECT_EQ(std::string(backup.data()), typed + ".ybk");
}

// The names DOS takes for its devices are refused by both dialogs; files,
// missing files and names that only look like a device's are not devices.
class DosNames : public dos_test::DosTest {};

TEST_F(DosNames, AreTheNamesDosTakesForDevices) {
    write_host("MYSET.YCF", "settings");
    write_host("CONFIG.YCF", "settings");
    write_host("SUB/NOTES.TXT", "notes");
    struct Case {
        const char* name;
        bool device;
    };
    const Case cases[] = {
        {"CON", true},          {"con", true},          {"CON.ycf", true},      {"Con.YDF", true},
        {"NUL", true},          {"NUL.YDF", true},      {"AUX", true},          {"aux.cfg", true},
        {"PRN", true},          {"PRN.ycf", true},      {"CLOCK$", true},       {"clock$.ycf", true},
        {"COM1", true},         {"COM2.ycf", true},     {"COM3", true},         {"COM4.YDF", true},
        {"LPT1", true},         {"lpt2.ycf", true},     {"SUB\\PRN.YDF", true}, {"C:\\NUL", true},
        {"NOSUCH\\CON.ycf", true},
        {"MYSET.YCF", false},   {"CONFIG.YCF", false},  {"CONX.ycf", false},    {"CO.ycf", false},
        {"NULL.ycf", false},    {"COM.ycf", false},     {"LPT.ycf", false},     {"SUB\\NOTES.TXT", false},
        {"MISSING.ycf", false}, {"NOSUCH\\MYSET.ycf", false}, {"SUB", false}, {"", false},
    };
    std::vector<std::string> wrong;
    size_t asked = 0;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        for (const Case& c : cases) {
            if (names_a_device(runtime, c.name) != c.device) wrong.push_back(c.name);
            ++asked;
        }
        return 0;
    });
    EXPECT_EQ(asked, std::size(cases));
    EXPECT_TRUE(wrong.empty()) << "taken wrongly: " << ::testing::PrintToString(wrong);
    EXPECT_EQ(read_host("MYSET.YCF"), "settings");
}

// Two names are one file when DOS makes the same full name of them: a
// backup name may be the saved file's own.
TEST_F(DosNames, SameFileIsWhatDosMakesOfBothNames) {
    write_host("SUB/KEEP.TXT", "x");
    struct Case {
        const char* name;
        const char* other;
        bool same;
    };
    const Case cases[] = {
        {"MYSET.YBK", "myset.ybk", true},       {"MYSET.YBKX", "MYSET.ybk", true},
        {"LONGNAME12.YCF", "LONGNAME.ybk", false}, {"LONGNAME12.YBK", "LONGNAME.ybk", true},
        {"SUB\\..\\A.YCF", "C:\\A.YCF", true}, {"SUB/A.YBK", "SUB\\a.ybk", true},
        {"MYSET.YCF", "MYSET.ybk", false},      {"SUB\\A.YBK", "A.YBK", false},
        {"D:X.YBK", "D:X.YBK", false},
    };
    std::vector<std::string> wrong;
    size_t asked = 0;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        for (const Case& c : cases) {
            if (same_file(runtime, c.name, c.other) != c.same) wrong.push_back(std::string(c.name) + " " + c.other);
            ++asked;
        }
        return 0;
    });
    EXPECT_EQ(asked, std::size(cases));
    EXPECT_TRUE(wrong.empty()) << "taken wrongly: " << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace controller

// The names of the Configuration menu: what a typed name becomes, which
// names go to the dictionary, and the backup name of an existing file.

#include <gtest/gtest.h>

#include <string>

#include "controller/settings/file_names.h"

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

}  // namespace
}  // namespace controller

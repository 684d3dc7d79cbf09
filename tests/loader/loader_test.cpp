// YAROLOAD's name checks, the one- and two-name runs and the search for the
// resident's service interrupt, through a recording LoaderSystem.

#include "loader/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared/hook_block.h"

namespace loader {
namespace {

struct ServiceCall {
    uint8_t vector;
    uint8_t function;
    std::string name;
    friend bool operator==(const ServiceCall&, const ServiceCall&) = default;
};

std::ostream& operator<<(std::ostream& out, const ServiceCall& call) {
    return out << "{INT " << std::hex << int{call.vector} << ", AX " << int{call.function} << ", \""
               << call.name << "\"}";
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

// A machine with no vectors set, the files in `files` (compared without
// regard to case, as DOS does) and a BIOS that leaves AH = 90h alone.
class RecordingSystem : public LoaderSystem {
public:
    std::set<std::string> files;
    // Find-first finds whatever it is asked for.
    bool every_name_exists = false;
    uint8_t video_answer = shared::kVideoQueryService;
    std::array<pc::FarPtr, 256> vectors{};
    std::unique_ptr<pc::Memory> ram = std::make_unique<pc::Memory>();

    std::string output;
    std::vector<std::string> lookups;
    std::vector<ServiceCall> calls;
    int video_queries = 0;

    void print(std::string_view text) override { output.append(text); }
    pc::FarPtr vector(uint8_t number) override { return vectors[number]; }
    const pc::Memory& memory() override { return *ram; }
    uint8_t video_query() override {
        ++video_queries;
        return video_answer;
    }
    bool find_file(const char* name) override {
        lookups.push_back(name);
        return every_name_exists || files.contains(upper(name));
    }
    void call_service(uint8_t vector, uint8_t function, const char* name) override {
        calls.push_back({vector, function, name});
    }

    // A hook block with this identification text at `at`, and `vector` at it.
    void hook(uint8_t vector, pc::FarPtr at, std::string_view ident) {
        shared::HookBlock block{};
        block.nop = shared::kOpNop;
        block.call_far = shared::kOpCallFar;
        block.signature = shared::kHookSignature;
        block.complement = shared::kHookComplement;
        ident.copy(block.ident, ident.size());
        shared::write_hook_block(*ram, at, block);
        vectors[vector] = at;
    }
};

constexpr pc::FarPtr kServiceBlock{0x1234, 0x0100};

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> result;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

std::vector<std::string> command_line(std::string_view line) {
    std::vector<std::string> argv{"C:\\YAROLOAD.EXE"};
    for (std::string& word : words(line)) argv.push_back(std::move(word));
    return argv;
}

// With the resident's service on INT 61h.
struct LoadCase {
    const char* arguments;
    const char* files;  // separated by blanks
    std::vector<ServiceCall> calls;
    std::string output;
    int exit_code;
};

std::ostream& operator<<(std::ostream& out, const LoadCase& c) { return out << "YAROLOAD " << c.arguments; }

class LoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadTest, CallsTheServiceAndPrintsAsExpected) {
    const LoadCase& c = GetParam();
    RecordingSystem system;
    system.hook(0x61, kServiceBlock, shared::kIdentService);
    for (const std::string& file : words(c.files)) system.files.insert(file);

    EXPECT_EQ(loader_main(command_line(c.arguments), system), c.exit_code);
    EXPECT_EQ(system.calls, c.calls);
    EXPECT_EQ(system.output, c.output);
    EXPECT_EQ(system.video_queries, 0) << "the block on 61h is found first";
}

const std::string kNotFound = "\nFile not found\n";
const std::string kTwoConfigurations = "\nmultiple yaro configuration files\n";
const std::string kTwoDictionaries = "\nmultiple yaro dictionary files\n";

ServiceCall configuration(const char* name) { return {0x61, 1, name}; }
ServiceCall dictionary(const char* name) { return {0x61, 3, name}; }

INSTANTIATE_TEST_SUITE_P(
    OneName, LoadTest,
    ::testing::Values(
        // Without an extension: a configuration first, then a dictionary,
        // each with its default extension in lower case.
        LoadCase{"MYSET", "MYSET.YCF", {configuration("MYSET.ycf")}, "", 0},
        LoadCase{"MYSET", "MYSET.YDF", {dictionary("MYSET.ydf")}, "", 0},
        LoadCase{"MYSET", "MYSET.YCF MYSET.YDF", {configuration("MYSET.ycf")}, "", 0},
        LoadCase{"MYSET", "MYSET", {}, kNotFound, 2},
        LoadCase{"C:\\SET\\my", "C:\\SET\\MY.YDF", {dictionary("C:\\SET\\my.ydf")}, "", 0},
        // Only the middle letter of the extension counts, in either case.
        LoadCase{"A.XCX", "A.XCX", {configuration("A.XCX")}, "", 0},
        LoadCase{"a.ydf", "A.YDF", {dictionary("a.ydf")}, "", 0},
        LoadCase{"A.D", "A.D", {}, kNotFound, 2},
        LoadCase{"B.TXT", "B.TXT", {}, kNotFound, 2},
        // Named explicitly and missing: reported once, no other kind tried.
        LoadCase{"MISSING.YDF", "MISSING.YCF", {}, kNotFound, 2},
        LoadCase{"MISSING.YCF", "MISSING.YDF", {}, kNotFound, 2},
        // The name is given to the service as it was typed after the first dot.
        LoadCase{"A.B.CCC", "A.B.CCC", {}, kNotFound, 2},
        LoadCase{"A.YCF.X", "A.YCF.X", {configuration("A.YCF.X")}, "", 0}));

INSTANTIATE_TEST_SUITE_P(
    TwoNames, LoadTest,
    ::testing::Values(
        LoadCase{"A.YCF B.YDF", "A.YCF B.YDF", {configuration("A.YCF"), dictionary("B.YDF")}, "", 0},
        LoadCase{"A.YDF B.YCF", "A.YDF B.YCF", {dictionary("A.YDF"), configuration("B.YCF")}, "", 0},
        LoadCase{"A B", "A.YCF B.YDF", {configuration("A.ycf"), dictionary("B.ydf")}, "", 0},
        // A second file of the kind the first gave is refused.
        LoadCase{"A.YCF B.YCF", "A.YCF B.YCF", {configuration("A.YCF")}, kTwoConfigurations, 2},
        LoadCase{"A.YDF B.YDF", "A.YDF B.YDF", {dictionary("A.YDF")}, kTwoDictionaries, 2},
        LoadCase{"A B", "A.YCF B.YCF", {configuration("A.ycf")}, kTwoConfigurations, 2},
        LoadCase{"A B", "A.YDF B.YDF", {dictionary("A.ydf")}, kTwoDictionaries, 2},
        // ... and said to be so even when it is missing.
        LoadCase{"A.YCF NO.YCF", "A.YCF", {configuration("A.YCF")}, kNotFound + kTwoConfigurations, 2},
        LoadCase{"A.YDF NO.YDF", "A.YDF", {dictionary("A.YDF")}, kNotFound + kTwoDictionaries, 2},
        // A missing second file of the other kind is only not found.
        LoadCase{"A.YCF NO.YDF", "A.YCF", {configuration("A.YCF")}, kNotFound, 2},
        LoadCase{"A.YDF NO.YCF", "A.YDF", {dictionary("A.YDF")}, kNotFound, 2},
        LoadCase{"A.YCF NO", "A.YCF", {configuration("A.YCF")}, kNotFound, 2},
        LoadCase{"A.YCF B.TXT", "A.YCF B.TXT", {configuration("A.YCF")}, kNotFound, 2},
        // A first name that gave nothing takes no kind away from the second.
        LoadCase{"NO.YCF B.YCF", "B.YCF", {configuration("B.YCF")}, kNotFound, 2},
        LoadCase{"NO B", "B.YDF", {dictionary("B.ydf")}, kNotFound, 2},
        LoadCase{"X.TXT B.YDF", "X.TXT B.YDF", {dictionary("B.YDF")}, kNotFound, 2},
        LoadCase{"NO.YCF NO.YDF", "", {}, kNotFound + kNotFound, 2}));

// No name, or more than two: nothing is looked for, not even the resident.
INSTANTIATE_TEST_SUITE_P(WrongCount, LoadTest,
                         ::testing::Values(LoadCase{"", "YARO.YCF", {}, "", 3},
                                           LoadCase{"A.YCF B.YDF C.YCF", "A.YCF B.YDF C.YCF", {}, "", 3}));

TEST(LoaderCountTest, WrongCountSaysNothingWithoutTheResidentEither) {
    for (const char* arguments : {"", "A B C", "A B C D"}) {
        RecordingSystem system;
        EXPECT_EQ(loader_main(command_line(arguments), system), kExitUsage) << arguments;
        EXPECT_EQ(system.output, "") << arguments;
        EXPECT_EQ(system.video_queries, 0) << arguments;
        EXPECT_TRUE(system.lookups.empty()) << arguments;
    }
}

TEST(LoaderNameTest, MissingNameWithoutExtensionIsLookedUpAsBothKinds) {
    RecordingSystem system;
    system.hook(0x61, kServiceBlock, shared::kIdentService);
    loader_main(command_line("MYSET"), system);
    EXPECT_EQ(system.lookups, (std::vector<std::string>{"MYSET.ycf", "MYSET.ydf"}));
}

// The buffer holds 59 characters and the NUL. A longer name is never cut to
// fit (that could name another, existing file): it is not there.
TEST(LoaderNameTest, NamesThatDoNotFitTheBufferAreNotFoundAndNeverShortened) {
    const std::string stem55(55, 'N');  // with ".ycf": 59 characters
    const std::string explicit59 = std::string(55, 'E') + ".YCF";
    struct Case {
        std::string arguments;
        std::vector<ServiceCall> calls;
        std::string output;
    };
    const Case cases[] = {
        {stem55, {configuration((stem55 + ".ycf").c_str())}, ""},
        {stem55 + "N", {}, kNotFound},
        {explicit59, {configuration(explicit59.c_str())}, ""},
        {"E" + explicit59, {}, kNotFound},
        {"E" + explicit59 + " " + stem55, {configuration((stem55 + ".ycf").c_str())}, kNotFound},
    };
    for (const Case& c : cases) {
        RecordingSystem system;
        system.hook(0x61, kServiceBlock, shared::kIdentService);
        system.every_name_exists = true;
        loader_main(command_line(c.arguments), system);
        EXPECT_EQ(system.calls, c.calls) << c.arguments.size();
        EXPECT_EQ(system.output, c.output) << c.arguments.size();
        for (const std::string& looked_up : system.lookups) EXPECT_LT(looked_up.size(), kNameBufferBytes);
    }
}

TEST(LoaderFindTest, ServiceIsTheFirstVectorFrom60hWithTheServiceBlock) {
    struct Case {
        std::vector<std::pair<uint8_t, std::string_view>> hooks;
        uint8_t expected;
    };
    const Case cases[] = {
        {{{0x60, shared::kIdentService}}, 0x60},
        {{{0x67, shared::kIdentService}}, 0x67},
        // Another hook's block, or one of a vector past 67h, is not the service.
        {{{0x61, shared::kIdentVideo}, {0x63, shared::kIdentService}}, 0x63},
        {{{0x5F, shared::kIdentService}, {0x68, shared::kIdentService}, {0x66, shared::kIdentService}}, 0x66},
        {{{0x64, shared::kIdentService}, {0x65, shared::kIdentService}}, 0x64},
    };
    for (const Case& c : cases) {
        RecordingSystem system;
        system.video_answer = 0x68;
        uint16_t segment = 0x2000;
        for (auto [vector, ident] : c.hooks) {
            system.hook(vector, {segment, 0x0200}, ident);
            segment += 0x10;  // blocks apart, 68 bytes each
        }
        LoaderState state;
        EXPECT_EQ(find_service(state, system), 0);
        EXPECT_EQ(state.service_vector, c.expected);
        EXPECT_EQ(system.video_queries, 0) << "the video hook is asked only when no block is found";
    }
}

TEST(LoaderFindTest, WithoutABlockTheVideoHookNamesTheService) {
    RecordingSystem system;
    system.video_answer = 0x68;
    system.files = {"MYSET.YCF"};
    EXPECT_EQ(loader_main(command_line("MYSET"), system), kExitHandedOver);
    EXPECT_EQ(system.video_queries, 1);
    EXPECT_EQ(system.calls, (std::vector<ServiceCall>{{0x68, 1, "MYSET.ycf"}}));
    EXPECT_EQ(system.output, "");
}

TEST(LoaderFindTest, BlocksThatDoNotPassTheCheckAreNotTheService) {
    struct Case {
        const char* what;
        pc::FarPtr at;
        uint16_t signature;
        std::string_view ident;
    };
    const Case cases[] = {
        {"at FFBDh, too near the segment's end", {0x3000, shared::kHookOffsetLimit}, shared::kHookSignature,
         shared::kIdentService},
        {"wrong signature", {0x3000, 0x0100}, 0x3043, shared::kIdentService},
        {"text differs in its last character", {0x3000, 0x0100}, shared::kHookSignature, "INT6X  08/16/89"},
    };
    for (const Case& c : cases) {
        RecordingSystem system;
        system.hook(0x61, c.at, c.ident);
        system.ram->write16(pc::FarPtr{c.at.segment, static_cast<uint16_t>(c.at.offset + 0x22)}, c.signature);
        system.files = {"A.YCF"};
        EXPECT_EQ(loader_main(command_line("A.YCF"), system), kExitNotLoaded) << c.what;
        EXPECT_EQ(system.video_queries, 1) << c.what;
        EXPECT_EQ(system.output, "\nYARO NOT LOADED\n") << c.what;
        EXPECT_TRUE(system.calls.empty()) << c.what;
        EXPECT_TRUE(system.lookups.empty()) << c.what;
    }
}

}  // namespace
}  // namespace loader

// The settings files on the virtual DOS with the speech controller
// installed: the start-up load of YARO.YCF and YARO.YDF with its console
// messages, and the four service functions through the service interrupt.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controller/core/resident.h"
#include "controller/core/speech_controller.h"
#include "controller/review/frames.h"
#include "controller/settings/config_file.h"
#include "dos/runtime.h"
#include "shared/service_protocol.h"
#include "synth/synthesizer.h"
#include "tests/controller/controller_on_dos.h"
#include "tests/dos/dos_fixture.h"

namespace controller {
namespace {

namespace fs = std::filesystem;

class SettingsServiceTest : public testing::ControllerOnDos {
protected:
    Resident& resident() { return *controller_program->resident(); }

    // Installs the controller, then runs `then` in the program that ran it.
    void install(const std::function<void(dos::Process&)>& then = {}) {
        run([&](dos::Process& process) {
            dos::Runtime(process).spawn("DECTLK", {});
            greeting = spoken();
            if (then) then(process);
            return 0;
        });
    }

    // INT 61h with AL = function and ES:SI at `name`; returns AX.
    uint16_t call(dos::Process& process, uint16_t function, const std::string& name) {
        const pc::FarPtr at = process.data(name_buffer(process));
        machine.memory.write_string(at.linear(), name);
        machine.cpu.regs.ax = function;
        machine.cpu.regs.es = at.segment;
        machine.cpu.regs.si = at.offset;
        machine.cpu.interrupt(0x61);
        return machine.cpu.regs.ax;
    }

    uint16_t name_buffer(dos::Process& process) {
        if (name_ == 0) name_ = process.near_alloc(80);
        return name_;
    }

    // Everything spoken since the last call, utterance texts joined by "|".
    std::string spoken() {
        for (int i = 0; i < 4000; ++i) machine.idle();
        std::string text;
        for (const synth::Utterance& utterance : synthesizer.utterances().pending()) text += utterance.text + "|";
        synthesizer.utterances().clear();
        return text;
    }

    // A configuration file with the speech pad's volume and the keyboard
    // echo changed, and one frame defined.
    static std::string changed_configuration() {
        auto pc_settings = initial_settings();
        pc_settings.general.volume[kVoiceSpeechPad].set(4);
        pc_settings.general.keyboard_echo_mode = kKeyboardEchoWords;
        pc_settings.frame_table[2] = FrameRecord{2, 4, 0, 9, 39, kFrameSilent};
        std::string file("YARO Configuration file v1.20\x1A");
        file.append(reinterpret_cast<const char*>(&pc_settings), sizeof pc_settings);
        return file;
    }

    uint16_t name_ = 0;
    std::string greeting;
};

TEST_F(SettingsServiceTest, StartupLoadsYaroYcfAndYaroYdfQuietly) {
    write_host("YARO.YCF", changed_configuration());
    write_host("YARO.YDF", "/cat/kat/\r\n/dog/dawg/\r\n\x1A");
    install();
    const SettingsBlock& settings = resident().settings;
    EXPECT_EQ(settings.general.volume[kVoiceSpeechPad].get(), 4);
    EXPECT_EQ(settings.general.keyboard_echo_mode, kKeyboardEchoWords);
    EXPECT_EQ(settings.frame_table[2].bottom, 9);
    EXPECT_TRUE(frame_cell_silent(resident(), 5, 10)) << "the frame map is painted from the loaded frames";
    EXPECT_EQ(resident().text.dictionary.rule_count, 2);
    EXPECT_EQ(console, "");
    // The greeting is spoken with the loaded voice.
    EXPECT_EQ(greeting, "blank|blank|system ready |");
    EXPECT_EQ(resident().synth.speech_pad_voice.volume, 4);
    EXPECT_EQ(resident().config.startup_flag, 0);
}

// What is on the drive at start-up, and what the console shows then.
struct StartupCase {
    const char* what;
    void (*prepare)(const fs::path& drive);
    const char* console;
};

// The parameter interface comes first: behind the machine it would lie more
// than a megabyte from the start of the object, further than the sanitizer's
// check of dynamic types accepts.
class StartupProblemTest : public ::testing::WithParamInterface<StartupCase>, public SettingsServiceTest {};

TEST_P(StartupProblemTest, IsPrintedAndLoadsNothing) {
    GetParam().prepare(drive);
    install();
    EXPECT_EQ(console, GetParam().console);
    const SettingsBlock& settings = resident().settings;
    EXPECT_EQ(settings.general.volume[kVoiceSpeechPad].get(), 12);
    // The frames have their defaults: the whole screen.
    EXPECT_EQ(settings.frame_table[0].bottom, 24);
    EXPECT_EQ(settings.frame_table[kLastFrame].right, 79);
}

void write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

INSTANTIATE_TEST_SUITE_P(
    Startup, StartupProblemTest,
    ::testing::Values(
        StartupCase{"no files", [](const fs::path&) {}, ""},
        StartupCase{"wrong version",
                    [](const fs::path& drive) { write(drive / "YARO.YCF", "YARO Configuration file v1.19\x1A"); },
                    "Invalid configuration file"},
        StartupCase{"header cut short",
                    [](const fs::path& drive) { write(drive / "YARO.YCF", "YARO Configuration file v1."); },
                    "Invalid configuration file"},
        StartupCase{"configuration cannot be opened",
                    [](const fs::path& drive) { fs::create_directories(drive / "YARO.YCF"); }, "permission denied"},
        StartupCase{"dictionary cannot be opened",
                    [](const fs::path& drive) { fs::create_directories(drive / "YARO.YDF"); }, "permission denied"}),
    [](const ::testing::TestParamInfo<StartupCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(SettingsServiceTest, SavedConfigurationLoadsBackThroughTheService) {
    std::vector<uint16_t> answers;
    SettingsBlock saved{};
    install([&](dos::Process& process) {
        SettingsBlock& settings = resident().settings;
        settings.general.rate[kVoiceGlobal].set(7);
        settings.reading.numbers_mode = kNumbersDigits;
        settings.placemarker_table[444] = 0x12;
        saved = settings;
        answers.push_back(call(process, shared::kServiceSaveConfiguration, "MYSET.YCF"));
        settings = initial_settings();
        answers.push_back(call(process, shared::kServiceLoadConfiguration, "myset.ycf"));
        // With no frame of its own active, the whole screen is the active frame.
        saved.frame_table[0].flags |= kFrameActive;
        EXPECT_EQ(std::memcmp(&settings, &saved, sizeof saved), 0);
        // A file that is not there, right after a good load, changes nothing.
        settings.general.rate[kVoiceGlobal].set(3);
        answers.push_back(call(process, shared::kServiceLoadConfiguration, "MISSING.YCF"));
        EXPECT_EQ(settings.general.rate[kVoiceGlobal].get(), 3);
        answers.push_back(call(process, 5, "MYSET.YCF"));
    });
    EXPECT_EQ(answers, (std::vector<uint16_t>{0, 0, 1, 2}));
    EXPECT_EQ(fs::file_size(drive / "MYSET.YCF"), 5142u);
}

TEST_F(SettingsServiceTest, SaveReplacesAFileWholeOrLeavesItAsItWas) {
    const std::string old_file(6000, 'x');
    std::vector<std::string> messages;
    install([&](dos::Process& process) {
        write_host("LONG.YCF", old_file);
        call(process, shared::kServiceSaveConfiguration, "LONG.YCF");
        messages.push_back(spoken());

        // The temporary file cannot be made.
        write_host("BLOCKED.YCF", old_file);
        fs::create_directories(drive / "BLOCKED.$$$");
        call(process, shared::kServiceSaveConfiguration, "BLOCKED.YCF");
        messages.push_back(spoken());

        // The old file cannot be replaced.
        write_host("LOCKED.YDF", old_file);
        fs::permissions(drive / "LOCKED.YDF", fs::perms::owner_write, fs::perm_options::remove);
        call(process, shared::kServiceSaveDictionary, "LOCKED.YDF");
        messages.push_back(spoken());

        // The directory is not there, or the drive is not.
        call(process, shared::kServiceSaveConfiguration, "NOSUCH\\MYSET.YCF");
        messages.push_back(spoken());
        call(process, shared::kServiceSaveDictionary, "NOSUCH\\MYSET.YDF");
        messages.push_back(spoken());
        call(process, shared::kServiceSaveConfiguration, "D:MYSET.YCF");
        messages.push_back(spoken());
    });
    EXPECT_EQ(fs::file_size(drive / "LONG.YCF"), 5142u) << "nothing of the longer old file is left";
    EXPECT_EQ(read_host("BLOCKED.YCF"), old_file);
    EXPECT_EQ(read_host("LOCKED.YDF"), old_file);
    EXPECT_FALSE(fs::exists(drive / "LOCKED.$$$"));
    EXPECT_FALSE(fs::exists(drive / "NOSUCH"));
    // Every save that fails says why.
    EXPECT_EQ(messages, (std::vector<std::string>{"", "permission denied|", "permission denied|",
                                                  "file not found|", "file not found|", "file not found|"}));
}

TEST_F(SettingsServiceTest, DictionaryRoundTripAndOpenErrors) {
    write_host("WORDS.YDF", "/cat/kat/\n/dog/dawg/\n");
    std::vector<uint16_t> answers;
    std::vector<uint16_t> rule_counts;
    std::string said;
    install([&](dos::Process& process) {
        answers.push_back(call(process, shared::kServiceLoadDictionary, "WORDS.YDF"));
        rule_counts.push_back(resident().text.dictionary.rule_count);
        answers.push_back(call(process, shared::kServiceSaveDictionary, "OUT.YDF"));

        // Cannot be opened: said, and the rules stay.
        fs::create_directories(drive / "SUB.YDF");
        answers.push_back(call(process, shared::kServiceLoadDictionary, "SUB.YDF"));
        rule_counts.push_back(resident().text.dictionary.rule_count);
        said = spoken();

        // Not there: the dictionary is left empty, nothing is said.
        answers.push_back(call(process, shared::kServiceLoadDictionary, "NONE.YDF"));
        rule_counts.push_back(resident().text.dictionary.rule_count);
        said += spoken();
    });
    EXPECT_EQ(answers, (std::vector<uint16_t>{0, 0, 0, 0}));
    EXPECT_EQ(rule_counts, (std::vector<uint16_t>{2, 2, 0}));
    EXPECT_EQ(read_host("OUT.YDF"), "/CAT/KAT/\r\n/DOG/DAWG/\r\n\x1A");
    EXPECT_EQ(said, "permission denied|");
}

}  // namespace
}  // namespace controller

// The speech outputs yaro opens on COM1: the synthesizer on the PC's board
// (captions, a transcript) has a line many times faster than the 9600 baud
// the PC programs, while a real synthesizer on a host serial line is paced
// at the line's true speed.

#include "host/terminal/speech_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/post.h"
#include "tests/synth/serial_driver.h"

namespace host {
namespace {

TEST(SpeechOutput, OnlyARealSynthesizersLineKeepsItsBaudRate) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    const std::string device = ttyname(slave);
    const std::filesystem::path transcript =
        std::filesystem::temp_directory_path() / ("speech-output-test-" + std::to_string(getpid()));

    struct Case {
        std::string choice;
        bool true_speed;
    };
    const std::vector<Case> cases = {
        {"captions", false},
        {"transcript:" + transcript.string(), false},
        {"serial:" + device, true},
    };
    // 96 bytes of 10 bits at 9600 baud: a tenth of a second on a wire.
    const std::string bytes(96, 'x');
    const pc::Clocks wire_time = pc::kPitHz / 10;
    for (const Case& c : cases) {
        pc::Machine machine;
        pc::post(machine);
        std::string error;
        std::unique_ptr<SpeechOutput> output = SpeechOutput::open(c.choice, machine, error);
        ASSERT_TRUE(output) << c.choice << ": " << error;
        synth::testing::SerialDriver line(machine, 1);
        std::string received;
        line.each_quantum = [&] {
            char chunk[256];
            for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;) received.append(chunk, size_t(n));
        };
        const pc::Clocks start = machine.now();
        line.send(bytes, false);
        line.flush();
        const pc::Clocks taken = machine.now() - start;
        if (c.true_speed) {
            EXPECT_GE(taken, wire_time * 95 / 100) << c.choice;
            EXPECT_LE(taken, wire_time * 105 / 100) << c.choice;
            line.wait_for([&] { return received.size() >= bytes.size(); });
            EXPECT_EQ(received, bytes) << c.choice;
        } else {
            EXPECT_LT(taken, wire_time / 100) << c.choice;
        }
    }
    std::filesystem::remove(transcript);
    close(slave);
    close(master);
}

TEST(SpeechOutput, ASerialSynthesizerThatGoesAwayIsToldOnceAndTheCaptionsGoOn) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string device = ttyname(slave);
    pc::Machine machine;
    pc::post(machine);
    std::string error;
    std::unique_ptr<SpeechOutput> output = SpeechOutput::open("serial:" + device, machine, error);
    ASSERT_TRUE(output) << error;
    std::vector<std::string> told;
    output->on_failure([&](const std::string& why) { told.push_back(why); });
    synth::testing::SerialDriver line(machine, 1);

    close(master);
    const pc::Clocks until = machine.now() + pc::kClocksPerTick;
    line.wait_for([&] { return machine.now() >= until; });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], output->failure());
    EXPECT_EQ(output->failure(), "the synthesizer on " + device + " is lost (the serial line hung up)");
    EXPECT_EQ(output->captions().text(), "the synthesizer is lost (the serial line hung up)");
    // The caption line goes on with what the PC sends.
    line.send("after the hang-up\r");
    line.flush();
    EXPECT_EQ(output->captions().text(), "after the hang-up");
    EXPECT_EQ(told.size(), 1u);
    output.reset();
    close(slave);
}

}  // namespace
}  // namespace host

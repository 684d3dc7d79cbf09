// A real synthesizer on a host serial line, stood in for by a pseudo-
// terminal pair: the test holds the synthesizer's end (the master) and
// answers as a hardware unit does, with XOFF when its buffer fills and XON
// when it has room again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "serial_driver.h"
#include "synth/caption_sink.h"
#include "synth/host_serial.h"
#include "synth/protocol.h"
#include "synth/transcript.h"

namespace synth {
namespace {

using testing::SerialDriver;

class PtyPair {
  public:
    PtyPair() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("no pty");
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        path_ = ttyname(slave_);
    }
    ~PtyPair() {
        if (master_ >= 0) close(master_);
        close(slave_);
    }
    const std::string& path() const { return path_; }
    int slave() const { return slave_; }

    // What the synthesizer's end has received, read now.
    void read_into(std::string& into) {
        char chunk[4096];
        for (ssize_t count; (count = read(master_, chunk, sizeof chunk)) > 0;)
            into.append(chunk, size_t(count));
    }
    void send(uint8_t byte) { ASSERT_EQ(write(master_, &byte, 1), 1); }
    // As much of `bytes` as the host line takes now, over and over.
    size_t flood(const std::string& bytes) {
        size_t written = 0;
        for (ssize_t count; (count = write(master_, bytes.data(), bytes.size())) > 0;)
            written += size_t(count);
        return written;
    }
    // The synthesizer goes away: its end of the line is closed.
    void hang_up() {
        close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

std::unique_ptr<HostSerialLine> open_line(pc::Machine& machine, const PtyPair& pty,
                                          uint32_t baud = 9600) {
    std::string error;
    auto line = HostSerialLine::open(machine.com1, machine.clock, {pty.path(), baud}, error);
    if (!line) throw std::runtime_error(error);
    return line;
}

TEST(HostSerialLine, BytesGoOutRawAndTheUnitsXoffAndXonReachThePc) {
    pc::Machine machine;
    PtyPair pty;
    auto line = open_line(machine, pty);
    CaptionSink captions;
    TranscriptSink spoken;
    line->add_sink(captions);
    line->add_sink(spoken);
    SerialDriver pc_side(machine, 1);

    // The unit: XOFF after every 400 bytes, and XON a quarter of a second
    // of virtual time later; it reads nothing meanwhile.
    std::string received;
    size_t next_xoff = 400;
    std::optional<pc::Clocks> xon_at;
    size_t bytes_at_xoff = 0;
    size_t most_after_xoff = 0;
    bool pc_held = false;
    pc_side.each_quantum = [&] {
        pc_held = pc_held || pc_side.held();
        if (xon_at) {
            if (machine.now() < *xon_at) return;
            pty.read_into(received);
            most_after_xoff = std::max(most_after_xoff, received.size() - bytes_at_xoff);
            pty.send(kXon);
            xon_at.reset();
        }
        pty.read_into(received);
        if (received.size() >= next_xoff) {
            pty.send(kXoff);
            bytes_at_xoff = received.size();
            xon_at = machine.now() + pc::kClocksPerTick * 18 / 4;
            next_xoff += 400;
        }
    };

    std::string stream =
        "\x05"
        "15V\x05"
        "30P\r";
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i) {
        lines.push_back("line " + std::to_string(i) + " goes to the real synthesizer");
        stream += lines.back() + "\r";
    }
    stream += "\x18   \r";
    pc_side.send(stream);
    pc_side.flush();
    pc_side.wait_for([&] { return received.size() >= stream.size() && !xon_at; });

    EXPECT_EQ(received, stream);
    EXPECT_TRUE(pc_held) << "the PC never saw the unit's XOFF";
    std::vector<uint8_t> replies = pc_side.replies();
    ASSERT_GE(replies.size(), 2u);
    EXPECT_EQ(replies[0], kXoff);
    EXPECT_EQ(replies[1], kXon);
    // Once the XOFF was in, only what was already on its way came.
    EXPECT_LE(most_after_xoff, 4u);

    ASSERT_EQ(spoken.events().size(), lines.size() + 1);
    const auto& first = std::get<Utterance>(spoken.events()[0]);
    EXPECT_EQ(first.text, lines[0]);
    EXPECT_EQ(first.voice.volume, 15);
    EXPECT_TRUE(std::holds_alternative<Silence>(spoken.events().back()));
    EXPECT_EQ(captions.text(), "");
}

TEST(HostSerialLine, WhatTheHostLineCannotTakeYetWaitsAndIsNotLost) {
    pc::Machine machine;
    PtyPair pty;
    auto line = open_line(machine, pty);
    SerialDriver pc_side(machine, 1);
    // The PC sends at 115200 baud, and the unit reads nothing until it has
    // all been sent: more than the host's line buffers hold.
    machine.ports.out(pc::kCom1Base + pc::uart::kLineControl, pc::uart::kLcrDlab);
    machine.ports.out(pc::kCom1Base + pc::uart::kData, 1);
    machine.ports.out(pc::kCom1Base + pc::uart::kLineControl, 0x03);
    std::string stream;
    for (int i = 0; stream.size() < 100000; ++i) stream += "text " + std::to_string(i) + " ";
    pc_side.send(stream);
    pc_side.flush();
    EXPECT_GT(line->waiting(), 0u) << "the host line took everything: the test shows nothing";

    std::string received;
    pc_side.wait_for([&] {
        pty.read_into(received);
        return received.size() >= stream.size();
    });
    EXPECT_EQ(received, stream);
    EXPECT_EQ(line->waiting(), 0u);
}

// Whether a host that sleeps wakes for the line's descriptor: the line is
// the machine's only host waker here.
bool wakes_for_the_line(const pc::Machine& machine) {
    return !machine.host_wakes().descriptors.empty();
}

// A line that wakes its machine's host and is heard on a caption line.
struct CaptionedLine {
    CaptionedLine(pc::Machine& machine, const PtyPair& pty)
        : machine(machine), line(open_line(machine, pty)) {
        machine.add_waker(*line);
        line->add_sink(captions);
    }
    ~CaptionedLine() { machine.remove_waker(*line); }
    HostSerialLine* operator->() { return line.get(); }

    pc::Machine& machine;
    CaptionSink captions;
    std::unique_ptr<HostSerialLine> line;
};

TEST(HostSerialLine, DeviceThatFloodsTheLineIsTakenAtTheWiresPace) {
    pc::Machine machine;
    PtyPair pty;
    CaptionedLine line(machine, pty);
    SerialDriver pc_side(machine, 1);

    // Noise, and XOFF and XON without end, far faster than 9600 baud.
    std::string noise;
    for (int i = 0; i < 64; ++i) noise += std::string("noise\x13\x11") + char(0x80 + i);
    size_t flooded = 0;
    size_t most_arriving = 0;
    bool spun = false;
    pc_side.each_quantum = [&] {
        flooded += pty.flood(noise);
        most_arriving = std::max(most_arriving, line->arriving());
        pc_side.poll();
        // With its room ahead full the line waits for the wire, not for
        // the device, which always has more.
        if (line->arriving() >= 16 && wakes_for_the_line(machine)) spun = true;
    };
    const pc::Clocks start = machine.now();
    pc_side.send("heard through the noise\r", /*obey_xoff=*/false);
    pc_side.flush();
    const pc::Clocks until = start + pc::kPitHz / 2;
    pc_side.wait_for([&] { return machine.now() >= until; });

    EXPECT_GT(flooded, 20000u) << "the device did not flood the line";
    EXPECT_LE(most_arriving, 16u);
    EXPECT_FALSE(spun);
    // Half a second of the wire: some 480 characters reached the PC.
    const size_t replies = pc_side.replies().size() + size_t(pc_side.overruns());
    EXPECT_GE(replies, 400u);
    EXPECT_LE(replies, 500u);
    EXPECT_EQ(line.captions.text(), "heard through the noise");
    EXPECT_TRUE(line->failure().empty()) << line->failure();
}

TEST(HostSerialLine, DeviceThatGoesAwayIsToldOnceTheHeldPcIsLetGoAndTheSinksGoOn) {
    // Gone while the line is quiet (only a hang-up tells), and gone while
    // the PC is sending (the write fails).
    for (bool sending : {false, true}) {
        pc::Machine machine;
        PtyPair pty;
        CaptionedLine line(machine, pty);
        std::vector<std::string> told;
        line->on_failure([&](const std::string& why) { told.push_back(why); });
        SerialDriver pc_side(machine, 1);

        pty.send(kXoff);
        pc_side.wait_for([&] {
            pc_side.poll();
            return pc_side.held();
        });
        pty.hang_up();
        if (sending) pc_side.send(std::string(200, 'w') + "\r", /*obey_xoff=*/false);
        const pc::Clocks until = machine.now() + pc::kClocksPerTick;
        pc_side.wait_for([&] {
            pc_side.poll();
            return machine.now() >= until;
        });

        ASSERT_EQ(told.size(), 1u) << "sending " << sending;
        EXPECT_EQ(told[0], line->failure());
        EXPECT_FALSE(pc_side.held()) << "sending " << sending << ": the PC waits for good";
        EXPECT_FALSE(wakes_for_the_line(machine)) << "sending " << sending;

        pc_side.send("still on the caption line\r");
        pc_side.flush();
        EXPECT_EQ(line.captions.text(), "still on the caption line") << "sending " << sending;
        EXPECT_EQ(line->waiting(), 0u) << "sending " << sending;
        EXPECT_EQ(told.size(), 1u) << "sending " << sending;
    }
}

TEST(HostSerialLine, TheHostsOwnWordsGoBetweenThePcsUtterancesAndNotIntoAHeldLine) {
    pc::Machine machine;
    PtyPair pty;
    auto line = open_line(machine, pty);
    TranscriptSink spoken;
    line->add_sink(spoken);
    SerialDriver pc_side(machine, 1);
    std::string received;
    auto receive_for_a_while = [&] {
        const pc::Clocks until = machine.now() + pc::kClocksPerTick * 4;
        pc_side.wait_for([&] {
            pty.read_into(received);
            return machine.now() >= until;
        });
    };

    // Between utterances: at once.
    line->say("copied");
    receive_for_a_while();
    EXPECT_EQ(received, "copied\r");

    // In the middle of one, of a command and of a silence: after its end.
    const std::vector<std::pair<std::string, std::string>> cuts = {
        {"hello wor", "ld\r"}, {"\x05" "1", "5V\r"}, {"\x18 ", " \r"}};
    for (const auto& [start, rest] : cuts) {
        received.clear();
        pc_side.send(start);
        pc_side.flush();
        line->say("copied");
        receive_for_a_while();
        EXPECT_EQ(received, start) << "the host's words went into " << start;
        pc_side.send(rest);
        pc_side.flush();
        receive_for_a_while();
        EXPECT_EQ(received, start + rest + "copied\r");
    }

    // While the unit holds the line: after its XON.
    received.clear();
    pty.send(kXoff);
    receive_for_a_while();
    line->say("copied");
    receive_for_a_while();
    EXPECT_EQ(received, "");
    pty.send(kXon);
    receive_for_a_while();
    EXPECT_EQ(received, "copied\r");

    // The sinks heard the PC's utterances only.
    for (const auto& event : spoken.events()) {
        if (const auto* utterance = std::get_if<Utterance>(&event)) {
            EXPECT_EQ(utterance->text.find("copied"), std::string::npos) << utterance->text;
        }
    }
}

TEST(HostSerialLine, TheHostLineIsRawAtTheSpeedAsked) {
    pc::Machine machine;
    PtyPair pty;
    auto line = open_line(machine, pty, 19200);
    termios settings{};
    ASSERT_EQ(tcgetattr(pty.slave(), &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), B19200);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(settings.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
}

TEST(HostSerialLine, TheLineGetsItsSettingsBackWhenClosed) {
    pc::Machine machine;
    PtyPair pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    ASSERT_NE(cfgetospeed(&before), B9600);
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    open_line(machine, pty, 9600).reset();
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

TEST(HostSerialLine, DevicesThatCannotServeAreClearErrors) {
    pc::Machine machine;
    std::string error;
    EXPECT_EQ(
        HostSerialLine::open(machine.com1, machine.clock, {"/nonexistent/ttyS9", 9600}, error),
        nullptr);
    EXPECT_NE(error.find("cannot open /nonexistent/ttyS9"), std::string::npos) << error;

    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("yaro-not-a-tty-" + std::to_string(getpid()));
    std::ofstream(file) << "x";
    error.clear();
    EXPECT_EQ(HostSerialLine::open(machine.com1, machine.clock, {file.string(), 9600}, error),
              nullptr);
    EXPECT_NE(error.find("is not a serial device"), std::string::npos) << error;
    std::filesystem::remove(file);
}

TEST(HostSerialLine, DeviceNamesTakeAnOptionalSpeed) {
    struct Case {
        std::string text;
        std::optional<SerialDevice> device;
    };
    const std::vector<Case> cases = {
        {"/dev/ttyUSB0", SerialDevice{"/dev/ttyUSB0", 9600}},
        {"/dev/ttyS1,19200", SerialDevice{"/dev/ttyS1", 19200}},
        {"/dev/ttyS1,12345", std::nullopt},
        {"/dev/ttyS1,fast", std::nullopt},
        {",9600", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<SerialDevice> device = parse_serial_device(c.text, error);
        EXPECT_EQ(device.has_value(), c.device.has_value()) << c.text;
        if (device && c.device) {
            EXPECT_EQ(device->path, c.device->path);
            EXPECT_EQ(device->baud, c.device->baud);
        } else if (!device) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

}  // namespace
}  // namespace synth

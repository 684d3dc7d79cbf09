/*
 * Links the PC's UART to a host tty: bytes the PC sends queue in outgoing_ and are written without
 * blocking, and bytes read from the tty queue in incoming_ until the UART is due one. The PC's
 * side enters through receive, which also feeds the parser that informs the sinks; the clock's
 * side enters through advance_to, which moves both queues along. Both share pc_held_, at_boundary_
 * and failure_, and a non-empty failure_ stops reading and writing on the device.
 */
#include "synth/host_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "synth/protocol.h"

namespace synth {

namespace {

constexpr std::array<std::pair<uint32_t, speed_t>, 10> kSpeeds{{
    {300, B300},
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
}};

constexpr int kBitsPerCharacter = 10;  // start, eight data, stop
// Characters taken from the host line ahead of the wire's pace.
constexpr std::size_t kArrivingRoom = 16;

// Only listed rates pass: 9600 gives B9600, while 14400 gives nothing and is refused both in
// parsing and in opening.
std::optional<speed_t> speed_of(uint32_t baud) {
    for (auto [rate, speed] : kSpeeds)
        if (rate == baud) return speed;
    return std::nullopt;
}

// Reads errno, so it must run before any call that may change it; open builds its message before
// close for that reason.
std::string system_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

std::optional<SerialDevice> parse_serial_device(const std::string& text, std::string& error) {
    SerialDevice device;
    // The last comma splits the text, so "/dev/a,b,1200" gives the path "/dev/a,b" and 1200 baud.
    // Without a comma, substr takes the whole text and the default speed stands.
    size_t comma = text.rfind(',');
    device.path = text.substr(0, comma);
    if (device.path.empty()) {
        error = "no serial device named";
        return std::nullopt;
    }
    if (comma == std::string::npos) return device;
    std::string baud = text.substr(comma + 1);
    // At most seven digits, 9999999, keeps stoul from throwing and the result within 32 bits.
    if (baud.empty() || baud.find_first_not_of("0123456789") != std::string::npos ||
        baud.size() > 7) {
        error = "not a speed: " + baud;
        return std::nullopt;
    }
    device.baud = static_cast<uint32_t>(std::stoul(baud));
    if (!speed_of(device.baud)) {
        error = "the host line cannot run at " + baud + " baud";
        return std::nullopt;
    }
    return device;
}

std::unique_ptr<HostSerialLine> HostSerialLine::open(pc::Uart& uart, pc::Clock& clock,
                                                     const SerialDevice& device,
                                                     std::string& error) {
    std::optional<speed_t> speed = speed_of(device.baud);
    if (!speed) {
        error = "the host line cannot run at " + std::to_string(device.baud) + " baud";
        return nullptr;
    }
    // O_NONBLOCK keeps both the open and later reads and writes from waiting on the line; O_NOCTTY
    // keeps the tty from becoming the process's controlling terminal.
    int fd = ::open(device.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = system_error("cannot open " + device.path);
        return nullptr;
    }
    termios before{};
    if (tcgetattr(fd, &before) != 0) {
        error = device.path + " is not a serial device";
        close(fd);
        return nullptr;
    }
    // Raw eight-bit bytes, no echo, no line editing, and no flow control
    // by the host: XON and XOFF are for the PC's program to see.
    termios settings = before;
    cfmakeraw(&settings);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB);
    // CLOCAL ignores the modem control lines, so a device that raises no carrier still works.
    settings.c_cflag |= CLOCAL | CREAD | CS8;
    // With both at zero, a read returns at once with whatever has come.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, *speed);
    cfsetospeed(&settings, *speed);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        error = system_error("cannot set up " + device.path);
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<HostSerialLine>(new HostSerialLine(uart, clock, fd, before));
}

HostSerialLine::HostSerialLine(pc::Uart& uart, pc::Clock& clock, int fd, const termios& before)
    : uart_(uart), clock_(clock), fd_(fd), before_(before) {
    uart_.connect(this);
    clock_.add(*this);
}

HostSerialLine::~HostSerialLine() {
    uart_.connect(nullptr);
    // Whoever was to be told may be gone already.
    on_failure_ = nullptr;
    // What the PC sent last still goes out, if the line takes it soon.
    for (int tries = 0; tries < 100 && !outgoing_.empty() && failure_.empty(); ++tries) {
        write_waiting();
        if (!outgoing_.empty()) usleep(1000);
    }
    tcsetattr(fd_, TCSANOW, &before_);
    close(fd_);
}

void HostSerialLine::receive(uint8_t byte) {
    if (failure_.empty()) {
        outgoing_.push_back(byte);
        write_waiting();
    }
    // Parsing goes on after a failure, so the sinks still hear the PC.
    Parser::Result result = parser_.feed(byte);
    if (result.kind == Parser::Result::Kind::kUtterance) {
        Utterance spoken{std::move(result.text), result.voice, clock_.now()};
        for (Sink* sink : sinks_) sink->utterance(spoken);
    } else if (result.kind == Parser::Result::Kind::kSilence) {
        for (Sink* sink : sinks_) sink->silence(Silence{clock_.now()});
    }
    // Set after the byte is queued, so host words released here follow the carriage return that
    // ended the PC's utterance.
    at_boundary_ = byte == kCarriageReturn;
    send_host_words();
}

void HostSerialLine::say(std::string_view text) {
    host_words_ += text;
    host_words_ += static_cast<char>(kCarriageReturn);
    send_host_words();
}

void HostSerialLine::send_host_words() {
    if (host_words_.empty() || pc_held_ || !at_boundary_) return;
    // Words from several calls to say go out together, each ended by its own carriage return. They
    // bypass the parser, which keeps them from the sinks.
    outgoing_.insert(outgoing_.end(), host_words_.begin(), host_words_.end());
    host_words_.clear();
    write_waiting();
}

void HostSerialLine::advance_to(pc::Clocks now) {
    write_waiting();
    read_incoming();
    // Delivery comes before the host's words, so an XON handed over now releases them in this same
    // call and an XOFF holds them back.
    deliver_due(now);
    send_host_words();
}

void HostSerialLine::add_wakes(pc::HostWake& wake) const {
    constexpr auto kRetry = std::chrono::milliseconds(1);
    // A failed line asks for no wakes, since nothing more is read from it or written to it.
    if (!failure_.empty()) return;
    // With the room ahead full, the next delivery (a machine event) comes
    // first; waking for the device's bytes would only spin.
    if (incoming_.size() < kArrivingRoom) wake.descriptors.push_back(fd_);
    if (!outgoing_.empty()) wake.at(std::chrono::steady_clock::now() + kRetry);
}

void HostSerialLine::write_waiting() {
    while (!outgoing_.empty() && failure_.empty()) {
        std::array<uint8_t, 512> chunk;
        size_t count = std::min(chunk.size(), outgoing_.size());
        std::copy_n(outgoing_.begin(), count, chunk.begin());
        ssize_t written = ::write(fd_, chunk.data(), count);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) fail(system_error("the serial line failed"));
            return;
        }
        outgoing_.erase(outgoing_.begin(), outgoing_.begin() + written);
        bytes_written_ += static_cast<uint64_t>(written);
        // A short write means the line is full for now. If 200 of 512 bytes went, the other 312
        // stay at the front for the next call.
        if (static_cast<size_t>(written) < count) return;
    }
}

void HostSerialLine::read_incoming() {
    if (!failure_.empty()) return;
    std::array<uint8_t, kArrivingRoom> chunk;
    while (incoming_.size() < kArrivingRoom) {
        // A raw line reads nothing both when nothing came and when the
        // device hung up; poll tells them apart.
        pollfd polled{fd_, POLLIN, 0};
        if (::poll(&polled, 1, 0) <= 0) return;
        if (polled.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            fail("the serial line hung up");
            return;
        }
        // Asking only for the room left keeps incoming_ at 16 or fewer: with 10 waiting, at most 6
        // are read.
        ssize_t count = ::read(fd_, chunk.data(), kArrivingRoom - incoming_.size());
        if (count > 0) {
            incoming_.insert(incoming_.end(), chunk.begin(), chunk.begin() + count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno != EAGAIN) fail(system_error("the serial line failed"));
        return;
    }
}

void HostSerialLine::fail(const std::string& why) {
    // The first reason stands, and later failures neither replace it nor call on_failure_ again.
    if (!failure_.empty()) return;
    failure_ = why;
    outgoing_.clear();
    incoming_.clear();
    // Nothing will come to let a held PC go on.
    if (pc_held_) {
        uart_.deliver(kXon);
        pc_held_ = false;
    }
    if (on_failure_) on_failure_(failure_);
}

void HostSerialLine::deliver_due(pc::Clocks now) {
    // The 8250 holds one received byte: one a character time, as the wire
    // brings them, so the PC's receive interrupt takes each before the next.
    if (!incoming_.empty() && now >= next_delivery_) {
        uint8_t byte = incoming_.front();
        if (byte == kXoff) pc_held_ = true;
        if (byte == kXon) pc_held_ = false;
        uart_.deliver(byte);
        incoming_.pop_front();
        next_delivery_ = now + character_time();
    }
}

// Uses the PC's UART speed, not the host device's. At 9600 baud ten bits last 1/960 second; the
// added clock makes up for the division rounding down and keeps the result above zero.
pc::Clocks HostSerialLine::character_time() const {
    uint32_t baud = uart_.line().baud;
    if (baud == 0) baud = kDefaultSerialBaud;
    return pc::kPitHz * static_cast<pc::Clocks>(kBitsPerCharacter) / baud + 1;
}

}  // namespace synth

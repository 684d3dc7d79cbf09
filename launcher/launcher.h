#pragma once
// The YARO launcher: reads the synthesizer's name and the port parameters
// from its command line, sets up the serial port with that synthesizer's
// line settings through the BIOS, and runs the speech controller of the same
// name in its own place with the parameters as arguments.
//
// The parsing and the port settings are plain functions on a LauncherState;
// what they need of the machine (standard output, INT 14h, exec) comes in
// through LauncherSystem, so they run the same on a virtual PC and in tests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// "F": a value the user did not give. Every launcher value starts as it.
constexpr char kNotGiven = 'F';
// The base flag once BASE= was given.
constexpr char kBaseGiven = '\x01';

// A stored text with room for `Room` characters. A longer value is cut to
// its first `Room` characters: what reaches the speech controller is then a
// prefix of what was typed, and the command tail built from the stored texts
// always fits DOS's 126 characters.
template <std::size_t Room>
struct Text {
    std::array<char, Room> chars{kNotGiven};
    uint8_t length = 1;

    void assign(std::string_view text) {
        length = static_cast<uint8_t>(text.size() < Room ? text.size() : Room);
        text.copy(chars.data(), length);
    }
    std::string_view view() const { return {chars.data(), length}; }
    char first() const { return length == 0 ? '\0' : chars[0]; }
};

constexpr std::size_t kBaudRoom = 14;
constexpr std::size_t kBaseRoom = 14;
constexpr std::size_t kArgumentRoom = 19;
constexpr std::size_t kDeviceRoom = 6;
// A command tail of 126 characters holds at most 63 arguments, one of them
// the device, so the table never fills from a DOS command line.
constexpr std::size_t kArgumentSlots = 63;

struct LauncherState {
    // The first six characters of the device's file name.
    Text<kDeviceRoom> device;
    char com_digit = kNotGiven;
    char lpt_digit = kNotGiven;
    char base_flag = kNotGiven;
    Text<kBaseRoom> base_text;
    char irq = kNotGiven;
    Text<kBaudRoom> baud;
    char parity = kNotGiven;
    char data_bits = kNotGiven;
    char stop_bits = kNotGiven;
    // Arguments that no parameter recognised; only the first is passed on.
    uint8_t count = 0;
    std::array<Text<kArgumentRoom>, kArgumentSlots> arguments{};
    // The INT 14h initialisation byte; init_port adds to what it holds.
    uint8_t serial_parameters = 0;
};

// A synthesizer the launcher knows, with the line settings it needs.
struct Synthesizer {
    std::string_view device;
    std::string_view baud;
    char parity;
    char data_bits;
    char stop_bits;
};

// Lower-case 'n' is no parity letter of the parameter byte: it adds no
// parity bits, which is what these synthesizers want.
constexpr std::array<Synthesizer, 4> kSynthesizers{{
    {"ACNTSA", "9600", 'n', '7', '1'},
    {"DECTLK", "1200", 'n', '8', '1'},
    {"BNS", "9600", 'n', '8', '1'},
    {"PSS", "9600", 'n', '7', '1'},
}};

// Bits 7-5 of the parameter byte.
struct BaudRate {
    std::string_view text;
    uint8_t bits;
};
constexpr std::array<BaudRate, 8> kBaudRates{{
    {"110", 0x00},
    {"150", 0x20},
    {"300", 0x40},
    {"600", 0x60},
    {"1200", 0x80},
    {"2400", 0xA0},
    {"4800", 0xC0},
    {"9600", 0xE0},
}};

namespace serial_bits {
constexpr uint8_t kParityOdd = 0x08;
constexpr uint8_t kParityEven = 0x18;
constexpr uint8_t kTwoStopBits = 0x04;
constexpr uint8_t kSevenDataBits = 0x02;
constexpr uint8_t kEightDataBits = 0x03;
}  // namespace serial_bits

constexpr int kExitFailure = 4;

// parse_com's result for "COMn:" with nothing after the colon: the launcher
// reports it and ends.
constexpr int kComParameterError = -1;

namespace text {
constexpr std::string_view kUnableToInvoke = "\nError:  Unable to invoke speech controller program.\n";
constexpr std::string_view kUsage = "\nUsage:   YARO [drive:][pathname]speechdevice\n";
constexpr std::string_view kWhere = "\nWhere \"speechdevice\" is the type of synthesizer\n";
constexpr std::string_view kYouAreUsing = "you are using.\n";
constexpr std::string_view kComParameters = "\nerror in com parameters";
}  // namespace text

// What the launcher needs of the machine it runs on.
class LauncherSystem {
public:
    virtual ~LauncherSystem() = default;
    // Standard output, "\n" going out as CR LF.
    virtual void print(std::string_view text) = 0;
    // BIOS INT 14h function 0: DX = port number, AL = parameter byte.
    virtual void serial_initialise(uint16_t port, uint8_t parameters) = 0;
    // Runs the program in the launcher's place, looking along PATH when it
    // is not at `path`, with the current environment and these arguments
    // after its name. Returns only when it cannot be run.
    virtual void exec(std::string_view path, const std::vector<std::string>& args) = 0;
};

// The speech controller's path from the launcher's first argument (or from
// none, giving a name that cannot be run), and the device name it holds.
std::string program_path(std::span<const std::string> argv, Text<kDeviceRoom>& device);

// Each returns non-zero when the argument is of its kind, and stores what it
// found. A one-character value missing at the end of the argument ("COM",
// "LPT", "IRQ=") leaves that value as it was.
int parse_com(LauncherState& state, std::string_view argument);
int parse_lpt(LauncherState& state, std::string_view argument);
int parse_base(LauncherState& state, std::string_view argument);
int parse_irq(LauncherState& state, std::string_view argument);
// Stores the argument in the next slot and counts it; 0 when the table is
// full (the argument is then dropped, uncounted).
int keep_argument(LauncherState& state, std::string_view argument);

// The synthesizer the device names, or nullptr.
const Synthesizer* find_synthesizer(std::string_view device);
// Port 0 for COM1 unless a COM digit was given: '1' is 0, '2' is 1, ...
uint16_t port_number(const LauncherState& state);
// Picks the device's line settings (the user's where given), builds the
// parameter byte and initialises the port; does nothing, and returns 0, when
// the device is not a known synthesizer. Returns 1 when it initialised.
int init_port(LauncherState& state, LauncherSystem& system);

// The arguments the speech controller gets after its path.
std::vector<std::string> controller_arguments(const LauncherState& state);

// The program: argv[0] is the launcher's own name. Returns the exit code
// when the speech controller could not be run.
int launcher_main(std::span<const std::string> argv, LauncherSystem& system);

}  // namespace launcher

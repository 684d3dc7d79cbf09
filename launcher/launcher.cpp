/*
 * Starts a program after reading port settings from the command line. launcher_main gets the
 * program's path and device name from the first argument, offers each later one to the four parse
 * functions, and keeps what none of them accepts. The parsers only fill LauncherState; init_port
 * then merges it with the device's defaults and sets up the serial port, and controller_arguments
 * passes it on as strings. That order matters, because the port must be set before exec hands over
 * control.
 */
#include "launcher/launcher.h"

#include <algorithm>

namespace launcher {

namespace {

// Changes only ASCII letters, whatever the locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return upper(c); });
    return result;
}

bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upper(x) == upper(y);
           });
}

bool starts_with_keyword(std::string_view argument, std::string_view keyword) {
    return argument.size() >= keyword.size() && same_text(argument.substr(0, keyword.size()), keyword);
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Six blanks stand in for a missing name, both in `device` and in the path.
constexpr std::string_view kNoDevice = "      ";
constexpr std::string_view kDefaultExtension = ".EXE";

// One of the single-character fields of a COM parameter, at `at`: stored
// unless the field is empty, then the ',' after it stepped over. Returns
// false when the argument ends, or when something other than ',' follows
// the character: the rest of the argument is ignored then.
bool com_field(std::string_view argument, std::size_t& at, char& value) {
    // On "E,8" from 0 it stores 'E' and moves to 2. On ",8" it leaves the value alone and moves to
    // 1, so the device's default will apply.
    if (at >= argument.size()) return false;
    if (argument[at] != ',') {
        value = argument[at];
        ++at;
        if (at >= argument.size() || argument[at] != ',') return false;
    }
    ++at;
    return true;
}

uint8_t baud_bits(std::string_view baud) {
    for (const BaudRate& rate : kBaudRates) {
        if (same_text(baud, rate.text)) return rate.bits;
    }
    // Not a rate: the bits stay 0, which the BIOS reads as 110 baud.
    return 0;
}

uint8_t parity_bits(char parity) {
    switch (parity) {
        case 'O':
            return serial_bits::kParityOdd;
        case 'E':
            return serial_bits::kParityEven;
        default:
            return 0;
    }
}

uint8_t data_bits(char data) {
    switch (data) {
        case '7':
            return serial_bits::kSevenDataBits;
        case '8':
            return serial_bits::kEightDataBits;
        default:
            return 0;
    }
}

uint8_t stop_bits(char stop) { return stop == '2' ? serial_bits::kTwoStopBits : 0; }

// Decided field by field, so a user may override the parity and still get the device's stop bits.
char chosen(char users, char devices) { return users != kNotGiven ? users : devices; }

}  // namespace

// Splits the name into drive, directory, name and extension, then joins them in capitals:
// d:\bin\abc gives D:\BIN\ABC.EXE and the device "abc". The name goes into the path as `device`
// holds it, not as it was typed.
std::string program_path(std::span<const std::string> argv, Text<kDeviceRoom>& device) {
    device.assign(kNoDevice);
    if (argv.size() < 2) return std::string(kNoDevice) + std::string(kDefaultExtension);

    std::string_view name = argv[1];
    std::string_view drive;
    if (name.size() >= 2 && name[1] == ':') {
        drive = name.substr(0, 2);
        name.remove_prefix(2);
    }
    std::string_view directory;
    const auto separator = std::find_if(name.rbegin(), name.rend(), is_separator);
    if (separator != name.rend()) {
        const std::size_t length = static_cast<std::size_t>(name.rend() - separator);
        directory = name.substr(0, length);
        name.remove_prefix(length);
    }
    std::string_view extension = kDefaultExtension;
    // The directory is already gone, so a dot in it cannot be mistaken for the start of an
    // extension.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        extension = name.substr(dot);
        name = name.substr(0, dot);
    }
    if (!name.empty()) device.assign(name);

    std::string path;
    path.append(drive).append(directory).append(device.view()).append(extension);
    return upper(path);
}

// Returns 1 for a COM parameter, 0 for anything else, and kComParameterError for a bare "COM1:".
// "COM2:9600,E,7,1" stores digit '2', baud "9600", parity 'E', data bits '7' and stop bits '1'; in
// "COM2:,,7" the empty fields stay not given. Fields may be left off from the right.
int parse_com(LauncherState& state, std::string_view argument) {
    if (!starts_with_keyword(argument, "COM")) return 0;
    if (argument.size() > 3) state.com_digit = argument[3];
    // Without the colon it is no COM parameter, though the digit stays.
    if (argument.size() < 5 || argument[4] != ':') return 0;
    std::size_t at = 5;
    if (at == argument.size()) return kComParameterError;

    if (argument[at] != ',') {
        // Without a further comma find gives npos, and min turns that into the end of the
        // argument.
        const std::size_t end = std::min(argument.find(',', at), argument.size());
        state.baud.assign(argument.substr(at, end - at));
        at = end;
    }
    if (at >= argument.size()) return 1;
    ++at;
    if (!com_field(argument, at, state.parity)) return 1;
    if (!com_field(argument, at, state.data_bits)) return 1;
    if (at < argument.size() && argument[at] != ',') state.stop_bits = argument[at];
    return 1;
}

int parse_lpt(LauncherState& state, std::string_view argument) {
    // The three letters are enough to claim the argument, whatever follows them.
    if (!starts_with_keyword(argument, "LPT")) return 0;
    if (argument.size() > 3) state.lpt_digit = argument[3];
    return 2;
}

int parse_base(LauncherState& state, std::string_view argument) {
    if (!starts_with_keyword(argument, "BASE=")) return 0;
    // The text is stored unchecked, and may be empty; base_flag is what tells that BASE= was
    // given.
    state.base_text.assign(argument.substr(5));
    state.base_flag = kBaseGiven;
    return 3;
}

int parse_irq(LauncherState& state, std::string_view argument) {
    if (!starts_with_keyword(argument, "IRQ=")) return 0;
    // An empty "IRQ=" leaves the field as it was but still counts as recognised, so it is not kept
    // as an ordinary argument.
    if (argument.size() > 4) state.irq = argument[4];
    return 4;
}

int keep_argument(LauncherState& state, std::string_view argument) {
    // Once the slots are full, further arguments are dropped and the count stays at
    // kArgumentSlots.
    if (state.count >= kArgumentSlots) return 0;
    state.arguments[state.count].assign(argument);
    ++state.count;
    return 1;
}

// Points into the constant table, so the caller owns nothing; null means the device is not listed.
const Synthesizer* find_synthesizer(std::string_view device) {
    for (const Synthesizer& synthesizer : kSynthesizers) {
        if (same_text(device, synthesizer.device)) return &synthesizer;
    }
    return nullptr;
}

uint16_t port_number(const LauncherState& state) {
    // No digit means the first port, which is number 0.
    if (state.com_digit == kNotGiven) return 0;
    // Inverting 0x30 turns the digits '1'..'4' into 1..4; other characters
    // give whatever number they give, as the BIOS is asked with them.
    const auto code = static_cast<uint8_t>(state.com_digit);
    // '1' is 0x31: the XOR gives 1 and the subtraction 0. '3' gives 2.
    return static_cast<uint16_t>((code ^ 0x30) - 1);
}

int init_port(LauncherState& state, LauncherSystem& system) {
    const Synthesizer* synthesizer = find_synthesizer(state.device.view());
    // An unlisted device has no defaults to fall back on, so the port is not touched, even if the
    // user gave COM settings. The program is still started.
    if (synthesizer == nullptr) return 0;

    const std::string_view baud = state.baud.first() != kNotGiven ? state.baud.view() : synthesizer->baud;
    // Each helper fills its own bits of the one parameter byte, so the order of these four does
    // not matter, but each must be merged before the call below.
    state.serial_parameters |= baud_bits(baud);
    state.serial_parameters |= parity_bits(chosen(state.parity, synthesizer->parity));
    state.serial_parameters |= stop_bits(chosen(state.stop_bits, synthesizer->stop_bits));
    state.serial_parameters |= data_bits(chosen(state.data_bits, synthesizer->data_bits));
    system.serial_initialise(port_number(state), state.serial_parameters);
    return 1;
}

std::vector<std::string> controller_arguments(const LauncherState& state) {
    std::string count;
    // The count travels as a raw byte, not as a digit: three arguments give the byte 0x03. Zero
    // gives an empty string.
    if (state.count != 0) count.push_back(static_cast<char>(state.count));
    std::string first;
    if (state.count != 0) first = state.arguments[0].view();
    // The receiver tells these apart by position alone, so the order is part of the interface and
    // empty values must keep their place.
    return {
        std::string(1, state.com_digit),
        std::string(1, state.lpt_digit),
        std::string(1, state.base_flag),
        std::string(state.base_text.view()),
        std::string(1, state.irq),
        count,
        first,
    };
}

int launcher_main(std::span<const std::string> argv, LauncherSystem& system) {
    LauncherState state;
    const std::string path = program_path(argv, state.device);

    for (std::size_t i = 2; i < argv.size(); ++i) {
        const std::string_view argument = argv[i];
        // All four parsers see every argument, but their keywords differ, so at most one accepts
        // it. When a setting is repeated, the later one overwrites the earlier.
        const int com = parse_com(state, argument);
        if (com == kComParameterError) {
            system.print(text::kComParameters);
            // Leaves before the port is set or anything is started.
            return kExitFailure;
        }
        const int lpt = parse_lpt(state, argument);
        const int base = parse_base(state, argument);
        const int irq = parse_irq(state, argument);
        // "COM2" without a colon ends up here as well: its digit is stored, yet parse_com returns
        // 0, so it is also kept as an argument.
        if (com == 0 && lpt == 0 && base == 0 && irq == 0) keep_argument(state, argument);
    }

    init_port(state, system);
    system.exec(path, controller_arguments(state));

    // Coming back from exec is itself the sign of failure, so no result is tested.
    system.print(text::kUnableToInvoke);
    system.print(text::kUsage);
    system.print(text::kWhere);
    system.print(text::kYouAreUsing);
    return kExitFailure;
}

}  // namespace launcher

/*
 * Parses a command tail into a ProbeCall, makes the interrupt it names and prints the registers
 * that come back. Parsing is all or nothing: split_words cuts the tail into words, the first
 * becomes the interrupt number, the others go through parse_assignment, and one bad word rejects
 * the whole line before anything is called. Probe::main then loads the registers, plain values
 * before pointers, with texts and buffer in the program's near heap. The same register table
 * serves for reading names and for printing results.
 */
#include "apps/probe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "dos/psp.h"
#include "dos/runtime.h"

namespace apps {

namespace {

using RegisterField = uint16_t pc::Registers::*;

// The field is a pointer to member, so one entry can read or set its register in whichever
// Registers object is at hand.
struct NamedRegister {
    std::string_view name;
    RegisterField field;
};

// The registers a value may be given to, and those printed, in order.
constexpr std::array<NamedRegister, 8> kRegisters{{
    {"AX", &pc::Registers::ax},
    {"BX", &pc::Registers::bx},
    {"CX", &pc::Registers::cx},
    {"DX", &pc::Registers::dx},
    {"SI", &pc::Registers::si},
    {"DI", &pc::Registers::di},
    {"DS", &pc::Registers::ds},
    {"ES", &pc::Registers::es},
}};

// The offset half of a SEG:OFF pair; parse_pointer checks the segment half itself.
constexpr std::array<NamedRegister, 4> kPointerOffsets{{
    {"DX", &pc::Registers::dx},
    {"SI", &pc::Registers::si},
    {"DI", &pc::Registers::di},
    {"BX", &pc::Registers::bx},
}};

// Names are compared exactly, so callers pass them through upper first.
template <size_t N>
std::optional<RegisterField> find_register(const std::array<NamedRegister, N>& table,
                                           std::string_view name) {
    for (const NamedRegister& named : table)
        if (named.name == name) return named.field;
    return std::nullopt;
}

std::string upper(std::string_view text) {
    std::string result(text);
    // std::toupper is undefined for negative values, which a plain char above 7Fh can have; hence
    // the cast to unsigned char.
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Words separated by blanks; a double-quoted part of a word may hold blanks.
// None when a quote is left open.
std::optional<std::vector<std::string_view>> split_words(std::string_view tail) {
    // These are views into `tail`, good only as long as it lives.
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < tail.size()) {
        if (is_blank(tail[at])) {
            ++at;
            continue;
        }
        size_t start = at;
        bool quoted = false;
        // A quote switches the state and stays in the word: DS:DX="a b" comes out as one word,
        // quotes included, and parse_pointer takes them off.
        while (at < tail.size() && (quoted || !is_blank(tail[at]))) {
            if (tail[at] == '"') quoted = !quoted;
            ++at;
        }
        if (quoted) return std::nullopt;
        words.push_back(tail.substr(start, at - start));
    }
    return words;
}

std::optional<uint16_t> parse_hex(std::string_view digits, size_t most) {
    // `most` bounds the digits, and so the value: 4 digits fit 16 bits, and 2 digits fit an
    // interrupt number.
    if (digits.empty() || digits.size() > most) return std::nullopt;
    uint16_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // std::from_chars stops at the first character that is no hex digit, so "1G" would pass as 1
    // without the check of `end`.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool parse_pointer(std::string_view name, std::string_view value, ProbeCall& call) {
    std::string pair = upper(name);
    if (pair.size() != 5 || pair[2] != ':') return false;
    std::string_view segment = std::string_view(pair).substr(0, 2);
    if (segment != "DS" && segment != "ES") return false;
    std::optional<RegisterField> offset = find_register(kPointerOffsets, pair.substr(3));
    if (!offset) return false;
    ProbeCall::Pointer pointer{segment == "ES", *offset, std::nullopt};
    // The size check keeps a single quote from counting as both the opening and the closing one.
    // Two quotes with nothing between them are a valid, empty text.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string_view text = value.substr(1, value.size() - 2);
        if (text.find('"') != std::string_view::npos) return false;
        // Copied, because the call outlives the tail that `value` points into.
        pointer.text = std::string(text);
    } else if (upper(value) != "BUFFER") {
        return false;
    }
    call.pointers.push_back(pointer);
    return true;
}

bool parse_assignment(std::string_view word, ProbeCall& call) {
    size_t equals = word.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view name = word.substr(0, equals);
    std::string_view value = word.substr(equals + 1);
    // The colon is looked for only before the first '=', so a quoted text may hold both
    // characters.
    if (name.find(':') != std::string_view::npos) return parse_pointer(name, value, call);
    std::optional<RegisterField> field = find_register(kRegisters, upper(name));
    std::optional<uint16_t> number = parse_hex(value, 4);
    if (!field || !number) return false;
    call.values.emplace_back(*field, *number);
    return true;
}

std::string read_tail(const dos::Process& process) {
    const pc::Memory& memory = process.machine().memory;
    // The length byte is held to kTailMax, so a larger value cannot carry the loop past the tail.
    // The characters start one byte after it.
    uint8_t length = std::min<uint8_t>(memory.read8(pc::linear(process.psp(), dos::psp::kTail)),
                                       dos::psp::kTailMax);
    std::string tail;
    for (uint16_t i = 0; i < length; ++i)
        tail.push_back(static_cast<char>(
            memory.read8(pc::linear(process.psp(), static_cast<uint16_t>(dos::psp::kTail + 1 + i)))));
    return tail;
}

}  // namespace

bool ProbeCall::uses_buffer() const {
    return std::any_of(pointers.begin(), pointers.end(),
                       [](const Pointer& pointer) { return !pointer.text; });
}

std::optional<ProbeCall> parse_probe(std::string_view tail) {
    std::optional<std::vector<std::string_view>> words = split_words(tail);
    if (!words || words->empty()) return std::nullopt;
    std::optional<uint16_t> number = parse_hex(words->front(), 2);
    if (!number) return std::nullopt;
    ProbeCall call;
    call.interrupt = static_cast<uint8_t>(*number);
    for (size_t i = 1; i < words->size(); ++i)
        if (!parse_assignment((*words)[i], call)) return std::nullopt;
    return call;
}

std::string format_probe_result(const pc::Registers& regs,
                                const std::optional<std::string>& buffer) {
    std::string line;
    char field[16];
    for (const NamedRegister& shown : kRegisters) {
        // The precision of 2 bounds the read, as a string_view promises no NUL at its end. Each
        // field takes 8 characters and a NUL, within the 16 bytes.
        std::snprintf(field, sizeof field, "%.2s=%04X ", shown.name.data(), regs.*shown.field);
        line += field;
    }
    line += regs.test(pc::flag::kCarry) ? "CF=1" : "CF=0";
    if (buffer) line += " buffer=\"" + *buffer + "\"";
    return line;
}

int Probe::main(dos::Process& process) {
    dos::Runtime runtime(process);
    std::optional<ProbeCall> call = parse_probe(read_tail(process));
    if (!call) {
        runtime.print(kProbeUsage);
        return 1;
    }
    pc::Machine& machine = process.machine();
    if (machine.cpu.vector(call->interrupt).is_null()) {
        runtime.printf("PROBE: interrupt %02Xh has no handler\n", call->interrupt);
        return 1;
    }

    pc::Registers in;
    in.ds = in.es = process.data_segment();
    // Given values replace the DS and ES set above, and a register named twice keeps the last
    // value. Pointers are applied afterwards, so they win over a plain value for the same register
    // wherever it stood on the line.
    for (auto [field, value] : call->values) in.*field = value;
    // Allocated once: all pointers to the buffer share it, and it is what gets printed. The 0 is
    // not used as an address when no pointer asks for the buffer.
    uint16_t buffer = call->uses_buffer() ? process.near_alloc(kProbeBufferBytes) : 0;
    for (const ProbeCall::Pointer& pointer : call->pointers) {
        uint16_t at = buffer;
        if (pointer.text) {
            // The command tail is short: its texts always fit the near heap.
            at = process.near_alloc(static_cast<uint16_t>(pointer.text->size() + 1));
            machine.memory.write_string(process.data(at).linear(), *pointer.text);
        }
        (pointer.segment_is_es ? in.es : in.ds) = process.data_segment();
        in.*pointer.offset = at;
    }

    pc::Registers out = runtime.interrupt(call->interrupt, in);

    std::optional<std::string> shown_buffer;
    if (call->uses_buffer()) {
        shown_buffer.emplace();
        // Read from the address allocated above, not from the returned registers, which the
        // service may have changed. The bound ends the loop when the service filled all 256 bytes
        // without a NUL.
        for (uint16_t i = 0; i < kProbeBufferBytes; ++i) {
            uint8_t byte = machine.memory.read8(process.data(static_cast<uint16_t>(buffer + i)).linear());
            if (byte == 0) break;
            shown_buffer->push_back(static_cast<char>(byte));
        }
    }
    runtime.print(format_probe_result(out, shown_buffer) + "\n");
    return 0;
}

std::unique_ptr<dos::Program> make_probe() {
    return std::make_unique<Probe>();
}

}  // namespace apps

// Processes: the process context of a native program, PSPs, environment
// blocks, the program registry, and the functions that read and switch the
// current process and its disk transfer address.

#include <algorithm>
#include <cctype>

#include "dos/kernel.h"
#include "dos/psp.h"

namespace dos {

namespace {
// The cast to unsigned char is needed because toupper is undefined for negative values, which
// characters above 0x7F can have.
std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}
// Rounds up, so 0x401 bytes take 0x41 paragraphs.
uint16_t paragraphs_for(uint32_t bytes) { return static_cast<uint16_t>((bytes + 15) / 16); }
}  // namespace

// ---- Process ----

uint16_t Process::image_paragraphs(const ProgramImage& image) {
    // DGROUP is one segment, so it is capped at 64 KB. The default image needs 0x10 + 0x40 + 0x400
    // = 0x450 paragraphs.
    uint32_t data = std::min<uint32_t>(image.data_bytes, 0x10000);
    return static_cast<uint16_t>(kPspBytes / 16 + paragraphs_for(image.code_bytes) + paragraphs_for(data));
}

// Lays out PSP, code and data back to back, as image_paragraphs() counts them: a default image
// with its PSP at 0x1000 has code at 0x1010 and data at 0x1050. The initialisers depend on the
// members' declaration order, since data_segment_ and code_ use code_segment_.
Process::Process(Dos& dos, pc::Machine& machine, uint16_t psp, const ProgramImage& image,
                 std::vector<std::string> argv)
    : dos_(dos),
      machine_(machine),
      psp_(psp),
      code_segment_(static_cast<uint16_t>(psp + kPspBytes / 16)),
      data_segment_(static_cast<uint16_t>(code_segment_ + paragraphs_for(image.code_bytes))),
      code_(machine.natives, pc::FarPtr{code_segment_, 0}, image.code_bytes),
      argv_(std::move(argv)) {
    uint32_t data = std::min<uint32_t>(image.data_bytes, 0x10000);
    // Limits the stack so that it cannot reach below the near heap's start; at that limit no room
    // is left for the heap.
    uint32_t stack = std::min<uint32_t>(image.stack_bytes, data - kNearHeapStart);
    // Kept even for word pushes. A full 0x10000 bytes gives 0, from which the first push wraps to
    // 0xFFFE.
    stack_top_ = static_cast<uint16_t>(data & 0xFFFE);
    stack_bottom_ = static_cast<uint16_t>(data - stack);
}

uint16_t Process::environment() const { return machine_.memory.read16(pc::linear(psp_, psp::kEnvironment)); }

// Moves heap_top_ upward and has no way to release. Offset 0 can mean failure because the heap
// starts at 0x10; a failed call leaves heap_top_ as it was.
uint16_t Process::near_alloc(uint16_t bytes) {
    // Rounds up to an even offset, 0x13 to 0x14, in 32 bits so that the sum below cannot wrap past
    // the stack check.
    uint32_t start = (uint32_t{heap_top_} + 1) & ~uint32_t{1};
    uint32_t end = start + bytes;
    if (end > stack_bottom_) return 0;
    machine_.memory.fill(pc::linear(data_segment_, static_cast<uint16_t>(start)), bytes, 0);
    heap_top_ = static_cast<uint16_t>(end);
    return static_cast<uint16_t>(start);
}

uint16_t Process::resident_paragraphs() const {
    // The stack and unused heap are left out: a default image with an empty heap keeps 0x50 + 1 =
    // 0x51 paragraphs.
    return static_cast<uint16_t>(data_segment_ - psp_ + paragraphs_for(heap_top_));
}

// ---- the registry and stubs ----

void ProgramRegistry::add(std::string name, ProgramFactory factory) { factories_[upper(name)] = std::move(factory); }

bool ProgramRegistry::contains(std::string_view name) const { return factories_.count(upper(name)) != 0; }

// Keys are stored in upper case by add(), so the lookup must convert too. The factory runs on each
// successful call.
std::unique_ptr<Program> ProgramRegistry::create(std::string_view name) const {
    auto it = factories_.find(upper(name));
    return it == factories_.end() ? nullptr : it->second();
}

// Names come out in upper case and sorted, being the keys of a map.
std::vector<std::string> ProgramRegistry::names() const {
    std::vector<std::string> result;
    for (const auto& [name, factory] : factories_) result.push_back(name);
    return result;
}

namespace {
constexpr std::string_view kStubMagic = "NATIVE ";
constexpr size_t kStubMaxBytes = 128;
constexpr char kEndOfFile = 0x1A;
}  // namespace

std::string stub_contents(std::string_view program) {
    return std::string(kStubMagic) + upper(program) + "\r\n" + kEndOfFile;
}

std::string stub_program(std::string_view contents) {
    // The size test turns away larger files before any parsing; the magic must match in exact
    // case, unlike the program name.
    if (contents.size() > kStubMaxBytes || contents.substr(0, kStubMagic.size()) != kStubMagic) return "";
    std::string_view rest = contents.substr(kStubMagic.size());
    // Without a line end this is npos, and substr then takes everything left as the name.
    size_t end = rest.find_first_of("\r\n\x1A");
    std::string name(rest.substr(0, end));
    if (name.empty() || name.size() > 32) return "";
    // One other character, even a trailing space, makes the contents not a stub.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return "";
    return upper(name);
}

// ---- environment blocks ----

namespace environment {

std::vector<std::string> read_strings(const pc::Memory& memory, uint16_t segment) {
    std::vector<std::string> strings;
    uint32_t base = pc::linear(segment, 0);
    uint32_t offset = 0;
    // An empty string ends the block; the limit stops the walk when that terminator is absent.
    while (offset < kMaxBytes) {
        std::string text = memory.read_string(base + offset, kMaxBytes - offset);
        if (text.empty()) break;
        strings.push_back(text);
        offset += static_cast<uint32_t>(text.size()) + 1;
    }
    return strings;
}

// Steps over the strings to the count word and the name behind it: A=1 and B=2 take 8 bytes, so
// the count is at offset 9 and the name at 11. A count of 0 means there is no name.
std::string read_program_name(const pc::Memory& memory, uint16_t segment) {
    uint32_t base = pc::linear(segment, 0);
    uint32_t offset = 0;
    for (const std::string& text : read_strings(memory, segment)) offset += static_cast<uint32_t>(text.size()) + 1;
    offset += 1;  // the empty string that ends the strings
    if (memory.read16(base + offset) == 0) return "";
    return memory.read_string(base + offset + 2, 128);
}

std::vector<uint8_t> build(const std::vector<std::string>& strings, std::string_view program_name) {
    std::vector<uint8_t> block;
    for (const std::string& text : strings) {
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(0);
    }
    block.push_back(0);
    // These two bytes are the count word 1, low byte first, which read_program_name() expects
    // ahead of the name.
    block.push_back(1);
    block.push_back(0);
    block.insert(block.end(), program_name.begin(), program_name.end());
    block.push_back(0);
    return block;
}

std::string lookup(const std::vector<std::string>& strings, std::string_view name, bool* found) {
    // Including the equals sign keeps PATH from matching PATHEXT.
    std::string wanted = upper(name) + "=";
    for (const std::string& text : strings) {
        if (upper(text.substr(0, wanted.size())) == wanted) {
            if (found) *found = true;
            // The value keeps its own case, and the first match wins. An empty value looks like a
            // missing variable unless the caller passes found.
            return text.substr(wanted.size());
        }
    }
    if (found) *found = false;
    return "";
}

}  // namespace environment

// ---- INT 21h: the current process and its DTA ----

void Kernel::fn_set_dta(Call& call) { set_dta(call.ds_dx()); }

void Kernel::fn_get_dta(Call& call) {
    pc::FarPtr current = dta();
    call.out.es = current.segment;
    call.out.bx = current.offset;
}

void Kernel::fn_set_psp(Call& call) { set_current_psp(call.in.bx); }

void Kernel::fn_get_psp(Call& call) { call.out.bx = current_psp(); }

// Read from the DOS data area in emulated memory, and left there, so asking twice gives the same
// answer.
void Kernel::fn_exit_status(Call& call) { call.out.ax = memory().read16(dos_address(sda::kReturnCode).linear()); }

}  // namespace dos

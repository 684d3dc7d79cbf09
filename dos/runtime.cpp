/*
 * Gives native programs a C-like library that reaches DOS through software interrupts on the
 * emulated CPU. A typical call puts names or buffers on the emulated stack, fills a register set,
 * goes through interrupt() and turns the carry flag and AX into a Result. The CPU registers are
 * shared state: interrupt() puts them back after each call, and stack buffers must be released in
 * reverse order of their making. Running a child chains the path search, the building of the
 * command tail, the exec call and the query for its exit code.
 */
#include "dos/runtime.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "dos/psp.h"

namespace dos {

namespace {
// Larger transfers are cut into pieces of this size, so they need little of the program's stack.
constexpr uint16_t kChunkBytes = 128;
// Room for 129 characters and the NUL.
constexpr uint16_t kNameBytes = 130;
constexpr uint16_t kDtaBytes = 0x2B;
// The environment word and three far pointers: 2 + 3 * 4 bytes.
constexpr uint16_t kExecBlockBytes = 14;
constexpr uint8_t kReturn = 0x0D;

// Bytes reserved on the caller's stack below SS:SP for one call, as a C
// function's local buffer; SP goes back when it goes.
class StackBuffer {
public:
    StackBuffer(pc::Cpu& cpu, uint16_t bytes) : cpu_(cpu), saved_sp_(cpu.regs.sp) {
        // Rounds down to keep SP even: from 0x1000, a request for 131 bytes gives 0x0F7C.
        cpu_.regs.sp = static_cast<uint16_t>((cpu_.regs.sp - bytes) & ~1u);
        at_ = {cpu_.regs.ss, cpu_.regs.sp};
    }
    // Restores the saved value instead of adding the size back, so nested buffers must go in
    // reverse order, as C++ locals do, also when an exception unwinds them.
    ~StackBuffer() { cpu_.regs.sp = saved_sp_; }
    // A copy would restore SP a second time.
    StackBuffer(const StackBuffer&) = delete;
    StackBuffer& operator=(const StackBuffer&) = delete;

    pc::FarPtr at(uint16_t offset = 0) const { return at_.plus(offset); }

private:
    pc::Cpu& cpu_;
    uint16_t saved_sp_;
    pc::FarPtr at_;
};

pc::Registers with_ax(uint16_t ax) {
    pc::Registers r;
    r.ax = ax;
    return r;
}

// Fits calls that answer in AX. Those that answer elsewhere, such as seek() or get_attributes(),
// must read the registers themselves.
Result result_of(const pc::Registers& out) {
    if (out.test(pc::flag::kCarry)) return {out.ax, 0};
    return {error::kNone, out.ax};
}

std::string upper(std::string_view text) {
    std::string result(text);
    // toupper is undefined for negative values, which a plain char above 0x7F can be.
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}
}  // namespace

pc::Registers Runtime::int21(const pc::Registers& in) {
    return interrupt(0x21, in);
}

pc::Registers Runtime::interrupt(uint8_t number, const pc::Registers& in) {
    pc::Cpu& cpu = process_.machine().cpu;
    pc::Registers saved = cpu.regs;
    cpu.regs = in;
    // `in` carries just the arguments. The handler needs the caller's real stack, and SP has to
    // stay below any StackBuffer in use, or the handler's pushes would overwrite it.
    cpu.regs.ss = saved.ss;
    cpu.regs.sp = saved.sp;
    cpu.regs.cs = saved.cs;
    cpu.regs.ip = saved.ip;
    // Carry starts clear, so a handler that leaves it alone reads as success. The other flags come
    // from the running CPU, not from `in`.
    cpu.regs.flags = static_cast<uint16_t>(saved.flags & ~pc::flag::kCarry);
    cpu.interrupt(number);
    pc::Registers out = cpu.regs;
    // The caller gets the handler's registers through `out`; the CPU itself goes on as if no call
    // had been made.
    cpu.regs = saved;
    return out;
}

// ---- standard output ----

int Runtime::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = vprintf(format, args);
    va_end(args);
    return written;
}

int Runtime::vprintf(const char* format, va_list args) {
    // The text is formatted twice, first to measure it. That pass uses up its va_list, hence the
    // copy.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return length;
    // vsnprintf also writes a NUL, which needs the extra byte and is trimmed off below. The length
    // returned does not count the CRs that print() adds.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    print(text);
    return length;
}

void Runtime::print(std::string_view text) { print(kStdout, text); }

void Runtime::print(uint16_t handle, std::string_view text) {
    std::string cooked;
    for (char c : text) {
        // DOS text lines end in CR LF. Callers should pass a bare \n, since a CR already there is
        // not looked for.
        if (c == '\n') cooked.push_back('\r');
        cooked.push_back(c);
    }
    write(handle, cooked);
}

std::string Runtime::read_line(uint8_t max) {
    pc::Cpu& cpu = process_.machine().cpu;
    pc::Memory& memory = process_.machine().memory;
    // Two leading bytes, the characters and the CR. For max = 80 this is 83 bytes and the size
    // byte is 81, as it counts the CR; max + 1 must fit in that byte.
    StackBuffer buffer(cpu, static_cast<uint16_t>(max + 3));
    memory.write8(buffer.at().linear(), static_cast<uint8_t>(max + 1));
    pc::Registers in = with_ax(0x0A00);
    in.ds = buffer.at().segment;
    in.dx = buffer.at().offset;
    int21(in);
    // DOS stores the number of characters here without the CR, so the line comes back without one.
    uint8_t count = memory.read8(buffer.at(1).linear());
    std::string line;
    for (uint8_t i = 0; i < count; ++i) line.push_back(static_cast<char>(memory.read8(buffer.at(2 + i).linear())));
    return line;
}

// Reads without echo. A key with no character gives 0 first, and the next call gives its scan
// code.
uint8_t Runtime::read_key() { return int21(with_ax(0x0800)).al(); }

bool Runtime::key_waiting() { return int21(with_ax(0x0B00)).al() != 0; }

// ---- files ----

namespace {
// A NUL-terminated name on the stack, for DS:DX.
class NameOnStack {
public:
    NameOnStack(pc::Machine& machine, std::string_view name) : buffer_(machine.cpu, kNameBytes) {
        // Cut to leave room for the NUL that write_string adds.
        std::string text(name.substr(0, kNameBytes - 1));
        machine.memory.write_string(buffer_.at().linear(), text);
    }
    // Valid while this object lives; afterwards the stack space may be reused.
    pc::FarPtr at() const { return buffer_.at(); }

private:
    StackBuffer buffer_;
};
}  // namespace

Result Runtime::open(std::string_view name, Access access) {
    NameOnStack text(process_.machine(), name);
    // The access mode goes into AL, beside the function number in AH.
    pc::Registers in = with_ax(static_cast<uint16_t>(0x3D00 | static_cast<uint8_t>(access)));
    in.ds = text.at().segment;
    in.dx = text.at().offset;
    return result_of(int21(in));
}

// Fails when the file exists, where create() would empty it.
Result Runtime::create_new(std::string_view name) {
    NameOnStack text(process_.machine(), name);
    pc::Registers in = with_ax(0x5B00);
    in.ds = text.at().segment;
    in.dx = text.at().offset;
    return result_of(int21(in));
}

Result Runtime::create(std::string_view name, uint8_t attributes) {
    NameOnStack text(process_.machine(), name);
    pc::Registers in = with_ax(0x3C00);
    in.cx = attributes;
    in.ds = text.at().segment;
    in.dx = text.at().offset;
    return result_of(int21(in));
}

Result Runtime::close(uint16_t handle) {
    pc::Registers in = with_ax(0x3E00);
    in.bx = handle;
    return result_of(int21(in));
}

// For data already in emulated memory: one call with no copying. A value of 0 with no error means
// the end of the file.
Result Runtime::read(uint16_t handle, pc::FarPtr buffer, uint16_t count) {
    pc::Registers in = with_ax(0x3F00);
    in.bx = handle;
    in.cx = count;
    in.ds = buffer.segment;
    in.dx = buffer.offset;
    return result_of(int21(in));
}

Result Runtime::write(uint16_t handle, pc::FarPtr data, uint16_t count) {
    pc::Registers in = with_ax(0x4000);
    in.bx = handle;
    in.cx = count;
    in.ds = data.segment;
    in.dx = data.offset;
    return result_of(int21(in));
}

Result Runtime::read(uint16_t handle, std::span<uint8_t> buffer) {
    pc::Machine& machine = process_.machine();
    // DOS can't reach host memory, so the data passes through a piece of emulated stack. 300 bytes
    // take reads of 128, 128 and 44.
    StackBuffer chunk(machine.cpu, kChunkBytes);
    uint32_t done = 0;
    while (done < buffer.size()) {
        auto count = static_cast<uint16_t>(std::min<size_t>(kChunkBytes, buffer.size() - done));
        Result got = read(handle, chunk.at(), count);
        // Bytes already delivered must not be lost, so a later failure reports them as a success
        // with a smaller count.
        if (!got.ok()) return done > 0 ? Result{error::kNone, done} : got;
        machine.memory.read_block(chunk.at().linear(), buffer.subspan(done, got.value));
        done += got.value;
        // A short read means the end of the file, or of a typed line; reading on could wait for
        // another line.
        if (got.value < count) break;
    }
    return {error::kNone, done};
}

Result Runtime::write(uint16_t handle, std::span<const uint8_t> data) {
    pc::Machine& machine = process_.machine();
    StackBuffer chunk(machine.cpu, kChunkBytes);
    uint32_t done = 0;
    // Runs once even for empty data, because a DOS write of zero bytes sets the file's length to
    // the current position.
    do {
        auto count = static_cast<uint16_t>(std::min<size_t>(kChunkBytes, data.size() - done));
        machine.memory.write_block(chunk.at().linear(), data.subspan(done, count));
        Result put = write(handle, chunk.at(), count);
        if (!put.ok()) return done > 0 ? Result{error::kNone, done} : put;
        done += put.value;
        // A short write is how DOS reports a full disk. The result is still ok, so callers must
        // compare its value with the size they asked for.
        if (put.value < count) break;
    } while (done < data.size());
    return {error::kNone, done};
}

// Sends the bytes as they are; print() is the one that expands line ends.
Result Runtime::write(uint16_t handle, std::string_view data) {
    return write(handle, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

Result Runtime::seek(uint16_t handle, int32_t offset, Origin origin) {
    pc::Registers in = with_ax(static_cast<uint16_t>(0x4200 | static_cast<uint8_t>(origin)));
    in.bx = handle;
    // The signed offset is split into CX:DX through unsigned arithmetic: -2 becomes FFFF:FFFE.
    in.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    in.dx = static_cast<uint16_t>(offset);
    pc::Registers out = int21(in);
    if (out.test(pc::flag::kCarry)) return {out.ax, 0};
    return {error::kNone, (uint32_t{out.dx} << 16) | out.ax};
}

Result Runtime::duplicate(uint16_t handle) {
    pc::Registers in = with_ax(0x4500);
    in.bx = handle;
    return result_of(int21(in));
}

// Afterwards `onto` means what `handle` does. To undo it later, keep a duplicate() of `onto`
// first.
Result Runtime::redirect(uint16_t handle, uint16_t onto) {
    pc::Registers in = with_ax(0x4600);
    in.bx = handle;
    in.cx = onto;
    return result_of(int21(in));
}

namespace {
constexpr uint16_t kDeviceInfoDevice = 0x0080;
constexpr uint16_t kDeviceInfoConsole = 0x0003;
}  // namespace

bool Runtime::is_console(uint16_t handle) {
    const std::optional<uint16_t> info = device_information(handle);
    // The device bit must be tested as well: for a disk file the low bits hold the drive number,
    // and drive C: (2) would pass for a console. A failed query gives false.
    return info && (*info & kDeviceInfoDevice) && (*info & kDeviceInfoConsole);
}

bool Runtime::is_device(uint16_t handle) {
    const std::optional<uint16_t> info = device_information(handle);
    return info && (*info & kDeviceInfoDevice);
}

std::optional<uint16_t> Runtime::device_information(uint16_t handle) {
    pc::Registers in = with_ax(0x4400);
    in.bx = handle;
    pc::Registers out = int21(in);
    if (out.test(pc::flag::kCarry)) return std::nullopt;
    return out.dx;
}

namespace {
// Serves the calls that take a name in DS:DX and at most a value in CX. The name stays on the
// stack until the interrupt has returned.
Result call_with_name(Runtime& rt, pc::Machine& machine, uint16_t ax, std::string_view name, uint16_t cx = 0) {
    NameOnStack text(machine, name);
    pc::Registers in = with_ax(ax);
    in.cx = cx;
    in.ds = text.at().segment;
    in.dx = text.at().offset;
    return result_of(rt.int21(in));
}
}  // namespace

Result Runtime::remove(std::string_view name) { return call_with_name(*this, process_.machine(), 0x4100, name); }

Result Runtime::rename(std::string_view from, std::string_view to) {
    pc::Machine& machine = process_.machine();
    NameOnStack old_name(machine, from);
    NameOnStack new_name(machine, to);
    pc::Registers in = with_ax(0x5600);
    in.ds = old_name.at().segment;
    in.dx = old_name.at().offset;
    in.es = new_name.at().segment;
    in.di = new_name.at().offset;
    return result_of(int21(in));
}

Result Runtime::get_attributes(std::string_view name) {
    NameOnStack text(process_.machine(), name);
    pc::Registers in = with_ax(0x4300);
    in.ds = text.at().segment;
    in.dx = text.at().offset;
    pc::Registers out = int21(in);
    if (out.test(pc::flag::kCarry)) return {out.ax, 0};
    // The attributes come back in CX, so result_of() would give the wrong register.
    return {error::kNone, out.cx};
}

std::optional<std::string> Runtime::truename(std::string_view name) {
    pc::Machine& machine = process_.machine();
    NameOnStack text(machine, name);
    StackBuffer full(machine.cpu, kNameBytes);
    pc::Registers in = with_ax(0x6000);
    in.ds = text.at().segment;
    // This function takes its name in DS:SI, not DS:DX, and writes the full form to ES:DI.
    in.si = text.at().offset;
    in.es = full.at().segment;
    in.di = full.at().offset;
    if (int21(in).test(pc::flag::kCarry)) return std::nullopt;
    return machine.memory.read_string(full.at().linear(), kNameBytes);
}

Result Runtime::set_attributes(std::string_view name, uint8_t attributes) {
    return call_with_name(*this, process_.machine(), 0x4301, name, attributes);
}

namespace {
FindData read_dta(const pc::Memory& memory, pc::FarPtr dta) {
    FindData found;
    uint32_t at = dta.linear();
    // The bytes before 0x15 are the search state that DOS keeps for find_next(). The name field is
    // 13 bytes: eight, a dot, three and the NUL.
    found.attributes = memory.read8(at + 0x15);
    found.time = memory.read16(at + 0x16);
    found.date = memory.read16(at + 0x18);
    found.size = memory.read32(at + 0x1A);
    found.name = memory.read_string(at + 0x1E, 13);
    return found;
}
}  // namespace

// `found` is left alone on failure. The search state lives in the current DTA, so the caller must
// keep that DTA unchanged until its last find_next(); a nested search needs another one.
Result Runtime::find_first(std::string_view pattern, uint8_t attributes, FindData& found) {
    Result result = call_with_name(*this, process_.machine(), 0x4E00, pattern, attributes);
    if (result.ok()) found = read_dta(process_.machine().memory, get_dta());
    return result;
}

Result Runtime::find_next(FindData& found) {
    Result result = result_of(int21(with_ax(0x4F00)));
    if (result.ok()) found = read_dta(process_.machine().memory, get_dta());
    return result;
}

Result Runtime::make_directory(std::string_view name) { return call_with_name(*this, process_.machine(), 0x3900, name); }
Result Runtime::remove_directory(std::string_view name) { return call_with_name(*this, process_.machine(), 0x3A00, name); }
Result Runtime::change_directory(std::string_view name) { return call_with_name(*this, process_.machine(), 0x3B00, name); }

std::string Runtime::current_directory() {
    pc::Machine& machine = process_.machine();
    StackBuffer buffer(machine.cpu, 64);
    pc::Registers in = with_ax(0x4700);
    in.dx = 0;
    in.ds = buffer.at().segment;
    in.si = buffer.at().offset;
    int21(in);
    // DOS gives the path without drive and leading backslash, and an empty string for the root.
    return "C:\\" + machine.memory.read_string(buffer.at().linear(), 64);
}

uint8_t Runtime::current_drive() { return int21(with_ax(0x1900)).al(); }

Result Runtime::select_drive(uint8_t drive) {
    pc::Registers in = with_ax(0x0E00);
    in.dx = drive;
    int21(in);
    // The select call reports no error, so asking for the current drive shows whether it took
    // effect.
    if (current_drive() != drive) return {error::kInvalidDrive, 0};
    return {};
}

// ---- the environment ----

std::vector<std::string> Runtime::environment() {
    // Asks DOS for the current PSP, so a change through set_psp() also changes which environment
    // is read.
    uint16_t psp = get_psp();
    const pc::Memory& memory = process_.machine().memory;
    uint16_t segment = memory.read16(pc::linear(psp, psp::kEnvironment));
    if (segment == 0) return {};
    return environment::read_strings(memory, segment);
}

std::optional<std::string> Runtime::getenv(std::string_view name) {
    bool found = false;
    std::string value = environment::lookup(environment(), name, &found);
    // The flag tells a variable with an empty value from one that is not set.
    if (!found) return std::nullopt;
    return value;
}

// ---- processes ----

void Runtime::exit(uint8_t code) {
    int21(with_ax(static_cast<uint16_t>(0x4C00 | code)));
    // Ending a process unwinds out of the interrupt, so this line runs just if the call comes
    // back. exec() relies on exit() not returning.
    throw std::logic_error("INT 21h 4Ch returned");
}

// The paragraphs are counted from the PSP, as Process::resident_paragraphs() counts them.
void Runtime::keep_resident(uint8_t code, uint16_t paragraphs) {
    pc::Registers in = with_ax(static_cast<uint16_t>(0x3100 | code));
    in.dx = paragraphs;
    int21(in);
    throw std::logic_error("INT 21h 31h returned");
}

namespace {
bool has_extension(std::string_view name) {
    // Looks behind the last separator, so the dot in C:\V1.0\PROG is not taken for an extension.
    size_t slash = name.find_last_of("\\/:");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return file.find('.') != std::string_view::npos;
}

std::string file_part(std::string_view name) {
    size_t slash = name.find_last_of("\\/:");
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}
}  // namespace

std::optional<std::string> Runtime::search_path(std::string_view program) {
    std::vector<std::string> forms;
    // A name with an extension is tried as it stands; otherwise .COM comes before .EXE.
    if (has_extension(program)) forms.emplace_back(program);
    else forms = {std::string(program) + ".COM", std::string(program) + ".EXE"};
    auto runnable = [&](const std::string& name) {
        Result attributes = get_attributes(name);
        return attributes.ok() && (attributes.value & attribute::kDirectory) == 0;
    };
    // The name as given goes first: with no path in it, that means the current directory.
    for (const std::string& form : forms)
        if (runnable(form)) return upper(form);
    std::vector<std::string> directories;
    // A name that had a path is tried next by its file part in the current directory, then along
    // PATH.
    if (file_part(program) != program) directories.emplace_back("");
    std::string path = getenv("PATH").value_or("");
    size_t start = 0;
    // The test includes equality so that the piece after the last semicolon is handled; start then
    // becomes size + 1 and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string directory = path.substr(start, end - start);
        if (!directory.empty()) {
            if (directory.back() != '\\' && directory.back() != '/' && directory.back() != ':') directory += '\\';
            directories.push_back(directory);
        }
        start = end + 1;
    }
    // Both forms are tried in one directory before the next, so an .EXE in an earlier directory
    // wins over a .COM in a later one.
    for (const std::string& directory : directories)
        for (const std::string& form : forms) {
            std::string candidate = directory + file_part(form);
            if (runnable(candidate)) return upper(candidate);
        }
    return std::nullopt;
}

Result Runtime::spawn(std::string_view program, const std::vector<std::string>& args) {
    std::optional<std::string> path = search_path(program);
    if (!path) return {error::kFileNotFound, 0};
    std::string tail = build_tail(args);
    // Refused here because exec_tail() would cut the arguments short and run the program with
    // them.
    if (tail.size() > psp::kTailMax) return {error::kBadFormat, 0};
    return exec_tail(*path, tail);
}

// Runs the child and then ends this process with the child's code. It returns just when the child
// could not be started.
Result Runtime::exec(std::string_view program, const std::vector<std::string>& args) {
    Result child = spawn(program, args);
    if (!child.ok()) return child;
    exit(static_cast<uint8_t>(child.value));
}

Result Runtime::exec_tail(std::string_view path, std::string_view tail) {
    pc::Machine& machine = process_.machine();
    pc::Memory& memory = machine.memory;
    NameOnStack name(machine, path);
    // One buffer holds the parameter block and, behind it, the tail with its length byte and CR.
    StackBuffer block(machine.cpu, kExecBlockBytes + psp::kTailMax + 2);
    std::string text(tail.substr(0, psp::kTailMax));
    pc::FarPtr tail_at = block.at(kExecBlockBytes);
    memory.write8(tail_at.linear(), static_cast<uint8_t>(text.size()));
    memory.write_string(tail_at.linear() + 1, text, false);
    // The CR follows the text but is not counted: the tail " /A" is stored as 03 20 2F 41 0D.
    memory.write8(tail_at.linear() + 1 + static_cast<uint32_t>(text.size()), kReturn);
    uint32_t at = block.at().linear();
    memory.write16(at, 0);  // the current environment
    memory.write_far(at + 2, tail_at);
    // The two far pointers to FCBs are left null.
    memory.write_far(at + 6, {});
    memory.write_far(at + 10, {});
    pc::Registers in = with_ax(0x4B00);
    in.ds = name.at().segment;
    in.dx = name.at().offset;
    in.es = block.at().segment;
    in.bx = block.at().offset;
    Result result = result_of(int21(in));
    if (!result.ok()) return result;
    // A successful exec call does not give the child's exit code; that takes a second call.
    return {error::kNone, exit_status().code};
}

ExitStatus Runtime::exit_status() {
    pc::Registers out = int21(with_ax(0x4D00));
    return {out.al(), static_cast<Termination>(out.ah())};
}

// ---- services for resident programs ----

pc::FarPtr Runtime::get_vector(uint8_t number) {
    pc::Registers out = int21(with_ax(static_cast<uint16_t>(0x3500 | number)));
    return {out.es, out.bx};
}

// A program that hooks an interrupt must fetch the old handler with get_vector() first, to chain
// to it and to put it back.
void Runtime::set_vector(uint8_t number, pc::FarPtr handler) {
    pc::Registers in = with_ax(static_cast<uint16_t>(0x2500 | number));
    in.ds = handler.segment;
    in.dx = handler.offset;
    int21(in);
}

// The byte at this address is nonzero while DOS is busy, so a resident program checks it before it
// calls DOS from an interrupt handler.
pc::FarPtr Runtime::indos_address() {
    pc::Registers out = int21(with_ax(0x3400));
    return {out.es, out.bx};
}

pc::FarPtr Runtime::list_of_lists() {
    pc::Registers out = int21(with_ax(0x5200));
    return {out.es, out.bx};
}

uint16_t Runtime::get_psp() { return int21(with_ax(0x6200)).bx; }

// Memory allocated after this belongs to the given PSP, since fn_allocate() uses the current one
// as owner. A resident program has to restore the interrupted program's PSP.
void Runtime::set_psp(uint16_t psp) {
    pc::Registers in = with_ax(0x5000);
    in.bx = psp;
    int21(in);
}

pc::FarPtr Runtime::get_dta() {
    pc::Registers out = int21(with_ax(0x2F00));
    return {out.es, out.bx};
}

void Runtime::set_dta(pc::FarPtr dta) {
    pc::Registers in = with_ax(0x1A00);
    in.ds = dta.segment;
    in.dx = dta.offset;
    int21(in);
}

Result Runtime::allocate(uint16_t paragraphs) {
    pc::Registers in = with_ax(0x4800);
    in.bx = paragraphs;
    pc::Registers out = int21(in);
    // On failure the value is the largest free block in paragraphs, which result_of() would drop.
    if (out.test(pc::flag::kCarry)) return {out.ax, out.bx};
    return {error::kNone, out.ax};
}

Result Runtime::free(uint16_t segment) {
    pc::Registers in = with_ax(0x4900);
    in.es = segment;
    return result_of(int21(in));
}

Result Runtime::resize(uint16_t segment, uint16_t paragraphs) {
    pc::Registers in = with_ax(0x4A00);
    in.es = segment;
    in.bx = paragraphs;
    pc::Registers out = int21(in);
    // Here the failure value is the most paragraphs this block could have had; on success it is
    // the size asked for.
    if (out.test(pc::flag::kCarry)) return {out.ax, out.bx};
    return {error::kNone, paragraphs};
}

uint16_t Runtime::version() { return int21(with_ax(0x3000)).ax; }

// ---- command tails ----

std::vector<std::string> Runtime::split_arguments(std::string_view tail) {
    std::vector<std::string> args;
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    for (;;) {
        while (i < tail.size() && blank(tail[i])) ++i;
        // A CR ends the tail even when more bytes follow it.
        if (i >= tail.size() || tail[i] == '\r') break;
        std::string argument;
        bool quoted = false;
        // Quotes may open in the middle of an argument: a"b c"d gives the single argument ab cd.
        // An unclosed quote runs to the end of the tail.
        while (i < tail.size() && tail[i] != '\r' && (quoted || !blank(tail[i]))) {
            char c = tail[i];
            // A backslash is special just before a quote, so paths such as C:\DOS pass unchanged.
            if (c == '\\' && i + 1 < tail.size() && tail[i + 1] == '"') {
                argument.push_back('"');
                i += 2;
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            argument.push_back(c);
            ++i;
        }
        // Added even when empty, so that "" counts as an argument.
        args.push_back(std::move(argument));
    }
    return args;
}

std::string Runtime::build_tail(const std::vector<std::string>& args) {
    std::string tail;
    for (const std::string& argument : args) {
        // The tail starts with a blank, as when a command is typed after the program's name.
        tail.push_back(' ');
        // An empty argument has to be written as "", or split_arguments() would not see it.
        bool quote = argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
        if (!quote) {
            tail += argument;
            continue;
        }
        tail.push_back('"');
        for (char c : argument) {
            // The argument say "hi" becomes "say \"hi\"", and split_arguments() turns each \" back
            // into a quote.
            if (c == '"') tail.push_back('\\');
            tail.push_back(c);
        }
        tail.push_back('"');
    }
    return tail;
}

}  // namespace dos

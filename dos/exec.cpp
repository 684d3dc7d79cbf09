// Loading and ending programs: exec (4Bh) builds the environment copy, the
// PSP and the memory block from the chain and runs the program's main on a
// fresh object; 4Ch, 31h, INT 20h and INT 27h end the current process by
// unwinding to the exec that started it.

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "dos/kernel.h"
#include "dos/psp.h"
#include "dos/runtime.h"
#include "pc/fault.h"

namespace dos {

namespace fs = std::filesystem;

namespace {
constexpr uint8_t kLoadAndExecute = 0x00;
// How a process ended. end_child puts this in the high byte of the return code word, above the
// exit code.
constexpr uint8_t kEndNormal = 0;
constexpr uint8_t kEndResident = 3;
constexpr uint16_t kMinimumResident = 6;  // paragraphs DOS keeps at least
constexpr uint8_t kReturn = 0x0D;
// Only this much of a program file is looked at, so whatever marks it as a stub has to lie in its
// first 256 bytes.
constexpr size_t kStubReadBytes = 256;
// Room for the first shell's SET and PATH, as a /E: switch would give it.
constexpr uint16_t kFirstShellEnvironmentBytes = 1024;
constexpr uint16_t kBlankFcbNameBytes = 11;

namespace param {
// Offsets in the parameter block that function 4Bh gets in ES:BX: one word for the environment's
// segment, then three far pointers of four bytes each.
constexpr uint16_t kEnvironment = 0x00;
constexpr uint16_t kTail = 0x02;
constexpr uint16_t kFcb1 = 0x06;
constexpr uint16_t kFcb2 = 0x0A;
}  // namespace param

constexpr uint16_t kFcbBytes = 16;

// The name for the memory control block, whose field holds 8 bytes: "C:\TOOLS\YARO.EXE" gives
// "YARO", and a longer stem is cut to 8 characters.
std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.')).substr(0, 8);
}

// Pops the running-program record however the run ends.
class RunningGuard {
public:
    // Holds a reference and a raw pointer only, so the list and the record must outlive the guard.
    // The destructor pops the last entry, which is the right one because nested runs end in
    // reverse order.
    RunningGuard(std::vector<LoadedProgram*>& running, LoadedProgram* loaded) : running_(running) {
        running_.push_back(loaded);
    }
    ~RunningGuard() { running_.pop_back(); }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    std::vector<LoadedProgram*>& running_;
};
}  // namespace

// Checks everything that can be checked without memory being allocated, then turns the caller's
// registers and parameter block into an ExecRequest. execute does the rest and comes back only
// when the child has ended.
void Kernel::fn_exec(Call& call) {
    if (call.in.al() != kLoadAndExecute) return call.fail(error::kInvalidFunction);
    DosPath path = resolve(read_name(call.ds_dx()));
    if (path.error) return call.fail(path.error);
    if (device_named(path.components) != Device::kFile) return call.fail(error::kFileNotFound);
    std::optional<fs::path> host = drive_.find(path.components);
    if (!host || path.components.empty()) {
        // The same path without its last name, to tell a missing file (2) from a missing directory
        // (3). The root has no components, so nothing is taken off there; stepping back from an
        // empty range would be undefined.
        std::vector<std::string> parent(path.components.begin(), path.components.end() - (path.components.empty() ? 0 : 1));
        return call.fail(drive_.find(parent) ? error::kFileNotFound : error::kPathNotFound);
    }
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(*host, ec))) return call.fail(error::kAccessDenied);
    std::ifstream in(*host, std::ios::binary);
    if (!in) return call.fail(error::kAccessDenied);
    std::string content(kStubReadBytes, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    // A file shorter than the buffer must not reach stub_program with the buffer's zero padding.
    content.resize(static_cast<size_t>(in.gcount()));
    std::string program = stub_program(content);
    // Only stubs that name a registered program run; other files end in error 11.
    if (program.empty() || !registry_.contains(program)) return call.fail(error::kBadFormat);

    uint32_t block = call.es_bx().linear();
    ExecRequest request;
    request.program = program;
    request.path = path.text();
    request.environment_source = memory().read16(block + param::kEnvironment);
    // Segment 0 in the parameter block means the child inherits a copy of its parent's
    // environment.
    if (request.environment_source == 0 && current_psp() != 0)
        request.environment_source = memory().read16(pc::linear(current_psp(), psp::kEnvironment));
    pc::FarPtr tail = memory().read_far(block + param::kTail);
    if (!tail.is_null()) {
        // The tail is a count byte followed by text. The count is capped at what a PSP can hold,
        // and a carriage return ends the text early: count 5 over " /P", CR and a stray byte gives
        // " /P". build_psp adds its own CR later.
        uint8_t length = std::min<uint8_t>(memory().read8(tail.linear()), psp::kTailMax);
        for (uint8_t i = 0; i < length; ++i) {
            char c = static_cast<char>(memory().read8(tail.linear() + 1 + i));
            if (c == kReturn) break;
            request.tail.push_back(c);
        }
    }
    request.fcb1 = memory().read_far(block + param::kFcb1);
    request.fcb2 = memory().read_far(block + param::kFcb2);
    // The parent resumes after its INT 21h: the frame holds where.
    uint32_t frame = pc::linear(call.in.ss, call.in.sp);
    // INT pushed flags, CS and IP, so SS:SP points at IP with CS two bytes above it. The address
    // becomes the terminate address in the child's PSP.
    request.return_address = {memory().read16(frame + 2), memory().read16(frame)};

    uint16_t result = execute(request);
    if (result != error::kNone) call.fail(result);
}

// Runs a program from allocation to clean-up. The child's main runs inside this call, so nested
// programs are nested C++ calls. An error code means that the child never started, and an
// environment block already taken has been given back.
uint16_t Kernel::execute(const ExecRequest& request) {
    uint16_t parent = current_psp();

    // The environment copy, then the program's block, as DOS allocates them.
    ChainResult environment = copy_environment(request);
    if (environment.error != error::kNone) return environment.error;
    std::unique_ptr<Program> program = registry_.create(request.program);
    if (!program) {
        free_block(environment.segment);
        return error::kBadFormat;
    }
    ProgramImage image = program->image();
    uint16_t needed = Process::image_paragraphs(image);
    // The environment has to be allocated before this, since the largest free block goes to the
    // program until the resize below. DOS owns both blocks for now, because the program's owner
    // number is its own PSP segment, known only after this call.
    ChainResult block = chain_.allocate_largest(needed, kDosOwner);
    if (block.error != error::kNone) {
        free_block(environment.segment);
        return block.error;
    }
    uint16_t psp = block.segment;
    // What a C start-up does first: give back all but the image.
    resize_block(psp, needed);
    // Ownership decides what is freed: end_child releases the blocks owned by the PSP, so the
    // environment goes together with its program.
    chain_.set_owner(environment.segment, psp);
    chain_.set_owner(psp, psp);
    chain_.set_name(psp, base_name(request.path));
    build_psp(psp, needed, parent, environment.segment, request);

    // argv[0] is the full path; the other arguments come from the tail, cut to the same length as
    // the copy in the PSP.
    std::vector<std::string> argv{request.path};
    for (std::string& argument : Runtime::split_arguments(request.tail.substr(0, psp::kTailMax)))
        argv.push_back(std::move(argument));
    LoadedProgram loaded;
    loaded.psp = psp;
    loaded.program = std::move(program);
    loaded.process = std::make_unique<Process>(facade_, machine_, psp, image, std::move(argv));

    // The parent's state, given back when the child ends.
    pc::Registers parent_registers = machine_.cpu.regs;
    pc::FarPtr parent_dta = dta();
    uint8_t level = indos();

    // While the child runs, running_ holds the address of this local record. It may be moved to
    // end_child only after run_child has returned and its guard has popped the entry.
    ProcessEnd end = run_child(loaded, level);
    end_child(std::move(loaded), end);

    machine_.cpu.regs = parent_registers;
    set_current_psp(parent);
    set_dta(parent_dta);
    set_indos(level);
    return error::kNone;
}

// The strings come from the source segment, or from the request itself when that segment is 0, as
// for the first shell. The program's path is handed to the builder along with them.
ChainResult Kernel::copy_environment(const ExecRequest& request) {
    std::vector<std::string> strings = request.environment_source != 0
                                           ? environment::read_strings(memory(), request.environment_source)
                                           : request.environment;
    std::vector<uint8_t> block = environment::build(strings, request.path);
    size_t bytes = std::max<size_t>(block.size(), request.environment_minimum);
    if (bytes > environment::kMaxBytes) return {error::kBadEnvironment};
    // Rounds up to whole paragraphs: the first shell's minimum of 1024 bytes takes 64, while 1025
    // bytes would take 65.
    auto paragraphs = static_cast<uint16_t>((bytes + 15) / 16);
    ChainResult allocated = chain_.allocate(paragraphs, kDosOwner);
    if (allocated.error != error::kNone) return allocated;
    // The block can be larger than the strings, so it is cleared first; the spare room would
    // otherwise show what the memory held before.
    memory().fill(pc::linear(allocated.segment, 0), uint32_t{paragraphs} * 16, 0);
    memory().write_block(pc::linear(allocated.segment, 0), block);
    return allocated;
}

// Fills in the PSP from a cleared start, so fields not written here read as zero. The clearing has
// to come first, as inherit_handles and the FCB code write into the same 256 bytes.
void Kernel::build_psp(uint16_t psp, uint16_t paragraphs, uint16_t parent, uint16_t environment,
                       const ExecRequest& request) {
    pc::Memory& mem = memory();
    auto at = [psp](uint16_t offset) { return pc::linear(psp, offset); };
    mem.fill(at(0), kPspBytes, 0);
    mem.write16(at(psp::kInt20), psp::kInt20Instruction);
    // The first segment past the program's block: a PSP at 1000h with 200h paragraphs stores
    // 1200h.
    mem.write16(at(psp::kTopOfMemory), static_cast<uint16_t>(psp + paragraphs));
    mem.write_far(at(psp::kTerminate), request.return_address);
    // The Ctrl-Break and critical error vectors as they are before the child runs. end_child reads
    // them back from here, so a child that changes the vectors does not leave its handlers to the
    // parent.
    mem.write_far(at(psp::kBreak), machine_.cpu.vector(0x23));
    mem.write_far(at(psp::kCriticalError), machine_.cpu.vector(0x24));
    // The first process is its own parent, as the first shell is in DOS.
    mem.write16(at(psp::kParent), parent != 0 ? parent : psp);
    inherit_handles(parent, psp);
    mem.write16(at(psp::kEnvironment), environment);
    mem.write_far(at(psp::kPrevious), {0xFFFF, 0xFFFF});
    mem.write16(at(psp::kDosVersion), psp::kReportedVersion);
    // INT 21h followed by a far return, so a program can make a DOS call with a far call into its
    // own PSP.
    mem.write8(at(psp::kDispatch), psp::kIntOpcode);
    mem.write8(at(psp::kDispatch + 1), 0x21);
    mem.write8(at(psp::kDispatch + 2), psp::kRetfOpcode);
    auto place_fcb = [&](uint16_t offset, pc::FarPtr source) {
        // A null pointer or FFFF:FFFF means that the caller passes no FCB. The drive byte then
        // stays 0 from the clearing, and the 11 name bytes become spaces.
        if (!source.is_null() && source != pc::FarPtr{0xFFFF, 0xFFFF}) {
            for (uint16_t i = 0; i < kFcbBytes; ++i) mem.write8(at(static_cast<uint16_t>(offset + i)), mem.read8(source.linear() + i));
            return;
        }
        mem.fill(at(static_cast<uint16_t>(offset + 1)), kBlankFcbNameBytes, ' ');
    };
    // The second FCB first: the first one's 16 bytes would reach into it.
    place_fcb(psp::kFcb2, request.fcb2);
    place_fcb(psp::kFcb1, request.fcb1);
    std::string tail = request.tail.substr(0, psp::kTailMax);
    // The count leaves out the carriage return: " /P" is stored as 3, the three characters, then
    // 0Dh.
    mem.write8(at(psp::kTail), static_cast<uint8_t>(tail.size()));
    mem.write_string(at(psp::kTail + 1), tail, false);
    mem.write8(at(static_cast<uint16_t>(psp::kTail + 1 + tail.size())), kReturn);
}

ProcessEnd Kernel::run_child(LoadedProgram& loaded, uint8_t parent_level) {
    // Into the child: DOS has returned from the parent's exec, as it does
    // when it jumps to a program's entry.
    set_current_psp(loaded.psp);
    set_dta({loaded.psp, psp::kDefaultDta});
    // The exec call itself raised the InDOS level, but the child starts outside DOS: level 1
    // becomes 0. At boot the level may be 0 already and must not wrap round to 255.
    set_indos(parent_level > 0 ? static_cast<uint8_t>(parent_level - 1) : 0);
    pc::Registers& regs = machine_.cpu.regs;
    regs = pc::Registers{};
    regs.cs = loaded.process->code_segment();
    regs.ip = 0;
    regs.ds = regs.es = regs.ss = loaded.process->data_segment();
    regs.sp = loaded.process->stack_top();
    regs.flags = pc::flag::kAlwaysOne | pc::flag::kInterrupt;

    RunningGuard guard(running_, &loaded);
    // A return from main and a ProcessEnd thrown further down give the same kind of result. Other
    // exceptions, such as pc::MachineStop, pass through; the guard still pops its entry on the
    // way.
    try {
        return {static_cast<uint8_t>(loaded.program->main(*loaded.process)), kEndNormal, 0};
    } catch (const ProcessEnd& ended) {
        return ended;
    }
}

// Works while the child's PSP is still in place: the vectors and the handle table are read from it
// before its memory is freed.
void Kernel::end_child(LoadedProgram&& loaded, const ProcessEnd& end) {
    uint16_t psp = loaded.psp;
    pc::Memory& mem = memory();
    // DOS puts back the Ctrl-Break and critical error handlers the child
    // started with.
    machine_.cpu.set_vector(0x23, mem.read_far(pc::linear(psp, psp::kBreak)));
    machine_.cpu.set_vector(0x24, mem.read_far(pc::linear(psp, psp::kCriticalError)));
    if (end.how == kEndResident) {
        resize_block(psp, std::max(end.keep_paragraphs, kMinimumResident));
        // The record moves into residents_, so the program's objects live on for its interrupt
        // hooks. Its handles stay open and its environment block stays allocated.
        residents_.push_back(std::move(loaded));
    } else {
        close_all_handles(psp);
        for (uint16_t segment : chain_.owned_by(psp)) free_block(segment);
    }
    // Exit code in the low byte, kind of end in the high byte: staying resident with code 1 stores
    // 0301h.
    mem.write16(dos_address(sda::kReturnCode).linear(), static_cast<uint16_t>(end.code | (end.how << 8)));
}

void Kernel::fn_terminate(Call&) { end_process(0, kEndNormal, 0); }
void Kernel::fn_exit(Call& call) { end_process(call.in.al(), kEndNormal, 0); }
// DX is the number of paragraphs to keep, counted from the PSP; end_child raises it to at least 6.
void Kernel::fn_keep(Call& call) { end_process(call.in.al(), kEndResident, call.in.dx); }

void Kernel::boot() {
    install();
    ExecRequest request;
    request.program = "COMMAND";
    request.path = options_.comspec;
    request.tail = options_.shell_tail;
    request.environment = {"COMSPEC=" + options_.comspec, "PATH=" + options_.path, "PROMPT=" + options_.prompt};
    for (const std::string& extra : options_.extra_environment) request.environment.push_back(extra);
    request.environment_minimum = kFirstShellEnvironmentBytes;
    uint16_t result = execute(request);
    // No parent process exists that could receive the error code, so a shell that fails to start
    // stops the machine.
    if (result != error::kNone) throw pc::MachineFault("the shell cannot be started: DOS error " + std::to_string(result));
}

// Works on the host directory alone and needs no running DOS. The first failure throws, and stubs
// written before it stay.
void install_stubs(const fs::path& drive_root, const std::vector<ProgramFile>& files) {
    HostDrive drive(drive_root);
    for (const ProgramFile& file : files)
        if (!drive.write_file(file.file_name, stub_contents(file.program)))
            throw std::runtime_error("cannot write the program stub " + file.file_name);
}

}  // namespace dos

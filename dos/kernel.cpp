/*
 * Builds DOS's tables and interrupt vectors in the PC's memory and turns an INT 21h into a call of
 * the matching handler. install() clears old state, then writes the data segment, the memory
 * chain, the vectors and the first device entries. int21() copies the registers into a Call, the
 * handler reads its in and changes its out, and finish() carries the result to the CPU, the
 * caller's flags word and the stored error details. A process that ends leaves by a C++ exception
 * instead and never reaches finish(). The current PSP, InDOS, the DTA and the current directory
 * live in emulated memory, not in members, so they are read afresh at each use.
 */
#include "dos/kernel.h"

#include <algorithm>
#include <ctime>

#include <unistd.h>

#include "dos/psp.h"
#include "pc/fault.h"

namespace dos {

namespace {
constexpr uint8_t kDosMajor = 5;
constexpr uint8_t kDosMinor = 0;
constexpr uint8_t kOemNumber = 0xFF;

constexpr uint16_t kBdaMemorySize = 0x0013;   // word: conventional memory in KiB
constexpr uint16_t kBdaActivePage = 0x0062;   // byte
constexpr uint16_t kDefaultMemoryKib = 640;
constexpr uint8_t kTeletype = 0x0E;
constexpr uint8_t kNormalAttribute = 0x07;

// Device driver header fields.
constexpr uint16_t kDeviceAttributes = 4;
constexpr uint16_t kDeviceName = 10;
constexpr uint16_t kNulAttributes = 0x8004;  // character device, NUL
constexpr uint16_t kSectorBytes = 512;

// Extended error details (59h) by error code: class, suggested action, locus.
struct ErrorDetails {
    uint16_t code;
    uint8_t error_class;
    uint8_t action;
    uint8_t locus;
};
// Searched by code, so the order of the rows does not matter. A code without a row gets the
// fallback in record_error().
constexpr std::array<ErrorDetails, 12> kErrorDetails{{
    {error::kInvalidFunction, 0x07, 0x04, 0x01},
    {error::kFileNotFound, 0x08, 0x03, 0x02},
    {error::kPathNotFound, 0x08, 0x03, 0x02},
    {error::kTooManyOpenFiles, 0x01, 0x04, 0x01},
    {error::kAccessDenied, 0x03, 0x03, 0x01},
    {error::kInvalidHandle, 0x07, 0x04, 0x01},
    {error::kChainDestroyed, 0x07, 0x05, 0x05},
    {error::kInsufficientMemory, 0x01, 0x04, 0x05},
    {error::kInvalidBlock, 0x07, 0x04, 0x05},
    {error::kInvalidAccess, 0x07, 0x04, 0x01},
    {error::kNoMoreFiles, 0x08, 0x03, 0x02},
    {error::kFileExists, 0x0C, 0x03, 0x02},
}};
}  // namespace

// int21() searches this table by AH and takes the first match; a number left out ends in
// fn_unsupported(). Several numbers may share a handler, which can tell them apart by AH as
// fn_verify() does.
const std::vector<Kernel::Function>& Kernel::functions() {
    // Functions that only read or set the current PSP or the break flag do
    // not raise InDOS, as in DOS, so a program probing for the current-PSP
    // word sees nothing else move.
    static const std::vector<Function> table{
        {0x00, &Kernel::fn_terminate, true},
        {0x01, &Kernel::fn_read_echo, true},
        {0x02, &Kernel::fn_write_char, true},
        {0x06, &Kernel::fn_direct_console, true},
        {0x07, &Kernel::fn_read_raw, true},
        {0x08, &Kernel::fn_read_raw, true},
        {0x09, &Kernel::fn_write_string, true},
        {0x0A, &Kernel::fn_read_line, true},
        {0x0B, &Kernel::fn_input_status, true},
        {0x0C, &Kernel::fn_flush_and_read, true},
        {0x0E, &Kernel::fn_select_drive, true},
        {0x19, &Kernel::fn_current_drive, true},
        {0x1A, &Kernel::fn_set_dta, true},
        {0x25, &Kernel::fn_set_vector, true},
        {0x2A, &Kernel::fn_get_date, true},
        {0x2B, &Kernel::fn_set_date, true},
        {0x2C, &Kernel::fn_get_time, true},
        {0x2D, &Kernel::fn_set_time, true},
        {0x2E, &Kernel::fn_verify, true},
        {0x2F, &Kernel::fn_get_dta, true},
        {0x30, &Kernel::fn_version, true},
        {0x31, &Kernel::fn_keep, true},
        {0x33, &Kernel::fn_break, false},
        {0x34, &Kernel::fn_indos, true},
        {0x35, &Kernel::fn_get_vector, true},
        {0x36, &Kernel::fn_disk_free, true},
        {0x39, &Kernel::fn_make_directory, true},
        {0x3A, &Kernel::fn_remove_directory, true},
        {0x3B, &Kernel::fn_change_directory, true},
        {0x3C, &Kernel::fn_create, true},
        {0x3D, &Kernel::fn_open, true},
        {0x3E, &Kernel::fn_close, true},
        {0x3F, &Kernel::fn_read, true},
        {0x40, &Kernel::fn_write, true},
        {0x41, &Kernel::fn_delete, true},
        {0x42, &Kernel::fn_seek, true},
        {0x43, &Kernel::fn_attributes, true},
        {0x44, &Kernel::fn_ioctl, true},
        {0x45, &Kernel::fn_duplicate, true},
        {0x46, &Kernel::fn_force_duplicate, true},
        {0x47, &Kernel::fn_get_directory, true},
        {0x48, &Kernel::fn_allocate, true},
        {0x49, &Kernel::fn_free, true},
        {0x4A, &Kernel::fn_resize, true},
        {0x4B, &Kernel::fn_exec, true},
        {0x4C, &Kernel::fn_exit, true},
        {0x4D, &Kernel::fn_exit_status, true},
        {0x4E, &Kernel::fn_find_first, true},
        {0x4F, &Kernel::fn_find_next, true},
        {0x50, &Kernel::fn_set_psp, false},
        {0x51, &Kernel::fn_get_psp, false},
        {0x52, &Kernel::fn_list_of_lists, true},
        {0x54, &Kernel::fn_verify, true},
        {0x56, &Kernel::fn_rename, true},
        {0x57, &Kernel::fn_file_time, true},
        {0x58, &Kernel::fn_strategy, true},
        {0x59, &Kernel::fn_extended_error, true},
        {0x5B, &Kernel::fn_create_new, true},
        {0x60, &Kernel::fn_truename, true},
        {0x62, &Kernel::fn_get_psp, false},
    };
    return table;
}

Kernel::Kernel(Dos& facade, pc::Machine& machine, std::filesystem::path drive_c, DosOptions options)
    : facade_(facade),
      machine_(machine),
      options_(std::move(options)),
      drive_(std::move(drive_c)),
      chain_(machine.memory) {}

// The machine must outlive the kernel, because clearing up still removes native routines through
// the reference to it.
Kernel::~Kernel() { forget_everything(); }

void Kernel::forget_everything() {
    // Handles share entries, so each host file is closed once here, whatever its reference count.
    // Devices carry fd -1 and are passed over.
    for (OpenFile& file : files_)
        if (file.references > 0 && file.fd >= 0) ::close(file.fd);
    files_ = {};
    // Set at the end of install(), so a first install or an unused kernel has no ranges to remove.
    // Both ranges name their last byte, hence the minus 1.
    if (installed_) {
        // Nothing may reach the routines of programs whose objects go now.
        machine_.natives.remove_range(pc::linear(chain_.first(), 0), pc::linear(chain_.end(), 0) - 1);
        machine_.natives.remove_range(pc::linear(kDosSegment, kDosCodeOffset),
                                      pc::linear(kDosSegment, kDosCodeOffset + kDosCodeBytes - 1));
    }
    residents_.clear();
    searched_directories_.clear();
    console_input_.clear();
    pending_scan_.reset();
    console_column_ = 0;
    errorlevel_ = 0;
    prompt_psp_ = 0;
    installed_ = false;
}

// ---- state in the DOS data segment ----

uint16_t Kernel::current_psp() const { return memory().read16(dos_address(sda::kCurrentPsp)); }
void Kernel::set_current_psp(uint16_t psp) { memory().write16(dos_address(sda::kCurrentPsp), psp); }
uint8_t Kernel::indos() const { return memory().read8(dos_address(sda::kInDos)); }
void Kernel::set_indos(uint8_t level) { memory().write8(dos_address(sda::kInDos), level); }
pc::FarPtr Kernel::dta() const { return memory().read_far(dos_address(sda::kDta).linear()); }
void Kernel::set_dta(pc::FarPtr dta) { memory().write_far(dos_address(sda::kDta).linear(), dta); }

// The entry holds the drive as well as the path, so dropping two characters turns "C:\DOS" into
// "\DOS". An entry of two characters or fewer counts as the root.
std::string Kernel::current_directory() const {
    uint16_t entry = cds::kStart + kDriveC * cds::kEntryBytes;
    std::string path = memory().read_string(dos_address(entry).linear(), cds::kPathBytes);
    return path.size() > 2 ? path.substr(2) : "\\";
}

void Kernel::set_current_directory(const std::string& path) {
    uint16_t entry = cds::kStart + kDriveC * cds::kEntryBytes;
    std::string text = "C:" + path;
    // The field must keep room for a closing zero. A longer path changes nothing, and the previous
    // directory stays current.
    if (text.size() >= cds::kPathBytes) return;
    // Clears the whole field first, so a shorter path leaves no tail of a longer one behind.
    memory().fill(dos_address(entry).linear(), cds::kPathBytes, 0);
    memory().write_string(dos_address(entry).linear(), text);
}

// A PSP can take back only its own mark: a late "not waiting" from one shell does not wipe out
// that of another which has started waiting since.
void Kernel::shell_waiting(uint16_t psp, bool waiting) {
    if (waiting) prompt_psp_ = psp;
    else if (prompt_psp_ == psp) prompt_psp_ = 0;
}

// PSP 0 means that no shell waits. The current PSP has to match as well, so this is false while
// some other process is current, even though the mark is still set.
bool Kernel::at_prompt() const { return prompt_psp_ != 0 && current_psp() == prompt_psp_; }

// Released residents are passed over, because their objects outlive the programs they stood for.
bool Kernel::resident_work_under_way() const {
    return std::any_of(residents_.begin(), residents_.end(), [](const LoadedProgram& loaded) {
        return !loaded.released && loaded.program->work_under_way();
    });
}

// Emulated time drives the clock: the start time plus the machine's elapsed time cut to whole
// seconds, plus the offset that setting the date or time changes.
int64_t Kernel::clock_seconds() const {
    return static_cast<int64_t>(options_.start_time) + clock_offset_ +
           static_cast<int64_t>(machine_.now() / pc::kPitHz);
}

// ---- installation ----

void Kernel::install() {
    // A second install (a machine powered on again) starts from nothing.
    forget_everything();
    install_data_segment();
    uint16_t kib = memory().read16(pc::linear(pc::kBiosDataSegment, kBdaMemorySize));
    // A size of 0 or above 640 in the BIOS word is taken as 640; a smaller one is kept.
    if (kib == 0 || kib > kDefaultMemoryKib) kib = kDefaultMemoryKib;
    // A paragraph is 16 bytes, so 1 KiB makes 64 of them: 640 KiB gives 40960, segment A000h, just
    // past conventional memory.
    chain_.create(kFirstMcbSegment, static_cast<uint16_t>(kib * 64));
    install_vectors();
    install_standard_devices();
    installed_ = true;
}

void Kernel::install_data_segment() {
    pc::Memory& mem = memory();
    // The fill has to come first, or it would wipe the fields written after it.
    mem.fill(pc::linear(kDosSegment, 0), kDosDataBytes, 0);
    mem.write16(dos_address(kFirstMcbWord).linear(), kFirstMcbSegment);
    mem.write_far(dos_address(lol::kSft).linear(), dos_address(kSftHeader));
    mem.write_far(dos_address(lol::kCds).linear(), dos_address(cds::kStart));
    // The console pointer leads to the NUL header as well, the one device header this function
    // builds.
    mem.write_far(dos_address(lol::kConDevice).linear(), dos_address(lol::kNulDevice));
    mem.write16(dos_address(lol::kSectorBytes).linear(), kSectorBytes);
    mem.write8(dos_address(lol::kBlockDevices).linear(), 1);
    mem.write8(dos_address(lol::kLastDrive).linear(), kLastDrive);
    // NUL device header: next FFFF:FFFF, character device, its name.
    uint32_t nul = dos_address(lol::kNulDevice).linear();
    mem.write_far(nul, {0xFFFF, 0xFFFF});
    mem.write16(nul + kDeviceAttributes, kNulAttributes);
    // A device name takes exactly eight characters, so it is padded with blanks.
    mem.write_string(nul + kDeviceName, "NUL     ", false);
    // SFT header: no next table, the number of entries.
    mem.write_far(dos_address(kSftHeader).linear(), {0xFFFF, 0xFFFF});
    mem.write16(dos_address(kSftHeader + 4).linear(), kSystemFiles);

    mem.write8(dos_address(sda::kErrorDrive).linear(), 0xFF);
    mem.write8(dos_address(sda::kCurrentDrive).linear(), kDriveC);
    // Each drive gets a root path, but only C: is flagged valid. The root length of 2 is the
    // offset of the backslash in "C:\", the same two characters that current_directory() drops.
    for (uint8_t drive = 0; drive < kLastDrive; ++drive) {
        uint16_t entry = static_cast<uint16_t>(cds::kStart + drive * cds::kEntryBytes);
        std::string root = std::string(1, static_cast<char>('A' + drive)) + ":\\";
        mem.write_string(dos_address(entry).linear(), root);
        mem.write16(dos_address(entry + cds::kRootLength).linear(), 2);
        mem.write16(dos_address(entry + cds::kFlags).linear(), drive == kDriveC ? cds::kFlagValid : 0);
    }
}

void Kernel::install_vectors() {
    // A second install places the new area at the same addresses, so forget_everything() must have
    // emptied that range beforehand.
    code_ = std::make_unique<pc::CodeArea>(machine_.natives, dos_address(kDosCodeOffset), kDosCodeBytes);
    pc::Cpu& cpu = machine_.cpu;
    cpu.set_vector(0x20, code_->add("DOS INT 20h", [this] { int20(); }, pc::NativeExit::kIret));
    cpu.set_vector(0x21, code_->add("DOS INT 21h", [this] { int21(); }, pc::NativeExit::kIret));
    // INT 22h is the terminate address; exec keeps the real one in the PSP.
    cpu.set_vector(0x22, code_->add("DOS INT 22h", [this] {
        throw pc::MachineFault("INT 22h entered: terminate address used as a call");
    }, pc::NativeExit::kIret));
    // Ctrl-Break and critical errors: ignore, fail the call.
    cpu.set_vector(0x23, code_->add("DOS INT 23h", [] {}, pc::NativeExit::kIret));
    // AL carries the handler's answer back to DOS: 3 is fail, where 0 would be ignore and 1 retry.
    cpu.set_vector(0x24, code_->add("DOS INT 24h", [this] { machine_.cpu.regs.set_al(3); },
                                    pc::NativeExit::kIret));
    cpu.set_vector(0x27, code_->add("DOS INT 27h", [this] { int27(); }, pc::NativeExit::kIret));
    // The idle interrupt does nothing until a resident program hooks it.
    cpu.set_vector(0x28, code_->add("DOS INT 28h", [] {}, pc::NativeExit::kIret));
    cpu.set_vector(0x29, code_->add("DOS INT 29h", [this] { int29(); }, pc::NativeExit::kIret));
    cpu.set_vector(0x2A, code_->add("DOS INT 2Ah", [] {}, pc::NativeExit::kIret));
    // Multiplex: nothing installed answers.
    cpu.set_vector(0x2F, code_->add("DOS INT 2Fh", [] {}, pc::NativeExit::kIret));
}

void Kernel::install_standard_devices() {
    // SFT 0: CON for handles 0-2; 1: AUX; 2: PRN (no port behind them).
    files_[0] = OpenFile{0, Device::kConsole, 2, -1, "CON", {}, false};
    files_[1] = OpenFile{0, Device::kNull, 2, -1, "AUX", {}, false};
    files_[2] = OpenFile{0, Device::kNull, 1, -1, "PRN", {}, false};
}

// ---- the INT 21h dispatcher ----

void Kernel::int21() {
    pc::Cpu& cpu = machine_.cpu;
    Call call;
    call.in = cpu.regs;
    // Starts as a copy of the input, so a register the handler leaves alone comes back to the
    // caller unchanged.
    call.out = cpu.regs;
    // Kept from before the handler runs, because finish() must find the caller's interrupt frame
    // even if the handler has used the CPU for other calls.
    uint16_t frame_ss = cpu.regs.ss, frame_sp = cpu.regs.sp;
    const auto& table = functions();
    auto it = std::find_if(table.begin(), table.end(), [&](const Function& f) { return f.number == call.in.ah(); });
    bool raises = it == table.end() || it->raises_indos;
    uint16_t psp = current_psp();
    // With no process there is no PSP to hold the caller's stack, and writing at segment 0 would
    // overwrite interrupt vectors.
    if (psp != 0) memory().write_far(pc::linear(psp, psp::kStackSave), {frame_ss, frame_sp});
    // Counts up and down instead of setting 1 and 0, so a nested INT 21h takes the level from 1 to
    // 2 and back to 1. A handler that throws skips both the decrement and finish(), which leaves
    // the level to whoever catches the exception.
    if (raises) set_indos(static_cast<uint8_t>(indos() + 1));
    // The INT instruction cleared the interrupt flag. Setting it again lets hardware interrupts in
    // while the handler runs; the caller's own setting returns with the flags in the frame.
    cpu.set_interrupt_flag(true);
    if (it == table.end()) fn_unsupported(call);
    else (this->*(it->handler))(call);
    if (raises) set_indos(static_cast<uint8_t>(indos() - 1));
    finish(call, frame_ss, frame_sp);
}

void Kernel::finish(Call& call, uint16_t frame_ss, uint16_t frame_sp) {
    pc::Cpu& cpu = machine_.cpu;
    cpu.regs = call.out;
    // IRET pops from this stack, so it must be the one saved on entry, whatever the handler left
    // in out.
    cpu.regs.ss = frame_ss;
    cpu.regs.sp = frame_sp;
    // IRET takes the caller's flags from the frame: CF (and ZF where a
    // function reports it) go there.
    uint32_t flags_at = pc::linear(frame_ss, static_cast<uint16_t>(frame_sp + 4));
    uint16_t flags = memory().read16(flags_at);
    // Carry is written either way, so success also clears one the caller had set. ZF stays as the
    // caller had it unless the handler gave call.zero a value.
    flags = static_cast<uint16_t>(call.carry ? flags | pc::flag::kCarry : flags & ~pc::flag::kCarry);
    if (call.zero) flags = static_cast<uint16_t>(*call.zero ? flags | pc::flag::kZero : flags & ~pc::flag::kZero);
    memory().write16(flags_at, flags);
    // Success records nothing, so function 59h can still report an earlier failure after calls
    // that worked.
    if (call.carry) record_error(call.error);
}

void Kernel::record_error(uint16_t code) {
    auto it = std::find_if(kErrorDetails.begin(), kErrorDetails.end(),
                           [&](const ErrorDetails& d) { return d.code == code; });
    // An unlisted code is still stored as it is, with one common set of details.
    ErrorDetails details = it != kErrorDetails.end() ? *it : ErrorDetails{code, 0x0D, 0x04, 0x01};
    memory().write16(dos_address(sda::kErrorCode).linear(), code);
    memory().write8(dos_address(sda::kErrorClass).linear(), details.error_class);
    memory().write8(dos_address(sda::kErrorAction).linear(), details.action);
    memory().write8(dos_address(sda::kErrorLocus).linear(), details.locus);
}

// INT 20h carries no exit code: it is a normal end with code 0 that keeps no memory.
void Kernel::int20() { end_process(0, 0, 0); }

void Kernel::int27() {
    uint16_t bytes = machine_.cpu.regs.dx;
    // DX counts bytes, rounded up to paragraphs: 257 bytes give (257 + 15) / 16 = 17. The sum is
    // done in 32 bits, so FFFFh gives 4096 instead of wrapping to 0.
    end_process(0, 3, static_cast<uint16_t>((uint32_t{bytes} + 15) / 16));
}

// The exception unwinds the C++ calls between here and the exec that started the process. With
// nothing running there is no such exec to catch it, so that case is raised as a machine fault.
void Kernel::end_process(uint8_t code, uint8_t how, uint16_t keep) {
    if (running_.empty()) throw pc::MachineFault("a process ends with no process running");
    throw ProcessEnd{code, how, keep};
}

void Kernel::int29() {
    pc::Cpu& cpu = machine_.cpu;
    // AL already holds the character and is left alone while AH, BH and BL are set for the BIOS
    // call. Putting all registers back hides those changes from the caller.
    pc::Registers saved = cpu.regs;
    cpu.regs.set_ah(kTeletype);
    cpu.regs.set_bh(memory().read8(pc::linear(pc::kBiosDataSegment, kBdaActivePage)));
    cpu.regs.set_bl(kNormalAttribute);
    cpu.interrupt(0x10);
    cpu.regs = saved;
}

// ---- general functions ----

void Kernel::fn_unsupported(Call& call) { call.fail(error::kInvalidFunction); }

void Kernel::fn_set_vector(Call& call) { machine_.cpu.set_vector(call.in.al(), call.ds_dx()); }

void Kernel::fn_get_vector(Call& call) {
    pc::FarPtr vector = machine_.cpu.vector(call.in.al());
    call.out.es = vector.segment;
    call.out.bx = vector.offset;
}

void Kernel::fn_version(Call& call) {
    // The major number goes in the low byte, so version 5.0 reads as AX = 0005h.
    call.out.set_al(kDosMajor);
    call.out.set_ah(kDosMinor);
    call.out.set_bh(kOemNumber);
    call.out.set_bl(0);
    call.out.cx = 0;
}

void Kernel::fn_break(Call& call) {
    switch (call.in.al()) {
        case 0x00: call.out.set_dl(break_flag_); break;
        // Any nonzero DL is stored as 1, so subfunction 00h reports 0 or 1 only.
        case 0x01: break_flag_ = call.in.dl() ? 1 : 0; break;
        case 0x05: call.out.set_dl(kDriveC + 1); break;  // boot drive, 1 = A:
        case 0x06:
            call.out.set_bl(kDosMajor);
            call.out.set_bh(kDosMinor);
            call.out.dx = 0;
            break;
        // An unknown subfunction is reported in AL without carry, so it leaves the extended error
        // details as they were.
        default: call.out.set_al(0xFF); break;
    }
}

// Returns the address of the byte that set_indos() writes, not its value, so a resident program
// can look at it later without calling DOS.
void Kernel::fn_indos(Call& call) {
    call.out.es = kDosSegment;
    call.out.bx = sda::kInDos;
}

void Kernel::fn_list_of_lists(Call& call) {
    call.out.es = kDosSegment;
    call.out.bx = lol::kStart;
}

// Reads back what record_error() stored. It leaves carry clear, so finish() records nothing over
// it and asking twice gives the same answer.
void Kernel::fn_extended_error(Call& call) {
    call.out.ax = memory().read16(dos_address(sda::kErrorCode).linear());
    call.out.set_bh(memory().read8(dos_address(sda::kErrorClass).linear()));
    call.out.set_bl(memory().read8(dos_address(sda::kErrorAction).linear()));
    call.out.set_ch(memory().read8(dos_address(sda::kErrorLocus).linear()));
}

namespace {
// Broken down as UTC, the exact reverse of timegm() below, so the host's time zone and daylight
// saving never shift DOS's clock.
std::tm broken_down(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    return parts;
}
// Takes its argument by value because timegm() normalizes the struct it is given.
int64_t seconds_of(std::tm parts) { return static_cast<int64_t>(timegm(&parts)); }
}  // namespace

void Kernel::fn_get_date(Call& call) {
    std::tm now = broken_down(clock_seconds());
    // tm_year counts from 1900 and tm_mon from 0, while DOS wants the full year and months from 1.
    // Weekdays agree: both have Sunday as 0.
    call.out.cx = static_cast<uint16_t>(now.tm_year + 1900);
    call.out.set_dh(static_cast<uint8_t>(now.tm_mon + 1));
    call.out.set_dl(static_cast<uint8_t>(now.tm_mday));
    call.out.set_al(static_cast<uint8_t>(now.tm_wday));
}

void Kernel::fn_set_date(Call& call) {
    std::tm now = broken_down(clock_seconds());
    int year = call.in.cx, month = call.in.dh(), day = call.in.dl();
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) {
        call.out.set_al(0xFF);
        return;
    }
    // Starting from the current time keeps the time of day, so only the date moves. Going from 10
    // May to 12 May adds 2 * 86400 = 172800 seconds to the offset.
    std::tm wanted = now;
    wanted.tm_year = year - 1900;
    wanted.tm_mon = month - 1;
    wanted.tm_mday = day;
    clock_offset_ += seconds_of(wanted) - seconds_of(now);
    call.out.set_al(0);
}

void Kernel::fn_get_time(Call& call) {
    std::tm now = broken_down(clock_seconds());
    call.out.set_ch(static_cast<uint8_t>(now.tm_hour));
    call.out.set_cl(static_cast<uint8_t>(now.tm_min));
    call.out.set_dh(static_cast<uint8_t>(now.tm_sec));
    // The clock counts whole seconds, so the hundredths are always 0.
    call.out.set_dl(0);
}

void Kernel::fn_set_time(Call& call) {
    std::tm now = broken_down(clock_seconds());
    int hour = call.in.ch(), minute = call.in.cl(), second = call.in.dh();
    // The values come from unsigned bytes, so only the upper bounds need a test. The hundredths in
    // DL are not looked at.
    if (hour > 23 || minute > 59 || second > 59) {
        call.out.set_al(0xFF);
        return;
    }
    std::tm wanted = now;
    wanted.tm_hour = hour;
    wanted.tm_min = minute;
    wanted.tm_sec = second;
    // The date is kept, so the offset may also shrink: setting 09:30:00 at 10:00:00 adds -1800
    // seconds.
    clock_offset_ += seconds_of(wanted) - seconds_of(now);
    call.out.set_al(0);
}

void Kernel::fn_verify(Call& call) {
    // Function 2Eh sets the flag, with any nonzero AL stored as 1; 54h, the other number sent
    // here, returns it.
    if (call.in.ah() == 0x2E) verify_flag_ = call.in.al() ? 1 : 0;
    else call.out.set_al(verify_flag_);
}

}  // namespace dos

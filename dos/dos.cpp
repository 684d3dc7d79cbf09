/*
 * Forwards the host's calls and the shell's reports to one Kernel, which holds the DOS state. Dos
 * keeps no state beyond owning that Kernel, so it lives exactly as long as the Dos object. The two
 * segment getters answer from layout constants and work before install; the kernel gets a
 * reference back to this object for the programs it runs.
 */
#include "dos/dos.h"

#include "dos/kernel.h"
#include "dos/shell.h"

namespace dos {

Dos::Dos(pc::Machine& machine, std::filesystem::path drive_c, DosOptions options)
    : kernel_(std::make_unique<Kernel>(*this, machine, std::move(drive_c), std::move(options))) {
    // Registered at construction, because boot starts the shell through the registry and throws
    // when the name is not there.
    kernel_->registry().add(std::string(kShellProgram), [] { return std::make_unique<Shell>(); });
}

Dos::~Dos() = default;

ProgramRegistry& Dos::programs() { return kernel_->registry(); }
DosOptions& Dos::options() { return kernel_->options(); }
HostDrive& Dos::drive() { return kernel_->drive(); }
pc::Machine& Dos::machine() { return kernel_->machine(); }
Kernel& Dos::kernel() { return *kernel_; }

void Dos::install() { kernel_->install(); }
void Dos::boot() { kernel_->boot(); }

void Dos::set_console_observer(ConsoleObserver observer) { kernel_->set_console_observer(std::move(observer)); }

uint8_t Dos::errorlevel() const { return kernel_->errorlevel(); }
bool Dos::at_prompt() const { return kernel_->at_prompt(); }
bool Dos::resident_work_under_way() const { return kernel_->resident_work_under_way(); }
uint16_t Dos::current_psp() const { return kernel_->current_psp(); }
uint8_t Dos::indos() const { return kernel_->indos(); }
uint16_t Dos::data_segment() const { return kDosSegment; }
uint16_t Dos::first_mcb() const { return kFirstMcbSegment; }
std::vector<MemoryBlock> Dos::memory_blocks() const { return kernel_->chain().blocks(); }
bool Dos::chain_valid() const { return kernel_->chain().valid(); }

void Dos::shell_waiting(uint16_t psp, bool waiting) { kernel_->shell_waiting(psp, waiting); }
void Dos::shell_ran(uint8_t exit_code) { kernel_->shell_ran(exit_code); }

}  // namespace dos

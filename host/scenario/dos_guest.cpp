/*
 * Wraps DOS as the Guest that the scenario runner drives. The factory from dos_guest builds a
 * DosGuest for a machine and drive, whose constructor installs the programs and connects the
 * console observer before boot() can be called.
 */
#include "host/scenario/dos_guest.h"

#include "apps/bridge/bridge_program.h"
#include "dos/dos.h"
#include "host/programs.h"

namespace host {

namespace {

class DosGuest : public Guest {
public:
    DosGuest(pc::Machine& machine, const std::filesystem::path& drive, ConsoleObserver console,
             bool host_programs)
        : dos_(machine, drive) {
        install_programs(dos_);
        if (host_programs) {
            auto config = std::make_shared<apps::bridge::BridgeConfig>();
            config->host_programs = true;
            // Registered after install_programs so that this BRIDGE, with host programs allowed,
            // is the one added last. The lambda shares ownership of the config, and every Bridge
            // it makes gets the same one.
            dos_.programs().add("BRIDGE", [config] { return std::make_unique<apps::bridge::Bridge>(config); });
        }
        // What programs write, not DOS echoing what is typed.
        dos_.set_console_observer(
            [console = std::move(console)](uint8_t byte, dos::ConsoleSource source) {
                if (source != dos::ConsoleSource::kOutput) return;
                char c = static_cast<char>(byte);
                // Passes one byte at a time in a view of a local, so the observer must copy what
                // it wants to keep.
                console(std::string_view(&c, 1));
            });
    }

    void boot() override { dos_.boot(); }
    bool at_prompt() const override { return dos_.at_prompt(); }
    int errorlevel() const override { return dos_.errorlevel(); }
    bool resident_busy() const override { return dos_.resident_work_under_way(); }
    std::string foreground_program() const override {
        // Names the running program by finding the memory block that starts at the current PSP;
        // empty when no block does.
        const uint16_t psp = dos_.current_psp();
        for (const dos::MemoryBlock& block : dos_.memory_blocks())
            if (block.segment() == psp) return block.name;
        return {};
    }

private:
    dos::Dos dos_;
};

}  // namespace

GuestFactory dos_guest(bool host_programs) {
    return [host_programs](pc::Machine& machine, const std::filesystem::path& drive,
                           ConsoleObserver console) {
        return std::make_unique<DosGuest>(machine, drive, std::move(console), host_programs);
    };
}

}  // namespace host

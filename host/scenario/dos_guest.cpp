#include "host/scenario/dos_guest.h"

#include "dos/dos.h"
#include "host/programs.h"

namespace host {

namespace {

class DosGuest : public Guest {
public:
    DosGuest(pc::Machine& machine, const std::filesystem::path& drive, ConsoleObserver console)
        : dos_(machine, drive) {
        install_programs(dos_);
        // What programs write, not DOS echoing what is typed.
        dos_.set_console_observer(
            [console = std::move(console)](uint8_t byte, dos::ConsoleSource source) {
                if (source != dos::ConsoleSource::kOutput) return;
                char c = static_cast<char>(byte);
                console(std::string_view(&c, 1));
            });
    }

    void boot() override { dos_.boot(); }
    bool at_prompt() const override { return dos_.at_prompt(); }
    int errorlevel() const override { return dos_.errorlevel(); }

private:
    dos::Dos dos_;
};

}  // namespace

GuestFactory dos_guest() {
    return [](pc::Machine& machine, const std::filesystem::path& drive, ConsoleObserver console) {
        return std::make_unique<DosGuest>(machine, drive, std::move(console));
    };
}

}  // namespace host

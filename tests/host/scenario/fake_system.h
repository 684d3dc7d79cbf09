#pragma once
// A stand-in for DOS in the runner's tests.

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "host/scenario/guest.h"
#include "pc/keyboard_controller.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/speaker.h"

namespace host {

struct ScanCode {
    uint8_t byte;
    pc::Clocks time;
};

// A stand-in for DOS: it polls the keyboard controller itself (IRQ 1
// masked), records the scan codes it takes, and does whatever the test's
// `tick` does at each turn of its loop. It waits for keys at every idle
// point unless `busy` says otherwise; `resident_busy` stands for a resident
// program's work under way.
struct FakeSystem {
    std::function<void(pc::Machine&, const ConsoleObserver&)> tick;
    std::function<bool(const pc::Machine&)> busy;
    std::function<bool(const pc::Machine&)> resident_busy;
    std::function<void(const std::filesystem::path& drive)> at_boot;
    std::vector<ScanCode> scan_codes;
    std::filesystem::path drive;
    bool returns = false;

    GuestFactory factory() {
        return [this](pc::Machine& machine, const std::filesystem::path& root,
                      ConsoleObserver console) {
            drive = root;
            return std::make_unique<FakeGuest>(*this, machine, std::move(console));
        };
    }

    class FakeGuest : public Guest {
    public:
        FakeGuest(FakeSystem& system, pc::Machine& machine, ConsoleObserver console)
            : system_(system), machine_(machine), console_(std::move(console)) {}
        void boot() override {
            if (system_.at_boot) system_.at_boot(system_.drive);
            machine_.ports.out(pc::kPicData, static_cast<uint8_t>(machine_.pic.imr() | 0x02));
            while (!system_.returns || machine_.now() < 2 * pc::kClocksPerTick) {
                bool busy = system_.busy && system_.busy(machine_);
                machine_.idle(busy ? pc::IdleReason::kBusy : pc::IdleReason::kKeyWait);
                if (!machine_.keyboard.idle()) {
                    system_.scan_codes.push_back(
                        {machine_.ports.in(pc::kKeyboardData), machine_.now()});
                    machine_.ports.out(pc::kSystemControl, pc::kKeyboardAcknowledge);
                    machine_.ports.out(pc::kSystemControl, 0);
                }
                if (system_.tick) system_.tick(machine_, console_);
            }
        }
        bool at_prompt() const override { return false; }
        int errorlevel() const override { return 0; }
        bool resident_busy() const override {
            return system_.resident_busy && system_.resident_busy(machine_);
        }

    private:
        FakeSystem& system_;
        pc::Machine& machine_;
        ConsoleObserver console_;
    };
};

}  // namespace host

#pragma once
// The soak's own DOS programs: a resident tap on INT 16h that reports every
// key a read function returns, and the loop that runs EDIT again each time
// it is left, with a tap of its own above everything resident.

#include <cstdint>
#include <functional>
#include <string>

#include "dos/program.h"
#include "dos/runtime.h"
#include "pc/bios_keyboard.h"

namespace soak {

// A resident tap on INT 16h: `entered` hears each call's function, `seen`
// every key a read function returns. The caller gets the handler's zero and
// carry flags, as the status functions answer in them.
class KeyTap : public dos::Program {
public:
    using Entered = std::function<void(uint8_t function)>;
    using Seen = std::function<void(pc::KeyWord)>;
    KeyTap(std::string name, Seen seen) : name_(std::move(name)), seen_(std::move(seen)) {}

    int main(dos::Process& process) override;

    // Puts a tap on the vector; its handler lives in `process`'s code.
    static void install(dos::Process& process, dos::Runtime& runtime, const std::string& name,
                        Seen seen, Entered entered = nullptr);

private:
    std::string name_;
    Seen seen_;
};

// Runs EDIT, again each time it is left, with the application's tap on
// INT 16h above everything resident, and Ctrl+C and Ctrl+Break ignored.
// `runs` counts the runs.
class EditLoop : public dos::Program {
public:
    EditLoop(KeyTap::Seen seen, KeyTap::Entered entered, uint64_t& runs)
        : seen_(std::move(seen)), entered_(std::move(entered)), runs_(runs) {}

    int main(dos::Process& process) override;

private:
    KeyTap::Seen seen_;
    KeyTap::Entered entered_;
    uint64_t& runs_;
};

}  // namespace soak

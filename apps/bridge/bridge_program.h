#pragma once
// BRIDGE: the terminal bridge as a DOS program.
//
//   BRIDGE [PROGRAM [ARGUMENTS...]]
//
// runs the host program (searched on the host's PATH) in the bridge and
// ends with its exit status; with no program named, the session's program
// that the host set (the user's shell, or what yaro was asked to run), or
// nothing when it set none.

#include <memory>

#include "apps/bridge/bridge_config.h"
#include "dos/program.h"

namespace apps::bridge {

class Bridge : public dos::Program {
public:
    explicit Bridge(std::shared_ptr<const BridgeConfig> config = std::make_shared<BridgeConfig>())
        : config_(std::move(config)) {}
    int main(dos::Process& process) override;

private:
    std::shared_ptr<const BridgeConfig> config_;
};

// BRIDGE with no session program and ASCII only, as a drive without a
// host front end has it.
std::unique_ptr<dos::Program> make_bridge();

}  // namespace apps::bridge

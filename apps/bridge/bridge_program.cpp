/*
 * Turns a DOS command line into one run of the bridge: switches come off the front, and what is
 * left is the host command. Help is answered before the permission check, so it also works where
 * host programs are refused. Messages and the session callback wait until the session object is
 * gone.
 */
#include "apps/bridge/bridge_program.h"

#include "apps/bridge/bridge_session.h"
#include "dos/runtime.h"

namespace apps::bridge {

namespace {
constexpr char kUsage[] =
    "Runs a host program in the terminal bridge.\n"
    "\n"
    "BRIDGE [program [arguments]]\n"
    "\n"
    "With no program named, runs the session's program (your shell).\n"
    "/N first: the cursor does not follow a menu's highlighted item.\n"
    "Ctrl+PgUp and Ctrl+PgDn page through the lines scrolled off the top;\n"
    "Ctrl+F12 copies the line under the cursor to the clipboard.\n";
constexpr int kNotAvailable = 1;
}  // namespace

int Bridge::main(dos::Process& process) {
    dos::Runtime runtime(process);
    std::vector<std::string> argv(process.argv().begin() + 1, process.argv().end());
    if (!argv.empty() && argv[0] == "/?") {
        runtime.print(kUsage);
        return 0;
    }
    if (!config_->host_programs) {
        runtime.print("BRIDGE: host programs are not available here\n");
        return kNotAvailable;
    }
    bool track_highlight = true;
    if (!argv.empty() && (argv[0] == "/N" || argv[0] == "/n")) {
        track_highlight = false;
        argv.erase(argv.begin());
    }
    // Taken after the switch is erased, so "/N" alone still runs the session's program.
    bool session = argv.empty();
    if (session) argv = config_->session_command;
    if (argv.empty()) return 0;

    std::string error;
    int status = 0;
    {
        // Leaving this block restores the cursor shape before anything is printed below.
        BridgeSession bridge(process.machine(), *config_);
        bridge.track_highlight(track_highlight);
        status = bridge.run(argv, error);
    }
    if (!error.empty()) runtime.print("BRIDGE: " + error + "\n");
    if (session && config_->on_session_end) config_->on_session_end(status);
    // A DOS exit code is one byte: 256 ends as 0, while the callback above gets the whole value.
    return status & 0xFF;
}

std::unique_ptr<dos::Program> make_bridge() {
    return std::make_unique<Bridge>();
}

}  // namespace apps::bridge

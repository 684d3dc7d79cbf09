/*
 * Turns the command line into an exit status: 0 for success, 1 when a scenario failed, 2 for a
 * usage error. yaro_main picks the command from the first argument and passes what follows
 * `script` to run_scripts, which reads all its arguments before it runs anything. Requested output
 * goes to out, while complaints, and the usage text that follows them, go to err.
 */
#include "host/command_line.h"

#include <vector>

#include "host/scenario/event_log.h"
#include "host/scenario/runner.h"
#include "host/scenario/temporary_drive.h"

namespace host {

namespace {

constexpr int kUsageError = 2;

void usage(std::ostream& out) {
    out << "usage: yaro script [--quiet] [--host-programs] FILE...\n"
           "       yaro --help | --version\n"
           "\n"
           "  script FILE...  run scenario files, each on a fresh virtual PC, printing\n"
           "                  what the machine says, sounds and shows; ends with the\n"
           "                  line \"N passed, N failed\" and fails if anything failed\n"
           "  --quiet         print only the failures and that last line\n"
           "  --host-programs let BRIDGE run programs of the host (without it, BRIDGE\n"
           "                  refuses, so a scenario cannot reach the host)\n";
}

int run_scripts(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
                const GuestChooser& guests) {
    bool quiet = false;
    ScriptOptions options;
    bool options_done = false;
    std::vector<std::string_view> files;
    for (std::string_view arg : args) {
        // Only the first "--" is dropped; whatever follows it is a file name, even "--quiet" or
        // another "--". Before it, options may also stand after files.
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg == "--quiet") {
            quiet = true;
        } else if (!options_done && arg == "--host-programs") {
            // Off unless asked for.
            options.host_programs = true;
        } else if (!options_done && arg.starts_with("-") && arg.size() > 1) {
            err << "yaro script: unknown option " << arg << "\n";
            usage(err);
            return kUsageError;
        } else {
            // A lone "-" also lands here, as a file name.
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        err << "yaro script: no scenario files given\n";
        usage(err);
        return kUsageError;
    }
    remove_temporary_drives_at_abnormal_end();
    // Chosen after parsing, so the guests see the final options wherever they stood.
    GuestFactory guest = guests(options);
    EventLog log(out, quiet);
    Tally tally;
    // A failed file does not stop those after it, and a file named twice runs and counts twice.
    for (std::string_view file : files) tally += run_scenario_file(std::string(file), log, guest);
    log.tally(tally.passed, tally.failed);
    return tally.failed == 0 ? 0 : 1;
}

}  // namespace

// args starts at the command, without the program's name.
int yaro_main(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
              const GuestChooser& guests) {
    if (args.empty()) {
        usage(err);
        return kUsageError;
    }
    std::string_view command = args[0];
    if (command == "--help" || command == "-h") {
        usage(out);
        return 0;
    }
    if (command == "--version") {
        out << "yaro " << kVersion << "\n";
        return 0;
    }
    if (command == "script") return run_scripts(args.subspan(1), out, err, guests);
    err << "yaro: unknown command " << command << "\n";
    usage(err);
    return kUsageError;
}

}  // namespace host

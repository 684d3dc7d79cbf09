/*
 * Turns the arguments into an InteractiveOptions and prints the help text. parse_options goes
 * through them once from left to right, and the first one it cannot use ends it with a message in
 * `error`. A repeated option overwrites the earlier value. Help and version are merely noted as
 * flags, so a bad argument after --help is still an error, and the caller decides what to do with
 * them.
 */
#include "host/terminal/interactive_options.h"

#include "host/terminal/speech_output.h"

namespace host {

std::optional<InteractiveOptions> parse_options(std::span<const std::string_view> args,
                                                std::string& error) {
    InteractiveOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Takes the argument after the option and moves `i` onto it, so the loop's own ++i then
        // passes both. The next argument is taken whatever it looks like: `--drive --dos` names a
        // drive "--dos". Values come this way alone; `--drive=DIR` ends as an unknown option.
        auto value = [&](std::string_view option) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(option) + " needs a value";
                return std::nullopt;
            }
            return std::string(args[++i]);
        };
        if (arg == "--") {
            // What follows -- belongs to the program, even if it looks like one of the options
            // here. In `--synth captions -- ls -l`, i is 2, and elements 3 and 4 become the
            // program and its argument.
            options.program.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            if (options.program.empty()) {
                error = "-- needs a program to run";
                return std::nullopt;
            }
            break;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--dos") {
            options.dos_prompt = true;
        } else if (arg == "--drive") {
            std::optional<std::string> dir = value(arg);
            if (!dir) return std::nullopt;
            options.drive = *dir;
        } else if (arg == "--synth") {
            std::optional<std::string> sink = value(arg);
            if (!sink) return std::nullopt;
            std::string why;
            // Tested while parsing, so a bad sink is reported as a usage error before the terminal
            // or the drive is touched.
            if (!valid_speech_choice(*sink, why)) {
                error = "--synth: " + why;
                return std::nullopt;
            }
            options.synth = *sink;
        } else if (arg == "--keys") {
            std::optional<std::string> mode = value(arg);
            if (!mode) return std::nullopt;
            if (*mode == "auto")
                options.keys = KeyProtocol::kAuto;
            else if (*mode == "kitty")
                options.keys = KeyProtocol::kKitty;
            else if (*mode == "fallback")
                options.keys = KeyProtocol::kFallback;
            else {
                error = "--keys takes auto, kitty or fallback, not " + *mode;
                return std::nullopt;
            }
        } else {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    // This waits until the loop is over because the program is read last: `--dos` has been stored
    // long before -- shows that a program was given too.
    if (options.dos_prompt && !options.program.empty()) {
        error = "--dos and a program to run exclude each other";
        return std::nullopt;
    }
    return options;
}

void interactive_usage(std::ostream& out) {
    // The defaults and the 80 x 26 minimum are plain text here. A change to parse_options or to
    // kTerminalRowsNeeded has to be made in this text as well.
    out << "usage: yaro [OPTIONS] [-- PROGRAM [ARGUMENTS...]]\n"
           "       yaro script [--quiet] FILE...\n"
           "       yaro --help | --version\n"
           "\n"
           "Starts the virtual PC in this terminal with the screen reader, and runs your\n"
           "shell (or PROGRAM) in the terminal bridge. yaro ends when that program ends.\n"
           "\n"
           "  --drive DIR    drive C: (default: $XDG_DATA_HOME/yaro/drive-c, or\n"
           "                 ~/.local/share/yaro/drive-c); made on first use, with an\n"
           "                 AUTOEXEC.BAT that starts the screen reader and the bridge\n"
           "  --synth SINK   where speech goes: espeak, speechd, serial:DEVICE[,BAUD]\n"
           "                 (a hardware synthesizer), transcript:FILE, or captions (the\n"
           "                 line under the screen only); default espeak if an audio\n"
           "                 device opens, else captions\n"
           "  --dos          the DOS prompt instead of the bridge\n"
           "  --keys MODE    auto (the default: the kitty keyboard protocol where the\n"
           "                 terminal has it), kitty, or fallback\n"
           "  script         run scenario files, each on a fresh virtual PC\n"
           "\n"
           "Ctrl+Alt+End, or keypad / then Q, ends yaro. The terminal must be at least\n"
           "80 x 26. See README.md for how each screen reader command is typed.\n"
           "\n"
           "Exit status: the program's own, 1 for an error, 2 for a bad command line,\n"
           "128 + N when ended by signal N.\n";
}

}  // namespace host

#include "host/terminal/interactive.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "apps/bridge/bridge_program.h"
#include "dos/dos.h"
#include "host/command_line.h"
#include "host/programs.h"
#include "host/terminal/clipboard.h"
#include "host/terminal/frontend.h"
#include "host/terminal/interactive_options.h"
#include "host/terminal/screen_view.h"
#include "host/terminal/speech_output.h"
#include "host/terminal/terminal.h"
#include "host/terminal/user_drive.h"
#include "pc/cp437.h"
#include "pc/fault.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr int kError = 1;
constexpr int kUsageError = 2;
// At the caption line's end for as long as speech has no sound.
constexpr char kNoSoundMark[] = "NO SOUND";

// An unset or empty SHELL gives /bin/sh. SHELL's value becomes one element and is not split at
// spaces.
std::vector<std::string> session_command(const InteractiveOptions& options) {
    if (options.dos_prompt) return {};
    if (!options.program.empty()) return options.program;
    const char* shell = std::getenv("SHELL");
    return {shell && *shell ? shell : "/bin/sh"};
}

// DOS keeps local time: its clock starts from the host's local date and
// time, and files' host times stay true ones.
void set_local_clock(dos::DosOptions& options) {
    // For a host two hours ahead of UTC and now = 1000000, timegm reads the local fields as if
    // they were UTC and yields 1007200, so host_offset is 7200. Both values come from the same
    // `now`, so they cannot differ by a tick. If localtime_r fails, the clock starts at `now` with
    // offset 0.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    options.start_time = localtime_r(&now, &local) ? timegm(&local) : now;
    options.host_offset = static_cast<int64_t>(options.start_time) - static_cast<int64_t>(now);
}

}  // namespace

int interactive_main(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<InteractiveOptions> options = parse_options(args, error);
    if (!options) {
        err << "yaro: " << error << "\n(yaro --help tells how it is used)\n";
        return kUsageError;
    }
    if (options->help) {
        interactive_usage(out);
        return 0;
    }
    if (options->version) {
        out << "yaro " << kVersion << "\n";
        return 0;
    }

    std::unique_ptr<Terminal> terminal = Terminal::open(STDIN_FILENO, STDOUT_FILENO, error);
    if (!terminal) {
        err << "yaro: " << error << "\n";
        return kError;
    }
    TerminalSize size = terminal->size();
    if (size.rows < kTerminalRowsNeeded || size.columns < kScreenColumns) {
        err << "yaro: the terminal is " << size.columns << " x " << size.rows
            << "; it must be at least " << kScreenColumns << " x " << kTerminalRowsNeeded
            << " (the PC's 80 x 25 screen and a caption line)\n";
        return kError;
    }
    std::optional<std::filesystem::path> drive = options->drive ? options->drive : default_drive();
    if (!drive) {
        err << "yaro: no place for drive C: (set HOME or XDG_DATA_HOME, or give --drive DIR)\n";
        return kError;
    }
    if (!prepare_drive(*drive, error)) {
        err << "yaro: " << error << "\n";
        return kError;
    }

    pc::Machine machine;
    std::unique_ptr<SpeechOutput> speech = SpeechOutput::open(options->synth, machine, error);
    if (!speech) {
        err << "yaro: " << error << "\n";
        return kError;
    }
    // However yaro ends, its speech ends with it, at once.
    struct EndSpeech {
        SpeechOutput& speech;
        ~EndSpeech() { speech.end_with_the_process(); }
    } end_speech{*speech};

    int status = 0;
    try {
        dos::DosOptions dos_options;
        set_local_clock(dos_options);
        dos::Dos dos(machine, *drive, dos_options);
        install_programs(dos);
        FrontEnd* front_end = nullptr;
        auto bridge = std::make_shared<apps::bridge::BridgeConfig>();
        bridge->host_programs = true;
        bridge->session_command = session_command(*options);
        bridge->on_session_end = [&front_end](int code) {
            if (front_end) front_end->end_session(code);
        };
        bridge->copy_line = [&terminal, &speech, &machine](const std::u32string& line) {
            std::string text;
            for (char32_t c : line) pc::append_utf8(text, c);
            terminal->write(clipboard_sequence(text));
            speech->say("copied", machine.clock.now());
        };
        dos.programs().add("BRIDGE",
                           [bridge] { return std::make_unique<apps::bridge::Bridge>(bridge); });

        // Said where it stays after yaro ends, as well as on the caption line.
        if (!speech->no_sound().empty())
            err << "yaro: no sound (" << speech->no_sound()
                << "): speech is on the caption line only\n";
        terminal->enter(options->keys);
        FrontEnd screen(*terminal, speech->captions());
        front_end = &screen;
        // While the synthesizer holds the PC (screen echo's backlog behind a
        // program that redraws without end) and the program has written
        // nothing to the screen for a few looks (it waits for a key, or for
        // the synthesizer too), what the resident has to say waits for the
        // synthesizer's XON, which wakes the front end (the model's event,
        // the host line's bytes): no look before it moves the speech on. A
        // program that goes on writing meanwhile (TYPE at the DOS prompt,
        // a write between two looks at the keyboard) keeps its pace.
        screen.set_work_under_way(
            [&dos, &speech, &machine, written = uint64_t{0}, quiet_looks = 0]() mutable {
                constexpr int kQuietLooks = 3;
                const uint64_t now = machine.memory.video_writes();
                quiet_looks = now == written ? quiet_looks + 1 : 0;
                written = now;
                if (speech->holds_the_pc() && quiet_looks >= kQuietLooks) return false;
                return dos.resident_work_under_way();
            });
        // Speech reaching the synthesizer is the resident's work moving on.
        screen.set_work_progress([&speech] { return speech->bytes_from_the_pc(); });
        screen.run_ahead_until([&dos] { return dos.at_prompt(); });
        screen.show_until_first_key(speech->description());
        // Said before yaro ends, so that ending it by a key is heard.
        screen.set_on_quit(
            [&speech, &machine] { speech->say_last("quitting yaro", machine.clock.now()); });
        if (!speech->no_sound().empty()) screen.set_standing_mark(kNoSoundMark);
        speech->on_failure([&screen](const std::string&) { screen.set_standing_mark(kNoSoundMark); });
        machine.set_idle_handler(&screen);
        machine.run([&] { dos.boot(); });
        machine.set_idle_handler(nullptr);
        status = screen.exit_status();
        terminal->leave();
        // Said where it stays, as the caption line said it when it happened.
        if (!speech->failure().empty())
            err << "yaro: " << speech->failure() << "; speech went on on the caption line only\n";
    } catch (const pc::MachineFault& fault) {
        terminal->leave();
        err << "yaro: the virtual PC stopped: " << fault.what() << "\n";
        return kError;
    } catch (const std::exception& e) {
        terminal->leave();
        err << "yaro: " << e.what() << "\n";
        return kError;
    }
    return status;
}

}  // namespace host

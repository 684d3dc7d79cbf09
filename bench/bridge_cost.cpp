// What the terminal bridge costs a program that prints a large file: the
// program (cat) run in the bridge on the virtual PC, with the speech
// controller resident and its screen echo in emulation mode (YARO+0,
// typed at the DOS prompt first), against the same program printing into a
// pseudo-terminal of its own, drained as fast as it writes. The ratio of
// the two times is the bridge's cost.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "apps/bridge/bridge_program.h"
#include "dos/dos.h"
#include "host/key_names.h"
#include "host/programs.h"
#include "host/scenario/temporary_drive.h"
#include "pc/fault.h"
#include "pc/key_ring.h"
#include "synth/synthesizer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFileLines = 40000;

// In the current directory, where the bridge's program starts too.
std::filesystem::path large_file() {
    static const std::filesystem::path path = [] {
        std::filesystem::path p = "yaro-bench-" + std::to_string(getpid()) + ".txt";
        std::ofstream out(p);
        for (int i = 0; i < kFileLines; ++i)
            out << "line " << i << " of a large file printed to the screen\n";
        return p;
    }();
    return path;
}

// cat on a pseudo-terminal of 80 x 25, its output read and thrown away.
double plain_seconds() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    auto start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        execlp("cat", "cat", large_file().c_str(), nullptr);
        _exit(127);
    }
    char chunk[65536];
    while (read(master, chunk, sizeof chunk) > 0) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// BRIDGE, timed from its start to its end.
class TimedBridge : public apps::bridge::Bridge {
public:
    TimedBridge(double& seconds, bool& done)
        : Bridge(allowed()), seconds_(seconds), done_(done) {}
    int main(dos::Process& process) override {
        auto start = Clock::now();
        int status = Bridge::main(process);
        seconds_ = std::chrono::duration<double>(Clock::now() - start).count();
        done_ = true;
        return status;
    }

private:
    // The benchmark's own program on the host: cat.
    static std::shared_ptr<const apps::bridge::BridgeConfig> allowed() {
        auto config = std::make_shared<apps::bridge::BridgeConfig>();
        config->host_programs = true;
        return config;
    }
    double& seconds_;
    bool& done_;
};

// At the prompt: YARO+0 (emulation mode), Esc (whatever that left on the
// line goes), the command line, Enter; then, once BRIDGE has ended, off.
class Typist : public pc::IdleHandler {
public:
    Typist(dos::Dos& dos, const std::string& line, bool& bridge_done)
        : dos_(dos), bridge_done_(bridge_done) {
        keys_.push_back({*host::key_by_name("KP0"), true});
        keys_.push_back({*host::key_by_name("0"), true});
        keys_.push_back({*host::key_by_name("0"), false});
        keys_.push_back({*host::key_by_name("KP0"), false});
        tap("Esc");
        for (char c : line) {
            host::TypedKey typed = *host::key_for_char(c);
            if (typed.shift) keys_.push_back({*host::key_by_name("Shift"), true});
            keys_.push_back({typed.key, true});
            keys_.push_back({typed.key, false});
            if (typed.shift) keys_.push_back({*host::key_by_name("Shift"), false});
        }
        tap("Enter");
    }
    void on_idle(pc::Machine& machine) override {
        if (bridge_done_ && dos_.at_prompt()) throw pc::MachineStop();
        if (!dos_.at_prompt() && next_ == 0) return;
        // A key goes in once the last has been read: typed ahead, keys would
        // fill the BIOS buffer while the controller speaks the echo.
        bool buffer_empty = !pc::key_ring_waiting(machine.memory);
        if (next_ < keys_.size() && machine.keyboard.idle() && buffer_empty) {
            auto [key, press] = keys_[next_++];
            if (press)
                machine.keyboard.press(key);
            else
                machine.keyboard.release(key);
        }
    }

private:
    void tap(const char* name) {
        keys_.push_back({*host::key_by_name(name), true});
        keys_.push_back({*host::key_by_name(name), false});
    }
    dos::Dos& dos_;
    bool& bridge_done_;
    std::vector<std::pair<pc::KeyCode, bool>> keys_;
    size_t next_ = 0;
};

std::string screen_text(const pc::Machine& machine) {
    std::string text;
    for (int cell = 0; cell < 80 * 25; ++cell) {
        text += static_cast<char>(machine.memory.read8(
            pc::linear(pc::kColourVideoSegment, static_cast<uint16_t>(cell * 2))));
        if (cell % 80 == 79) text += '\n';
    }
    return text;
}

// The time BRIDGE took, or nothing when the file's last line never reached
// the screen (the program did not run).
std::optional<double> bridged_seconds() {
    host::TemporaryDrive drive;
    std::ofstream(drive.root() / "AUTOEXEC.BAT") << "YARO DECTLK\r\n";
    pc::Machine machine;
    synth::Synthesizer synthesizer(machine, 1);
    dos::Dos dos(machine, drive.root());
    host::install_programs(dos);
    double seconds = 0;
    bool done = false;
    dos.programs().add("BRIDGE", [&] { return std::make_unique<TimedBridge>(seconds, done); });
    Typist typist(dos, "BRIDGE cat " + large_file().string(), done);
    machine.set_idle_handler(&typist);
    machine.run([&] { dos.boot(); });
    std::string last_line = "line " + std::to_string(kFileLines - 1) + " of a large file";
    if (screen_text(machine).find(last_line) == std::string::npos) {
        std::fprintf(stderr, "%s", screen_text(machine).c_str());
        return std::nullopt;
    }
    return seconds;
}

void BM_BridgeCostPrintingALargeFile(benchmark::State& state) {
    double plain = 0, bridged = 0;
    for (auto _ : state) {
        plain = plain_seconds();
        std::optional<double> run = bridged_seconds();
        if (!run) {
            state.SkipWithError("the file never reached the PC's screen");
            break;
        }
        bridged = *run;
        state.SetIterationTime(bridged);
    }
    state.counters["plain_ms"] = plain * 1000;
    state.counters["bridged_ms"] = bridged * 1000;
    state.counters["ratio"] = bridged / plain;
    std::filesystem::remove(large_file());
}
BENCHMARK(BM_BridgeCostPrintingALargeFile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

// From a key at the terminal front end to the speech it brings: the key's
// bytes are written into the pseudo-terminal standing in for the user's
// terminal, the front end (pacing the machine to real time) turns them into
// scan codes, the resident speech controller at the DOS prompt reacts, and
// the time is taken when the first byte of its answer reaches the
// synthesizer on COM1 (and, as a counter, when the whole utterance reached
// the synthesizer's sink). Keyboard echo of a letter, and say line
// (YARO+keypad 8, typed in the fallback scheme).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "dos/dos.h"
#include "host/programs.h"
#include "host/scenario/temporary_drive.h"
#include "host/terminal/frontend.h"
#include "host/terminal/terminal.h"
#include "pc/fault.h"
#include "synth/synthesizer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kQuietBeforeKey = std::chrono::milliseconds(300);
constexpr auto kPatience = std::chrono::seconds(3);

class UtteranceTimes : public synth::Sink {
public:
    void utterance(const synth::Utterance&) override { last = Clock::now(); }
    void silence(const synth::Silence&) override {}
    std::optional<Clock::time_point> last;
};

class KeyToSpeech : public pc::IdleHandler {
public:
    KeyToSpeech(benchmark::State& state, std::string key, std::string afterwards)
        : state_(state), key_(std::move(key)), afterwards_(std::move(afterwards)) {}

    void run() {
        winsize size{};
        size.ws_row = host::kTerminalRowsNeeded;
        size.ws_col = host::kScreenColumns;
        openpty(&master_, &slave_, nullptr, nullptr, &size);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        std::string error;
        std::unique_ptr<host::Terminal> terminal = host::Terminal::open(slave_, slave_, error);
        terminal->enter(host::KeyProtocol::kFallback);

        host::TemporaryDrive drive;
        std::ofstream(drive.root() / "AUTOEXEC.BAT") << "YARO DECTLK\r\n";
        pc::Machine machine;
        // The built-in synthesizer's fast line, as yaro gives it.
        machine.com1.set_speedup(pc::kFastLineSpeedup);
        synth::Synthesizer synthesizer(machine, 1);
        synth::CaptionSink captions;
        synthesizer.add_sink(captions);
        synthesizer.add_sink(utterances_);
        dos::Dos dos(machine, drive.root());
        host::install_programs(dos);
        host::FrontEnd front_end(*terminal, captions);
        front_end.set_work_under_way([&dos] { return dos.resident_work_under_way(); });
        front_end_ = &front_end;
        synth_ = &synthesizer;
        dos_ = &dos;
        machine.set_idle_handler(this);
        machine.run([&] { dos.boot(); });
        terminal->leave();
        close(slave_);
        close(master_);
    }

    // The answer is looked for before the front end sleeps, so the time
    // taken is when it came, not when the front end next woke.
    void on_idle(pc::Machine& machine) override {
        look();
        front_end_->on_idle(machine);
    }
    pc::Clocks idle_target(const pc::Machine& machine, pc::Clocks planned) override {
        return front_end_->idle_target(machine, planned);
    }
    bool sleeps_on_host() const override { return true; }

    void look() {
        char drain[4096];
        while (read(master_, drain, sizeof drain) > 0) {
        }
        Clock::time_point now = Clock::now();
        if (synth_->bytes_received() != bytes_seen_) {
            bytes_seen_ = synth_->bytes_received();
            last_byte_ = now;
        }
        switch (phase_) {
            case Phase::kBooting:
            case Phase::kQuiet:
                if (!dos_->at_prompt() || now - last_byte_ < kQuietBeforeKey) return;
                if (!state_.KeepRunning()) throw pc::MachineStop();
                bytes_before_ = synth_->bytes_received();
                utterances_.last.reset();
                type(key_);
                key_time_ = now;
                phase_ = Phase::kWaiting;
                return;
            case Phase::kWaiting:
                if (synth_->bytes_received() > bytes_before_) {
                    state_.SetIterationTime(std::chrono::duration<double>(now - key_time_).count());
                    phase_ = Phase::kAnswered;
                } else if (now - key_time_ > kPatience) {
                    state_.SkipWithError(
                        "nothing reached the synthesizer: the controller does not answer this key "
                        "yet");
                    throw pc::MachineStop();
                }
                return;
            case Phase::kAnswered:
                if (!utterances_.last) {
                    if (now - key_time_ > kPatience) phase_ = Phase::kQuiet;
                    return;
                }
                to_utterance_ +=
                    std::chrono::duration<double>(*utterances_.last - key_time_).count();
                ++answered_;
                state_.counters["to_utterance_ms"] = 1000 * to_utterance_ / answered_;
                type(afterwards_);
                phase_ = Phase::kQuiet;
                return;
        }
    }

private:
    enum class Phase { kBooting, kQuiet, kWaiting, kAnswered };
    void type(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }

    benchmark::State& state_;
    std::string key_;
    std::string afterwards_;
    int master_ = -1, slave_ = -1;
    host::FrontEnd* front_end_ = nullptr;
    synth::Synthesizer* synth_ = nullptr;
    dos::Dos* dos_ = nullptr;
    UtteranceTimes utterances_;
    Phase phase_ = Phase::kBooting;
    uint64_t bytes_seen_ = 0, bytes_before_ = 0;
    Clock::time_point last_byte_ = Clock::now(), key_time_;
    double to_utterance_ = 0;
    int answered_ = 0;
};

void BM_KeyboardEchoOfALetter(benchmark::State& state) {
    // The letter, then Backspace, so the prompt's line does not fill.
    KeyToSpeech(state, "a", "\x7f").run();
}
BENCHMARK(BM_KeyboardEchoOfALetter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SayLine(benchmark::State& state) {
    KeyToSpeech(state, "\x1bOp\x1bOx", "").run();
}
BENCHMARK(BM_SayLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

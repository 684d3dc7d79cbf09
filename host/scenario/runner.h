#pragma once
// Runs a scenario on a fresh machine. The runner is the machine's idle
// handler: the machine boots and runs its programs, and at each idle point
// the runner takes the script one step further (keys in, settling, checks)
// until the script ends and it powers the machine off.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dos/files.h"
#include "host/scenario/checks.h"
#include "host/scenario/event_log.h"
#include "host/scenario/guest.h"
#include "host/scenario/scenario.h"
#include "host/scenario/watchdog.h"
#include "pc/machine.h"
#include "synth/synthesizer.h"

namespace host {

struct Tally {
    int passed = 0;
    int failed = 0;
    Tally& operator+=(const Tally& other) {
        passed += other.passed;
        failed += other.failed;
        return *this;
    }
};

// A machine that never settles is given up on after this long, so a
// scenario always ends.
constexpr pc::Clocks kSettleLimit = 5460 * pc::kClocksPerTick;  // five minutes

// How long a scenario's machine is given, in its own time and in real time.
struct RunnerLimits {
    // A key's work, or booting, that has not settled after this much of the
    // machine's time fails its line; the scenario goes on.
    pc::Clocks settle = kSettleLimit;
    // A line still running after this much real time fails and ends its
    // scenario: the machine's time hardly moves (a program whose real work
    // takes far longer than the time its idle points let go by). It is
    // twice the machine's five minutes, for a program of the host in the
    // bridge, whose time on the PC follows the real clock.
    std::chrono::steady_clock::duration line = std::chrono::minutes(10);
    // No idle point for this much real time, the machine still running its
    // programs (one that loops with a key typed ahead, whose look at the
    // keyboard always finds that key): the line fails and ends its scenario.
    std::chrono::steady_clock::duration without_idle = std::chrono::seconds(60);
    // No idle point for this much real time: the runner cannot get its
    // thread back, so it names the line and ends the process with status 1.
    std::chrono::steady_clock::duration without_control = std::chrono::minutes(10);
};

class ScenarioRunner : public pc::IdleHandler {
public:
    ScenarioRunner(const Scenario& scenario, std::string file_name, EventLog& log,
                   GuestFactory guest, RunnerLimits limits = {});

    // Runs the whole scenario once; a runner is good for one run.
    Tally run();

    void on_idle(pc::Machine& machine) override;
    // Between idle points: the limit of real time without one.
    void on_busy(pc::Machine& machine) override;

private:
    // What the current action still has to do, one piece at an idle point.
    struct Task {
        enum class Kind { kChord, kHold, kRelease, kDelivered, kDrain, kSettle, kUntil };
        Kind kind;
        KeyChord keys;
        pc::Clocks until = 0;
    };

    void start(const Step& step);
    void perform(const Step& step);
    // Whether the front task is done (and taken off).
    bool advance_task();
    void queue_keys(const std::vector<KeyChord>& chords, bool settle_each);

    void watch_activity();
    void report_tones();
    bool keyboard_empty() const;
    // Why the machine has not settled, or null when it has: the keyboard
    // buffer is empty, the foreground program waits for a key, no resident
    // has work under way, and a tick has passed with nothing sent, sounded
    // or written.
    const char* unsettled_by() const;
    // The same for a line that fails, naming the foreground program.
    std::string held_by() const;
    void forget();

    void pass();
    void fail(int line, const std::string& message);
    // On the watchdog's thread: the line the runner is stuck in fails, and
    // the process ends.
    [[noreturn]] void end_without_control();

    const Scenario& scenario_;
    std::string file_name_;
    EventLog& log_;
    GuestFactory make_guest_;
    RunnerLimits limits_;
    Tally tally_;

    // The session: set for the length of run().
    pc::Machine* machine_ = nullptr;
    synth::Synthesizer* synth_ = nullptr;
    Guest* guest_ = nullptr;
    std::optional<dos::HostDrive> drive_;

    std::size_t next_step_ = 0;
    // The line whose tasks are queued; the watchdog's thread reads it.
    std::atomic<int> current_line_ = 0;
    std::chrono::steady_clock::time_point line_started_;  // in real time
    std::chrono::steady_clock::time_point last_idle_;     // in real time
    // The machine's time at the last idle point, for the watchdog's thread.
    std::atomic<pc::Clocks> idle_time_ = 0;
    std::deque<Task> tasks_;
    std::optional<pc::Clocks> task_started_;
    bool finished_ = false;
    bool given_up_ = false;  // a line ran out of real time
    Watchdog* watchdog_ = nullptr;

    ConsoleRecord console_;
    std::size_t next_tone_ = 0;       // the next tone `expect beep` checks
    std::size_t reported_tones_ = 0;  // tones already printed

    pc::Clocks last_activity_ = 0;
    uint64_t seen_video_writes_ = 0;
    uint64_t seen_bytes_received_ = 0;
};

// Reads, parses and runs one file; a file that cannot be read or parsed
// counts as failed.
Tally run_scenario_file(const std::filesystem::path& file, EventLog& log,
                        const GuestFactory& guest);

}  // namespace host

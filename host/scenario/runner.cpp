/*
 * Plays a parsed scenario against an emulated machine and counts the checks that pass and fail.
 * The runner sets up a drive, a machine, a synthesizer and a guest, then boots the guest and from
 * there works only when the machine calls back at idle and busy points. At an idle point it notes
 * recent activity, advances a queue of key and waiting tasks, and starts the next step once the
 * queue is empty. Checks look at the machine as it stands, so each input line first waits for its
 * effects as far as its tasks demand. Limits on real and machine time end what would hang, with a
 * watchdog for the case where no callback comes.
 */
#include "host/scenario/runner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/scenario/parser.h"
#include "host/scenario/temporary_drive.h"
#include "pc/cp437.h"
#include "pc/fault.h"
#include "pc/key_ring.h"
#include "synth/transcript.h"

namespace host {

namespace {

// Joins several lambdas into one callable for std::visit. The using line brings their call
// operators into one overload set, so the best match is chosen, with a generic lambda as the
// fallback.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the compiler deduce the base types from the braces; lambda types have no names that could
// be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

using Clock = std::chrono::steady_clock;

// Also serves as a marker: held_by compares the pointer, not the text, so unsettled_by must return
// this very constant.
constexpr const char* kNotWaiting = "the foreground program is not waiting for a key";

// "600 s", "0.25 s".
std::string seconds(Clock::duration length) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", std::chrono::duration<double>(length).count());
    return text;
}

// Prints what the synthesizer says the moment it says it.
class EventSink : public synth::Sink {
public:
    // Keeps only a reference, so the log must outlive the sink.
    explicit EventSink(EventLog& log) : log_(log) {}
    void utterance(const synth::Utterance& spoken) override {
        log_.line(synth::transcript_line(spoken));
    }
    void silence(const synth::Silence& silence) override {
        log_.line(synth::transcript_line(silence));
    }

private:
    EventLog& log_;
};

// The actions that take machine time and are queued as tasks, wait among them although it touches
// no key. Keep this in step with the visit in start(): an action listed here without a case there
// falls to the catch-all and does nothing.
bool is_keyboard_action(const Action& action) {
    return std::holds_alternative<action::Run>(action) ||
           std::holds_alternative<action::Press>(action) ||
           std::holds_alternative<action::Type>(action) ||
           std::holds_alternative<action::Hold>(action) ||
           std::holds_alternative<action::Release>(action) ||
           std::holds_alternative<action::Wait>(action);
}

}  // namespace

ScenarioRunner::ScenarioRunner(const Scenario& scenario, std::string file_name, EventLog& log,
                               GuestFactory guest, RunnerLimits limits)
    : scenario_(scenario),
      file_name_(std::move(file_name)),
      log_(log),
      make_guest_(std::move(guest)),
      limits_(limits) {}

// Good for one call per runner, as the step index, the tally and the end flags are not reset. The
// objects live in this frame and the members only point to them, so the pointers are cleared
// before it returns.
Tally ScenarioRunner::run() {
    TemporaryDrive drive;
    drive_.emplace(drive.root());
    pc::Machine machine(scenario_.setup.machine);
    // Only the synthesizer's port is sped up; the others keep their normal pace.
    if (scenario_.setup.fast_line)
        machine.com(scenario_.setup.synth_port).set_speedup(pc::kFastLineSpeedup);
    synth::SynthesizerOptions synth_options;
    synth_options.buffer_size = scenario_.setup.synth_buffer;
    synth_options.fault = scenario_.setup.synth_fault;
    synth::Synthesizer synth(machine, scenario_.setup.synth_port, synth_options);
    EventSink events(log_);
    synth.add_sink(events);
    std::unique_ptr<Guest> guest =
        make_guest_(machine, drive.root(), [this](std::string_view text) { console_.add(text); });
    machine_ = &machine;
    synth_ = &synth;
    guest_ = guest.get();
    machine.set_idle_handler(this);
    // Declared last and so destroyed first, before the objects it watches over are taken down.
    Watchdog watchdog(limits_.without_control, [this] { end_without_control(); });
    watchdog_ = &watchdog;
    // Set before the machine runs, because on_busy may be called before the first idle point and
    // measures from here.
    last_idle_ = Clock::now();

    log_.event(0, "scenario " + file_name_);
    const std::vector<Step>& steps = scenario_.steps;
    // Before power on, whatever needs no running machine (files to boot with).
    while (next_step_ < steps.size() && !needs_machine(steps[next_step_].action))
        perform(steps[next_step_++]);

    if (next_step_ < steps.size()) {
        // Power on is charged to the step that caused it, boot or the first action that needs the
        // machine, so a failure while booting has a line to name.
        current_line_ = steps[next_step_].line;
        line_started_ = Clock::now();
        // An explicit boot has nothing left to do after this. An action that only implied power on
        // stays in the list and is performed once the boot has settled.
        if (std::holds_alternative<action::Boot>(steps[next_step_].action)) ++next_step_;
        // Booting is done when the machine has settled: at the prompt, or in
        // whatever AUTOEXEC.BAT left waiting for keys.
        tasks_.push_back({Task::Kind::kSettle, {}, 0});
        try {
            machine.run([&] { guest->boot(); });
            // A normal end sets one of the two flags before stopping the machine. If neither is
            // set, the guest's boot returned on its own with steps still to do.
            if (!finished_ && !given_up_)
                fail(current_line_, "the system stopped by itself before the scenario's end");
        } catch (const pc::MachineFault& fault) {
            fail(current_line_, std::string("the machine stopped: ") + fault.what());
        } catch (const std::exception& error) {
            fail(current_line_, std::string("the scenario stopped: ") + error.what());
        }
    }

    // Taken off before the pointers are cleared, as the callbacks use them.
    machine.set_idle_handler(nullptr);
    watchdog_ = nullptr;
    drive_.reset();
    machine_ = nullptr;
    synth_ = nullptr;
    guest_ = nullptr;
    return tally_;
}

// Called while programs run without waiting. It checks in with the watchdog each time, then ends
// the scenario if no idle point has come for the allowed real time, which catches a program stuck
// in a loop.
void ScenarioRunner::on_busy(pc::Machine&) {
    const Clock::time_point real_now = Clock::now();
    watchdog_->check_in(real_now);
    if (real_now - last_idle_ < limits_.without_idle) return;
    const std::string program = guest_->foreground_program();
    fail(current_line_, "the machine has reached no idle point for " +
                            seconds(limits_.without_idle) + " of real time (" +
                            (program.empty() ? std::string("the foreground program") : program) +
                            " runs without waiting); the scenario stops here");
    // Set before the throw so that run() does not report the system as having stopped by itself.
    given_up_ = true;
    throw pc::MachineStop();
}

// The heart of the runner: returning lets the machine run on, staying in the loop does further
// work at the same machine time.
void ScenarioRunner::on_idle(pc::Machine& machine) {
    const Clock::time_point real_now = Clock::now();
    watchdog_->check_in(real_now);
    last_idle_ = real_now;
    // Kept for the watchdog's callback, which must not ask the machine itself. Relaxed order is
    // enough for a lone number that is only logged.
    idle_time_.store(machine.now(), std::memory_order_relaxed);
    if (real_now - line_started_ >= limits_.line) {
        // Everything after this line would wait as long: the scenario ends.
        fail(current_line_, "the line has run for " + seconds(limits_.line) +
                                " of real time; the scenario stops here");
        given_up_ = true;
        throw pc::MachineStop();
    }
    // Must come before the tasks, because a settle task judges by the time of the last activity.
    watch_activity();
    report_tones();
    while (true) {
        while (!tasks_.empty())
            if (!advance_task()) return;
        // Reached only with an empty queue, so the last line has settled or given up before the
        // scenario counts as finished.
        if (next_step_ == scenario_.steps.size()) {
            finished_ = true;
            throw pc::MachineStop();
        }
        // A step that queues no task is done at once, so several checks in a row see the same
        // state of the machine.
        start(scenario_.steps[next_step_++]);
    }
}

// Either performs the step now or turns it into tasks for advance_task. The real time limit for a
// line starts anew here.
void ScenarioRunner::start(const Step& step) {
    current_line_ = step.line;
    line_started_ = Clock::now();
    if (!is_keyboard_action(step.action)) {
        perform(step);
        return;
    }
    std::visit(
        Overloaded{
            [&](const action::Run& run) { queue_keys(run.keys, false); },
            [&](const action::Press& press) { queue_keys(press.chords, true); },
            [&](const action::Type& type) { queue_keys(type.keys, true); },
            // A held key's make code, or its break code, is in the
            // machine before the next line runs; nothing waits for
            // what the key then does.
            [&](const action::Hold& hold) {
                tasks_.push_back({Task::Kind::kHold, {hold.key}, 0});
                tasks_.push_back({Task::Kind::kDelivered, {}, 0});
            },
            [&](const action::Release& release) {
                tasks_.push_back({Task::Kind::kRelease, {release.key}, 0});
                tasks_.push_back({Task::Kind::kDelivered, {}, 0});
            },
            [&](const action::Wait& wait) {
                // The end is fixed in machine time when the line starts, so the wait does not
                // depend on how fast the host is.
                tasks_.push_back({Task::Kind::kUntil,
                                  {},
                                  machine_->now() + pc::Clocks{wait.ticks} * pc::kClocksPerTick});
            },
            [](const auto&) {},
        },
        step.action);
}

// Each chord is followed by a wait. For run "dir" the queue is d, drain, i, drain, r, drain,
// Enter, settle; for type "dir" there is a settle after each of the three keys. No chords means no
// tasks.
void ScenarioRunner::queue_keys(const std::vector<KeyChord>& chords, bool settle_each) {
    for (size_t i = 0; i < chords.size(); ++i) {
        tasks_.push_back({Task::Kind::kChord, chords[i], 0});
        // Typed ahead, a key waits only until the one before it has been read,
        // as from a quick typist; the last one always settles.
        bool last = i + 1 == chords.size();
        tasks_.push_back({settle_each || last ? Task::Kind::kSettle : Task::Kind::kDrain, {}, 0});
    }
}

// Works on the front task: true means it is gone and the caller may go on, false means the machine
// has to run first.
bool ScenarioRunner::advance_task() {
    Task& task = tasks_.front();
    pc::Clocks now = machine_->now();
    // Timed from the first look at the task, not from when it was queued, so each one has the full
    // settle limit to itself.
    if (!task_started_) task_started_ = now;
    pc::KeyboardController& keyboard = machine_->keyboard;
    bool done = true;
    switch (task.kind) {
        case Task::Kind::kChord:
            // Keys go down in order and come up in reverse, as with a hand on the keyboard: Ctrl,
            // C, then C up, Ctrl up.
            for (pc::KeyCode key : task.keys) keyboard.press(key);
            for (auto key = task.keys.rbegin(); key != task.keys.rend(); ++key)
                keyboard.release(*key);
            // Counts the stroke as activity, so the settle that follows needs at least one quiet
            // tick and cannot pass before the program has reacted.
            last_activity_ = now;
            break;
        case Task::Kind::kHold:
            keyboard.press(task.keys.front());
            last_activity_ = now;
            break;
        case Task::Kind::kRelease:
            keyboard.release(task.keys.front());
            last_activity_ = now;
            break;
        case Task::Kind::kDelivered:
            done = keyboard.idle();
            break;
        case Task::Kind::kDrain:
            done = keyboard_empty();
            break;
        case Task::Kind::kSettle:
            done = !unsettled_by();
            break;
        case Task::Kind::kUntil:
            done = now >= task.until;
            break;
    }
    // A wait is exempt, since it has its own end and may be longer than the settle limit.
    if (!done && task.kind != Task::Kind::kUntil && now - *task_started_ >= limits_.settle) {
        const std::string holding = task.kind == Task::Kind::kSettle ? held_by() : std::string();
        fail(current_line_, "the machine did not settle within " +
                                std::to_string(limits_.settle / pc::kClocksPerTick) + " ticks" +
                                (holding.empty() ? std::string() : ": " + holding));
        // Drops the rest of this line's keys but not the scenario: returning true lets the next
        // step start. The real time limits, by contrast, stop everything.
        tasks_.clear();
        task_started_.reset();
        return true;
    }
    if (!done) return false;
    tasks_.pop_front();
    task_started_.reset();
    return true;
}

// Carries out a step that takes no machine time. It is also used before power on, so the cases for
// actions that need no machine may rely only on the drive, the log and the clock.
void ScenarioRunner::perform(const Step& step) {
    current_line_ = step.line;
    pc::Clocks now = machine_->now();
    // An empty Failure means the check held. Actions that are not checks add nothing to the passed
    // count, and a file that cannot be written counts as failed.
    auto expect = [&](const Failure& failure) {
        if (failure)
            fail(step.line, *failure);
        else
            pass();
    };
    std::visit(
        Overloaded{
            [&](const action::File& file) {
                if (!drive_->write_file(file.path, file.content))
                    fail(step.line, "cannot write " + file.path);
            },
            [&](const action::Screen& screen) { write_screen(*machine_, screen); },
            [&](const action::Cls&) { clear_screen(*machine_); },
            [&](const action::Forget&) { forget(); },
            [&](const action::Echo& echo) { log_.event(now, pc::utf8_from_cp437(echo.text)); },
            [&](const action::ExpectSay& say) { expect(check_say(synth_->utterances(), say)); },
            [&](const action::ExpectSayMatches& say) {
                expect(check_say(synth_->utterances(), say));
            },
            [&](const action::ExpectNothing&) { expect(check_nothing(synth_->utterances())); },
            [&](const action::ExpectBeep& beep) {
                expect(check_beep(machine_->speaker.tones(), next_tone_, beep));
            },
            [&](const action::ExpectNoBeep&) {
                const pc::Speaker& speaker = machine_->speaker;
                expect(check_no_beep(speaker.tones(), next_tone_, speaker.sounding()));
            },
            [&](const action::ExpectSent& sent) { expect(check_sent(synth_->received(), sent)); },
            [&](const action::ExpectConsole& console) { expect(console_.check(console)); },
            [&](const action::ExpectErrorlevel& errorlevel) {
                int code = guest_->errorlevel();
                if (code == errorlevel.code)
                    pass();
                else
                    fail(step.line, "the errorlevel is " + std::to_string(code) + "; expected " +
                                        std::to_string(errorlevel.code));
            },
            [&](const action::ExpectLine& line) { expect(check_line(*machine_, line)); },
            [&](const action::ExpectScreen& screen) { expect(check_screen(*machine_, screen)); },
            [&](const action::ExpectCursor& cursor) { expect(check_cursor(*machine_, cursor)); },
            [&](const action::ExpectFile& file) { expect(check_file(*drive_, file)); },
            [&](const action::ExpectNoFile& file) { expect(check_nofile(*drive_, file)); },
            [&](const action::ExpectSize& file) { expect(check_size(*drive_, file)); },
            [&](const action::ExpectPrompt&) {
                if (guest_->at_prompt())
                    pass();
                else
                    fail(step.line, "the shell is not waiting at its prompt");
            },
            [](const auto&) {},
        },
        step.action);
}

// Moves last_activity_ forward for whatever the programs have done since the last idle point.
// Video writes and received bytes are noticed by comparing counters with the values seen last
// time.
void ScenarioRunner::watch_activity() {
    pc::Clocks now = machine_->now();
    if (machine_->memory.video_writes() != seen_video_writes_) {
        seen_video_writes_ = machine_->memory.video_writes();
        // The counter does not say when the write happened, so the present is taken, which can
        // only lengthen the wait.
        last_activity_ = now;
    }
    if (synth_->bytes_received() != seen_bytes_received_) {
        seen_bytes_received_ = synth_->bytes_received();
        // Here the real arrival time is used when there is one. The max keeps an older time from
        // moving the mark backwards.
        last_activity_ = std::max(last_activity_, synth_->last_received().value_or(now));
    }
    const pc::Speaker& speaker = machine_->speaker;
    // A sounding speaker is activity at each look, so nothing settles until the tone has ended and
    // a tick has passed.
    last_activity_ = std::max(last_activity_, speaker.sounding() ? now : speaker.last_change());
}

// Logs the tones not logged yet. Its index is separate from next_tone_, so forget() changes what
// the checks see but not what is logged.
void ScenarioRunner::report_tones() {
    const std::vector<pc::Tone>& tones = machine_->speaker.tones();
    for (; reported_tones_ < tones.size(); ++reported_tones_) {
        const pc::Tone& tone = tones[reported_tones_];
        char text[64];
        std::snprintf(text, sizeof text, "tone %u Hz for %.2f ticks", tone.hz,
                      pc::to_ticks(tone.end - tone.start));
        log_.event(tone.start, text);
    }
}

// The first reason that keeps the machine from being settled, or null when there is none. With
// several at once only the first is named, so the order decides what the user reads.
const char* ScenarioRunner::unsettled_by() const {
    if (!keyboard_empty()) return "keys are still waiting to be read";
    // Read at an idle point: the BIOS says whether it is waiting for a key.
    if (machine_->idle_reason() != pc::IdleReason::kKeyWait) return kNotWaiting;
    // The speech controller's query (controller/core/activity.h): a timed
    // wait, a pending command, a route or a complete screen-echo word.
    if (guest_->resident_busy()) return "the resident has work under way";
    // A full tick of quiet is asked for: exactly one tick since the last activity is enough,
    // anything less is not.
    if (machine_->now() - last_activity_ < pc::kClocksPerTick)
        return "the machine sent, sounded or wrote something within the last tick";
    return nullptr;
}

// The reason as shown in a failure, with the foreground program's name added where that is what is
// being waited for. Empty when the machine has settled by now.
std::string ScenarioRunner::held_by() const {
    const char* reason = unsettled_by();
    if (!reason) return {};
    if (reason != kNotWaiting) return reason;
    const std::string program = guest_->foreground_program();
    if (program.empty()) return reason;
    return "the foreground program (" + program + ") is not waiting for a key";
}

bool ScenarioRunner::keyboard_empty() const {
    const pc::Memory& memory = machine_->memory;
    // A key may still be on its way through the controller or already lie unread in the BIOS's
    // ring; both must be clear before it counts as read.
    return machine_->keyboard.idle() && !pc::key_ring_waiting(memory);
}

// Makes later checks start from here. The speaker's list is not cut, only the starting index moves
// to its end, which keeps the index used for logging valid.
void ScenarioRunner::forget() {
    synth_->forget();
    next_tone_ = machine_->speaker.tones().size();
    console_.forget();
}

void ScenarioRunner::pass() {
    ++tally_.passed;
}

// Counts and logs, but stops nothing; a caller that wants the end throws MachineStop itself. The
// time is 0 while there is no machine to ask.
void ScenarioRunner::fail(int line, const std::string& message) {
    ++tally_.failed;
    log_.failure(machine_ ? machine_->now() : 0, file_name_, line, message);
}

// The watchdog's last resort, for when no callback arrives and so no MachineStop can be thrown. It
// ends the whole process, and scenarios still to come are not run.
void ScenarioRunner::end_without_control() {
    // The runner's thread is somewhere in the machine's programs and may be
    // anywhere: only the log (which serialises its writers) is touched.
    log_.failure(idle_time_.load(std::memory_order_relaxed), file_name_, current_line_,
                 "the machine has given the runner no control for " +
                     seconds(limits_.without_control) + " of real time; yaro script stops here");
    // std::_Exit runs no destructors and need not flush streams, so the log is written out and the
    // temporary drives are removed by hand first.
    log_.flush();
    remove_temporary_drives();
    std::_Exit(1);
}

// Returns a tally in every case it handles itself, so a file that cannot be read or run counts as
// one failure and the caller can go on to the next.
Tally run_scenario_file(const std::filesystem::path& file, EventLog& log,
                        const GuestFactory& guest) {
    std::string name = file.string();
    // Binary, so the parser sees the file's own bytes, with line ends untranslated.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log.failure(0, name, 0, "cannot read the scenario file");
        return {0, 1};
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Scenario scenario = parse_scenario(text);
    // One bad line is enough to keep the scenario from running. Each error counts as a failure, so
    // three bad lines give 0 passed and 3 failed.
    if (!scenario.errors.empty()) {
        for (const ParseError& error : scenario.errors)
            log.failure(0, name, error.line, "cannot parse: " + error.message);
        return {0, static_cast<int>(scenario.errors.size())};
    }
    // Covers what goes wrong while the drive, machine or guest is being set up; exceptions during
    // the boot and the steps after it are already handled in run().
    try {
        return ScenarioRunner(scenario, name, log, guest).run();
    } catch (const std::exception& error) {
        log.failure(0, name, 0, std::string("cannot run the scenario: ") + error.what());
        return {0, 1};
    }
}

}  // namespace host

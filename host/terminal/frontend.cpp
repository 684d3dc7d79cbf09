/*
 * Serves the machine through two callbacks, on_idle() and on_busy(). Both read keys into waiting_,
 * hand at most one event to the machine and redraw when due; on_idle() also keeps the machine's
 * time in step with real time and sleeps. real_base_ and virtual_base_ stand for one instant on
 * the two clocks, and times are converted by measuring from that pair, which the first callback
 * sets. A request to end is remembered until end_if_asked() throws MachineStop.
 */
#include "host/terminal/frontend.h"

#include <poll.h>

#include <algorithm>
#include <vector>

#include "pc/bios_data.h"
#include "pc/fault.h"
#include "pc/key_ring.h"

namespace host {

namespace {

constexpr auto kInputCheckInterval = std::chrono::microseconds(500);

int keys_in_buffer(const pc::Memory& memory) {
    return pc::key_ring_count(memory, pc::bios_key_ring(memory));
}

// The product is taken in 128 bits, as 64 would overflow past about 18.4 billion clocks. The
// result rounds down.
std::chrono::nanoseconds real_time_of(pc::Clocks clocks) {
    return std::chrono::nanoseconds(
        static_cast<int64_t>(static_cast<unsigned __int128>(clocks) * 1'000'000'000U / pc::kPitHz));
}

pc::Clocks clocks_of(std::chrono::nanoseconds real) {
    if (real.count() <= 0) return 0;
    return static_cast<pc::Clocks>(static_cast<unsigned __int128>(real.count()) * pc::kPitHz /
                                   1'000'000'000U);
}

// Waits until one of `descriptors` is readable, a signal comes, or the
// time is up.
void wait_for_any(const std::vector<int>& descriptors, std::chrono::nanoseconds timeout) {
    // The result of ppoll() is ignored: input, a signal and a timeout all lead to the same fresh
    // look by the caller. The timeout must not be negative; 1,500,000,000 ns splits into 1 s and
    // 500,000,000 ns.
    std::vector<pollfd> polled;
    polled.reserve(descriptors.size());
    for (int fd : descriptors) polled.push_back({fd, POLLIN, 0});
    timespec wait{static_cast<time_t>(timeout.count() / 1'000'000'000),
                  static_cast<long>(timeout.count() % 1'000'000'000)};
    ppoll(polled.data(), polled.size(), &wait, nullptr);
}

}  // namespace

FrontEnd::FrontEnd(Terminal& terminal, const synth::CaptionSink& captions)
    : terminal_(terminal),
      captions_(captions),
      decoder_(terminal.kitty() ? std::variant<KittyDecoder, FallbackDecoder>(KittyDecoder{})
                                : std::variant<KittyDecoder, FallbackDecoder>(FallbackDecoder{})) {}

void FrontEnd::show_until_first_key(const std::string& note) {
    const char* quit = std::holds_alternative<KittyDecoder>(decoder_)
                           ? "Ctrl+Alt+End ends yaro"
                           : "Ctrl+Alt+End or keypad / then Q ends yaro";
    // The "; " is where fit_start_note() looks for the end of the way out.
    start_note_ = std::string(quit) + "; " + note;
}

std::string fit_start_note(const std::string& note, size_t width) {
    if (note.size() <= width) return note;
    // The way out and the note's words stay; the last word (a path) loses
    // its start.
    const size_t last_word = note.rfind(' ');
    const size_t way_out = note.find("; ");
    constexpr std::string_view kElided = "...";
    constexpr size_t kShortestTail = 8;  // less says nothing of the path
    // Falls back to a plain cut when the note lacks this shape or the tail would be too short,
    // which also keeps the unsigned subtraction below from wrapping.
    if (last_word == std::string::npos || way_out == std::string::npos || last_word < way_out ||
        last_word + 1 + kElided.size() + kShortestTail > width)
        return note.substr(0, width);
    // "Q ends; to /a/long/path/speech.txt" in 26 columns: 11 go to the words and 3 to the dots,
    // leaving 12, so it becomes "Q ends; to ...h/speech.txt".
    const size_t room = width - (last_word + 1) - kElided.size();
    return note.substr(0, last_word + 1) + std::string(kElided) + note.substr(note.size() - room);
}

void FrontEnd::run_ahead_until(std::function<bool()> waiting_for_user) {
    running_ahead_ = true;
    waiting_for_user_ = std::move(waiting_for_user);
}

// A signal outranks the session's status: SIGTERM, 15, gives 143.
int FrontEnd::exit_status() const {
    if (std::optional<int> sig = Terminal::ending_signal()) return 128 + *sig;
    return session_status_.value_or(0);
}

void FrontEnd::start_clock(const pc::Machine& machine, Clock::time_point now) {
    started_ = true;
    real_base_ = now;
    virtual_base_ = machine.now();
    // Set back by a redraw interval so that the first callback finds the input check and the
    // redraw already due.
    last_input_check_ = last_redraw_ = last_input_ = now - kRedrawInterval;
}

void FrontEnd::end_if_asked(pc::Machine& machine, Clock::time_point now) {
    if (!quit_ && !session_status_ && !Terminal::ending_signal()) return;
    redraw(machine, now);
    throw pc::MachineStop();
}

void FrontEnd::on_idle(pc::Machine& machine) {
    Clock::time_point now = Clock::now();
    if (!started_) start_clock(machine, now);
    end_if_asked(machine, now);
    // Running ahead, a quantum of the machine's time passes in a
    // microsecond or so: a key ends it at the next idle point, not 500
    // quanta on.
    if (running_ahead_ || now - last_input_check_ >= kInputCheckInterval) take_input(now);
    if (running_ahead_ && head_start_over(machine, now)) {
        // Time keeps to real time from here on, from where it has come.
        running_ahead_ = false;
        // Both bases move together. With the old pair the front end would sleep until real time
        // had made up the head start.
        real_base_ = now;
        virtual_base_ = machine.now();
    }
    if (!running_ahead_) catch_up(machine, now);
    feed(machine);
    // A single | so that both flags are taken; with || a resize would leave the other one standing
    // for a second full redraw.
    if (Terminal::take_resized() | Terminal::take_continued()) invalidate_view();
    if (now - last_redraw_ >= kRedrawInterval) redraw(machine, now);
    if (!running_ahead_ && sleep(machine, now)) {
        take_input(Clock::now());
        feed(machine);
    }
}

void FrontEnd::on_busy(pc::Machine& machine) {
    Clock::time_point now = Clock::now();
    if (!started_) start_clock(machine, now);
    if (now - last_input_check_ < kBusyInputInterval) return;
    end_if_asked(machine, now);
    take_input(now);
    // Asked again so that a quit key just read acts now and not at the next look; the call above
    // is for a signal or a session that has ended.
    end_if_asked(machine, now);
    // The keys go in as at an idle point; the program, or Ctrl+Break in
    // the BIOS, does what it does with them.
    feed(machine);
    if (Terminal::take_resized() | Terminal::take_continued()) invalidate_view();
    if (now - last_redraw_ >= kRedrawInterval) redraw(machine, now);
}

pc::Clocks FrontEnd::idle_target(const pc::Machine&, pc::Clocks planned) {
    if (running_ahead_) return planned;
    // As far as real time has come; the machine keeps it within the next
    // event.
    return virtual_base_ + clocks_of(Clock::now() - real_base_);
}

FrontEnd::Clock::time_point FrontEnd::real_time_at(pc::Clocks clocks) const {
    if (clocks <= virtual_base_) return real_base_;
    return real_base_ + std::chrono::duration_cast<Clock::duration>(real_time_of(clocks - virtual_base_));
}

bool FrontEnd::head_start_over(const pc::Machine& machine, Clock::time_point now) const {
    if (!waiting_.empty() || terminal_.input_buffered()) return true;
    if (waiting_for_user_ && waiting_for_user_()) return true;
    pc::HostWake wake = machine.host_wakes();
    if (!wake.descriptors.empty() || wake.deadline) return true;
    return machine.now() - virtual_base_ >= clocks_of(now - real_base_) + kLargestHeadStart;
}

void FrontEnd::catch_up(const pc::Machine& machine, Clock::time_point now) {
    auto virtual_elapsed = std::chrono::duration_cast<Clock::duration>(
        real_time_of(machine.now() - virtual_base_));
    // With 250 ms of real time gone and 100 ms of the machine's, the lag is 150 ms, over the
    // limit, and real_base_ moves to make it zero. A smaller lag stays and is made up through
    // idle_target().
    if (now - real_base_ - virtual_elapsed > kLargestLag) {
        // The machine was busy: its time runs on from here, not faster.
        real_base_ = now - virtual_elapsed;
    }
}

// Waits for the earliest of the machine's next event, a waker's deadline, the end of the escape
// wait and, with work under way, one quantum. On false nothing was waited for, and on_idle() does
// not read again.
bool FrontEnd::sleep(pc::Machine& machine, Clock::time_point now) {
    // An interrupt about to be taken, or a key the keyboard is handing on,
    // is the machine's to do now.
    if (terminal_.input_buffered() || fed_ || machine.pic.pending() || !machine.keyboard.idle())
        return false;
    Clock::time_point until = real_time_at(machine.next_event());
    pc::HostWake wake = machine.host_wakes();
    if (wake.deadline) until = std::min(until, *wake.deadline);
    bool escape_waiting =
        std::visit([](const auto& decoder) { return decoder.escape_waiting(); }, decoder_);
    // Without this bound a lone Esc could go unnoticed until something else ended the wait.
    if (escape_waiting) until = std::min(until, last_input_ + kEscapeWait);
    if (work_under_way_ && work_under_way_()) {
        if (work_moving()) return false;
        until = std::min(until, now + real_time_of(pc::Machine::kIdleQuantum));
    }
    // Also covers a time already past, where the difference is negative.
    if (until - now < kShortestSleep) return false;
    // What the machine did before this pause is shown before it.
    redraw(machine, now);
    wake.descriptors.push_back(terminal_.input_descriptor());
    wait_for_any(wake.descriptors, std::max<Clock::duration>(until - Clock::now(), {}));
    return true;
}

bool FrontEnd::work_moving() {
    if (!work_progress_) return false;
    const uint64_t progress = work_progress_();
    if (progress != progress_seen_) {
        progress_seen_ = progress;
        looks_without_progress_ = 0;
        return true;
    }
    // With a limit of 3, two looks without growth still say true and the third says false; the
    // counter then stays at 3 until the count changes.
    if (looks_without_progress_ >= kLooksWithoutProgress) return false;
    return ++looks_without_progress_ < kLooksWithoutProgress;
}

// An ESC the decoder holds back becomes the Esc key when a later call finds no input and
// kEscapeWait has passed. last_input_ moves only when input came, or that wait would keep starting
// over.
void FrontEnd::take_input(Clock::time_point now) {
    last_input_check_ = now;
    std::string input = terminal_.read_input();
    KeyEvents events;
    std::visit(
        [&](auto& decoder) {
            if (!input.empty()) {
                events = decoder.feed(input);
                last_input_ = now;
            } else if (decoder.escape_waiting() && now - last_input_ >= kEscapeWait) {
                events = decoder.flush_escape();
            }
        },
        decoder_);
    events = editing_keys_.filter(events);
    if (!events.empty()) start_note_.reset();
    // Quit acts at once, not behind keys the program has yet to read.
    for (const KeyEvent& event : events)
        if (event.kind == KeyEvent::Kind::kQuit) quit();
    waiting_.insert(waiting_.end(), events.begin(), events.end());
}

void FrontEnd::quit() {
    // A quit event can get here twice, from take_input() and from feed(), as it also stays in the
    // queue; on_quit_ must run once.
    if (quit_) return;
    quit_ = true;
    if (on_quit_) on_quit_();
}

void FrontEnd::feed(pc::Machine& machine) {
    // One event an idle point, each once the keyboard has handed on the
    // last one's bytes: the order of makes, breaks and stored keys holds.
    fed_ = false;
    if (next_event_ >= waiting_.size() || !machine.keyboard.idle()) return;
    const KeyEvent& event = waiting_[next_event_];
    switch (event.kind) {
        case KeyEvent::Kind::kPress:
            // Leaves next_event_ where it is, so the press is tried again later and what follows
            // it keeps its place.
            if (keys_in_buffer(machine.memory) >= kBufferRoom) return;
            machine.keyboard.press(event.key);
            break;
        case KeyEvent::Kind::kRelease:
            machine.keyboard.release(event.key);
            break;
        case KeyEvent::Kind::kStore:
            if (keys_in_buffer(machine.memory) >= kBufferRoom) return;
            pc::store_key(machine.memory, event.word);
            break;
        case KeyEvent::Kind::kQuit:
            quit();
            break;
    }
    fed_ = true;
    if (++next_event_ == waiting_.size()) {
        waiting_.clear();
        next_event_ = 0;
    }
}

// drawn_ goes too, or redraw() would find nothing changed and skip the full drawing.
void FrontEnd::invalidate_view() {
    view_.invalidate();
    drawn_.reset();
}

FrontEnd::Drawn FrontEnd::drawn_now(const pc::Machine& machine) const {
    Drawn drawn;
    drawn.video_writes = machine.memory.video_writes();
    drawn.segment = machine.video_segment();
    drawn.start = machine.crtc.start_address();
    drawn.cursor = machine.crtc.cursor_address();
    drawn.cursor_hidden = machine.crtc.cursor_hidden();
    drawn.mode_select = pc::bios::read8(machine.memory, pc::bios::kModeSelect);
    drawn.status = status();
    // A status takes its own length and a space, so "YARO" leaves the note five columns fewer. It
    // must be shorter than the row, as the arithmetic is unsigned.
    const size_t room = kScreenColumns - drawn.status.size() - (drawn.status.empty() ? 0 : 1);
    drawn.caption = start_note_ ? fit_start_note(*start_note_, room) : captions_.text();
    return drawn;
}

void FrontEnd::redraw(pc::Machine& machine, Clock::time_point now) {
    last_redraw_ = now;
    Drawn drawn = drawn_now(machine);
    if (drawn_ && *drawn_ == drawn) return;
    ScreenSnapshot shot = snapshot(machine);
    shot.status = drawn.status;
    shot.caption = drawn.caption;
    drawn_ = std::move(drawn);
    std::string out = view_.render(shot);
    if (!out.empty()) terminal_.write(out);
}

std::string FrontEnd::status() const {
    if (const auto* fallback = std::get_if<FallbackDecoder>(&decoder_)) {
        // Both states can hold at once; the pending PC key is shown because it decides what the
        // next key does.
        if (fallback->pc_key_pending()) return "PC KEY";
        if (fallback->yaro_latched()) return "YARO";
    }
    return standing_mark_;
}

}  // namespace host

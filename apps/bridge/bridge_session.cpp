#include "apps/bridge/bridge_session.h"

#include <algorithm>
#include <array>
#include <string>

#include "apps/bridge/highlight_tracker.h"
#include "apps/bridge/key_encoding.h"
#include "apps/bridge/pc_attribute.h"
#include "apps/bridge/pager_line.h"
#include "apps/bridge/stand_ins.h"
#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/cp437.h"
#include "pc/cpu.h"
#include "pc/crtc.h"
#include "pc/scan_codes.h"

namespace apps::bridge {

namespace {

using Clock = std::chrono::steady_clock;

// One idle quantum of the machine's time in real time (about 215 us).
constexpr auto kQuantum =
    std::chrono::nanoseconds(1'000'000'000LL * pc::Machine::kIdleQuantum / pc::kPitHz);
// While output streams in, the keyboard is asked after every this many
// bytes, so a key reaches a program that prints without end.
constexpr size_t kBytesBetweenKeyChecks = 64 * 1024;
// A program that never stops printing still has its screen shown this
// often.
constexpr auto kLongestFlood = std::chrono::milliseconds(50);
// A flood has rested once its output has been quiet this long.
constexpr auto kFloodRest = std::chrono::milliseconds(20);
// Output this soon after the last is taken with it into one screen.
constexpr auto kAnswerPiece = std::chrono::milliseconds(2);
// How often the host is asked whether the program waits for input.
constexpr auto kProgramAskInterval = std::chrono::microseconds(500);
// Typed bytes the terminal could not take yet are tried again this soon.
constexpr auto kInputRetry = std::chrono::milliseconds(1);
constexpr uint16_t kHiddenCursor = 0x2000;  // start line with bit 5: no cursor
constexpr uint8_t kCtrlF12 = 0x8A;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kBell = 0x07;

constexpr uint16_t word(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>(high << 8 | low);
}

// Set while the mirror makes its video calls.
struct Presenting {
    explicit Presenting(bool& flag) : flag_(flag) { flag_ = true; }
    ~Presenting() { flag_ = false; }
    bool& flag_;
};

}  // namespace

// The video BIOS as a program calls it: through the interrupt vector, so a
// resident video hook sees every call.
class BridgeSession::BiosVideo : public VideoCalls {
public:
    explicit BiosVideo(pc::Machine& machine)
        : cpu_(machine.cpu), memory_(machine.memory), ports_(machine.ports) {
        pc::Registers& out = call(pc::video::kGetMode, 0, 0, 0, 0);
        page_ = out.bh();
        shape_ = call(pc::video::kGetCursor, 0, word(page_, 0), 0, 0).cx;
    }
    ~BiosVideo() override { call(pc::video::kSetCursorShape, 0, 0, shape_, 0); }

    void set_cursor(int row, int column) override {
        call(pc::video::kSetCursor, 0, word(page_, 0), 0,
             word(static_cast<uint8_t>(row), static_cast<uint8_t>(column)));
    }
    void write(PcCell cell, int count) override {
        call(pc::video::kWriteCell, cell.character, word(page_, cell.attribute),
             static_cast<uint16_t>(count), 0);
    }
    void scroll(int top, int bottom, int lines, uint8_t fill) override {
        uint8_t function = lines >= 0 ? pc::video::kScrollUp : pc::video::kScrollDown;
        call(function, static_cast<uint8_t>(lines >= 0 ? lines : -lines), word(fill, 0),
             word(static_cast<uint8_t>(top), 0), word(static_cast<uint8_t>(bottom), kColumns - 1));
    }
    int cursor_row() { return call(pc::video::kGetCursor, 0, word(page_, 0), 0, 0).dh(); }
    // The row the hardware cursor is on, from the CRT controller's cursor
    // registers: a screen reader moves it without telling the BIOS. The
    // BIOS's own cursor when the registers point off the page.
    int hardware_cursor_row() {
        const uint16_t index = pc::bios::read16(memory_, pc::bios::kCrtcPort);
        ports_.out(index, pc::crtc::kCursorHigh);
        const int high = ports_.in(static_cast<uint16_t>(index + 1));
        ports_.out(index, pc::crtc::kCursorLow);
        const int low = ports_.in(static_cast<uint16_t>(index + 1));
        const int page_start = pc::bios::read16(memory_, pc::bios::kVideoPageStart) / 2;
        const int cell = (high << 8 | low) - page_start;
        if (cell < 0 || cell >= kRows * kColumns) return cursor_row();
        return cell / kColumns;
    }
    // The teletype's bell, as a DOS program rings it.
    void bell() { call(pc::video::kTeletype, kBell, word(page_, 0), 0, 0); }
    void show_cursor(bool visible) override {
        call(pc::video::kSetCursorShape, 0, 0, visible ? shape_ : kHiddenCursor, 0);
    }
    void put(int row, int column, PcCell cell) override {
        const uint16_t segment =
            pc::video::text_segment(pc::bios::read8(memory_, pc::bios::kVideoMode));
        const uint32_t at =
            pc::linear(segment, pc::bios::read16(memory_, pc::bios::kVideoPageStart)) +
            static_cast<uint32_t>(row * kColumns + column) * 2;
        memory_.write8(at, cell.character);
        memory_.write8(at + 1, cell.attribute);
    }

private:
    // The caller's registers are as they were afterwards, as a C library's
    // int86 leaves them; the returned copy is what the BIOS gave back.
    pc::Registers& call(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx) {
        const pc::Registers saved = cpu_.regs;
        cpu_.regs.ax = word(function, al);
        cpu_.regs.bx = bx;
        cpu_.regs.cx = cx;
        cpu_.regs.dx = dx;
        cpu_.interrupt(pc::kVideoInterrupt);
        result_ = cpu_.regs;
        cpu_.regs = saved;
        return result_;
    }

    pc::Cpu& cpu_;
    pc::Memory& memory_;
    pc::Ports& ports_;
    uint8_t page_ = 0;
    uint16_t shape_ = 0;
    pc::Registers result_;
};

BridgeSession::BridgeSession(pc::Machine& machine, const BridgeConfig& config)
    : machine_(machine),
      config_(config),
      video_(std::make_unique<BiosVideo>(machine)),
      terminal_(kRows, kColumns),
      mirror_(*video_, kRows, kColumns) {
    mirror_.set_yield([this] { return yield_to_program(); });
}

BridgeSession::~BridgeSession() = default;

int BridgeSession::run(const std::vector<std::string>& argv, std::string& error) {
    process_ = PtyProcess::spawn(argv, kRows, kColumns, config_.environment, error);
    if (!process_) return kCannotRun;
    mirror_.clear();
    last_output_ = Clock::now();
    machine_.add_waker(*this);
    struct Unregister {
        pc::Machine& machine;
        pc::HostWaker& waker;
        ~Unregister() { machine.remove_waker(waker); }
    } unregister{machine_, *this};
    while (!finished()) {
        // The keyboard is asked between reads even while output streams, so
        // a key (Ctrl+C) reaches a program that prints without end.
        bool output = pump();
        if (key_waiting_for_program(!output && program_waits_for_input())) {
            pc::KeyWord key = read_key();
            if (copy_key(key)) continue;
            if (review_.take(key, terminal_.history_lines(), kRows)) {
                screen_at_key_.reset();
                mirror();
                continue;
            }
            if (type_key(terminal_, key)) {
                screen_at_key_ = mirror_.shown();
                cursor_at_key_ = terminal_.cursor();
                const uint8_t scan = key >> 8;
                line_key_ = scan == pc::scan_code::kUp || scan == pc::scan_code::kDown;
                line_in_.reset();
                answered_ = false;
                // The characters a screen reader's keyboard echo counts.
                const uint8_t character = key & 0xFF;
                if ((character >= 0x20 && character != 0xE0) || character == kBackspace)
                    typed_ = TypedKey{cursor_at_key_, character};
                else
                    typed_.reset();
                process_->write(terminal_.take_input());
                wait_for_answer();
                // A key with no answer: the screen reader still takes the
                // next character written as its echo.
                if (typed_) mirror();
            }
            continue;
        }
        if (!mirror_.complete()) {
            mirror();
            continue;
        }
        if (!output && flooding_ && Clock::now() - last_output_ >= kFloodRest) end_flood();
        if (!output) wait_a_moment();
    }
    ended_ = true;
    pump();
    // A mirror that gave way to the program's last output (a closing
    // terminal reads as output waiting) is finished now.
    if (!mirror_.complete()) mirror();
    return process_->exit_status().value_or(kCannotRun);
}

bool BridgeSession::finished() {
    wake_at_.reset();
    std::optional<int> status = process_->exit_status();
    if (!status) return false;
    // What the program printed last is taken first: the read also tells
    // whether its terminal closed with it.
    pump();
    // Output still coming after the program's end is a child of it that
    // holds the terminal; the bridge ends when that is quiet too.
    if (process_->output_closed() || Clock::now() - last_output_ >= config_.answer_quiet)
        return true;
    wake_at_ = last_output_ + config_.answer_quiet;
    return false;
}

bool BridgeSession::pump() {
    const Clock::time_point start = Clock::now();
    size_t total = take_output();
    // Answers to the program's questions (where is the cursor, what
    // terminal is this) go back at once.
    std::string answers = terminal_.take_input();
    if (!answers.empty()) process_->write(answers);
    if (total == 0) return false;
    last_output_ = Clock::now();
    if (flood_limit_reached_) flooding_ = true;
    // The time goes by before the screen shows the output, as it would
    // while a program printed it: the PC never looks quiet for longer than
    // the bridge takes between two looks at the program.
    spend_on_the_pc(last_output_ - start);
    mirror();
    return true;
}

void BridgeSession::spend_on_the_pc(Clock::duration spent) {
    // A host that sleeps keeps the PC's time to the real clock itself, and
    // the keyboard's status call after this is its idle point.
    if (machine_.idle_handler_sleeps_on_host()) return;
    // Under any other host the PC's time would move one quantum a read
    // (the status call's idle point) however long the read took: a program
    // that streams would hold the PC's time nearly still. The time spent
    // goes by on the PC too, an idle point a quantum, as a real program's
    // work takes time.
    const pc::Clocks until =
        machine_.now() + static_cast<pc::Clocks>(spent / kQuantum + 1) * pc::Machine::kIdleQuantum;
    // An event due now is taken without time moving; each quantum at most
    // twice, so the loop ends whatever the machine does.
    for (auto idles = 2 * (spent / kQuantum + 1); idles > 0 && machine_.now() < until; --idles)
        machine_.idle();
}

size_t BridgeSession::take_output() {
    // The terminal library takes all that is waiting before the PC's
    // screen is brought up to date: a flood costs about what its last
    // screen costs, not a mirror of every screenful it scrolled through.
    std::array<char, 16 * 1024> piece;
    // What came in many reads is fed together: a run of lines costs the
    // terminal library less in one piece (see TerminalScreen::feed).
    std::string output;
    size_t total = 0;
    const Clock::time_point start = Clock::now();
    flood_limit_reached_ = false;
    for (;;) {
        size_t count = process_->read(piece);
        // An answer often comes in a few writes (a line cleared, then drawn):
        // what follows within a moment is part of it.
        if (count == 0 && total > 0 && Clock::now() - start < kLongestFlood &&
            process_->wait_for_output(kAnswerPiece))
            count = process_->read(piece);
        if (count == 0) break;
        output.append(piece.data(), count);
        total += count;
        if (output.size() < kBytesBetweenKeyChecks) continue;
        terminal_.feed(output);
        output.clear();
        if (key_waiting()) break;
        if (Clock::now() - start >= kLongestFlood) {
            flood_limit_reached_ = true;
            break;
        }
    }
    terminal_.feed(output);
    return total;
}

Yield BridgeSession::yield_to_program() {
    // The BIOS's buffer itself, not the keyboard service: a screen reader's
    // service would act on the keys (read what is pending) in the middle of
    // the screen.
    const pc::Memory& memory = machine_.memory;
    if (pc::bios::read16(memory, pc::bios::kKeyboardHead) !=
        pc::bios::read16(memory, pc::bios::kKeyboardTail))
        return Yield::kUnheard;
    if (!ended_ && process_->wait_for_output(std::chrono::nanoseconds{0})) return Yield::kLater;
    return Yield::kGoOn;
}

void BridgeSession::end_flood() {
    flooding_ = false;
    if (review_.active()) return;
    Presenting presenting(presenting_);
    std::vector<PcCell> wanted = wanted_screen();
    terminal_.take_writes();
    mirror_.present(wanted, terminal_.cursor(), terminal_.cursor_visible(),
                    terminal_.take_scrolls(), std::nullopt, TerminalWrites{{}, true});
}

void BridgeSession::mirror() {
    Presenting presenting(presenting_);
    if (flooding_) mirror_.next_unheard();
    std::vector<PcCell> wanted = wanted_screen();
    if (review_.active()) {
        // The history is read from its top row; the program's moves and
        // cursor are the live screen's. Each page is new, written whole.
        terminal_.take_scrolls();
        terminal_.take_writes();
        mirror_.present(wanted, {0, 0}, true, {}, std::nullopt, TerminalWrites{{}, true});
        return;
    }
    const std::vector<TerminalScroll> scrolls = terminal_.take_scrolls();
    const TerminalWrites writes = terminal_.take_writes();
    const TerminalPosition program_cursor = terminal_.cursor();
    TerminalPosition cursor = program_cursor;
    std::optional<CellRun> bar;
    if (track_highlight_ && screen_at_key_) {
        // Rows the program moved (a pager's lines, a list scrolled whole)
        // moved their colours with them: that is no bar's move.
        for (const TerminalScroll& scroll : scrolls)
            *screen_at_key_ = moved_screen(*screen_at_key_, scroll, kColumns);
        bar = moved_highlight(*screen_at_key_, wanted, kRows, kColumns);
        // Up or Down in a pager: the line it scrolled in is read, not its
        // status line (whose colours are no bar), for as long as its cursor
        // stays there.
        if (line_key_ && terminal_.cursor_visible() && program_cursor.row == cursor_at_key_.row &&
            (!bar || bar->row == program_cursor.row)) {
            if (std::optional<int> row =
                    line_scrolled_in(scrolls, writes, program_cursor.row, kRows, kColumns))
                line_in_ = TerminalPosition{*row, 0};
            if (line_in_) bar.reset();
        }
        cursor = line_in_ ? *line_in_
                          : tracked_cursor(bar, wanted, kColumns, program_cursor,
                                           terminal_.cursor_visible(), cursor_at_key_);
    }
    // The bar is heard first only where the cursor follows it, and not on a
    // new screen or the main one put back, which are heard in screen order.
    const bool bar_first = bar && cursor.row == bar->row && !writes.cleared && !writes.restored;
    // After the screen that answered the last key (or the first screen),
    // what the program draws is of its own accord.
    if (answered_) mirror_.next_redraw();
    mirror_.present(wanted, cursor, terminal_.cursor_visible(), scrolls,
                    bar_first ? bar : std::nullopt, writes, typed_);
    if (mirror_.complete()) answered_ = true;
    typed_.reset();
    // Rung after the screen it came with; not for a flood's screens.
    if (terminal_.take_bell() && !flooding_) video_->bell();
}

void BridgeSession::wait_for_answer() {
    const Clock::time_point start = Clock::now();
    bool answered = false;
    for (;;) {
        if (pump()) answered = true;
        // With a key typed ahead (a paste) the answer's start is enough:
        // keys go at the rate the program answers them, each answer on the
        // screen before the next key.
        if (answered && key_waiting()) return;
        Clock::time_point now = Clock::now();
        if (answered && now - last_output_ >= config_.answer_quiet) break;
        if (now - start >= config_.answer_cap) break;
        if (process_->output_closed()) break;
        wake_at_ = start + config_.answer_cap;
        if (answered) wake_at_ = std::min(*wake_at_, last_output_ + config_.answer_quiet);
        wait_a_moment();
    }
    wake_at_.reset();
}

void BridgeSession::wait_a_moment() {
    // A busy wait of the PC's: time moves on, the host gets its turn, and
    // the real time it takes is spent waiting for the program.
    if (!machine_.idle_handler_sleeps_on_host()) process_->wait_for_output(kQuantum);
    machine_.idle();
}

void BridgeSession::add_wakes(pc::HostWake& wake) const {
    // Inside a video call (a screen reader waiting for its synthesizer) the
    // bridge reads nothing until the call returns: the program's output is
    // no reason to wake, and the machine's own events end the wait.
    if (presenting_) return;
    for (int fd : {process_->output_descriptor(), process_->exit_descriptor()})
        if (fd >= 0) wake.descriptors.push_back(fd);
    if (wake_at_) wake.at(*wake_at_);
    if (flooding_) wake.at(last_output_ + kFloodRest);
    if (process_->input_waiting()) wake.at(Clock::now() + kInputRetry);
}

std::vector<PcCell> BridgeSession::wanted_screen() const {
    std::vector<PcCell> screen(static_cast<size_t>(kRows * kColumns));
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            TerminalCell cell = shown_cell(row, column);
            const PcForm form = stand_ins_.pc_form(cell.character);
            const size_t at = static_cast<size_t>(row * kColumns + column);
            screen[at] = {form[0], pc_attribute(cell)};
            // A wide character's right half shows the rest of its form.
            if (cell.wide && column + 1 < kColumns) {
                ++column;
                screen[at + 1] = {form[1], pc_attribute(shown_cell(row, column))};
            }
        }
    }
    return screen;
}

TerminalCell BridgeSession::shown_cell(int row, int column) const {
    if (!review_.active()) return terminal_.cell(row, column);
    const int history = terminal_.history_lines();
    const int line = review_.line_in_row(row, history);
    return line < history ? terminal_.history_cell(line, column)
                          : terminal_.cell(line - history, column);
}

bool BridgeSession::copy_key(pc::KeyWord key) {
    if (key >> 8 != kCtrlF12 || !config_.copy_line) return false;
    config_.copy_line(line_in_row(copy_row_));
    return true;
}

std::u32string BridgeSession::line_in_row(int row) const {
    row = std::clamp(row, 0, kRows - 1);
    std::u32string line;
    for (int column = 0; column < kColumns; ++column) {
        uint8_t code = mirror_.shown()[static_cast<size_t>(row * kColumns + column)].character;
        line += code >= 0x20 && code < 0x7F ? char32_t{code} : pc::unicode_from_cp437(code);
    }
    line.erase(line.find_last_not_of(U' ') + 1);
    return line;
}

bool BridgeSession::program_waits_for_input() {
    // A host that sleeps on the program's terminal keeps the PC to real
    // time and makes nothing of the kind of wait: it is not asked for it.
    if (machine_.idle_handler_sleeps_on_host()) return true;
    // The host is asked a few times a millisecond at most.
    const Clock::time_point now = Clock::now();
    if (now - program_asked_ >= kProgramAskInterval) {
        program_asked_ = now;
        if (!process_->waits_for_input()) waiting_since_.reset();
        else if (!waiting_since_) waiting_since_ = now;
    }
    // What it wrote just before it began to wait reaches the terminal a
    // moment later: it has waited, with nothing more to show, as long as
    // an answer's end is waited for.
    return waiting_since_ && now - std::max(*waiting_since_, last_output_) >= config_.answer_quiet;
}

bool BridgeSession::key_waiting_for_program(bool program_waits) {
    // Between the program's answers the bridge waits for the user's keys,
    // once the program itself waits for them: not while it still works, or
    // sleeps before it answers.
    if (!program_waits) return key_waiting();
    pc::Machine::KeyWait waiting(machine_);
    return key_waiting();
}

bool BridgeSession::key_waiting() {
    return peek_key().has_value();
}

std::optional<pc::KeyWord> BridgeSession::peek_key() {
    const pc::Registers saved = machine_.cpu.regs;
    machine_.cpu.regs.ax = word(pc::keyboard_service::kStatusEnhanced, 0);
    machine_.cpu.interrupt(pc::kKeyboardService);
    std::optional<pc::KeyWord> key;
    if (!machine_.cpu.regs.test(pc::flag::kZero)) key = machine_.cpu.regs.ax;
    machine_.cpu.regs = saved;
    return key;
}

pc::KeyWord BridgeSession::read_key() {
    // While the screen reader's review cursor is active the hardware cursor
    // shows it, until an ordinary key is read: the keyboard hook then gives
    // the cursor back to the program. The copy key's row is taken before.
    if (std::optional<pc::KeyWord> next = peek_key(); next && *next >> 8 == kCtrlF12)
        copy_row_ = video_->hardware_cursor_row();
    const pc::Registers saved = machine_.cpu.regs;
    machine_.cpu.regs.ax = word(pc::keyboard_service::kReadEnhanced, 0);
    machine_.cpu.interrupt(pc::kKeyboardService);
    pc::KeyWord key = machine_.cpu.regs.ax;
    machine_.cpu.regs = saved;
    return key;
}

}  // namespace apps::bridge

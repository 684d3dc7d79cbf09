#include "tests/soak/keyboard_soak.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "controller/core/speech_controller.h"
#include "controller/commands/command_numbers.h"
#include "controller/keyboard/command_table.h"
#include "controller/keyboard/macros.h"
#include "dos/dos.h"
#include "host/programs.h"
#include "host/scenario/temporary_drive.h"
#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "synth/synthesizer.h"
#include "tests/soak/invariants.h"
#include "tests/soak/key_mix.h"
#include "tests/soak/soak_programs.h"

namespace soak {

namespace {

namespace bios = pc::bios;

constexpr uint8_t kCommandMarker = 0xFF;

constexpr size_t kRecentActions = 24;
// Virtual time, in ticks: for the system to come up, for the program to
// wait for a key again before the next action is typed anyway, and without
// any wait for a key or any key taken before the machine counts as hung.
constexpr long kBootTicks = 18L * 120;
constexpr long kSettleTicks = 18L * 30;
constexpr long kHangTicks = 18L * 300;
// Actions without a single key reaching the application, help mode aside
// (where no key does, and a macro on its own key can keep it on).
constexpr uint64_t kStarvedActions = 20000;
// The synthesizer's logs are emptied this often (actions).
constexpr uint64_t kForgetEvery = 512;

constexpr pc::Clocks ticks(long count) {
    return static_cast<pc::Clocks>(count) * pc::kClocksPerTick;
}

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Soak : public pc::IdleHandler {
public:
    Soak(const SoakOptions& options, std::ostream& report)
        : options_(options), report_(report), mix_(options.seed) {
        dos_.emplace(machine_, drive_.root());
        host::install_programs(*dos_);
        dos_->programs().add("DECTLK", [this] {
            auto program = std::make_unique<controller::SpeechController>();
            controller_ = program.get();
            return program;
        });
        dos_->programs().add("SOAKTAP", [this] {
            return std::make_unique<KeyTap>("soak INT 16h below",
                                            [this](pc::KeyWord key) { handed_on(key); });
        });
        dos_->programs().add("SOAKEDIT", [this] {
            return std::make_unique<EditLoop>(
                [this](pc::KeyWord key) { received(key); },
                [this](uint8_t function) { app_function_ = function; }, result_.edit_runs);
        });
        dos::install_stubs(drive_.root(),
                           {{"SOAKTAP.COM", "SOAKTAP"}, {"SOAKEDIT.COM", "SOAKEDIT"}});
        std::ofstream(drive_.root() / "AUTOEXEC.BAT", std::ios::binary)
            << "@ECHO OFF\r\nSOAKTAP\r\nYARO DECTLK\r\nCLOCK\r\nSOAKEDIT\r\n";
        // The synthesizer on the PC's own board: its line runs fast, so that
        // speech takes little of the soak's time.
        machine_.com(1).set_speedup(pc::kFastLineSpeedup);
        machine_.set_idle_handler(this);
    }

    ~Soak() override { machine_.set_idle_handler(nullptr); }

    SoakResult run() {
        try {
            machine_.run([this] { dos_->boot(); });
            if (!finished_) failure("the system stopped by itself");
        } catch (const Failure& broke) {
            report_failure(broke.what());
        } catch (const pc::MachineFault& fault) {
            report_failure(std::string("machine fault: ") + fault.what());
        } catch (const std::exception& error) {
            report_failure(std::string("the run stopped: ") + error.what());
        }
        result_.virtual_seconds = pc::to_ticks(machine_.now()) / 18.2065;
        result_.keys_delivered = ledger_.delivered();
        return result_;
    }

    void on_idle(pc::Machine& machine) override {
        try {
            idle_point(machine);
        } catch (const Failure& broke) {
            report_failure(broke.what());
            throw pc::MachineStop();
        }
    }

private:
    controller::Resident* resident() const {
        return controller_ != nullptr ? controller_->resident() : nullptr;
    }

    bool paused() const {
        return (bios::read8(machine_.memory, bios::kHeldFlags) & bios::held::kPause) != 0;
    }

    [[noreturn]] void failure(const std::string& what) { throw Failure(what); }

    void expect(const Problem& problem) {
        if (problem) failure(*problem);
    }

    void report_failure(const std::string& what) {
        // The stop a failure makes is not a failure of its own.
        if (result_.failures > 0) return;
        ++result_.failures;
        report_ << "keyboard soak: FAILED at event " << result_.events << " (action "
                << result_.actions << "), seed " << options_.seed << ", "
                << pc::to_ticks(machine_.now()) << " ticks in: " << what << "\n";
        report_ << "  the last actions, oldest first:\n";
        for (const std::string& action : recent_) report_ << "    " << action << "\n";
        report_ << "  " << state() << "\n";
        const auto& said = synth_.utterances().pending();
        report_ << "  the last things said:";
        for (size_t i = said.size() > 12 ? said.size() - 12 : 0; i < said.size(); ++i)
            report_ << " \"" << said[i].text << "\"";
        report_ << "\n  the screen:\n";
        for (int row = 0; row < 25; ++row) {
            std::string line;
            for (int column = 0; column < 80; ++column) {
                const uint8_t c = machine_.memory.read8(pc::linear(
                    machine_.video_segment(), static_cast<uint16_t>((row * 80 + column) * 2)));
                line.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.');
            }
            report_ << "    |" << line.substr(0, line.find_last_not_of(' ') + 1) << "\n";
        }
    }

    // What a reader of the failure needs of the controller and the BIOS.
    std::string state() const {
        const pc::Memory& memory = machine_.memory;
        char text[400];
        std::snprintf(text, sizeof text,
                      "BIOS shift flags %02X, buffer head %02X tail %02X%s; ",
                      bios::read8(memory, bios::kShiftFlags),
                      bios::read16(memory, bios::kKeyboardHead),
                      bios::read16(memory, bios::kKeyboardTail), paused() ? ", paused" : "");
        std::string out = text;
        const controller::Resident* r = resident();
        if (r == nullptr) return out + "no controller";
        const controller::KeyboardState& k = r->keyboard;
        std::snprintf(
            text, sizeof text,
            "controller: menu %d, box %d, help mode %d, quiet mode %d, speech %d, "
            "YARO key held %d, shift state %02X (Shift down %d), home row %d, keypad layer %d, "
            "pass through %d, menu request %d, macro playback %d playing %d feed paused %d, "
            "definition waiting %d capture %d recording %d, route %d",
            r->menu_session.open != 0, r->menus.box_drawn != 0, r->modes.help_mode_flag != 0,
            r->modes.no_interrupt_mode != 0, r->synth.speech_on != 0, k.yaro_key_held != 0,
            k.shift_state, k.shift_down, k.home_row_layer != 0, k.keypad_layer != 0,
            k.pass_through != 0, r->idle.menu_request != 0, r->macros.playback,
            r->macros.playing != 0, r->macros.feed_paused != 0, r->macros.waiting != 0,
            r->macros.capture != 0, r->macros.recording != 0, r->route.route_active != 0);
        out += text;
        const controller::RouteState& route = r->route;
        std::snprintf(text, sizeof text,
                      "; route kind %d to %d,%d best %u polls %d audible %d, last step tick %u",
                      route.route_kind, route.route_target_row, route.route_target_column,
                      route.route_best_distance, route.route_polls, route.route_audible != 0,
                      static_cast<unsigned>(r->route.last_route_step));
        return out + text;
    }

    // ---- the two taps ----------------------------------------------------

    // A key the controller took from the BIOS while the application asked
    // for one (a status call only looks): the application's, unless it is
    // one of the controller's own command tokens, or an ordinary key that
    // help mode names instead. A token without a handler is the
    // application's in help mode too.
    void handed_on(pc::KeyWord key) {
        last_progress_ = machine_.now();
        if (app_function_ != pc::keyboard_service::kRead &&
            app_function_ != pc::keyboard_service::kReadEnhanced)
            return;
        controller::Resident* r = resident();
        const bool token = pc::key_character(key) == kCommandMarker;
        const bool command = token && controller::command_handler(pc::key_scan(key)) != nullptr;
        const bool help_mode = r != nullptr && r->modes.help_mode_flag != 0;
        if (command || (help_mode && !token)) return;
        ledger_.handed_on(key);
    }

    void received(pc::KeyWord key) {
        if (Problem problem = ledger_.received(key)) {
            last_problem_ = std::move(problem);
            return;
        }
        starved_actions_ = 0;
    }

    // ---- the idle point ----------------------------------------------------

    void idle_point(pc::Machine& machine) {
        // A tap runs inside the machine; its finding surfaces here.
        if (last_problem_) failure(*std::exchange(last_problem_, std::nullopt));
        expect(check_keyboard_buffer(machine.memory));
        const bool key_wait = machine.idle_reason() == pc::IdleReason::kKeyWait;
        // Progress: a wait for a key, or (handed_on) a key the controller
        // took from the BIOS. Busy speaking, it may take the keys typed ahead
        // one by one for a long time without ever waiting.
        if (key_wait) last_progress_ = machine.now();
        if (!started_) {
            if (key_wait && ready()) {
                start();
            } else {
                if (machine.now() > ticks(kBootTicks))
                    failure("EDIT was not waiting for a key within " + std::to_string(kBootTicks) +
                            " ticks of power on");
                return;
            }
        }
        if (machine.now() - last_progress_ > ticks(kHangTicks))
            failure("for " + std::to_string(kHangTicks) +
                    " ticks nothing has waited for a key or taken one");
        if (key_wait && !paused()) check_key_wait();
        feed();
    }

    bool ready() const {
        controller::Resident* r = resident();
        return r != nullptr && result_.edit_runs > 0 && !r->menu_session.open;
    }

    void start() {
        started_ = true;
        const ChainWalk walk = walk_memory_chain(machine_.memory, dos_->first_mcb());
        expect(walk.problem);
        chain_at_start_ = walk.blocks;
        const controller::StartupState& startup = resident()->startup;
        hooks_ = {{"INT 09h", startup.keyboard_hardware_block, 0},
                  {"INT 10h", startup.video_block, 0},
                  {"INT 16h", startup.keyboard_service_block, 1},
                  {"INT 28h", startup.idle_block, 0},
                  {"service interrupt", startup.service_block, 0}};
    }

    // The application, or a menu, waits for a key: the only hook entered is
    // the keyboard service the application called (and in a menu the idle
    // interrupt the menu runs in); every ordinary key the controller took
    // has been handed over; memory is as it was at the start.
    void check_key_wait() {
        ++result_.key_waits_checked;
        const bool menu = resident()->menu_session.open != 0;
        hooks_[3].expected = menu ? 1 : 0;
        expect(check_hook_levels(machine_.memory, hooks_));
        expect(ledger_.all_received());
        check_quiet_mode();
        check_tables();
        if (menu) return;
        const ChainWalk walk = walk_memory_chain(machine_.memory, dos_->first_mcb());
        expect(walk.problem);
        if (walk.blocks != chain_at_start_)
            failure("the memory chain changed while EDIT waits for a key: at the start " +
                    describe(chain_at_start_) + "; now " + describe(walk.blocks));
        if (!dos_->chain_valid()) failure("DOS finds its memory chain broken");
    }

    // Quiet mode (every typed key refused) lasts while a macro plays: until
    // its last key, quiet off, has been read and run.
    void check_quiet_mode() {
        const controller::Resident& r = *resident();
        if (!r.modes.no_interrupt_mode || r.macros.playback >= 0 || r.macros.playing) return;
        const pc::Memory& memory = machine_.memory;
        const uint16_t tail = bios::read16(memory, bios::kKeyboardTail);
        for (uint16_t at = bios::read16(memory, bios::kKeyboardHead); at != tail;
             at = at + 2 == bios::kKeyboardBufferEnd ? bios::kKeyboardBuffer : at + 2)
            if (bios::read16(memory, at) ==
                pc::key_word(controller::command::kQuietOff, kCommandMarker))
                return;
        failure("quiet mode is on with no macro playing and no quiet off to come");
    }

    // Canaries for a write gone astray inside the controller's data: the
    // key map never changes, and the macro index names only slots in use.
    void check_tables() {
        const controller::Resident& r = *resident();
        if (r.key_map != controller::kDefaultKeyMap)
            failure("the controller's key map has changed");
        const uint8_t count = r.settings.general.macro_count;
        for (size_t cell = 0; cell < r.macros.index.size(); ++cell)
            if (r.macros.index[cell] > count)
                failure("the macro index names slot " + std::to_string(r.macros.index[cell]) +
                        " for cell " + std::to_string(cell) + " with " + std::to_string(count) +
                        " macros");
    }

    // The program waits for a key with nothing left to read or to send.
    bool settled() const {
        return machine_.idle_reason() == pc::IdleReason::kKeyWait && machine_.keyboard.idle() &&
               bios::read16(machine_.memory, bios::kKeyboardHead) ==
                   bios::read16(machine_.memory, bios::kKeyboardTail);
    }

    void feed() {
        pc::Machine& machine = machine_;
        const pc::Clocks now = machine.now();
        if (!steps_.empty()) {
            const Step& step = steps_.front();
            if (step.kind == Step::Kind::kWait) {
                if (!step_until_) step_until_ = now + ticks(step.ticks);
                if (now < *step_until_) return;
                step_until_.reset();
            } else {
                // One byte sequence at a time, as a keyboard sends them.
                if (!machine.keyboard.idle()) return;
                if (step.kind == Step::Kind::kPress)
                    machine.keyboard.press(step.key);
                else
                    machine.keyboard.release(step.key);
                ++result_.events;
            }
            steps_.pop_front();
            if (steps_.empty()) action_ended_ = now;
            return;
        }
        if (settle_) {
            if (!settled() && now - action_ended_ < ticks(kSettleTicks)) return;
        } else if (now < action_ended_ + ticks(gap_ticks_)) {
            return;
        }
        if (result_.events >= options_.events) {
            finish();
            return;
        }
        next_action();
    }

    void next_action() {
        controller::Resident& r = *resident();
        const bool menu = r.menu_session.open != 0;
        if (menu && !in_menu_) ++result_.menus_opened;
        actions_in_menu_ = menu ? actions_in_menu_ + 1 : 0;
        in_menu_ = menu;
        Situation situation{menu,
                            actions_in_menu_,
                            r.modes.help_mode_flag != 0,
                            controller::macro_definition_active(r),
                            r.keyboard.home_row_layer != 0,
                            r.keyboard.keypad_layer != 0,
                            help_key_is_macro(r)};
        Action action = mix_.next(situation);
        ++result_.actions;
        if (result_.events >= options_.trace_from) trace(action);
        if (result_.actions % kForgetEvery == 0) synth_.forget();
        if (!situation.help_mode) ++starved_actions_;
        if (starved_actions_ > kStarvedActions)
            failure("no key has reached the application in " + std::to_string(kStarvedActions) +
                    " actions");
        recent_.push_back("event " + std::to_string(result_.events) + ": " + action.name +
                          (action.settle_after ? "" : " (typed ahead)"));
        if (recent_.size() > kRecentActions) recent_.pop_front();
        steps_.assign(action.steps.begin(), action.steps.end());
        settle_ = action.settle_after;
        gap_ticks_ = action.gap_ticks;
    }

    void trace(const Action& action) {
        report_ << "  said:";
        for (const synth::Utterance& said : synth_.utterances().pending())
            report_ << " \"" << said.text << "\"";
        synth_.utterances().clear();
        report_ << "\n  " << state() << "\nevent " << result_.events << ": " << action.name
                << (action.settle_after ? "" : " (typed ahead)") << "\n";
    }

    static bool help_key_is_macro(controller::Resident& r) {
        return r.settings.general.macros_enabled &&
               controller::macro_defined_for(
                   r, controller::keymap_cell_index(pc::scan_code::k1, controller::kColumnYaro));
    }

    // The last events sent: out of any menu, then once everything has been
    // read, the last checks and the end.
    void finish() {
        controller::Resident& r = *resident();
        if (!settled()) {
            if (machine_.now() - action_ended_ > ticks(kSettleTicks))
                failure("the machine did not settle after the last event");
            return;
        }
        // Help mode stays when a macro sits on its key (that key is swallowed
        // in help mode); anything else is left.
        const bool leave_help = r.modes.help_mode_flag && !help_key_is_macro(r);
        if (r.menu_session.open || leave_help) {
            if (++closing_actions_ > 64)
                failure(r.menu_session.open ? "the menu did not close at the end"
                                         : "help mode did not end at the end");
            Action action = r.menu_session.open ? leave_menu(closing_actions_) : leave_help_mode();
            action.name += " at the end";
            recent_.push_back(action.name);
            if (recent_.size() > kRecentActions) recent_.pop_front();
            steps_.assign(action.steps.begin(), action.steps.end());
            settle_ = true;
            return;
        }
        check_key_wait();
        finished_ = true;
        throw pc::MachineStop();
    }

    SoakOptions options_;
    std::ostream& report_;
    host::TemporaryDrive drive_;
    pc::Machine machine_;
    synth::Synthesizer synth_{machine_, 1};
    std::optional<dos::Dos> dos_;
    controller::SpeechController* controller_ = nullptr;

    KeyMix mix_;
    KeyLedger ledger_;
    std::optional<std::string> last_problem_;
    uint8_t app_function_ = 0xFF;  // of the application's INT 16h call under way
    std::vector<HookLevel> hooks_;
    std::vector<ChainBlock> chain_at_start_;

    bool started_ = false;
    bool finished_ = false;
    std::deque<Step> steps_;
    std::optional<pc::Clocks> step_until_;
    bool settle_ = true;
    int gap_ticks_ = 0;
    pc::Clocks action_ended_ = 0;
    pc::Clocks last_progress_ = 0;
    bool in_menu_ = false;
    long actions_in_menu_ = 0;
    uint64_t starved_actions_ = 0;
    int closing_actions_ = 0;
    std::deque<std::string> recent_;
    SoakResult result_;
};

}  // namespace

SoakResult run_keyboard_soak(const SoakOptions& options, std::ostream& report) {
    return Soak(options, report).run();
}

}  // namespace soak

#pragma once
// A scenario file, parsed: one action a line, each with the line it came
// from. Strings are already code page 437 bytes; keys are already scan codes.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/scenario/pattern.h"
#include "pc/keyboard_controller.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "synth/synthesizer.h"

namespace host {

// Keys pressed in order and released in the opposite order.
using KeyChord = std::vector<pc::KeyCode>;

struct MachineSetup {
    pc::MachineOptions machine;
    int synth_port = 1;  // COM1 or COM2
    std::size_t synth_buffer = 256;
    // The synthesizer's UART with the built-in synthesizer's fast crystal.
    bool fast_line = false;
    synth::SynthesizerFault synth_fault = synth::SynthesizerFault::kNone;
};

namespace action {

struct Machine {
    MachineSetup setup;
};
// Paths are full DOS paths on drive C: ("C:\\SUB\\FILE.TXT").
struct File {
    std::string path;
    std::string content;
};
struct Boot {};
struct Run {
    std::string line;
    std::vector<KeyChord> keys;  // the line's characters, then Enter
};
struct Press {
    std::vector<KeyChord> chords;
};
struct Type {
    std::string text;
    std::vector<KeyChord> keys;  // one chord a character, Shift first where needed
};
struct Hold {
    pc::KeyCode key;
};
struct Release {
    pc::KeyCode key;
};
struct Wait {
    uint32_t ticks = 0;
};
struct Screen {
    int row = 0;
    int col = 0;
    std::string text;
    std::optional<uint8_t> attribute;
};
struct Cls {};
struct Forget {};
struct Echo {
    std::string text;
};

struct ExpectSay {
    std::string text;
    std::optional<int> volume;
    std::optional<int> pitch;
};
struct ExpectSayMatches {
    Pattern pattern;
};
struct ExpectNothing {};
struct ExpectBeep {
    uint32_t hz = 0;
    uint32_t ticks = 0;
};
struct ExpectNoBeep {};
struct ExpectSent {
    std::string bytes;
};
struct ExpectConsole {
    enum class Form { kExactly, kMatches, kContains, kLacks };
    Form form = Form::kExactly;
    std::string text;                // kExactly, kContains, kLacks
    std::optional<Pattern> pattern;  // kMatches
};
struct ExpectErrorlevel {
    int code = 0;
};
struct ExpectLine {
    int port = 1;  // COM1 to COM4
    pc::LineSettings line;
};
struct ExpectScreen {
    int row = 0;
    int col = 0;
    std::string text;
};
struct ExpectCursor {
    int row = 0;
    int col = 0;
};
struct ExpectFile {
    std::string path;
    std::string content;
};
struct ExpectNoFile {
    std::string path;
};
struct ExpectSize {
    std::string path;
    uint64_t size = 0;
};
struct ExpectPrompt {};

}  // namespace action

using Action =
    std::variant<action::Machine, action::File, action::Boot, action::Run, action::Press,
                 action::Type, action::Hold, action::Release, action::Wait, action::Screen,
                 action::Cls, action::Forget, action::Echo, action::ExpectSay,
                 action::ExpectSayMatches, action::ExpectNothing, action::ExpectBeep,
                 action::ExpectNoBeep,
                 action::ExpectSent, action::ExpectConsole, action::ExpectErrorlevel,
                 action::ExpectLine, action::ExpectScreen, action::ExpectCursor, action::ExpectFile,
                 action::ExpectNoFile, action::ExpectSize, action::ExpectPrompt>;

struct Step {
    int line = 0;
    Action action;
};

struct ParseError {
    int line = 0;
    std::string message;
};

struct Scenario {
    MachineSetup setup;  // from the `machine` line, or the defaults
    std::vector<Step> steps;
    std::vector<ParseError> errors;
};

// Whether the action needs the machine powered on (and so implies `boot`).
bool needs_machine(const Action& action);

// The screen the runner writes and reads: 80 x 25 text.
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

}  // namespace host

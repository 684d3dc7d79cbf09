// COMMAND.COM's batch files: lines run one by one with %0-%9 and
// %NAME% replaced, echoed with the prompt while ECHO is on, and the commands
// that only make sense in them (IF, GOTO, SHIFT, CALL, PAUSE).

#include <cctype>
#include <cstdlib>

#include "dos/shell.h"

namespace dos {

namespace {
// Batch files run from memory: start_batch reads a whole file into lines, collects its arguments
// and puts both on the batches_ stack, whose top is the file now running. A call of run_batch_line
// takes one line from the top, substitutes parameters and variables and hands the text to execute,
// so the stack must not be empty then. GOTO moves the top entry's next index, SHIFT drops its
// first argument, and CALL leads to another entry above it. The ECHO state saved when the first
// file starts comes back when the last one is popped.
constexpr char kEndOfFile = 0x1A;
constexpr size_t kLabelChars = 8;
constexpr size_t kBatchReadBytes = 512;
constexpr size_t kArgumentSlots = 10;
constexpr size_t kCallDepth = 1000;

// Start_batch keeps label lines as text, and GOTO reduces both sides to this form: first word,
// upper case, cut to 8 characters. ":longlabel1" and ":LongLabel2" both become "LONGLABE" and so
// count as the same label.
std::string label_of(std::string_view text) {
    std::string label = shell::upper(shell::trim(text));
    size_t end = label.find_first_of(" \t");
    if (end != std::string::npos) label.resize(end);
    return label.substr(0, kLabelChars);
}
}  // namespace

void Shell::start_batch(const std::string& path, const std::string& invocation, const std::string& tail, bool called) {
    // Each CALL keeps the calling batch file's state, as DOS keeps it in a
    // block of memory; a batch file that calls itself without end runs out.
    if (called && batches_.size() >= kCallDepth) {
        report("Insufficient memory");
        return end_batches();
    }
    // The file is read to its end and closed before a line runs, so no handle stays open while its
    // commands work and later changes to the file do not reach this run.
    Result file = rt_->open(path, Access::kRead);
    if (!file.ok()) return report("Batch file missing");
    std::string content;
    std::vector<uint8_t> buffer(kBatchReadBytes);
    for (;;) {
        Result got = rt_->read(static_cast<uint16_t>(file.value), buffer);
        if (!got.ok() || got.value == 0) break;
        content.append(buffer.begin(), buffer.begin() + got.value);
    }
    rt_->close(static_cast<uint16_t>(file.value));
    // Text from the first 1Ah on is dropped; without one, find gives npos and substr keeps
    // everything.
    content = content.substr(0, content.find(kEndOfFile));

    Batch batch;
    batch.path = path;
    std::string line;
    for (char c : content) {
        if (c == '\n') {
            batch.lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    // A last line without a line feed still counts.
    if (!line.empty()) batch.lines.push_back(line);
    batch.arguments.push_back(invocation);
    for (const std::string& word : shell::words(tail)) batch.arguments.push_back(word);

    // Saved for the outermost file only. A nested file started after ECHO OFF would otherwise
    // overwrite the state that the prompt must get back.
    if (batches_.empty()) echo_before_batch_ = echo_;
    // Without CALL a batch file that runs another one ends there.
    if (!called && !batches_.empty()) batches_.back() = std::move(batch);
    else batches_.push_back(std::move(batch));
}

void Shell::run_batch_line() {
    // Between lines DOS looks at the keyboard, so Ctrl+C stops even a batch
    // file that never waits (and the machine idles there while it looks).
    rt_->key_waiting();
    if (break_pending_ && terminate_batch()) return end_batches();
    Batch& batch = batches_.back();
    // A finished file is popped on the call after its last line, not with it. That last line can
    // therefore still use its arguments, GOTO back, or be replaced by another batch file.
    if (batch.next >= batch.lines.size()) {
        batches_.pop_back();
        if (batches_.empty()) echo_ = echo_before_batch_;
        return;
    }
    // The index moves on before the line runs: GOTO can then overwrite it, and a called file
    // returns to the following line. The batch reference must not be used after execute, which may
    // change the stack.
    std::string line = shell::trim(batch.lines[batch.next++]);
    if (line.empty() || line[0] == ':') return;
    bool quiet = line[0] == '@';
    if (quiet) line = shell::trim(line.substr(1));
    // Substitution comes before both echo and execution, so the screen shows the expanded text and
    // IF or GOTO can take their operands from parameters.
    std::string text = substitute(line, batch);
    if (echo_ && !quiet) rt_->print(std::string("\n").append(prompt_text()).append(text).append("\n"));
    execute(text);
}

bool Shell::terminate_batch() {
    break_pending_ = false;
    rt_->print("Terminate batch job (Y/N)? ");
    for (;;) {
        uint8_t key = rt_->read_key();
        // A zero byte announces an extended key, and the scan code follows in a second read. It
        // has to be thrown away, since it can equal a letter: Shift+F6 gives 59h, the code of 'Y'.
        if (key == 0) {
            rt_->read_key();
            continue;
        }
        char answer = static_cast<char>(std::toupper(key));
        if (answer != 'Y' && answer != 'N') continue;
        rt_->print(std::string(1, static_cast<char>(key)) + "\n");
        return answer == 'Y';
    }
}

void Shell::end_batches() {
    batches_.clear();
    echo_ = echo_before_batch_;
}

// Inserted values are not scanned again. With %1 as "A.TXT" and no %2, "COPY %1 %2" becomes "COPY
// A.TXT " because a missing parameter yields nothing; "100%%" becomes "100%".
std::string Shell::substitute(const std::string& line, const Batch& batch) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            text.push_back(line[i]);
            continue;
        }
        if (i + 1 >= line.size()) break;
        char next = line[i + 1];
        if (next == '%') {
            text.push_back('%');
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(next))) {
            auto slot = static_cast<size_t>(next - '0');
            // Arguments past %9 stay in the list, where SHIFT can bring them into reach.
            if (slot < batch.arguments.size() && slot < kArgumentSlots) text += batch.arguments[slot];
            ++i;
        } else {
            size_t close = line.find('%', i + 1);
            // Without a closing percent sign only the sign itself is lost: "50% off" becomes "50
            // off".
            if (close == std::string::npos) continue;
            text += variable(line.substr(i + 1, close - i - 1));
            i = close;
        }
    }
    return text;
}

void Shell::cmd_if(const std::string& arguments, char) {
    std::string rest = shell::trim(arguments);
    // Cuts the first word off rest and leaves rest trimmed, so after the condition is parsed rest
    // holds just the command to run.
    auto take_word = [&]() {
        size_t end = rest.find_first_of(" \t");
        std::string word = rest.substr(0, end);
        rest = end == std::string::npos ? "" : shell::trim(rest.substr(end));
        return word;
    };
    bool negate = false;
    // The blank after NOT is part of the test, so that a comparison such as NOTE==NOTE is not
    // taken for a negation.
    if (shell::upper(rest.substr(0, 4)) == "NOT " || shell::upper(rest.substr(0, 4)) == "NOT\t") {
        negate = true;
        take_word();
    }
    bool condition = false;
    std::string keyword = shell::upper(rest.substr(0, rest.find_first_of(" \t")));
    if (keyword == "ERRORLEVEL") {
        take_word();
        std::string number = take_word();
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return report("Syntax error");
        // True for the given code and anything above it: with errorlevel_ 2, IF ERRORLEVEL 1
        // holds. Batch files therefore test the highest code first.
        condition = errorlevel_ >= std::atoi(number.c_str());
    } else if (keyword == "EXIST") {
        take_word();
        std::string name = take_word();
        if (name.empty()) return report("Syntax error");
        FindData found;
        condition = rt_->find_first(name, 0, found).ok();
    } else {
        // Quotes are ordinary characters here and case matters. IF "%1"=="" GOTO END without a
        // parameter arrives as ""=="" GOTO END: left and right are both two quotes, the condition
        // holds, and rest is GOTO END.
        size_t equals = rest.find("==");
        if (equals == std::string::npos) return report("Syntax error");
        std::string left = shell::trim(rest.substr(0, equals));
        rest = shell::trim(rest.substr(equals + 2));
        std::string right = take_word();
        condition = left == right;
    }
    if (rest.empty()) return report("Syntax error");
    if (condition != negate) execute(rest);
}

void Shell::cmd_goto(const std::string& arguments, char) {
    if (batches_.empty()) return;
    std::string wanted = label_of(arguments.size() > 0 && arguments[0] == ':' ? arguments.substr(1) : arguments);
    Batch& batch = batches_.back();
    // The search starts at the top of the file, so jumps go both ways and the first of two equal
    // labels wins.
    for (size_t i = 0; i < batch.lines.size(); ++i) {
        std::string line = shell::trim(batch.lines[i]);
        if (line.empty() || line[0] != ':') continue;
        if (label_of(line.substr(1)) == wanted) {
            batch.next = i + 1;
            return;
        }
    }
    // A missing label ends this batch file alone; a caller below it on the stack goes on with its
    // next line.
    report("Label not found");
    batches_.pop_back();
    if (batches_.empty()) echo_ = echo_before_batch_;
}

void Shell::cmd_shift(const std::string&, char) {
    if (batches_.empty() || batches_.back().arguments.empty()) return;
    // The first entry is %0, so %1 becomes %0, and an eleventh entry becomes %9.
    batches_.back().arguments.erase(batches_.back().arguments.begin());
}

// The true is the called flag, which in start_batch stacks the new file instead of replacing the
// running one.
void Shell::cmd_call(const std::string& arguments, char) { execute_command(arguments, true); }

void Shell::cmd_pause(const std::string&, char) {
    rt_->print("Press any key to continue . . .");
    // An extended key takes two reads; its scan code would otherwise be left for the next program
    // or prompt to read.
    if (rt_->read_key() == 0) rt_->read_key();
    rt_->print("\n");
}

}  // namespace dos

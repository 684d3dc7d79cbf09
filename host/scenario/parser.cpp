/*
 * Turns the text of a scenario into the steps a runner performs, collecting a message for each
 * line it cannot accept. A line is cut into tokens, a cursor walks over them, and the parse
 * functions build one action from what the cursor hands out. Inside that path an error is thrown
 * as a BadLine and becomes a plain result in parse_line, so a bad line costs only itself.
 * parse_scenario then applies the rules that need more than one line: the machine's setup comes
 * first and power on happens once. Strings end up as code page 437 bytes and typed text as key
 * chords while parsing, so a character no key types is reported before a machine exists.
 */
#include "host/scenario/parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

#include "dos/errors.h"
#include "dos/files.h"
#include "host/key_names.h"
#include "pc/cp437.h"

namespace host {

namespace {

// A line that cannot be parsed; caught once, in parse_line.
struct BadLine {
    // Shown to the user as it stands, after the line number, so it should read as a complete
    // phrase without naming the line.
    std::string message;
};

// The quoted flag keeps a string apart from a keyword with the same letters. A bare token holds at
// least one character; a quoted one may be empty, as "" is a valid string.
struct Token {
    std::string text;  // a string token's bytes, after escapes
    bool quoted = false;
};

// Lower case for comparing keywords. The cast to unsigned char is needed because std::tolower is
// undefined for negative values, which a byte from 0x80 up becomes where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The carriage return counts as a blank so that files with CRLF line ends parse the same. A
// newline is not listed because parse_scenario has already cut the text there.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The digit's value, or -1 for any other character; unescape uses the sign to see where a \x
// escape ends.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a line at blanks, keeping what stands in double quotes together and decoding its escapes.
// Throws BadLine for a string that is unclosed, cannot be decoded or touches its neighbour. A #
// inside a line has no special meaning here.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (is_space(line[i])) {
            ++i;
            continue;
        }
        if (line[i] != '"') {
            size_t start = i;
            while (i < line.size() && !is_space(line[i]) && line[i] != '"') ++i;
            // The word ran into a quote: say"hi" is refused rather than read as two tokens, so a
            // forgotten blank is reported where it happened.
            if (i < line.size() && line[i] == '"')
                throw BadLine{"a string must stand apart from \"" +
                              std::string(line.substr(start, i - start)) + "\""};
            tokens.push_back({std::string(line.substr(start, i - start)), false});
            continue;
        }
        // A string: find its closing quote, skipping escaped characters.
        size_t start = ++i;
        while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
        if (i >= line.size()) throw BadLine{"a string has no closing quote"};
        std::string error;
        // Decoded only after the closing quote was found on the raw text, so an escaped quote
        // inside the string cannot be taken for its end.
        std::optional<std::string> text = unescape(line.substr(start, i - start), error);
        if (!text) throw BadLine{error};
        ++i;
        // Two strings written without a blank between them, "a""b", are refused here too.
        if (i < line.size() && !is_space(line[i]))
            throw BadLine{"a closing quote must be followed by a blank"};
        tokens.push_back({std::move(*text), true});
    }
    return tokens;
}

// Reads tokens left to right, each helper taking what it needs.
class Cursor {
public:
    // Takes over the tokens, and they do not change afterwards, so pointers from peek() stay good
    // while the cursor moves on.
    explicit Cursor(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool done() const { return next_ == tokens_.size(); }
    const Token* peek() const { return done() ? nullptr : &tokens_[next_]; }

    // The next token, if it is this word (in any case).
    bool take_word(std::string_view word) {
        // The word passed in must be lower case, since only the token is lowered. A quoted token
        // never matches: expect console "has" compares the console with the text has instead of
        // choosing the has form.
        const Token* token = peek();
        if (!token || token->quoted || lower(token->text) != word) return false;
        ++next_;
        return true;
    }

    // Takes a bare word and returns it as typed; callers that compare it with keywords lower it
    // themselves. The argument describes what was wanted and completes the message "expected ...",
    // which also covers the end of the line.
    std::string word(std::string_view what) {
        const Token* token = peek();
        if (!token || token->quoted) throw BadLine{"expected " + std::string(what)};
        ++next_;
        return token->text;
    }

    // Takes a quoted token, already decoded. A bare word is refused even where it would be clear,
    // so that text and keywords cannot be confused.
    std::string string(std::string_view what) {
        const Token* token = peek();
        if (!token || !token->quoted)
            throw BadLine{"expected " + std::string(what) + " in double quotes"};
        ++next_;
        return token->text;
    }

    // A path, bare or quoted.
    std::string path() {
        // A bare path keeps its backslashes, but a quoted one has been through unescape, so
        // C:\SUB\A.TXT is written bare or as "C:\\SUB\\A.TXT". With single backslashes in quotes,
        // \S would be refused as an unknown escape.
        const Token* token = peek();
        if (!token) throw BadLine{"expected a path"};
        ++next_;
        std::string error;
        std::optional<std::string> path = parse_drive_path(token->text, error);
        if (!path) throw BadLine{error};
        return *path;
    }

    // An unsigned number from 0 to max inclusive. std::from_chars skips no blanks and takes no
    // plus sign, and for an unsigned type no minus either, so -1 is refused as not being a number.
    // Callers with a lower bound above zero check it themselves.
    uint64_t number(std::string_view what, uint64_t max, int base = 10) {
        std::string text = word(what);
        std::string_view digits = text;
        // std::from_chars does not know the 0x prefix: without this step 0x1F would stop after the
        // 0, while now 1F is read as 31.
        if (base == 16 && (digits.starts_with("0x") || digits.starts_with("0X")))
            digits.remove_prefix(2);
        uint64_t value = 0;
        auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        // The whole word must be used up, so 12x fails instead of giving 12, and a bare 0x has no
        // digits left. A number too big for 64 bits also ends here, with this message and not the
        // range one below.
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
            throw BadLine{"expected " + std::string(what) + ", not \"" + text + "\""};
        if (value > max)
            throw BadLine{std::string(what) + " " + text + " is out of range (at most " +
                          std::to_string(max) + ")"};
        return value;
    }

    // Rows and columns count from 0, so the largest one accepted is one less than the size of the
    // screen.
    int row() { return static_cast<int>(number("a row", kScreenRows - 1)); }
    int col() { return static_cast<int>(number("a column", kScreenColumns - 1)); }

    // COM1 to COM`last`.
    int com_port(int last) {
        // The port's number counted from 1. With last = 2 the digit must be at least '1' and below
        // '3', so com2 gives 2 and com3 is refused. The comparison works on one character, so last
        // must stay a single digit.
        std::string wanted = last == 2 ? "COM1 or COM2" : "COM1 to COM" + std::to_string(last);
        std::string text = lower(word(wanted.c_str()));
        if (text.size() == 4 && text.starts_with("com") && text[3] >= '1' && text[3] < '1' + last)
            return text[3] - '0';
        throw BadLine{"expected " + wanted + ", not \"" + text + "\""};
    }

    // For hold and release, which take one key: the word is looked up whole, so a chord such as
    // Ctrl+C is not taken apart here.
    pc::KeyCode single_key() {
        std::string name = word("a key");
        std::optional<pc::KeyCode> key = host::key_by_name(name);
        if (!key) throw BadLine{"unknown key \"" + name + "\""};
        return *key;
    }

    // The text has been through unescape before the regular expression compiler sees it, so a
    // backslash meant for the expression is doubled: "\\d+" arrives as \d+. A single \b would
    // arrive as a backspace character.
    Pattern pattern() {
        std::string text = string("a regular expression");
        std::string error;
        std::optional<Pattern> compiled = Pattern::compile(text, error);
        if (!compiled) throw BadLine{"bad regular expression \"" + text + "\": " + error};
        return *compiled;
    }

    // Called after the action is complete, so that leftover words are an error and not silently
    // ignored. A string is reported without its contents.
    void end() {
        if (const Token* token = peek()) {
            std::string shown = token->quoted ? "a string" : "\"" + token->text + "\"";
            throw BadLine{"unexpected " + shown + " at the end of the line"};
        }
    }

private:
    std::vector<Token> tokens_;
    size_t next_ = 0;
};

// One chord for each byte of the text, in order; an empty text gives no chords. Throws BadLine at
// the first character no key types, so a line is accepted whole or not at all.
std::vector<KeyChord> keys_for_text(std::string_view text) {
    // Looked up once and dereferenced unchecked: the key table must go on knowing a key named
    // Shift.
    static const pc::KeyCode kShift = *host::key_by_name("Shift");
    std::vector<KeyChord> keys;
    for (char c : text) {
        std::optional<host::TypedKey> typed = host::key_for_char(c);
        if (!typed) {
            // Shown as an escape because the byte is code page 437 and may not be printable: four
            // characters and the terminator fit easily in eight.
            char shown[8];
            std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned char>(c));
            throw BadLine{std::string("no key types ") + shown};
        }
        // Shift must come first, because the runner presses a chord's keys in their order and
        // releases them in reverse. That keeps Shift down for the whole stroke of the other key.
        keys.push_back(typed->shift ? KeyChord{kShift, typed->key} : KeyChord{typed->key});
    }
    return keys;
}

// Starts from the setup's defaults and lets each option change one thing, in any order. A repeated
// or competing option is no error; the last one wins, so machine cga mono gives the mono adapter.
// With no options the defaults stand.
action::Machine parse_machine(Cursor& in) {
    action::Machine machine;
    MachineSetup& setup = machine.setup;
    while (!in.done()) {
        std::string option = lower(in.word("a machine option"));
        if (option == "colour" || option == "color") {
            setup.machine.video = pc::VideoAdapter::kEga;
        } else if (option == "cga") {
            setup.machine.video = pc::VideoAdapter::kCga;
        } else if (option == "mono") {
            setup.machine.video = pc::VideoAdapter::kMono;
        } else if (option == "ports") {
            setup.machine.serial_ports = static_cast<int>(in.number("a number of ports", 4));
        } else if (option == "synth") {
            setup.synth_port = in.com_port(2);
        } else if (option == "synth-buffer") {
            setup.synth_buffer = static_cast<std::size_t>(in.number("a buffer size", 1 << 20));
            // The shared number helper only knows an upper bound, so zero is refused separately.
            if (setup.synth_buffer == 0)
                throw BadLine{"the synthesizer's buffer needs at least one byte"};
        } else if (option == "fast-line") {
            setup.fast_line = true;
        } else if (option == "synth-fault") {
            std::string fault = lower(in.word("a synthesizer fault"));
            if (fault == "never-xon")
                setup.synth_fault = synth::SynthesizerFault::kNeverXon;
            else if (fault == "flood")
                setup.synth_fault = synth::SynthesizerFault::kFlood;
            else
                throw BadLine{"unknown synthesizer fault \"" + fault + "\" (never-xon or flood)"};
        } else {
            throw BadLine{"unknown machine option \"" + option + "\""};
        }
    }
    return machine;
}

// Reads what follows the word expect and returns the matching check. The branches read their
// operands in the order they are written on the line; whatever a branch leaves unread is refused
// later by end().
Action parse_expect(Cursor& in) {
    std::string what = lower(in.word("what to expect"));
    if (what == "say") {
        // The tilde chooses a regular expression and must be a token of its own, with a blank
        // before the quote, since tokenize refuses ~"text".
        if (in.take_word("~")) return action::ExpectSayMatches{in.pattern()};
        action::ExpectSay say{in.string("the text"), {}, {}};
        while (!in.done()) {
            std::string option = lower(in.word("volume or pitch"));
            // An option counts only while its value is still unset, so volume 5 volume 6 falls
            // through to the error below instead of overwriting the first value. Left out, the
            // optional stays empty.
            if (option == "volume" && !say.volume) {
                say.volume =
                    static_cast<int>(in.number("a volume", std::numeric_limits<int>::max()));
            } else if (option == "pitch" && !say.pitch) {
                say.pitch = static_cast<int>(in.number("a pitch", std::numeric_limits<int>::max()));
            } else {
                throw BadLine{"expected volume N or pitch N (each once), not \"" + option + "\""};
            }
        }
        return say;
    }
    if (what == "nothing") return action::ExpectNothing{};
    if (what == "no") {
        // Read as a word of its own so that the message can quote what was written after no.
        std::string thing = lower(in.word("beep"));
        if (thing != "beep") throw BadLine{"expected no beep, not no \"" + thing + "\""};
        return action::ExpectNoBeep{};
    }
    if (what == "beep") {
        auto hz = static_cast<uint32_t>(in.number("a frequency in hertz", 1193182));
        auto ticks = static_cast<uint32_t>(in.number("a length in ticks", 1u << 24));
        return action::ExpectBeep{hz, ticks};
    }
    if (what == "sent") return action::ExpectSent{in.string("the bytes")};
    if (what == "console") {
        if (in.take_word("~"))
            return action::ExpectConsole{action::ExpectConsole::Form::kMatches, {}, in.pattern()};
        if (in.take_word("has"))
            return action::ExpectConsole{
                action::ExpectConsole::Form::kContains, in.string("the text"), {}};
        if (in.take_word("lacks"))
            return action::ExpectConsole{
                action::ExpectConsole::Form::kLacks, in.string("the text"), {}};
        // Without ~, has or lacks the next token must be the string itself, and the console is
        // compared exactly.
        return action::ExpectConsole{
            action::ExpectConsole::Form::kExactly, in.string("the text"), {}};
    }
    if (what == "errorlevel")
        return action::ExpectErrorlevel{static_cast<int>(in.number("an exit code", 255))};
    if (what == "line") {
        // Order on the line: port, baud, parity, data bits, stop bits, as in expect line COM1 9600
        // N 8 1. All five are required.
        action::ExpectLine line;
        line.port = in.com_port(4);
        line.line.baud = static_cast<uint32_t>(in.number("a baud rate", 115200));
        std::string parity = in.word("a parity (N, O, E, M or S)");
        // A word of any length but one becomes 0, which the next test refuses, so none is not
        // taken for N. A lower-case e is accepted and stored as E.
        char letter = parity.size() == 1
                          ? static_cast<char>(std::toupper(static_cast<unsigned char>(parity[0])))
                          : 0;
        if (std::string_view("NOEMS").find(letter) == std::string_view::npos || letter == 0)
            throw BadLine{"expected a parity (N, O, E, M or S), not \"" + parity + "\""};
        line.line.parity = letter;
        line.line.data_bits = static_cast<int>(in.number("data bits", 8));
        line.line.stop_bits = static_cast<int>(in.number("stop bits", 2));
        // The upper bounds were checked while reading; these two tests add the lower ones, leaving
        // 5 to 8 data bits and 1 or 2 stop bits.
        if (line.line.data_bits < 5) throw BadLine{"data bits are 5 to 8"};
        if (line.line.stop_bits < 1) throw BadLine{"stop bits are 1 or 2"};
        return line;
    }
    if (what == "screen") {
        int row = in.row();
        int col = in.col();
        return action::ExpectScreen{row, col, in.string("the text")};
    }
    if (what == "cursor") {
        int row = in.row();
        return action::ExpectCursor{row, in.col()};
    }
    if (what == "file") {
        std::string path = in.path();
        return action::ExpectFile{path, in.string("the content")};
    }
    if (what == "nofile") return action::ExpectNoFile{in.path()};
    if (what == "size") {
        std::string path = in.path();
        // The limit is the largest 64-bit value, so a size that fits the type is never out of
        // range.
        return action::ExpectSize{
            path, in.number("a size in bytes", std::numeric_limits<uint64_t>::max())};
    }
    if (what == "prompt") return action::ExpectPrompt{};
    throw BadLine{"unknown expectation \"" + what + "\""};
}

// Chooses the action by the line's first word, in any case. A new verb needs its branch here and,
// if it works without a running machine, an entry in needs_machine.
Action parse_action(Cursor& in) {
    std::string verb = lower(in.word("an action"));
    if (verb == "machine") return parse_machine(in);
    if (verb == "file") {
        std::string path = in.path();
        return action::File{path, in.string("the content")};
    }
    if (verb == "boot") return action::Boot{};
    if (verb == "run") {
        std::string line = in.string("a command line");
        // Worked out while parsing, so an untypable character is an error on this line before
        // anything runs. The text is kept beside the keys.
        std::vector<KeyChord> keys = keys_for_text(line);
        // Enter is what sets run apart from type: run "dir" gives four chords, type "dir" three.
        // An empty run line still presses Enter.
        keys.push_back({*host::key_by_name("Enter")});
        return action::Run{line, std::move(keys)};
    }
    if (verb == "press") {
        action::Press press;
        // Each word is a chord of its own, so press Ctrl+C Enter gives two strokes, one after the
        // other. The loop reads to the end of the line, and at least one chord is required.
        while (!in.done()) {
            std::string error;
            std::optional<KeyChord> chord = parse_chord(in.word("a key"), error);
            if (!chord) throw BadLine{error};
            press.chords.push_back(std::move(*chord));
        }
        if (press.chords.empty()) throw BadLine{"expected a key"};
        return press;
    }
    if (verb == "type") {
        std::string text = in.string("the text");
        std::vector<KeyChord> keys = keys_for_text(text);
        return action::Type{text, std::move(keys)};
    }
    if (verb == "hold") return action::Hold{in.single_key()};
    if (verb == "release") return action::Release{in.single_key()};
    if (verb == "wait")
        return action::Wait{static_cast<uint32_t>(in.number("a number of ticks", kLongestWait))};
    if (verb == "screen") {
        action::Screen screen;
        screen.row = in.row();
        screen.col = in.col();
        screen.text = in.string("the text");
        // The attribute is optional and always hexadecimal, with or without 0x: 17 means 0x17,
        // which is 23. Left out, the field stays unset, which is different from attribute 0.
        if (!in.done())
            screen.attribute = static_cast<uint8_t>(in.number("an attribute in hex", 0xFF, 16));
        return screen;
    }
    if (verb == "cls") return action::Cls{};
    if (verb == "forget") return action::Forget{};
    if (verb == "echo") return action::Echo{in.string("the text")};
    if (verb == "expect") return parse_expect(in);
    throw BadLine{"unknown action \"" + verb + "\""};
}

// Only a # that is the first character after the blanks makes a comment. After an action it is an
// ordinary token, so cls # note fails with an unexpected "#".
bool is_blank_or_comment(std::string_view line) {
    size_t first = 0;
    while (first < line.size() && is_space(line[first])) ++first;
    return first == line.size() || line[first] == '#';
}

}  // namespace

// Two sources of bytes meet here: characters outside ASCII are converted from UTF-8, while \x and
// octal escapes put their byte in directly, unconverted. So é and \x82 give the same single byte.
// On failure the part already decoded is dropped.
std::optional<std::string> unescape(std::string_view text, std::string& error) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // A run of characters outside ASCII: their code page 437 bytes.
            size_t start = i;
            while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80) ++i;
            // The whole run goes to the converter at once, because a character takes several bytes
            // in UTF-8 and must not be split.
            pc::Cp437Failure failure;
            std::optional<std::string> bytes =
                pc::cp437_from_utf8(text.substr(start, i - start), &failure);
            if (!bytes) {
                error = failure.kind == pc::Cp437Failure::Kind::kMalformed
                            ? "a string holds malformed UTF-8"
                            : "code page 437 has no " + failure.text();
                return std::nullopt;
            }
            out += *bytes;
            continue;
        }
        ++i;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Cannot happen for text from tokenize, which skips a backslash together with the
        // character after it; it guards direct callers against reading past the end.
        if (i == text.size()) {
            error = "a string ends in a lone backslash";
            return std::nullopt;
        }
        char e = text[i++];
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case '\'':
                out += '\'';
                break;
            case '?':
                out += '?';
                break;
            case 'x': {
                int value = 0;
                int digits = 0;
                // At most two digits are taken, unlike in C, where the escape runs on: \x414 is
                // the byte 0x41 followed by the character 4.
                while (digits < 2 && i < text.size() && hex_digit(text[i]) >= 0) {
                    value = value * 16 + hex_digit(text[i++]);
                    ++digits;
                }
                if (digits == 0) {
                    error = "\\x needs a hex digit";
                    return std::nullopt;
                }
                out += static_cast<char>(value);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    // The first digit is already in the value, so counting starts at 1 and up to
                    // two more are read: \101 is 1, then 8, then 65.
                    for (int digits = 1;
                         digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
                         ++digits)
                        value = value * 8 + (text[i++] - '0');
                    // Three octal digits reach 511, so \400, which is 256, is refused rather than
                    // cut down to a zero byte.
                    if (value > 0xFF) {
                        error = "an octal escape is more than a byte";
                        return std::nullopt;
                    }
                    out += static_cast<char>(value);
                    break;
                }
                error = std::string("unknown escape \\") + e;
                return std::nullopt;
        }
    }
    return out;
}

// Keys come back in the order written, which is the order they are pressed in. Repeated keys are
// kept as they stand.
std::optional<KeyChord> parse_chord(std::string_view text, std::string& error) {
    KeyChord chord;
    size_t start = 0;
    while (true) {
        // The longest key name from `start` that ends at a '+' or the end;
        // no longer one is looked for, so a chord costs its length.
        std::optional<pc::KeyCode> key;
        // Trying the longest piece first and going down is what finds names with a plus in them:
        // for Ctrl+KP+ the first key is Ctrl, and the rest, KP+, then matches as a whole before KP
        // alone could be tried.
        size_t end = std::min(text.size(), start + host::longest_key_name());
        for (; end > start; --end) {
            if (end != text.size() && text[end] != '+') continue;
            key = host::key_by_name(text.substr(start, end - start));
            if (key) break;
        }
        if (!key) {
            // Nothing matched, so the piece up to the next plus is named as the culprit. That
            // piece is empty for an empty text or for two pluses in a row, as in A++B, and the
            // message then says a key is missing.
            size_t plus = text.find('+', start);
            std::string_view name = text.substr(
                start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
            error = name.empty() ? "a key is missing in \"" + std::string(text) + "\""
                                 : "unknown key \"" + std::string(name) + "\"";
            return std::nullopt;
        }
        chord.push_back(*key);
        if (end == text.size()) return chord;
        // Steps over the plus that ended the name. If nothing follows, the text ended in a
        // separator, as in Ctrl+, and gets a message of its own.
        start = end + 1;
        if (start == text.size()) {
            error = "a key is missing after the last + in \"" + std::string(text) + "\"";
            return std::nullopt;
        }
    }
}

// Returns the path in one normal form, so that differently written lines about the same file
// agree. A relative path starts at the root of the drive.
std::optional<std::string> parse_drive_path(std::string_view text, std::string& error) {
    dos::DosPath path = dos::parse_dos_path(text, "\\");
    // Checked before the general error so that the user learns that length is the trouble.
    if (path.too_long) {
        error = "a path whose directories take more than the " +
                std::to_string(dos::kLongestDirectory) + " characters DOS gives them: \"" +
                std::string(text) + "\"";
        return std::nullopt;
    }
    // No components means the path is the root itself, which is a directory and cannot be a file.
    if (path.error != dos::error::kNone || path.components.empty()) {
        error = "not a file's path on drive C: \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    // Only the last component is tested, as that is the one that would be opened.
    if (dos::is_device_name(path.components.back())) {
        error = "\"" + std::string(text) + "\" is a DOS device, not a file";
        return std::nullopt;
    }
    return path.text();
}

// The result has three forms: both fields empty for a blank or comment line, an action alone, or
// an error alone. Only BadLine is turned into an error here; other exceptions pass through to the
// caller.
ParsedLine parse_line(std::string_view line) {
    if (is_blank_or_comment(line)) return {};
    try {
        Cursor in(tokenize(line));
        Action action = parse_action(in);
        in.end();
        return {std::move(action), std::nullopt};
    } catch (const BadLine& bad) {
        return {std::nullopt, bad.message};
    }
}

// Goes on after a bad line, so one run shows the errors of the whole text. Steps may be filled in
// even when there are errors, and callers must look at the errors first.
Scenario parse_scenario(std::string_view text) {
    Scenario scenario;
    // An editor's UTF-8 signature is not part of the first line.
    constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";
    if (text.starts_with(kUtf8Signature)) text.remove_prefix(kUtf8Signature.size());
    int line_number = 0;
    int first_action_line = 0;
    int machine_on_line = 0;  // the line of `boot`, or of the first action that implied it
    size_t start = 0;
    while (start < text.size()) {
        // The last line needs no newline. The next start is one past the line's end, which may lie
        // beyond the text and then ends the loop; a final newline therefore adds no extra line.
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;

        ParsedLine parsed = parse_line(line);
        // A line that does not parse is not counted as the first action, so a typing error above
        // machine does not cause a second, misleading error there.
        if (parsed.error) {
            scenario.errors.push_back({line_number, *parsed.error});
            continue;
        }
        if (!parsed.action) continue;
        Action& action = *parsed.action;
        bool first = first_action_line == 0;
        if (first) first_action_line = line_number;

        // The setup goes into the scenario itself and not into the steps, so the runner has it
        // before it builds the machine.
        if (auto* machine = std::get_if<action::Machine>(&action)) {
            if (!first) {
                scenario.errors.push_back({line_number, "machine must be the first action (line " +
                                                            std::to_string(first_action_line) +
                                                            " is)"});
                continue;
            }
            scenario.setup = machine->setup;
            continue;
        }
        if (std::holds_alternative<action::Boot>(action) && machine_on_line != 0) {
            scenario.errors.push_back({line_number, "the machine is already on since line " +
                                                        std::to_string(machine_on_line)});
            continue;
        }
        // Boot itself needs the machine, so this line records an explicit power on as well as an
        // implied one.
        if (needs_machine(action) && machine_on_line == 0) machine_on_line = line_number;
        scenario.steps.push_back({line_number, std::move(action)});
    }
    return scenario;
}

// Lists the exceptions, so a newly added action counts as needing the machine until it is named
// here. The runner uses the same answer to choose what it performs before power on; the actions
// listed must therefore work while the guest has not booted.
bool needs_machine(const Action& action) {
    return !std::holds_alternative<action::Machine>(action) &&
           !std::holds_alternative<action::File>(action) &&
           !std::holds_alternative<action::Echo>(action) &&
           !std::holds_alternative<action::ExpectFile>(action) &&
           !std::holds_alternative<action::ExpectNoFile>(action) &&
           !std::holds_alternative<action::ExpectSize>(action);
}

}  // namespace host

#pragma once
// The bytes a terminal sends for keys, cut into tokens: characters (UTF-8
// decoded, control characters among them), control sequences (CSI ...
// final), SS3 sequences, each perhaps after an ESC that stands for Alt.
// A sequence cut off at the end of the bytes waits for the rest; an ESC
// with nothing after it waits too, until the caller decides (after a
// moment) that it was the Esc key.

#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_events.h"

namespace host {

constexpr char32_t kEscape = 0x1B;

struct InputToken {
    enum class Kind { kCharacter, kCsi, kSs3 };
    Kind kind = Kind::kCharacter;
    char32_t character = 0;  // kCharacter
    std::string parameters;  // kCsi, kSs3: what stands between the introducer and the final
    char final = 0;          // kCsi, kSs3
    bool alt = false;        // an ESC came first
    friend bool operator==(const InputToken&, const InputToken&) = default;
};

class InputTokenizer {
public:
    std::vector<InputToken> feed(std::string_view bytes);
    // An ESC (or two) is waiting for what follows it.
    bool escape_waiting() const { return pending_ == "\x1b" || pending_ == "\x1b\x1b"; }
    // The waiting ESC was the Esc key (with Alt, when there were two).
    std::vector<InputToken> flush_escape();

private:
    // The token at the start of `pending_`, and its length; 0 when it is
    // not complete yet.
    size_t take(std::vector<InputToken>& out, size_t at) const;

    std::string pending_;
};

// What both key schemes do with the terminal's bytes: cut them into tokens
// and decode each in turn into PC key events.
class TokenDecoder {
public:
    KeyEvents feed(std::string_view bytes);
    // After a moment with an ESC waiting: it was the Esc key.
    KeyEvents flush_escape();
    bool escape_waiting() const { return tokens_.escape_waiting(); }

protected:
    TokenDecoder() = default;
    ~TokenDecoder() = default;
    virtual void decode(const InputToken& token, KeyEvents& out) = 0;

private:
    InputTokenizer tokens_;
};

// "1;5" -> {1, 5}; "1;1:3" -> {1, 1} with the sub-parameters in `sub`.
struct CsiParameter {
    int value = -1;        // -1 when empty
    std::vector<int> sub;  // after ':'
};
std::vector<CsiParameter> csi_parameters(std::string_view text);

}  // namespace host

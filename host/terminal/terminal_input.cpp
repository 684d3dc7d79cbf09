/*
 * Cuts the terminal's byte stream into tokens and passes them on for decoding into key events.
 * Bytes gather in pending_, and take reads one token at a time from it until the remainder is
 * incomplete; that remainder waits for the next feed. An ESC with nothing after it stays pending
 * until more bytes come or the caller uses flush_escape. TokenDecoder hands the tokens, in order,
 * to the decode of its derived class.
 */
#include "host/terminal/terminal_input.h"

namespace host {

namespace {

constexpr char kEsc = '\x1b';
// A sequence longer than this without its final byte is not one: it is
// dropped rather than waited for.
constexpr size_t kLongestSequence = 64;

// Digits, ';' and ':' lie below this range, so a scan for the final byte passes over the
// parameters.
bool is_final(unsigned char c) {
    return c >= 0x40 && c <= 0x7E;
}

// The length of the UTF-8 character starting with `lead`; 1 for a stray
// byte, which stands for itself.
size_t utf8_length(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

// Expects exactly the bytes that utf8_length counted, since the size picks the masks: C3 A9 gives
// 3 << 6 | 0x29, which is 0xE9.
char32_t utf8_decode(std::string_view bytes) {
    auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
    switch (bytes.size()) {
        case 2:
            return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3:
            return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        case 4:
            return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
        default:
            return b(0);
    }
}

}  // namespace

std::vector<InputToken> InputTokenizer::feed(std::string_view bytes) {
    pending_.append(bytes);
    std::vector<InputToken> out;
    size_t at = 0;
    while (at < pending_.size()) {
        size_t length = take(out, at);
        // Zero means incomplete, and take has then added no token, so the same bytes can be read
        // again once more arrive.
        if (length == 0) break;
        at += length;
    }
    pending_.erase(0, at);
    if (pending_.size() > kLongestSequence) pending_.clear();
    return out;
}

std::vector<InputToken> InputTokenizer::flush_escape() {
    std::vector<InputToken> out;
    if (!escape_waiting()) return out;
    InputToken token;
    token.character = kEscape;
    token.alt = pending_.size() == 2;
    out.push_back(token);
    pending_.clear();
    return out;
}

size_t InputTokenizer::take(std::vector<InputToken>& out, size_t at) const {
    std::string_view rest = std::string_view(pending_).substr(at);
    bool alt = false;
    size_t prefix = 0;
    if (rest[0] == kEsc) {
        if (rest.size() < 2) return 0;
        // ESC ESC: the second one starts what Alt was held for, unless it
        // is itself the key (ESC ESC alone waits for the caller).
        if (rest[1] == kEsc) {
            if (rest.size() < 3) return 0;
            alt = true;
            prefix = 1;
            // The rest now looks like an unprefixed sequence, and prefix keeps the dropped byte in
            // the count: ESC ESC [ A returns 1 + 2 + 1 = 4.
            rest.remove_prefix(1);
        }
    }
    InputToken token;
    token.alt = alt;
    if (rest[0] == kEsc && (rest[1] == '[' || rest[1] == 'O')) {
        bool csi = rest[1] == '[';
        size_t end = 2;
        // The console's F1 to F5 are ESC [ [ A to E.
        if (csi && rest.size() > 2 && rest[2] == '[') end = 3;
        while (end < rest.size() && !is_final(static_cast<unsigned char>(rest[end]))) ++end;
        if (end >= rest.size()) return 0;
        token.kind = csi ? InputToken::Kind::kCsi : InputToken::Kind::kSs3;
        // For ESC [ 1 ; 5 C, end is 5: the parameters are "1;5", the final is C and six bytes are
        // consumed.
        token.parameters = std::string(rest.substr(2, end - 2));
        token.final = rest[end];
        out.push_back(token);
        return prefix + end + 1;
    }
    if (rest[0] == kEsc) {
        // ESC and a character: that character with Alt.
        token.alt = true;
        rest.remove_prefix(1);
        prefix += 1;
    }
    size_t length = utf8_length(static_cast<unsigned char>(rest[0]));
    // A character split between two reads waits whole, together with any ESC before it, so Alt is
    // not lost.
    if (rest.size() < length) return 0;
    token.kind = InputToken::Kind::kCharacter;
    token.character = utf8_decode(rest.substr(0, length));
    out.push_back(token);
    return prefix + length;
}

// Empty text gives no parameters at all, while an empty place beside a ';' gives one with value
// -1: ";5" becomes -1 and 5.
std::vector<CsiParameter> csi_parameters(std::string_view text) {
    std::vector<CsiParameter> out;
    if (text.empty()) return out;
    CsiParameter current;
    bool in_sub = false;
    int number = -1;
    auto finish_number = [&] {
        // An omitted sub-parameter is stored as 0, unlike an omitted value, which stays -1.
        if (in_sub)
            current.sub.push_back(number < 0 ? 0 : number);
        else
            current.value = number;
        number = -1;
    };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            number = (number < 0 ? 0 : number) * 10 + (c - '0');
            // The cap keeps the next multiplication by ten within int, however many digits come.
            if (number > 1000000) number = 1000000;
        } else if (c == ':') {
            finish_number();
            in_sub = true;
        } else if (c == ';') {
            finish_number();
            out.push_back(current);
            current = {};
            in_sub = false;
        }
    }
    // No separator follows the last number, so it is stored here.
    finish_number();
    out.push_back(current);
    return out;
}

KeyEvents TokenDecoder::feed(std::string_view bytes) {
    KeyEvents out;
    for (const InputToken& token : tokens_.feed(bytes)) decode(token, out);
    return out;
}

KeyEvents TokenDecoder::flush_escape() {
    KeyEvents out;
    for (const InputToken& token : tokens_.flush_escape()) decode(token, out);
    return out;
}

}  // namespace host

#include "apps/bridge/sequence_guard.h"

#include <algorithm>

namespace apps::bridge {

namespace {

constexpr char kEscape = 0x1B;
constexpr char kCancel = 0x18;
constexpr char kSubstitute = 0x1A;
constexpr char kDelete = 0x7F;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_separator(char c) {
    return c == ';' || c == ':';
}
bool is_final(char c) {
    return c >= 0x40 && c <= 0x7E;
}
bool is_control(char c) {
    return static_cast<unsigned char>(c) < 0x20;
}
bool is_intermediate(char c) {
    return c >= 0x20 && c <= 0x2F;
}

}  // namespace

std::string SequenceGuard::filter(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (char c : input) take(c, out);
    return out;
}

void SequenceGuard::take(char c, std::string& out) {
    switch (state_) {
        case State::kGround:
            if (c == kEscape) {
                break_character(out);
                state_ = State::kEscape;
                held_.assign(1, kEscape);
                other_bytes_ = 0;
                return;
            }
            text(c, out);
            return;
        case State::kEscape:
            // libvterm starts a CSI sequence at '[' even after intermediates,
            // and carries out a control (or skips DEL) without leaving the
            // escape sequence.
            if (c == '[') {
                state_ = State::kParameters;
                held_ += c;
                separators_ = 0;
                dropping_ = false;
                digits_ = false;
                value_ = 0;
                other_bytes_ = 0;
                first_argument_ = 0;
                return;
            }
            if (c == kEscape || c == kCancel || c == kSubstitute) {
                abandon();
                take(c, out);
                return;
            }
            if (is_control(c) || c == kDelete) {
                out += c;
                return;
            }
            // A byte above 0x7F leaves libvterm in the escape sequence, doing
            // nothing with it, so a '[' after it starts a CSI sequence: dropped
            // here, and the sequence goes on.
            if (static_cast<unsigned char>(c) >= 0x80) return;
            if (is_intermediate(c)) {
                if (other_bytes_ < kMaxOtherBytes) held_ += c;
                ++other_bytes_;
                return;
            }
            release(out);
            out += c;
            return;
        case State::kParameters:
            if (c == kEscape || c == kCancel || c == kSubstitute) {
                abandon();
                take(c, out);
                return;
            }
            if (is_control(c)) {
                // libvterm carries out a control inside a sequence at once.
                out += c;
                return;
            }
            // libvterm skips DEL inside a sequence, and a byte above 0x7F
            // abandons it and is printed.
            if (c == kDelete) return;
            if (static_cast<unsigned char>(c) >= 0x80) {
                abandon();
                take(c, out);
                return;
            }
            if (is_digit(c) || is_separator(c)) {
                parameter(c);
                return;
            }
            if (is_final(c)) {
                end_argument();
                if (c == 'b' && other_bytes_ == 0) {
                    repeat(out);
                    return;
                }
                held_ += c;
                release(out);
                return;
            }
            // A leader (< = > ?), an intermediate (space to /), or anything else.
            end_argument();
            if (other_bytes_ < kMaxOtherBytes) held_ += c;
            ++other_bytes_;
            return;
    }
}

void SequenceGuard::parameter(char c) {
    if (dropping_) return;
    if (is_digit(c)) {
        value_ = value_ * 10 + static_cast<uint32_t>(c - '0');
        if (value_ > kMaxArgument) value_ = kMaxArgument;
        digits_ = true;
        return;
    }
    end_argument();
    if (separators_ + 1 >= kMaxArguments) {
        dropping_ = true;
        return;
    }
    ++separators_;
    held_ += c;
}

void SequenceGuard::end_argument() {
    if (!digits_) return;
    if (separators_ == 0) first_argument_ = value_;
    held_ += std::to_string(value_);
    digits_ = false;
    value_ = 0;
}

// The bytes of a character are held until it is whole, so that one split
// between two reads reaches libvterm in one piece (split, libvterm shows a
// replacement character for it). The last character printed is kept for a
// repeat: what libvterm repeats, whatever controls and sequences came
// after it.
void SequenceGuard::text(char c, std::string& out) {
    const auto byte = static_cast<unsigned char>(c);
    if (!character_.empty()) {
        if (byte >= 0x80 && byte < 0xC0) {
            character_ += c;
            if (character_.size() == character_length_) end_character(out);
            return;
        }
        break_character(out);
    }
    if (byte < 0x20 || byte == 0x7F) {
        out += c;
        return;
    }
    if (byte >= 0xC2 && byte <= 0xF4) {
        character_.assign(1, c);
        character_length_ = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        return;
    }
    // ASCII, or a byte that starts no character, which libvterm shows as
    // the replacement character.
    glyph_ = byte < 0x80 ? std::string(1, c) : std::string(kReplacement);
    out += c;
}

void SequenceGuard::end_character(std::string& out) {
    // A control of the C1 set (U+0080 to U+009F) in UTF-8 moves libvterm's
    // cursor a column back, off the line at its start: dropped, as it has
    // nothing to show.
    const bool c1 = character_.size() == 2 && character_[0] == '\xC2' &&
                    static_cast<unsigned char>(character_[1]) < 0xA0;
    if (!c1) {
        out += character_;
        glyph_ = character_;
    }
    character_.clear();
}

// A character cut short by what is not part of it: the replacement
// character, which libvterm would show for it.
void SequenceGuard::break_character(std::string& out) {
    if (character_.empty()) return;
    out += kReplacement;
    glyph_ = kReplacement;
    character_.clear();
}

void SequenceGuard::repeat(std::string& out) {
    const uint32_t count = std::min(std::max<uint32_t>(first_argument_, 1), kMaxRepeat);
    held_.clear();
    state_ = State::kGround;
    for (uint32_t n = 0; n < count; ++n) out += glyph_;
}

// An abandoned sequence does nothing in libvterm, so it is not handed on:
// a part of one handed on would take what follows as its own when that is
// not an escape (the characters a repeat writes out, say) and go on.
void SequenceGuard::abandon() {
    held_.clear();
    digits_ = false;
    value_ = 0;
    state_ = State::kGround;
}

void SequenceGuard::release(std::string& out) {
    end_argument();
    out += held_;
    held_.clear();
    state_ = State::kGround;
}

}  // namespace apps::bridge

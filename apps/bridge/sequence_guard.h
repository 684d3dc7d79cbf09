#pragma once
// What stands in front of libvterm: the distribution's libvterm keeps a
// control sequence's arguments in a fixed array of 16 and adds digits to
// them without a limit, so a program's output with more arguments, or with
// a number longer than a machine word, writes past that array. The guard
// passes everything through unchanged except the parameters of a CSI
// sequence (ESC [, intermediates allowed between the two), which it bounds: at most kMaxArguments
// arguments (the rest dropped, as terminals drop them) and each at most kMaxArgument. libvterm's
// repeat (CSI n b) of a wide character runs its cursor past the line's end, so no repeat reaches
// it: the guard writes the last character out again itself, n times (at most kMaxRepeat), and
// nothing when no character has come yet. A sequence abandoned (by ESC, CAN, SUB or a byte above
// 0x7F) is dropped, and a DEL inside one, which libvterm skips. A UTF-8 character is handed on
// whole, held while a read ends inside it, and a C1 control in UTF-8 (which libvterm prints with
// a width of -1) is dropped.

#include <cstdint>
#include <string>
#include <string_view>

namespace apps::bridge {

class SequenceGuard {
public:
    static constexpr int kMaxArguments = 16;
    static constexpr uint32_t kMaxArgument = 65535;
    // Leader and intermediate bytes kept in one sequence; libvterm keeps
    // fewer still.
    static constexpr size_t kMaxOtherBytes = 16;
    static constexpr uint32_t kMaxRepeat = 512;

    // The bytes to hand libvterm for `input`. A sequence not yet finished
    // is held back until its final byte arrives (in this call or a later
    // one), and so is a character not yet whole.
    std::string filter(std::string_view input);

private:
    enum class State : uint8_t { kGround, kEscape, kParameters };

    void take(char c, std::string& out);
    void parameter(char c);
    void end_argument();
    void abandon();
    void release(std::string& out);
    void text(char c, std::string& out);
    void end_character(std::string& out);
    void break_character(std::string& out);
    void repeat(std::string& out);

    State state_ = State::kGround;
    std::string held_;       // the sequence so far, with its arguments bounded
    int separators_ = 0;     // ';' and ':' kept: arguments so far minus 1
    bool dropping_ = false;  // past the last argument kept
    bool digits_ = false;    // the current argument has digits
    uint32_t value_ = 0;     // the current argument, at most kMaxArgument
    size_t other_bytes_ = 0;
    uint32_t first_argument_ = 0;  // of the sequence: 0 when it has none
    std::string glyph_;            // the last character printed, as its UTF-8 bytes
    std::string character_;        // the bytes so far of a character not yet whole
    size_t character_length_ = 0;  // the bytes it takes
};

}  // namespace apps::bridge

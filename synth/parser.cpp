#include "synth/parser.h"

#include "synth/protocol.h"

namespace synth {

namespace {
// Digits beyond this are still consumed, but the value stays put.
constexpr int kLargestValue = 99999;

bool is_digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }
bool is_letter(uint8_t byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }
bool is_blank_only(const std::string& text) { return text.find_first_not_of(static_cast<char>(kBlank)) == std::string::npos; }
}  // namespace

Parser::Result Parser::feed(uint8_t byte) {
    if (in_command_) {
        if (is_digit(byte)) {
            int value = command_value_.value_or(0) * 10 + (byte - '0');
            command_value_ = value > kLargestValue ? kLargestValue : value;
            return {};
        }
        in_command_ = false;
        if (is_letter(byte)) return finish_command(static_cast<char>(byte));
        // No letter: the command is dropped and this byte counts on its own,
        // so a carriage return or Ctrl-X keeps its meaning.
    }
    switch (byte) {
        case kCtrlE:
            in_command_ = true;
            in_silence_ = false;
            command_value_.reset();
            return {};
        case kCtrlX: {
            text_.clear();
            if (in_silence_) return {};
            in_silence_ = true;
            Result result;
            result.kind = Result::Kind::kSilence;
            return result;
        }
        case kCarriageReturn:
            in_silence_ = false;
            return end_of_text();
        default:
            if (byte != kBlank) in_silence_ = false;
            text_ += static_cast<char>(byte);
            return {};
    }
}

Parser::Result Parser::finish_command(char letter) {
    Command command{letter, command_value_};
    switch (letter) {
        // A volume or pitch without digits leaves the value as it was: what
        // the synthesizer would make of it is unknown.
        case kVolume:
            if (command.value) voice_.volume = command.value;
            break;
        case kPitch:
            if (command.value) voice_.pitch = command.value;
            break;
        case kRateFast:
        case kRateSlow: voice_.rate = command; break;
        case kMode: mode_ = command; break;
        default: break;
    }
    Result result;
    result.kind = Result::Kind::kCommand;
    result.command = command;
    return result;
}

Parser::Result Parser::end_of_text() {
    Result result;
    if (!is_blank_only(text_)) {
        result.kind = Result::Kind::kUtterance;
        result.text = std::move(text_);
        result.voice = voice_;
    }
    text_.clear();
    return result;
}

}  // namespace synth

#pragma once
// Keys from a terminal that reports only what keys type (xterm, tmux, the
// Linux console): each key arrives as characters or a sequence when it
// goes down, with no word of it coming up, and modifiers only together
// with another key. Each becomes a press and a release of the PC's key,
// with the modifiers the terminal reported held around it.
//
// What such a terminal cannot send is reached so:
//   - the numeric keypad through application keypad mode (with NumLock on
//     in the terminal), each key the PC's keypad key;
//   - keypad 0 is a latching YARO key: it goes down when pressed, stays
//     down over the next key, and comes up after that key; pressed twice
//     it goes down and up alone;
//   - keypad * is Alt pressed and released alone (speech off and on);
//   - keypad / starts a PC key: then Space is Shift+Space, C Caps Lock,
//     N Num Lock, Shift+N Shift+Num Lock, S Scroll Lock, P PrtSc, F1 and F2
//     Alt+Shift+F1 and F2, keypad / and * those keys themselves, and Q
//     ends yaro.
//   - Ctrl+Alt+End ends yaro, where the terminal reports it.

#include <string_view>

#include "host/terminal/key_events.h"
#include "host/terminal/terminal_input.h"

namespace host {

class FallbackDecoder final : public TokenDecoder {
public:
    bool yaro_latched() const { return yaro_latched_; }
    bool pc_key_pending() const { return pc_key_pending_; }

private:
    void decode(const InputToken& token, KeyEvents& out) override;
    // One key of the terminal, as PC key events, before the latches act.
    KeyEvents key_of(const InputToken& token);
    KeyEvents pc_key(const InputToken& token);

    bool yaro_latched_ = false;
    bool pc_key_pending_ = false;
    bool pasting_ = false;
};

// Shared with the kitty decoder: a character the terminal typed (ASCII with
// its key, Ctrl and a letter for control characters, Alt when `alt`), or
// nothing when the PC has no way to type it.
KeyEvents typed_character(char32_t character, bool alt);

}  // namespace host

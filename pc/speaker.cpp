#include "pc/speaker.h"

namespace pc {

namespace {
// Programs compute their divisor as 1193180 / f; the same constant gives
// back the frequency they asked for.
constexpr uint32_t kToneClock = 1193180;
}  // namespace

Speaker::Speaker(Pit& pit, Clock& clock) : pit_(pit), clock_(clock) {
    pit_.on_channel2_change([this] { update(); });
}

uint8_t Speaker::in(uint16_t) { return value_; }

void Speaker::out(uint16_t, uint8_t value) {
    bool acknowledge = (value & kKeyboardAcknowledge) && !(value_ & kKeyboardAcknowledge);
    value_ = value;
    update();
    if (acknowledge && acknowledge_) acknowledge_();
}

void Speaker::update() {
    bool on = (value_ & (kSpeakerGate | kSpeakerData)) == (kSpeakerGate | kSpeakerData);
    uint32_t divisor = pit_.channel2_divisor();
    uint32_t hz = (kToneClock + divisor / 2) / divisor;
    Clocks now = clock_.now();
    if (current_ && on && current_->hz != hz && current_->start == now) {
        // Reprogrammed in the same instant it was switched on: one tone.
        current_->hz = hz;
        return;
    }
    if (current_ && current_->start == now && !on) {
        current_.reset();  // on and off again at once: no sound
        return;
    }
    if (current_ && (!on || current_->hz != hz)) {
        current_->end = now;
        tones_.push_back(*current_);
        if (tone_ended_) tone_ended_(tones_.back());
        current_.reset();
        last_change_ = now;
    }
    if (on && !current_) {
        current_ = Tone{hz, now, now};
        last_change_ = now;
    }
}

}  // namespace pc

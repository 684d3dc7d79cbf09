/*
 * Queues scan code bytes and presents them one at a time in data_, with latched_ marking a byte
 * that still awaits its acknowledge. Keys, raw bytes and repeats all append to queue_ and then
 * call latch_next, which does nothing while a byte is latched.
 */
#include "pc/keyboard_controller.h"

namespace pc {

namespace {
constexpr int kKeyboardIrq = 1;
}

void KeyboardController::queue_make(KeyCode key) {
    if (key.pause) {
        // Pause has no break code: its six bytes are sent on the press.
        for (uint8_t byte : {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}) queue_.push_back(byte);
        return;
    }
    if (key.extended) queue_.push_back(kExtendedPrefix);
    queue_.push_back(key.scan);
}

void KeyboardController::press(KeyCode key) {
    queue_make(key);
    if (!key.pause) {
        held_ = key;
        next_repeat_ = clock_.now() + kTypematicDelay;
    }
    latch_next();
}

void KeyboardController::release(KeyCode key) {
    if (key.pause) return;
    if (key.extended) queue_.push_back(kExtendedPrefix);
    queue_.push_back(static_cast<uint8_t>(key.scan | kBreakBit));
    // Only the key that is repeating stops the repeat; releasing an earlier one leaves it going.
    if (held_ == key) held_.reset();
    latch_next();
}

void KeyboardController::send(const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) queue_.push_back(byte);
    latch_next();
}

void KeyboardController::acknowledge() {
    latched_ = false;
    // The line drops before latch_next can raise it, so each byte gets its own rising edge.
    pic_.set_line(kKeyboardIrq, false);
    latch_next();
}

void KeyboardController::latch_next() {
    if (latched_ || queue_.empty()) return;
    data_ = queue_.front();
    queue_.pop_front();
    latched_ = true;
    pic_.set_line(kKeyboardIrq, true);
}

uint8_t KeyboardController::in(uint16_t) { return data_; }

void KeyboardController::advance_to(Clocks now) {
    // Typematic: the last key pressed repeats while it is held.
    while (held_ && now >= next_repeat_) {
        queue_make(*held_);
        // Steps from the due time, not from now, so late calls catch up without drift.
        next_repeat_ += kTypematicPeriod;
        latch_next();
    }
}

}  // namespace pc

#pragma once
// The PC speaker and port 0x61 (system control port B): bits 0 and 1 gate
// timer channel 2 onto the speaker; a rising bit 7 acknowledges the keyboard.
// Every sound is recorded as a tone with its frequency and virtual times.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pc/clock.h"
#include "pc/pit.h"
#include "pc/ports.h"

namespace pc {

constexpr uint16_t kSystemControl = 0x61;
constexpr uint8_t kSpeakerGate = 0x01;
constexpr uint8_t kSpeakerData = 0x02;
constexpr uint8_t kKeyboardAcknowledge = 0x80;

struct Tone {
    uint32_t hz;  // 1193180 / divisor, as the program that asked for it meant it
    Clocks start;
    Clocks end;
};

class Speaker : public PortDevice {
public:
    Speaker(Pit& pit, Clock& clock);
    void attach(Ports& ports) { ports.map(kSystemControl, kSystemControl, *this); }

    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;

    void on_keyboard_acknowledge(std::function<void()> hook) { acknowledge_ = std::move(hook); }
    // Called when a tone ends.
    void on_tone(std::function<void(const Tone&)> hook) { tone_ended_ = std::move(hook); }

    const std::vector<Tone>& tones() const { return tones_; }
    bool sounding() const { return current_.has_value(); }
    Clocks last_change() const { return last_change_; }

private:
    void update();

    Pit& pit_;
    Clock& clock_;
    uint8_t value_ = 0;
    std::optional<Tone> current_;
    std::vector<Tone> tones_;
    Clocks last_change_ = 0;
    std::function<void()> acknowledge_;
    std::function<void(const Tone&)> tone_ended_;
};

}  // namespace pc

#pragma once
// The 6845 CRT controller (index and data ports at 0x3D4/0x3D5 on colour
// adapters, 0x3B4/0x3B5 on the monochrome adapter) and the adapter's status
// port (0x3DA / 0x3BA), whose retrace bits toggle as a program polls them.
// Registers 14 and 15 hold the hardware cursor's position.

#include <array>
#include <cstdint>

#include "pc/ports.h"

namespace pc {

constexpr uint16_t kCrtcColourIndex = 0x3D4;
constexpr uint16_t kCrtcMonoIndex = 0x3B4;
constexpr uint16_t kColourStatus = 0x3DA;
constexpr uint16_t kMonoStatus = 0x3BA;
constexpr uint8_t kStatusHorizontalRetrace = 0x01;
constexpr uint8_t kStatusVerticalRetrace = 0x08;

namespace crtc {
constexpr uint8_t kCursorStart = 10;
constexpr uint8_t kCursorEnd = 11;
constexpr uint8_t kStartHigh = 12;
constexpr uint8_t kStartLow = 13;
constexpr uint8_t kCursorHigh = 14;
constexpr uint8_t kCursorLow = 15;
}  // namespace crtc

class Crtc : public PortDevice {
public:
    // `index_port` is 0x3D4 or 0x3B4; the status port is index_port + 6.
    void attach(Ports& ports, uint16_t index_port);

    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;

    uint8_t reg(uint8_t number) const { return number < registers_.size() ? registers_[number] : 0; }
    void set_reg(uint8_t number, uint8_t value) {
        if (number < registers_.size()) registers_[number] = value;
    }
    // The cursor's linear cell address (registers 14 and 15).
    uint16_t cursor_address() const {
        return static_cast<uint16_t>((registers_[crtc::kCursorHigh] << 8) | registers_[crtc::kCursorLow]);
    }
    uint16_t start_address() const {
        return static_cast<uint16_t>((registers_[crtc::kStartHigh] << 8) | registers_[crtc::kStartLow]);
    }
    // Cursor hidden by a start scan line with bit 5 set, as the BIOS does it.
    bool cursor_hidden() const { return (registers_[crtc::kCursorStart] & 0x20) != 0; }
    uint16_t index_port() const { return index_port_; }

private:
    std::array<uint8_t, 18> registers_{};
    uint8_t index_ = 0;
    uint16_t index_port_ = kCrtcColourIndex;
    uint32_t status_reads_ = 0;
    uint8_t mode_control_ = 0;
    uint8_t colour_select_ = 0;
};

}  // namespace pc
